#pragma once
// Text to enumeration value by the enumerators' names, exactly or in lower or upper case.
//
// The names are read from the compiler (no list to keep by hand): every value from -128 (0 for an
// unsigned underlying type) to 255 that names an enumerator is found; values outside that range are
// not. The lists are in ascending order of value, which is declaration order for the usual enums.
// Main thread only: each enumeration's tables are made on first use, without a lock.
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Render::GenericUtils::FastEnum {

enum class EParseCase : uint8_t {
    None = 0,
    Matched = 1,  // the text equals a name exactly
    Lower = 2,    // the text equals a name in lower case
    Upper = 4,    // the text equals a name in upper case
    All = 7,
};

constexpr EParseCase operator|(EParseCase a, EParseCase b)
{
    return static_cast<EParseCase>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

struct ParseCaseExtension {
    // Every bit of flag is set in parseCase.
    [[nodiscard]] static constexpr bool Include(EParseCase parseCase, EParseCase flag)
    {
        return (static_cast<uint8_t>(parseCase) & static_cast<uint8_t>(flag)) == static_cast<uint8_t>(flag);
    }
    // No bit of flag is set in parseCase.
    [[nodiscard]] static constexpr bool Exclude(EParseCase parseCase, EParseCase flag)
    {
        return (static_cast<uint8_t>(parseCase) & static_cast<uint8_t>(flag)) == 0;
    }
};

// A text that names no value of the enumeration.
class InvalidCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Detail {

template <auto V>
constexpr std::string_view ValueSignature()
{
    return __PRETTY_FUNCTION__;
}

template <class T>
constexpr std::string_view TypeSignature()
{
    return __PRETTY_FUNCTION__;
}

// The part after "[with X = " up to ";" or "]" of a signature.
constexpr std::string_view Argument(std::string_view signature)
{
    size_t start = signature.find(" = ");
    if (start == std::string_view::npos)
        return {};
    start += 3;
    size_t end = signature.find_first_of(";]", start);
    return signature.substr(start, end - start);
}

// The unqualified name of an enumerator, empty when the value names none ("(E)5").
template <auto V>
constexpr std::string_view EnumeratorName()
{
    std::string_view text = Argument(ValueSignature<V>());
    if (text.empty() || text.front() == '(' || (text.front() >= '0' && text.front() <= '9') || text.front() == '-')
        return {};
    size_t scope = text.rfind("::");
    return scope == std::string_view::npos ? text : text.substr(scope + 2);
}

template <class T>
constexpr std::string_view UnqualifiedTypeName()
{
    std::string_view text = Argument(TypeSignature<T>());
    size_t scope = text.rfind("::");
    return scope == std::string_view::npos ? text : text.substr(scope + 2);
}

template <class T>
struct Range {
    using Underlying = std::underlying_type_t<T>;
    static constexpr long long Min = std::is_signed_v<Underlying> ? -128 : 0;
    static constexpr long long Max = std::min<long long>(255, static_cast<long long>(std::numeric_limits<Underlying>::max()));
    static constexpr size_t Count = static_cast<size_t>(Max - Min + 1);
};

template <class T, size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> AllNames(std::index_sequence<I...>)
{
    return {EnumeratorName<static_cast<T>(Range<T>::Min + static_cast<long long>(I))>()...};
}

} // namespace Detail

template <class T>
class FastEnum {
    static_assert(std::is_enum_v<T>, "Type must be enum.");

public:
    // Compares the text unchanged with the exact names (Matched), then the lower-case names
    // (Lower), then the upper-case names (Upper). The text itself is never case-converted. No hit
    // gives false and the value 0.
    static bool TryParse(std::string_view text, T& value, EParseCase parseCase)
    {
        const Tables& tables = Instance();
        const std::vector<std::string>* lists[] = {&tables.names, &tables.lowerNames, &tables.upperNames};
        const EParseCase flags[] = {EParseCase::Matched, EParseCase::Lower, EParseCase::Upper};
        for (size_t list = 0; list < 3; ++list) {
            if (!ParseCaseExtension::Include(parseCase, flags[list]))
                continue;
            for (size_t i = 0; i < lists[list]->size(); ++i)
                if ((*lists[list])[i] == text) {
                    value = tables.values[i];
                    return true;
                }
        }
        value = static_cast<T>(0);
        return false;
    }

    // Throws InvalidCastError "Parse {text} to {type name} failed" when nothing matches.
    static T Parse(std::string_view text, EParseCase parseCase)
    {
        T value{};
        if (!TryParse(text, value, parseCase))
            throw InvalidCastError("Parse " + std::string(text) + " to " + std::string(TypeName()) + " failed");
        return value;
    }

    [[nodiscard]] static std::vector<T> GetValues() { return Instance().values; }
    [[nodiscard]] static std::vector<std::string> GetNames() { return Instance().names; }
    [[nodiscard]] static constexpr std::string_view TypeName() { return Detail::UnqualifiedTypeName<T>(); }

private:
    struct Tables {
        std::vector<T> values;
        std::vector<std::string> names, lowerNames, upperNames;
    };

    static const Tables& Instance()
    {
        static const Tables tables = [] {
            Tables made;
            constexpr auto all = Detail::AllNames<T>(std::make_index_sequence<Detail::Range<T>::Count>());
            for (size_t i = 0; i < all.size(); ++i) {
                if (all[i].empty())
                    continue;
                made.values.push_back(static_cast<T>(Detail::Range<T>::Min + static_cast<long long>(i)));
                std::string name(all[i]), lower(name), upper(name);
                for (char& c : lower)
                    c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
                for (char& c : upper)
                    c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
                made.names.push_back(std::move(name));
                made.lowerNames.push_back(std::move(lower));
                made.upperNames.push_back(std::move(upper));
            }
            return made;
        }();
        return tables;
    }
};

} // namespace Render::GenericUtils::FastEnum
