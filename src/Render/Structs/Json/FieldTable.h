#pragma once
// Field tables of the description's records (internal to the record reader and writer).
//
// Every record type has one table: its JSON keys with a codec per field. A codec converts one JSON
// value into its field (a scalar directly, an object or array by pushing a frame on the reader) and
// writes the field back. The reader (Reader.h) drives the codecs from the JSON parser's events, so
// no document tree is built for the typed parts of a description.
#include "Render/Structs/Game/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Render::Structs::Json {

using Game::Json;

class Reader;

enum class ScalarKind { Null, Boolean, Integer, Unsigned, Real, String };

// One scalar JSON value as the parser hands it over. `text` is the token text of a number (exact
// for reals) or the content of a string.
struct Scalar {
    ScalarKind kind = ScalarKind::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double real = 0;
    std::string_view text;
};

class Codec {
public:
    virtual ~Codec() = default;
    // What the field holds, for warnings ("a text", "an integer", "a list", ...).
    [[nodiscard]] virtual const char* Expected() const = 0;
    // Sets the target from a scalar. False when the value does not convert: the target is unchanged,
    // except that a null leaves a number or flag empty (0, false; so a defaulted flag such as a
    // track's `isActive` does not keep its default), and is still reported.
    [[nodiscard]] virtual bool FromScalar(void* target, const Scalar& value) const = 0;
    [[nodiscard]] virtual bool TakesObject() const { return false; }
    [[nodiscard]] virtual bool TakesArray() const { return false; }
    // Starts filling the target from an object or array (only called when it takes one).
    virtual void StartObject(Reader&, void* /*target*/) const {}
    virtual void StartArray(Reader&, void* /*target*/) const {}
    [[nodiscard]] virtual Json Write(const void* target) const = 0;
};

// A list or map of values of one item codec.
class ContainerCodec : public Codec {
public:
    [[nodiscard]] virtual const Codec& Item() const = 0;
    // Adds an empty item and returns it; `DropLast` / `Erase` take it back when it does not convert.
    virtual void* Append(void* container) const = 0;
    virtual void DropLast(void* container) const = 0;
    virtual void* Insert(void* container, const std::string& key) const = 0;
    virtual void Erase(void* container, const std::string& key) const = 0;
    // Called once the container is read.
    virtual void Finish(void* /*container*/) const {}
};

struct Field {
    std::string_view key;
    const Codec* codec;
    void* (*access)(void* record);
    const void* (*read)(const void* record);
};

class RecordTable {
public:
    RecordTable(std::string_view name, std::initializer_list<Field> fields);

    // The field of a key: an exact match first, else one whose name differs only in letter case.
    [[nodiscard]] const Field* Find(std::string_view key, bool& exact) const;
    [[nodiscard]] const std::vector<Field>& Fields() const { return m_fields; }
    [[nodiscard]] size_t IndexOf(const Field* field) const { return static_cast<size_t>(field - m_fields.data()); }
    [[nodiscard]] std::string_view Name() const { return m_name; }
    [[nodiscard]] Json Write(const void* record) const;

private:
    std::string_view m_name;
    std::vector<Field> m_fields;
    std::unordered_map<std::string_view, size_t> m_exact;
    std::unordered_map<std::string, size_t> m_folded;
};

// The table of a record type, defined next to the record's field list.
template <class T> const RecordTable& TableOf();

// ---- scalar codecs ---------------------------------------------------------------------------------

class TextCodec final : public Codec {
public:
    const char* Expected() const override { return "a text"; }
    bool FromScalar(void* target, const Scalar& value) const override;
    Json Write(const void* target) const override { return *static_cast<const std::string*>(target); }
};

class IntegerCodec final : public Codec {
public:
    const char* Expected() const override { return "an integer"; }
    bool FromScalar(void* target, const Scalar& value) const override;
    Json Write(const void* target) const override { return *static_cast<const int*>(target); }
};

