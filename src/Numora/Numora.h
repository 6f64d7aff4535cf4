#pragma once
// The formula engine: parses spreadsheet-style formulas into expression trees, folds their constant
// parts and evaluates them.
//
//   Numora::Numora engine;                               // the built-in library registered
//   Numora::Value v = engine.Evaluate("=1+2*3");          // 7
//   std::string text = Numora::ToString(v);               // "7"
//   auto tree = engine.Parse("SUM(x, 2)");                // parse once, evaluate many times
//   engine.RegisterFunction("TWICE", 1, [](const Numora::Parameters& p) {
//       return Numora::Value(p[0]->EvaluateNumber() * 2); });
//   engine.GetVariables().Set(u"x", 5.0);                 // names ignore case
//
// Errors of parsing and evaluation are thrown as Numora::Error with the author-facing message.
// Parsing keeps its state per call, so a function may parse again while it is being evaluated.
// Not thread-safe; trees must not outlive the engine that parsed them.
#include "Numora/Expression.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Numora {

class ExpressionCache;

// Function table; names are compared ignoring case.
class FunctionTable {
public:
    // Throws Numora::Error when the name is taken.
    void Add(std::u16string_view name, FunctionDefinition definition);
    bool Remove(std::u16string_view name);
    bool Remove(std::string_view utf8Name);
    [[nodiscard]] std::shared_ptr<const FunctionDefinition> Find(std::u16string_view name) const;
    [[nodiscard]] bool Contains(std::u16string_view name) const { return Find(name) != nullptr; }
    [[nodiscard]] bool Contains(std::string_view utf8Name) const;
    [[nodiscard]] size_t Size() const { return m_functions.size(); }

private:
    std::unordered_map<std::u16string, std::shared_ptr<const FunctionDefinition>> m_functions; // upper-case keys
};

// The separators the tokenizer reads; the engine works in the invariant culture.
struct Culture {
    char16_t Decimal = u'.';
    char16_t ListSeparator = u',';
    char16_t Percent = u'%';
};

class Numora {
public:
    // Deepest nesting of groups, argument lists and member paths a formula may use.
    static constexpr int MaxNesting = 256;
    // Highest expression tree a formula may build (long operator chains), so evaluation stays shallow.
    static constexpr int MaxTreeHeight = 1000;
    static constexpr int AnyNumber = 2147483647;

    Numora();
    virtual ~Numora();
    Numora(const Numora&) = delete;
    Numora& operator=(const Numora&) = delete;

    // The tree of a formula (UTF-8 or UTF-16), folded when OptimizeExpressions is on. A leading "="
    // is skipped.
    [[nodiscard]] std::shared_ptr<Expression> Parse(std::string_view text);
    [[nodiscard]] std::shared_ptr<Expression> Parse(std::u16string_view text);
    // The value of a formula; the tree comes from the cache when caching is on.
    [[nodiscard]] Value Evaluate(std::string_view text);

    // Adds a function (names are ASCII or UTF-8); maximum AnyNumber for no practical limit, -1 for
    // none. A name already in the table is an error.
    void RegisterFunction(std::string_view name, int minimum, int maximum, NumoraFunction function);
    void RegisterFunction(std::string_view name, int count, NumoraFunction function);
    [[nodiscard]] FunctionTable& Functions() { return _fnTbl; }
    [[nodiscard]] const FunctionTable& Functions() const { return _fnTbl; }

    [[nodiscard]] const Culture& CultureInfo() const { return _ci; }
    void SetCultureInfo(Culture culture) { _ci = culture; }
    [[nodiscard]] bool CacheExpressions() const { return _cache != nullptr; }
    // On makes a new empty cache, off drops it; setting the current state changes nothing.
    void SetCacheExpressions(bool on);
    [[nodiscard]] ExpressionCache* Cache() { return _cache.get(); }
    [[nodiscard]] bool OptimizeExpressions() const { return _optimize; }
    void SetOptimizeExpressions(bool on) { _optimize = on; }
    // Extra characters allowed in identifiers (none by default).
    [[nodiscard]] const std::u16string& IdentifierChars() const { return _idChars; }
    void SetIdentifierChars(std::u16string characters) { _idChars = std::move(characters); }
    // Variables, read when a formula naming them is evaluated.
    [[nodiscard]] VariableTable& GetVariables() { return *_vars; }
    void SetVariables(std::shared_ptr<VariableTable> variables);
    // The data context of member paths (none by default); formulas parsed with a context keep it.
    [[nodiscard]] virtual std::shared_ptr<const Object> DataContext() const { return _dataContext; }
    virtual void SetDataContext(std::shared_ptr<const Object> context) { _dataContext = std::move(context); }
    // Consulted for identifiers that are neither functions nor variables; none by default.
    [[nodiscard]] virtual std::shared_ptr<const Object> GetExternalObject(std::u16string_view identifier);

    // The engine's one random source, seeded once from the system; RAND, RANDBETWEEN and any
    // caller that draws for the same run share it.
    [[nodiscard]] std::mt19937_64& Random() { return _random; }
    void SeedRandom(std::uint64_t seed) { _random.seed(seed); }

    // Rewrites a formula that joins with "&" (outside text literals) into one CONCATENATE call of
    // the pieces: "a"&"b"&"c" -> CONCATENATE("a","b","c"). A formula without such "&" is returned
    // unchanged.
    [[nodiscard]] static std::string JoinAmpersands(std::string_view formula);

private:
    friend class Parser;

    FunctionTable _fnTbl;
    Culture _ci;
    std::u16string _idChars;
    std::shared_ptr<VariableTable> _vars;
    std::shared_ptr<const Object> _dataContext;
    std::unique_ptr<ExpressionCache> _cache;
    bool _optimize = true;
    std::mt19937_64 _random;
};

} // namespace Numora
