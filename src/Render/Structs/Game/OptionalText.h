#pragma once
// A text that may be missing, in one pointer. The description's records hold hundreds of texts each,
// most of them missing; an absent text here is a null pointer (8 bytes instead of the 40 of an
// optional string), a present one owns its std::string on the heap.
//
// It reads like std::optional<std::string>: has_value, operator bool, *, ->, value (throws
// std::bad_optional_access when missing), value_or, reset, emplace; it is built from and assigned
// from a std::string, a const char*, a string view (explicitly, as an optional would), std::nullopt
// and an optional string, and converts back to an optional string. A missing text and an empty one
// stay distinct. Copies are deep; a move takes the pointer and leaves the source missing.
#include <nlohmann/json.hpp>

#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Render::Structs::Game {

class OptionalText;

namespace Detail {
template <class U> using Bare = std::remove_cvref_t<U>;
// Types that stand for a whole OptionalText (its own kind, nullopt, an optional string) rather than
// for the text inside it.
template <class U>
inline constexpr bool IsTextWrapper = std::is_same_v<Bare<U>, OptionalText> || std::is_same_v<Bare<U>, std::nullopt_t> ||
                                      std::is_same_v<Bare<U>, std::optional<std::string>> ||
                                      std::is_same_v<Bare<U>, std::in_place_t>;
template <class U>
concept TextSource = !IsTextWrapper<U> && std::is_constructible_v<std::string, U>;
template <class U>
concept OptionalString = std::is_same_v<Bare<U>, std::optional<std::string>>;
// Plain texts a text compares with: std::string, string views, character pointers and literals.
template <class U>
concept ComparableWithText = !IsTextWrapper<U> && std::is_convertible_v<const U&, std::string_view>;
} // namespace Detail

class OptionalText {
public:
    using value_type = std::string;