class RealCodec final : public Codec {
public:
    const char* Expected() const override { return "a real"; }
    bool FromScalar(void* target, const Scalar& value) const override;
    Json Write(const void* target) const override;
};

class FlagCodec final : public Codec {
public:
    const char* Expected() const override { return "a flag"; }
    bool FromScalar(void* target, const Scalar& value) const override;
    Json Write(const void* target) const override { return *static_cast<const bool*>(target); }
};

// Any JSON value as a tree.
class JsonCodec final : public Codec {
public:
    const char* Expected() const override { return "a JSON value"; }
    bool FromScalar(void* target, const Scalar& value) const override;
    bool TakesObject() const override { return true; }
    bool TakesArray() const override { return true; }
    void StartObject(Reader& reader, void* target) const override;
    void StartArray(Reader& reader, void* target) const override;
    Json Write(const void* target) const override { return *static_cast<const Json*>(target); }
};

// ---- codecs by C++ type ------------------------------------------------------------------------------

template <class T> struct CodecOf;

template <class T> class RecordCodec final : public Codec {
public:
    const char* Expected() const override { return "an object"; }
    bool FromScalar(void*, const Scalar&) const override { return false; }
    bool TakesObject() const override { return true; }
    void StartObject(Reader& reader, void* target) const override;
    Json Write(const void* target) const override { return TableOf<T>().Write(target); }
};

// Texts, lists and maps: null leaves them empty. A JSON value field keeps a null as a JSON null.
// `Holder` is the field's type: a std::optional<T>, or a Game::OptionalText for a text.
template <class T, class Holder = std::optional<T>> class OptionalCodec final : public Codec {
public:
    const char* Expected() const override { return Inner().Expected(); }
    bool FromScalar(void* target, const Scalar& value) const override
    {
        auto& optional = *static_cast<Holder*>(target);
        if (value.kind == ScalarKind::Null && !std::is_same_v<T, Json>) {
            optional.reset();
            return true;
        }
        T item{};
        if (!Inner().FromScalar(&item, value))
            return false;
        optional = std::move(item);
        return true;
    }
    bool TakesObject() const override { return Inner().TakesObject(); }
    bool TakesArray() const override { return Inner().TakesArray(); }
    void StartObject(Reader& reader, void* target) const override
    {
        Inner().StartObject(reader, &static_cast<Holder*>(target)->emplace());
    }
    void StartArray(Reader& reader, void* target) const override
    {
        Inner().StartArray(reader, &static_cast<Holder*>(target)->emplace());
    }
    Json Write(const void* target) const override
    {
        const auto& optional = *static_cast<const Holder*>(target);
        return optional ? Inner().Write(&*optional) : Json(nullptr);
    }

private:
    static const Codec& Inner() { return CodecOf<T>::Get(); }
};

template <class T> class NestedCodec final : public Codec {
public:
    const char* Expected() const override { return "an object"; }
    bool FromScalar(void*, const Scalar&) const override { return false; }
    bool TakesObject() const override { return true; }
    void StartObject(Reader& reader, void* target) const override
    {
        CodecOf<T>::Get().StartObject(reader, &static_cast<Game::Nested<T>*>(target)->get());
    }
    Json Write(const void* target) const override
    {
        return TableOf<T>().Write(&static_cast<const Game::Nested<T>*>(target)->get());
    }
};

template <class T> class ListCodec final : public ContainerCodec {
public:
    const char* Expected() const override { return "a list"; }
    bool FromScalar(void*, const Scalar&) const override { return false; }
    bool TakesArray() const override { return true; }
    void StartArray(Reader& reader, void* target) const override;
    const Codec& Item() const override { return CodecOf<T>::Get(); }
    void* Append(void* container) const override { return &static_cast<std::vector<T>*>(container)->emplace_back(); }
    void DropLast(void* container) const override { static_cast<std::vector<T>*>(container)->pop_back(); }
    void Finish(void* container) const override { static_cast<std::vector<T>*>(container)->shrink_to_fit(); }
    void* Insert(void*, const std::string&) const override { return nullptr; }
    void Erase(void*, const std::string&) const override {}
    Json Write(const void* target) const override
    {
        Json array = Json::array();
        for (const T& item : *static_cast<const std::vector<T>*>(target))
            array.push_back(Item().Write(&item));
        return array;
    }
};

