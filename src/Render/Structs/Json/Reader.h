#pragma once
// The record reader: a JSON parser event handler that fills a record through its field tables.
#include "Render/Structs/Json/FieldTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Render::Structs::Json {

class Reader {
public:
    // Fills `root` (a record of `table`); `source` names the document in messages.
    Reader(const RecordTable& table, void* root, std::string_view source, std::string_view text = {});

    // Frames pushed by the codecs when an object or array starts.
    void PushRecord(const RecordTable& table, void* record);
    void PushList(const ContainerCodec& codec, void* list);
    void PushMap(const ContainerCodec& codec, void* map);
    void PushJson(Json* value);

    // True once the whole document was read.
    [[nodiscard]] bool Finished() const { return m_finished; }
    [[nodiscard]] bool Failed() const { return m_failed; }

    // Parser events (the parser's handler interface).
    bool null();
    bool boolean(bool value);
    bool number_integer(std::int64_t value);
    bool number_unsigned(std::uint64_t value);
    bool number_float(double value, const std::string& text);
    bool string(std::string& value);
    bool binary(std::vector<std::uint8_t>& value);
    bool start_object(std::size_t elements);
    bool key(std::string& key);
    bool end_object();
    bool start_array(std::size_t elements);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& error);

private:
    enum class Kind { Record, List, Map, Json, Skip };
    struct Frame {
        Kind kind = Kind::Skip;
        const RecordTable* table = nullptr;
        const ContainerCodec* container = nullptr;
        void* target = nullptr;
        const Field* pending = nullptr;
        std::uint64_t exactlySet = 0; // fields set by an exact key (a case-folded key does not override)
        std::string key;
        size_t index = 0;
        int depth = 0;
        std::vector<Json*> values; // open JSON containers of a JSON value
    };

    Frame& Push(Kind kind);
    Frame& Top() { return m_frames[m_depth - 1]; }
    bool Value(const Scalar& value);
    bool Container(bool object);
    bool EndContainer();
    void InsertJson(Frame& frame, Json&& value, bool container);
    void Warn(const Codec& codec, const Scalar* value, std::string_view found);
    [[nodiscard]] std::string Path() const;

    const RecordTable& m_rootTable;
    void* m_root;
    std::string_view m_source;
    std::string_view m_text;
    std::vector<Frame> m_frames;
    size_t m_depth = 0;
    // Objects and arrays open in the document, of every kind.
    size_t m_nesting = 0;
    static constexpr size_t kMaxNesting = 1000;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
};

template <class T> void RecordCodec<T>::StartObject(Reader& reader, void* target) const
{
    reader.PushRecord(TableOf<T>(), target);
}
template <class T> void ListCodec<T>::StartArray(Reader& reader, void* target) const { reader.PushList(*this, target); }
template <class M> void MapCodec<M>::StartObject(Reader& reader, void* target) const { reader.PushMap(*this, target); }

} // namespace Render::Structs::Json
