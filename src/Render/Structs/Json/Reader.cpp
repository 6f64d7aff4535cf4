/*
 * Fills typed records straight from the events of the nlohmann JSON parser, building a tree only
 * where raw JSON is wanted. A stack of frames follows the open containers: `key` picks the field
 * or map key, `Value` and `Container` hand what comes next to the codec that the top frame
 * selects, and `EndContainer` closes it. Values that do not fit are reported and passed over,
 * whereas malformed text, too deep nesting or a top level other than an object sets `m_failed` and
 * stops the parse by returning false.
 */
#include "Render/Structs/Json/Reader.h"

#include "Platform/Core/Console.h"
#include "Render/LogLog.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

namespace Render::Structs::Json {

namespace {

std::string Shortened(std::string_view text)
{
    constexpr size_t limit = 60;
    if (text.size() <= limit)
        return std::string(text);
    return std::string(text.substr(0, limit)) + "...";
}

} // namespace

Reader::Reader(const RecordTable& table, void* root, std::string_view source, std::string_view text)
    : m_rootTable(table), m_root(root), m_source(source), m_text(text)
{
    // Nesting deeper than this can move the frames, so a Frame reference must not be used after a
    // push.
    m_frames.reserve(32);
}

// Frames are reused: `m_depth` counts the live ones and closed ones stay in `m_frames`. Without
// the reset a new frame would inherit, say, the `exactlySet` bits of an old one.
Reader::Frame& Reader::Push(Kind kind)
{
    if (m_depth == m_frames.size())
        m_frames.emplace_back();
    Frame& frame = m_frames[m_depth++];
    frame.kind = kind;
    frame.table = nullptr;
    frame.container = nullptr;
    frame.target = nullptr;
    frame.pending = nullptr;
    frame.exactlySet = 0;
    frame.key.clear();
    frame.index = 0;
    frame.depth = 0;
    frame.values.clear();
    return frame;
}

void Reader::PushRecord(const RecordTable& table, void* record)
{
    Frame& frame = Push(Kind::Record);
    frame.table = &table;
    frame.target = record;
}

void Reader::PushList(const ContainerCodec& codec, void* list)
{
    Frame& frame = Push(Kind::List);
    frame.container = &codec;
    frame.target = list;
}

void Reader::PushMap(const ContainerCodec& codec, void* map)
{
    Frame& frame = Push(Kind::Map);
    frame.container = &codec;
    frame.target = map;
}

// `values` is the stack of open nodes in one tree; nested containers are added to it and need no
// frames of their own.
void Reader::PushJson(Json* value)
{
    Frame& frame = Push(Kind::Json);
    frame.values.push_back(value);
}

// Joins the current key or index of each frame from the root down: key `tracks`, index 2, key
// `name` give "tracks[2].name". JSON and skip frames add nothing, so inside a raw JSON field the
// path ends at that field.
std::string Reader::Path() const
{
    std::string path;
    for (size_t i = 0; i < m_depth; ++i) {
        const Frame& frame = m_frames[i];
        switch (frame.kind) {
        case Kind::Record:
        case Kind::Map:
            if (!path.empty())
                path += '.';
            path += frame.key;
            break;
        case Kind::List:
            path += fmt::format("[{0}]", frame.index);
            break;
        default:
            break;
        }
    }
    return path.empty() ? std::string("(top)") : path;
}

// `value` is null when a container was found, and `found` then describes it. The caller has to
// take back any slot it added.
void Reader::Warn(const Codec& codec, const Scalar* value, std::string_view found)
{
    std::string what;
    if (value) {
        switch (value->kind) {
        case ScalarKind::Null:
            what = "null";
            break;
        case ScalarKind::Boolean:
            what = value->boolean ? "true" : "false";
            break;
        case ScalarKind::String:
            what = fmt::format("the text \"{0}\"", Shortened(value->text));
            break;
        default:
            what = fmt::format("the number {0}", value->text);
            break;
        }
    } else {
        what = std::string(found);
    }
    Platform::Console::Warning(fmt::format("忽略錯誤: {0}: {1} is not {2} (in {3})", Path(), what,
                                           codec.Expected(), m_source));
}

void Reader::InsertJson(Frame& frame, Json&& value, bool container)
{
    Json& parent = *frame.values.back();
    Json* inserted = nullptr;
    if (parent.is_array()) {
        parent.push_back(std::move(value));
        inserted = &parent.back();
    } else {
        inserted = &(parent[frame.key] = std::move(value));
    }
    // The address stays valid while it is on the stack: a parent gets no new item until its open
    // child is closed, so a growing array only moves closed ones.
    if (container)
        frame.values.push_back(inserted);
}

bool Reader::Value(const Scalar& value)
{
    if (m_depth == 0) {
        m_failed = true;
        LogLog::Error(fmt::format("{0}: the top level is not a JSON object", m_source));
        return false;
    }
    Frame& frame = Top();
    switch (frame.kind) {
    case Kind::Skip:
        return true;
    case Kind::Json: {
        // Every scalar is a JSON value; should the codec refuse one, it is skipped like any field.
        const Codec& codec = CodecOf<Json>::Get();
        Json json;
        if (codec.FromScalar(&json, value))
            InsertJson(frame, std::move(json), false);
        else
            Warn(codec, &value, {});
        return true;
    }
    case Kind::Record: {
        // No field is pending after an unknown key or one overruled by an exact spelling; the
        // value is then ignored without a warning.
        const Field* field = frame.pending;
        if (!field)
            return true;
        if (!field->codec->FromScalar(field->access(frame.target), value))
            Warn(*field->codec, &value, {});
        return true;
    }
    case Kind::List: {
        const Codec& item = frame.container->Item();
        // The codec writes in place, so the item is added first and taken back if the value is
        // refused.
        void* slot = frame.container->Append(frame.target);
        if (!item.FromScalar(slot, value)) {
            frame.container->DropLast(frame.target);
            Warn(item, &value, {});
        }
        // Counts refused items too, so that paths give the position in the document: in [1, "x",
        // 3] read as integers, 3 has index 2 but is the second item kept.
        ++frame.index;
        return true;
    }
    case Kind::Map: {
        const Codec& item = frame.container->Item();
        void* slot = frame.container->Insert(frame.target, frame.key);
        if (!item.FromScalar(slot, value)) {
            frame.container->Erase(frame.target, frame.key);
            Warn(item, &value, {});
        }
        return true;
    }
    }
    return true;
}

// Skipped containers count towards the nesting limit too, and EndContainer takes each one off
// again. A container of the wrong type still returns true, so the parse goes on past it.
bool Reader::Container(bool object)
{
    // Records nested without end would exhaust the stack when they are copied or destroyed.
    if (++m_nesting > kMaxNesting) {
        m_failed = true;
        LogLog::Error(fmt::format("{0}: nested deeper than {1} levels at {2}", m_source, kMaxNesting, Path()));
        return false;
    }
    if (m_depth == 0) {
        if (m_started || !object) {
            m_failed = true;
            LogLog::Error(fmt::format("{0}: the top level is not a JSON object", m_source));
            return false;
        }
        m_started = true;
        PushRecord(m_rootTable, m_root);
        return true;
    }
    Frame& frame = Top();
    const Codec* codec = nullptr;
    void* slot = nullptr;
    switch (frame.kind) {
    case Kind::Skip:
        // One frame covers a whole skipped subtree. For a skipped {"a": [1]} the opening bracket
        // raises `depth` to 1, the closing one lowers it to 0, and only the closing brace pops the
        // frame.
        ++frame.depth;
        return true;
    case Kind::Json:
        InsertJson(frame, object ? Json::object() : Json::array(), true);
        return true;
    case Kind::Record:
        if (!frame.pending) {
            Push(Kind::Skip);
            return true;
        }
        codec = frame.pending->codec;
        if (object ? !codec->TakesObject() : !codec->TakesArray()) {
            Warn(*codec, nullptr, object ? "an object" : "a list");
            Push(Kind::Skip);
            return true;
        }
        slot = frame.pending->access(frame.target);
        break;
    case Kind::List:
        codec = &frame.container->Item();
        // Tested before Append, so an item of the wrong type leaves nothing to take back.
        if (object ? !codec->TakesObject() : !codec->TakesArray()) {
            Warn(*codec, nullptr, object ? "an object" : "a list");
            Push(Kind::Skip);
            return true;
        }
        slot = frame.container->Append(frame.target);
        break;
    case Kind::Map:
        codec = &frame.container->Item();
        if (object ? !codec->TakesObject() : !codec->TakesArray()) {
            Warn(*codec, nullptr, object ? "an object" : "a list");
            Push(Kind::Skip);
            return true;
        }
        slot = frame.container->Insert(frame.target, frame.key);
        break;
    }
    // `frame` may move when the codec pushes a frame; it is not used after this.
    if (object)
        codec->StartObject(*this, slot);
    else
        codec->StartArray(*this, slot);
    return true;
}

bool Reader::EndContainer()
{
    --m_nesting;
    Frame& frame = Top();
    if (frame.kind == Kind::Skip && frame.depth > 0) {
        --frame.depth;
        return true;
    }
    // Closes one node of the tree; the frame goes only with the outermost.
    if (frame.kind == Kind::Json) {
        frame.values.pop_back();
        if (!frame.values.empty())
            return true;
    }
    // Must run with the child frames already closed, because shrinking a list may move its items.
    if (frame.kind == Kind::List)
        frame.container->Finish(frame.target);
    --m_depth;
    if (m_depth == 0) {
        m_finished = true;
        return true;
    }
    // A list's index moves on here for container items, skipped ones included; Value does it for
    // scalars.
    Frame& parent = Top();
    if (parent.kind == Kind::List)
        ++parent.index;
    else if (parent.kind == Kind::Record)
        parent.pending = nullptr;
    return true;
}

bool Reader::null()
{
    Scalar value;
    value.kind = ScalarKind::Null;
    value.text = "null";
    return Value(value);
}

bool Reader::boolean(bool flag)
{
    Scalar value;
    value.kind = ScalarKind::Boolean;
    value.boolean = flag;
    value.text = flag ? "true" : "false";
    return Value(value);
}

// `text` views the local buffer, so it holds only during the Value call and a codec that keeps it
// must copy. 24 characters are enough, as a signed 64-bit number takes at most 20.
bool Reader::number_integer(std::int64_t number)
{
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    Scalar value;
    value.kind = ScalarKind::Integer;
    value.integer = number;
    value.real = static_cast<double>(number);
    value.text = std::string_view(buffer, static_cast<size_t>(end - buffer));
    return Value(value);
}

bool Reader::number_unsigned(std::uint64_t number)
{
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    Scalar value;
    value.kind = ScalarKind::Unsigned;
    value.unsignedInteger = number;
    value.real = static_cast<double>(number);
    value.text = std::string_view(buffer, static_cast<size_t>(end - buffer));
    return Value(value);
}

bool Reader::number_float(double number, const std::string& text)
{
    Scalar value;
    value.kind = ScalarKind::Real;
    value.real = number;
    value.text = text;
    return Value(value);
}

bool Reader::string(std::string& text)
{
    Scalar value;
    value.kind = ScalarKind::String;
    value.text = text;
    return Value(value);
}

bool Reader::binary(std::vector<std::uint8_t>&)
{
    return true; // not produced by JSON text
}

bool Reader::start_object(std::size_t) { return Container(true); }
bool Reader::start_array(std::size_t) { return Container(false); }
bool Reader::end_object() { return EndContainer(); }
bool Reader::end_array() { return EndContainer(); }

// An exact spelling beats one that differs in letter case, in either order. If "IsActive" comes
// before "isActive", the second value is still read; if it comes after, the bit in `exactlySet`
// leaves it without a pending field. The bit is set on seeing the key, even if its value is then
// refused.
bool Reader::key(std::string& key)
{
    Frame& frame = Top();
    switch (frame.kind) {
    case Kind::Record: {
        bool exact = false;
        const Field* field = frame.table->Find(key, exact);
        frame.pending = nullptr;
        if (field) {
            const std::uint64_t bit = std::uint64_t{1} << frame.table->IndexOf(field);
            if (exact)
                frame.exactlySet |= bit;
            if (exact || !(frame.exactlySet & bit))
                frame.pending = field;
        }
        // Kept for unknown keys as well, since Path uses it when nesting gets too deep.
        frame.key.assign(key);
        return true;
    }
    case Kind::Map:
    case Kind::Json:
        frame.key.assign(key);
        return true;
    default:
        return true;
    }
}

bool Reader::parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error)
{
    m_failed = true;
    // The parser counts characters read; the offending one is the last of them.
    const size_t offset = std::min(position > 0 ? position - 1 : 0, m_text.size());
    // For a brace, a newline, two spaces and a stray x, the position is 5, so `offset` is 4,
    // `line` is 2 and, with that line starting at index 2, `column` is 3. Columns count bytes.
    const std::string_view before = m_text.substr(0, offset);
    const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t lineStart = before.rfind('\n');
    const size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    std::string_view reason = error.what();
    // Cuts the parser's own prefix, which repeats the position; a message without these words is
    // kept whole.
    if (auto at = reason.find("syntax error"); at != std::string_view::npos)
        reason.remove_prefix(at);
    LogLog::Error(fmt::format("{0}: malformed JSON at line {1}, column {2}: {3}", m_source, line, column, reason));
    return false;
}

} // namespace Render::Structs::Json