template <class M> class MapCodec final : public ContainerCodec {
public:
    using Item_t = typename M::mapped_type;
    const char* Expected() const override { return "a map"; }
    bool FromScalar(void*, const Scalar&) const override { return false; }
    bool TakesObject() const override { return true; }
    void StartObject(Reader& reader, void* target) const override;
    const Codec& Item() const override { return CodecOf<Item_t>::Get(); }
    void* Append(void*) const override { return nullptr; }
    void DropLast(void*) const override {}
    void* Insert(void* container, const std::string& key) const override
    {
        Item_t& item = (*static_cast<M*>(container))[key];
        item = Item_t{};
        return &item;
    }
    void Erase(void* container, const std::string& key) const override { static_cast<M*>(container)->erase(key); }
    Json Write(const void* target) const override
    {
        Json object = Json::object();
        for (const auto& [key, item] : *static_cast<const M*>(target))
            object[key] = Item().Write(&item);
        return object;
    }
};

template <class T> struct CodecOf {
    static const Codec& Get()
    {
        static const RecordCodec<T> codec;
        return codec;
    }
};
#define STORYPLAYER_SCALAR_CODEC(Type, CodecType)                                                                     \
    template <> struct CodecOf<Type> {                                                                                 \
        static const Codec& Get()                                                                                      \
        {                                                                                                              \
            static const CodecType codec;                                                                              \
            return codec;                                                                                              \
        }                                                                                                              \
    };
STORYPLAYER_SCALAR_CODEC(std::string, TextCodec)
STORYPLAYER_SCALAR_CODEC(int, IntegerCodec)
STORYPLAYER_SCALAR_CODEC(float, RealCodec)
STORYPLAYER_SCALAR_CODEC(bool, FlagCodec)
STORYPLAYER_SCALAR_CODEC(Json, JsonCodec)
#undef STORYPLAYER_SCALAR_CODEC

template <class T> struct CodecOf<std::optional<T>> {
    static const Codec& Get()
    {
        static const OptionalCodec<T> codec;
        return codec;
    }
};
template <> struct CodecOf<Game::OptionalText> {
    static const Codec& Get()
    {
        static const OptionalCodec<std::string, Game::OptionalText> codec;
        return codec;
    }
};
template <class T> struct CodecOf<Game::Nested<T>> {
    static const Codec& Get()
    {
        static const NestedCodec<T> codec;
        return codec;
    }
};
template <class T> struct CodecOf<std::vector<T>> {
    static const Codec& Get()
    {
        static const ListCodec<T> codec;
        return codec;
    }
};
template <class T> struct CodecOf<Game::OrderedMap<T>> {
    static const Codec& Get()
    {
        static const MapCodec<Game::OrderedMap<T>> codec;
        return codec;
    }
};

// ---- fields ------------------------------------------------------------------------------------------

template <class> struct MemberTraits;
template <class Owner_, class Type_> struct MemberTraits<Type_ Owner_::*> {
    using Owner = Owner_;
    using Type = Type_;
};

// The field `Member` under the JSON key `key`.
template <auto Member> Field F(std::string_view key)
{
    using Traits = MemberTraits<decltype(Member)>;
    using Owner = typename Traits::Owner;
    return Field{key, &CodecOf<typename Traits::Type>::Get(),
                 [](void* record) -> void* { return &(static_cast<Owner*>(record)->*Member); },
                 [](const void* record) -> const void* { return &(static_cast<const Owner*>(record)->*Member); }};
}

} // namespace Render::Structs::Json