    // ---- construction --------------------------------------------------------------------------

    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}
    OptionalText(const OptionalText& other) : m_text(other.m_text ? std::make_unique<std::string>(*other.m_text) : nullptr) {}
    OptionalText(OptionalText&& other) noexcept = default;
    // From anything a std::string is built from; implicit where the std::string's constructor is.
    template <Detail::TextSource U>
    explicit(!std::is_convertible_v<U, std::string>) OptionalText(U&& text)
        : m_text(std::make_unique<std::string>(std::forward<U>(text)))
    {
    }
    template <class... Args>
    explicit OptionalText(std::in_place_t, Args&&... args) : m_text(std::make_unique<std::string>(std::forward<Args>(args)...))
    {
    }
    template <Detail::OptionalString O> OptionalText(O&& text)
    {
        if (text)
            m_text = std::make_unique<std::string>(*std::forward<O>(text));
    }

    // ---- assignment ----------------------------------------------------------------------------

    OptionalText& operator=(const OptionalText& other)
    {
        if (this != &other) {
            if (!other.m_text)
                m_text.reset();
            else
                Assign(*other.m_text);
        }
        return *this;
    }
    OptionalText& operator=(OptionalText&& other) noexcept = default;
    OptionalText& operator=(std::nullopt_t) noexcept
    {
        m_text.reset();
        return *this;
    }
    // Assigning a text reuses the string already held.
    template <Detail::TextSource U>
        requires std::is_assignable_v<std::string&, U>
    OptionalText& operator=(U&& text)
    {
        Assign(std::forward<U>(text));
        return *this;
    }
    template <Detail::OptionalString O> OptionalText& operator=(O&& text)
    {
        if (!text)
            m_text.reset();
        else
            Assign(*std::forward<O>(text));
        return *this;
    }

    // ---- state ---------------------------------------------------------------------------------

    [[nodiscard]] bool has_value() const noexcept { return m_text != nullptr; }
    explicit operator bool() const noexcept { return m_text != nullptr; }

    // Reading a missing text through * or -> is a programmer's mistake, as with an optional.
    [[nodiscard]] std::string& operator*() & noexcept { return *m_text; }
    [[nodiscard]] const std::string& operator*() const& noexcept { return *m_text; }
    [[nodiscard]] std::string&& operator*() && noexcept { return std::move(*m_text); }
    [[nodiscard]] std::string* operator->() noexcept { return m_text.get(); }
    [[nodiscard]] const std::string* operator->() const noexcept { return m_text.get(); }

    [[nodiscard]] std::string& value() &
    {
        Check();
        return *m_text;
    }
    [[nodiscard]] const std::string& value() const&
    {
        Check();
        return *m_text;
    }
    [[nodiscard]] std::string&& value() &&
    {
        Check();
        return std::move(*m_text);
    }

    template <class U> [[nodiscard]] std::string value_or(U&& otherwise) const&
    {
        return m_text ? *m_text : static_cast<std::string>(std::forward<U>(otherwise));
    }
    template <class U> [[nodiscard]] std::string value_or(U&& otherwise) &&
    {
        return m_text ? std::move(*m_text) : static_cast<std::string>(std::forward<U>(otherwise));
    }

    void reset() noexcept { m_text.reset(); }
    template <class... Args> std::string& emplace(Args&&... args)
    {
        m_text = std::make_unique<std::string>(std::forward<Args>(args)...);
        return *m_text;
    }
    void swap(OptionalText& other) noexcept { m_text.swap(other.m_text); }
    friend void swap(OptionalText& a, OptionalText& b) noexcept { a.swap(b); }

    operator std::optional<std::string>() const&
    {
        return m_text ? std::optional<std::string>(*m_text) : std::nullopt;
    }
    operator std::optional<std::string>() &&
    {
        return m_text ? std::optional<std::string>(std::move(*m_text)) : std::nullopt;
    }

    // ---- comparisons (as an optional string's: missing equals missing and sorts first) ---------

    friend bool operator==(const OptionalText& a, const OptionalText& b)
    {
        return a.m_text && b.m_text ? *a.m_text == *b.m_text : a.m_text == b.m_text;
    }
    friend std::strong_ordering operator<=>(const OptionalText& a, const OptionalText& b)
    {
        if (a.m_text && b.m_text)
            return *a.m_text <=> *b.m_text;
        return a.has_value() <=> b.has_value();
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.m_text; }
    friend std::strong_ordering operator<=>(const OptionalText& a, std::nullopt_t) noexcept
    {
        return a.has_value() <=> false;
    }
    template <Detail::ComparableWithText U> friend bool operator==(const OptionalText& a, const U& b)
    {
        return a.m_text && std::string_view(*a.m_text) == std::string_view(b);
    }
    template <Detail::ComparableWithText U> friend std::strong_ordering operator<=>(const OptionalText& a, const U& b)
    {
        return a.m_text ? std::string_view(*a.m_text) <=> std::string_view(b) : std::strong_ordering::less;
    }
    friend bool operator==(const OptionalText& a, const std::optional<std::string>& b)
    {
        return a.m_text && b ? *a.m_text == *b : a.has_value() == b.has_value();
    }
    friend std::strong_ordering operator<=>(const OptionalText& a, const std::optional<std::string>& b)
    {
        if (a.m_text && b)
            return *a.m_text <=> *b;
        return a.has_value() <=> b.has_value();
    }

    // How a test failure shows it.
    friend void PrintTo(const OptionalText& text, std::ostream* out)
    {
        if (text)
            *out << "(\"" << *text << "\")";
        else
            *out << "(nullopt)";
    }

private:
    template <class U> void Assign(U&& text)
    {
        if (m_text)
            *m_text = std::forward<U>(text);
        else
            m_text = std::make_unique<std::string>(std::forward<U>(text));
    }
    void Check() const
    {
        if (!m_text)
            throw std::bad_optional_access();
    }

    std::unique_ptr<std::string> m_text;
};

// JSON: a missing text is null, a present one a JSON string. Reading takes a string or null; any
// other JSON value throws as reading it into a std::string would.
inline void to_json(nlohmann::ordered_json& json, const OptionalText& text)
{
    json = text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}
inline void to_json(nlohmann::json& json, const OptionalText& text)
{
    json = text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}
template <class BasicJson> void from_json(const BasicJson& json, OptionalText& text)
{
    if (json.is_null())
        text.reset();
    else
        text = json.template get<std::string>();
}

} // namespace Render::Structs::Game

template <> struct std::hash<Render::Structs::Game::OptionalText> {
    // Hashes as the optional string would: a present text as its string.
    size_t operator()(const Render::Structs::Game::OptionalText& text) const noexcept
    {
        return text ? std::hash<std::string>{}(*text) : static_cast<size_t>(-3333);
    }
};
