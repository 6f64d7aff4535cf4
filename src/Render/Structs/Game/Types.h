#pragma once
// Building blocks of the description's records. A record is a plain struct with value semantics:
// copying it copies every text, list and map inside it.
//
// Missing and empty are kept apart: a text, list or map whose key was missing (or null) in
// "game.json" is empty (a missing OptionalText, an empty std::optional); an empty JSON text "" or
// list [] is a present, empty value.
// Numbers and flags are plain values (0 and false when missing); nested records are always there,
// all their fields empty when their key was missing.
#include "Render/Structs/Game/OptionalText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

namespace Render::Structs::Game {

using Json = nlohmann::ordered_json;
using Text = OptionalText;
template <class T> using List = std::optional<std::vector<T>>;

// A JSON object read into typed values per key, in the order of the document. Keys are unique;
// lookups compare keys exactly.
template <class T> class OrderedMap {
public:
    using key_type = std::string;
    using mapped_type = T;
    using value_type = std::pair<std::string, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items)
    {
        for (const value_type& item : items)
            (*this)[item.first] = item.second;
    }

    [[nodiscard]] iterator begin() { return m_items.begin(); }
    [[nodiscard]] iterator end() { return m_items.end(); }
    [[nodiscard]] const_iterator begin() const { return m_items.begin(); }
    [[nodiscard]] const_iterator end() const { return m_items.end(); }
    [[nodiscard]] size_t size() const { return m_items.size(); }
    [[nodiscard]] bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }

    [[nodiscard]] iterator find(std::string_view key)
    {
        return std::find_if(m_items.begin(), m_items.end(), [&](const value_type& item) { return item.first == key; });
    }
    [[nodiscard]] const_iterator find(std::string_view key) const
    {
        return std::find_if(m_items.begin(), m_items.end(), [&](const value_type& item) { return item.first == key; });
    }
    [[nodiscard]] bool contains(std::string_view key) const { return find(key) != end(); }
    [[nodiscard]] size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }
    // Throws std::out_of_range when the key is not there.
    [[nodiscard]] T& at(std::string_view key)
    {
        auto found = find(key);
        if (found == end())
            throw std::out_of_range("no entry " + std::string(key));
        return found->second;
    }
    [[nodiscard]] const T& at(std::string_view key) const { return const_cast<OrderedMap*>(this)->at(key); }
    // The entry of the key, appended empty when missing.
    T& operator[](std::string_view key)
    {
        auto found = find(key);
        if (found != end())
            return found->second;
        return m_items.emplace_back(std::string(key), T{}).second;
    }
    // Adds the entry when the key is missing; an existing entry is kept.
    std::pair<iterator, bool> emplace(std::string key, T value)
    {
        auto found = find(key);
        if (found != end())
            return {found, false};
        m_items.emplace_back(std::move(key), std::move(value));
        return {std::prev(m_items.end()), true};
    }
    size_t erase(std::string_view key)
    {
        auto found = find(key);
        if (found == end())
            return 0;
        m_items.erase(found);
        return 1;
    }
    iterator erase(iterator at) { return m_items.erase(at); }

    bool operator==(const OrderedMap& other) const = default;

private:
    std::vector<value_type> m_items;
};

template <class T> using MapOf = OrderedMap<T>;
template <class T> using Map = std::optional<OrderedMap<T>>;
// Map text -> JSON value; converts to and from a JSON object (`Json(map)`, `json.get<JsonMap>()`).
using JsonMap = OrderedMap<Json>;
// Any JSON value (text, number, boolean, array, object, null) as a tree; missing key: empty.
using JsonValue = std::optional<Json>;

inline void to_json(Json& json, const JsonMap& map)
{
    json = Json::object();
    for (const auto& [key, value] : map)
        json[key] = value;
}

inline void from_json(const Json& json, JsonMap& map)
{
    map.clear();
    for (const auto& [key, value] : json.items())
        map[key] = value;
}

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

// Small text helpers of the description's rules (ASCII letter case, ASCII white space).
[[nodiscard]] std::string_view Trim(std::string_view text);
[[nodiscard]] std::string ToLowerAscii(std::string_view text);
[[nodiscard]] bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The whole text (blanks around it allowed) as a 32-bit integer with an optional sign; false when
// it is not one.
[[nodiscard]] bool TryParseInteger(std::string_view text, int& result);

} // namespace Render::Structs::Game
