/*
 * Builds an engine with its function library and turns formula text into values: the text goes
 * through a Parser, the tree is folded if that is switched on, and Evaluate runs it, taking the
 * tree from the cache when there is one. Function names pass through Unicode::NameKey for adding,
 * finding and removing alike, so the three agree on what counts as the same name.
 */
#include "Numora/Numora.h"

#include "Numora/ExpressionCache.h"
#include "Numora/Functions/Logical.h"
#include "Numora/Functions/MathTrig.h"
#include "Numora/Functions/Statistical.h"
#include "Numora/Functions/Text.h"
#include "Numora/Parser.h"
#include "Numora/Unicode.h"


namespace Numora {

void FunctionTable::Add(std::u16string_view name, FunctionDefinition definition)
{
    // try_emplace leaves an existing entry untouched, so a failed Add keeps the first definition.
    auto [entry, added] =
        m_functions.try_emplace(Unicode::NameKey(name), std::make_shared<const FunctionDefinition>(std::move(definition)));
    if (!added)
        throw Error("The function " + Unicode::ToUtf8(name) + " is already defined.");
}

bool FunctionTable::Remove(std::u16string_view name) { return m_functions.erase(Unicode::NameKey(name)) > 0; }

bool FunctionTable::Remove(std::string_view utf8Name) { return Remove(Unicode::FromUtf8(utf8Name)); }

bool FunctionTable::Contains(std::string_view utf8Name) const { return Contains(Unicode::FromUtf8(utf8Name)); }

std::shared_ptr<const FunctionDefinition> FunctionTable::Find(std::u16string_view name) const
{
    auto found = m_functions.find(Unicode::NameKey(name));
    return found == m_functions.end() ? nullptr : found->second;
}

Numora::Numora() : _vars(std::make_shared<VariableTable>()), _random(std::random_device{}())
{
    Logical::Register(*this);
    MathTrig::Register(*this);
    Text::Register(*this);
    Statistical::Register(*this);
    _cache = std::make_unique<ExpressionCache>(*this);
}

// Defined here because destroying the unique_ptr needs the complete ExpressionCache, which the
// header only declares.
Numora::~Numora() = default;

std::shared_ptr<Expression> Numora::Parse(std::string_view text) { return Parse(Unicode::FromUtf8(text)); }

std::shared_ptr<Expression> Numora::Parse(std::u16string_view text)
{
    ExpressionPtr root = Parser(*this, text).ParseFormula();
    // The root is handed ownership of itself, and whatever Optimize returns becomes the new root.
    // C++17 evaluates root-> before the argument, so the call still has its object.
    if (_optimize)
        root = root->Optimize(std::move(root));
    return std::shared_ptr<Expression>(std::move(root));
}

Value Numora::Evaluate(std::string_view text)
{
    // Holding a shared_ptr keeps the tree alive through the evaluation even if a function called
    // by it turns the cache off.
    std::shared_ptr<Expression> tree = _cache ? _cache->GetOrParse(text) : Parse(text);
    return tree->Evaluate();
}

void Numora::RegisterFunction(std::string_view name, int minimum, int maximum, NumoraFunction function)
{
    _fnTbl.Add(Unicode::FromUtf8(name), FunctionDefinition{minimum, maximum, std::move(function)});
}

void Numora::RegisterFunction(std::string_view name, int count, NumoraFunction function)
{
    RegisterFunction(name, count, count, std::move(function));
}

void Numora::SetCacheExpressions(bool on)
{
    if (on == CacheExpressions())
        return;
    _cache = on ? std::make_unique<ExpressionCache>(*this) : nullptr;
}

void Numora::SetVariables(std::shared_ptr<VariableTable> variables)
{
    // A null table becomes an empty one, since GetVariables dereferences _vars without a test.
    _vars = variables ? std::move(variables) : std::make_shared<VariableTable>();
}

std::shared_ptr<const Object> Numora::GetExternalObject(std::u16string_view) { return nullptr; }

std::string Numora::JoinAmpersands(std::string_view formula)
{
    std::string_view prefix;
    if (!formula.empty() && formula[0] == '=') {
        prefix = formula.substr(0, 1);
        formula.remove_prefix(1);
    }
    std::vector<std::string_view> pieces;
    bool quoted = false;
    size_t start = 0;
    // A doubled quote inside a literal flips quoted twice and leaves it as it was. The formula
    // =a&"x&y" gives the pieces a and "x&y", and so the result =CONCATENATE(a,"x&y").
    for (size_t i = 0; i < formula.size(); ++i) {
        if (formula[i] == '"')
            quoted = !quoted;
        else if (formula[i] == '&' && !quoted) {
            pieces.push_back(formula.substr(start, i - start));
            start = i + 1;
        }
    }
    if (pieces.empty())
        return std::string(prefix) + std::string(formula);
    pieces.push_back(formula.substr(start));
    std::string joined = std::string(prefix) + "CONCATENATE(";
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += ',';
        joined += pieces[i];
    }
    joined += ')';
    return joined;
}

} // namespace Numora
