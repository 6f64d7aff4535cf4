#pragma once
// Building blocks of the description's records. A record is a plain struct with value semantics:
// copying it copies every text, list and map inside it.
//
// Missing and empty are kept apart: a text, list or map whose key was missing (or null) in
// "game.json" is an empty std::optional; an empty JSON text "" or list [] is a present, empty value.
// Numbers and flags are plain values (0 and false when missing); nested records are always there,
// all their fields empty when their key was missing.
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Render::Structs::Game {

using Json = nlohmann::ordered_json;
using Text = std::optional<std::string>;
template <class T> using List = std::optional<std::vector<T>>;
// A JSON object read into typed values per key, in the order of the document.
template <class T> using MapOf = nlohmann::ordered_map<std::string, T>;
template <class T> using Map = std::optional<MapOf<T>>;
// Map text -> JSON value; the same type as the object of a JSON value, so it converts to Json as is.
using JsonMap = Json::object_t;
// Any JSON value (text, number, boolean, array, object, null) as a tree; missing key: empty.
using JsonValue = std::optional<Json>;

// A nested record that most records leave empty, kept out of line so that an empty one costs a
// pointer. It reads like the record itself (`job.payload->text`): an unset one reads as an all-empty
// record, and writing through it makes it set. Copies are deep.
template <class T> class Nested {
public:
    Nested() = default;
    Nested(const T& value) : m_value(std::make_unique<T>(value)) {}
    Nested(T&& value) : m_value(std::make_unique<T>(std::move(value))) {}
    Nested(const Nested& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
    Nested(Nested&&) noexcept = default;
    Nested& operator=(const Nested& other)
    {
        if (this != &other)
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    Nested& operator=(Nested&&) noexcept = default;
    Nested& operator=(const T& value) { return *this = Nested(value); }
    Nested& operator=(T&& value) { return *this = Nested(std::move(value)); }

    [[nodiscard]] const T& get() const { return m_value ? *m_value : Empty(); }
    [[nodiscard]] T& get()
    {
        if (!m_value)
            m_value = std::make_unique<T>();
        return *m_value;
    }
    [[nodiscard]] const T& operator*() const { return get(); }
    [[nodiscard]] T& operator*() { return get(); }
    [[nodiscard]] const T* operator->() const { return &get(); }
    [[nodiscard]] T* operator->() { return &get(); }
    operator const T&() const { return get(); }
    // Whether anything was read or written into it.
    [[nodiscard]] bool IsSet() const { return m_value != nullptr; }
    void Reset() { m_value.reset(); }

private:
    static const T& Empty()
    {
        static const T empty{};
        return empty;
    }
    std::unique_ptr<T> m_value;
};

// The flag rule of the description: trimmed "true" or "false" in any letter case; anything else is
// false. A missing text gives `whenMissing`.
[[nodiscard]] bool ReadFlag(const Text& text, bool whenMissing = false);

// True when the text is set and holds something other than white space.
[[nodiscard]] bool IsNotBlank(const Text& text);
[[nodiscard]] bool IsBlank(std::string_view text);

} // namespace Render::Structs::Game
