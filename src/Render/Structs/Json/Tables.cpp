// The field table of every record of the description, and the reading and writing entry points.
#include "Render/Structs/RecordJson.h"

#include "Numora/Invariant.h"
#include "Platform/Core/Console.h"
#include "Render/LogLog.h"
#include "Render/Structs/Json/Reader.h"

#include <fmt/format.h>
#include <fstream>
#include <sstream>

namespace Render::Structs::Json {

using namespace Render::Structs::Game;

// Builds one table entry from a member pointer and the member's own spelling, so the JSON key
// always equals the member name. Keys that differ from their member call F directly: "default",
// "for", "else", "short" and "template" are C++ keywords and cannot name a member, hence pairs
// such as defaultValue with "default". Renaming a member listed through FIELD therefore also
// renames its key in the documents read and written.
#define FIELD(Record, name) F<&Record::name>(#name)
// Specialises TableOf for one record. The table is a function-local static: it is built on the
// first call, under the language's guarantee of a single initialisation, and lives until the
// program ends, so the Reader can keep references and pointers to it. The record's name is stored
// as spelled here, qualifier included ("Build::BuildAb"). Reader::Frame notes fields set by an
// exact key in the 64-bit exactlySet, so watch that width when a table grows; Element, with 54
// entries, comes nearest.
#define TABLE(Record, ...)                                                                                            \
    template <> const RecordTable& TableOf<Record>()                                                                   \
    {                                                                                                                  \
        static const RecordTable table(#Record, {__VA_ARGS__});                                                         \
        return table;                                                                                                  \
    }

// From here on there is one table per record, and a key reaches a member only through its entry.
// An entry names just the member, not the table of a nested record: RecordCodec<T>::StartObject
// fetches that with TableOf<T>() when the nested object starts.
TABLE(I18nConfig, FIELD(I18nConfig, key), FIELD(I18nConfig, value), FIELD(I18nConfig, lang))

TABLE(Prop, FIELD(Prop, name), FIELD(Prop, desc), FIELD(Prop, sortOrder), FIELD(Prop, type),
      F<&Prop::defaultValue>("default"), FIELD(Prop, list), FIELD(Prop, t))

TABLE(EffectTweenConfigProps, FIELD(EffectTweenConfigProps, x), FIELD(EffectTweenConfigProps, y),
      FIELD(EffectTweenConfigProps, scaleX), FIELD(EffectTweenConfigProps, scaleY), FIELD(EffectTweenConfigProps, zoom),
      FIELD(EffectTweenConfigProps, angle), FIELD(EffectTweenConfigProps, alpha))

TABLE(EffectTweenConfig, FIELD(EffectTweenConfig, delay), FIELD(EffectTweenConfig, duration),
      FIELD(EffectTweenConfig, repeat), FIELD(EffectTweenConfig, repeatDelay), FIELD(EffectTweenConfig, yoyo),
      FIELD(EffectTweenConfig, props))

TABLE(Effect, FIELD(Effect, _cid), FIELD(Effect, type), FIELD(Effect, name), FIELD(Effect, renderOnTemplatePath),
      F<&Effect::forString>("for"), FIELD(Effect, tweenConfig), FIELD(Effect, intensity), FIELD(Effect, scale),
      FIELD(Effect, flashColor), FIELD(Effect, dryrun), FIELD(Effect, fromAlpha), FIELD(Effect, toAlpha),
      FIELD(Effect, action), FIELD(Effect, key), F<&Effect::paramsObj>("params"))

TABLE(AnimationSize, FIELD(AnimationSize, x), FIELD(AnimationSize, y), FIELD(AnimationSize, w),
      FIELD(AnimationSize, h))

TABLE(AnimationMeta, FIELD(AnimationMeta, app), FIELD(AnimationMeta, size), FIELD(AnimationMeta, image),
      FIELD(AnimationMeta, format), FIELD(AnimationMeta, version))

TABLE(AnimationFrame, FIELD(AnimationFrame, frame), FIELD(AnimationFrame, rotated), FIELD(AnimationFrame, trimmed),
      FIELD(AnimationFrame, sourceSize), FIELD(AnimationFrame, spriteSourceSize))

TABLE(Animation, FIELD(Animation, meta), FIELD(Animation, frames))

TABLE(ElementStyle, FIELD(ElementStyle, anchor), FIELD(ElementStyle, opacity), FIELD(ElementStyle, left),
      FIELD(ElementStyle, top), FIELD(ElementStyle, width), FIELD(ElementStyle, height), FIELD(ElementStyle, visible),
      FIELD(ElementStyle, backgroundColor), FIELD(ElementStyle, angle), FIELD(ElementStyle, flipX),
      FIELD(ElementStyle, flipY), FIELD(ElementStyle, color), FIELD(ElementStyle, fontSize),
      FIELD(ElementStyle, textAlign), FIELD(ElementStyle, fontFamily), FIELD(ElementStyle, fontStyle),
      FIELD(ElementStyle, fontWeight), FIELD(ElementStyle, textStrokeColor), FIELD(ElementStyle, textStrokeWidth),
      FIELD(ElementStyle, overflow), FIELD(ElementStyle, alpha), FIELD(ElementStyle, align))

TABLE(TextStyle, FIELD(TextStyle, left), FIELD(TextStyle, top), FIELD(TextStyle, color), FIELD(TextStyle, fontSize),
      FIELD(TextStyle, textAlign))

TABLE(ElementFade, FIELD(ElementFade, isActive), FIELD(ElementFade, duration))

TABLE(ElementAnimation, FIELD(ElementAnimation, autoplay), FIELD(ElementAnimation, delay),
      FIELD(ElementAnimation, repeatDelay), FIELD(ElementAnimation, repeat), FIELD(ElementAnimation, interval),
      FIELD(ElementAnimation, yoyo))

TABLE(ElementAnim, FIELD(ElementAnim, key), FIELD(ElementAnim, start), FIELD(ElementAnim, trackId),
      FIELD(ElementAnim, isActive), FIELD(ElementAnim, repeat), FIELD(ElementAnim, postCompleteAction))

TABLE(ABRepeat, FIELD(ABRepeat, a), FIELD(ABRepeat, b))

TABLE(HandoffConfig, FIELD(HandoffConfig, actions))

TABLE(AddDelArrayList, FIELD(AddDelArrayList, key), FIELD(AddDelArrayList, unique), FIELD(AddDelArrayList, add),
      FIELD(AddDelArrayList, del))

TABLE(AppPack, FIELD(AppPack, _cid), FIELD(AppPack, type), FIELD(AppPack, name), FIELD(AppPack, desc),
      FIELD(AppPack, scope), FIELD(AppPack, jobs), FIELD(AppPack, effects), FIELD(AppPack, t), FIELD(AppPack, props),
      FIELD(AppPack, __props), FIELD(AppPack, __propsT))

TABLE(AppPackLabel, FIELD(AppPackLabel, name))

TABLE(ComponentData, FIELD(ComponentData, jobs))

TABLE(ComponentMetaEditorConfig, FIELD(ComponentMetaEditorConfig, width), FIELD(ComponentMetaEditorConfig, height))

TABLE(ComponentMeta, FIELD(ComponentMeta, editorConfig))

TABLE(Component, FIELD(Component, id), FIELD(Component, uuid), FIELD(Component, name), FIELD(Component, elements),
      FIELD(Component, data), FIELD(Component, props), FIELD(Component, meta), FIELD(Component, created_at),
      FIELD(Component, updated_at))

TABLE(Element, FIELD(Element, _cid), FIELD(Element, type), FIELD(Element, style), FIELD(Element, effects),
      FIELD(Element, mode), FIELD(Element, isActive), FIELD(Element, groupId), FIELD(Element, t),
      FIELD(Element, handoffKey), FIELD(Element, handoffConfig), FIELD(Element, url), FIELD(Element, autoplay),
      FIELD(Element, delay), FIELD(Element, repeatDelay), FIELD(Element, repeat), FIELD(Element, volume),
      FIELD(Element, fadeIn), FIELD(Element, fadeOut), FIELD(Element, stopTypeList), FIELD(Element, stopList),
      FIELD(Element, resumeList), FIELD(Element, pauseList), FIELD(Element, playList), FIELD(Element, currentTime),
      FIELD(Element, abRepeat), F<&Element::forString>("for"), FIELD(Element, text), FIELD(Element, from),
      F<&Element::paramsObj>("params"), FIELD(Element, animation), FIELD(Element, config), FIELD(Element, anims),
      FIELD(Element, skins), FIELD(Element, timeScale), FIELD(Element, mixDuration), FIELD(Element, titleStyle),
      FIELD(Element, contentStyle), FIELD(Element, gameLogFirst), FIELD(Element, gameLogOrder),
      FIELD(Element, gameLogResultOrder), FIELD(Element, texture), FIELD(Element, x), FIELD(Element, y),
      FIELD(Element, anchor), FIELD(Element, newVolume), FIELD(Element, isPlaying), FIELD(Element, isWebPosition),
      FIELD(Element, component), FIELD(Element, waitForExecBeforeMountJobs), FIELD(Element, fromName),
      FIELD(Element, toName), FIELD(Element, duration), FIELD(Element, addDelArrayList), FIELD(Element, textStyle))

TABLE(JobArgs, FIELD(JobArgs, key), FIELD(JobArgs, code), FIELD(JobArgs, open), FIELD(JobArgs, volume),
      FIELD(JobArgs, type), FIELD(JobArgs, width), FIELD(JobArgs, height), FIELD(JobArgs, delay),
      FIELD(JobArgs, checkpoint), FIELD(JobArgs, autoplayByType), FIELD(JobArgs, autoplayAdditionalDelay),
      FIELD(JobArgs, playtime), FIELD(JobArgs, playtimeMs))

TABLE(JobFrom, FIELD(JobFrom, from))

TABLE(JobCondition, FIELD(JobCondition, a), FIELD(JobCondition, b), FIELD(JobCondition, op))

TABLE(JobIf, FIELD(JobIf, _cid), FIELD(JobIf, type), FIELD(JobIf, to), FIELD(JobIf, conds), FIELD(JobIf, jobs))

TABLE(JobElse, FIELD(JobElse, to), FIELD(JobElse, jobs))

TABLE(JobScene, FIELD(JobScene, autoplayByType), FIELD(JobScene, autoplayAdditionalDelay))

TABLE(KeyboardConfig, FIELD(KeyboardConfig, type), FIELD(KeyboardConfig, keys), FIELD(KeyboardConfig, minKeys))

TABLE(EnableLongPress, FIELD(EnableLongPress, isActive), FIELD(EnableLongPress, interval))

TABLE(AlsoExecInCertainLifecycle, FIELD(AlsoExecInCertainLifecycle, lifecycle), FIELD(AlsoExecInCertainLifecycle, mode))

TABLE(Job, FIELD(Job, _cid), FIELD(Job, type), FIELD(Job, isActive), FIELD(Job, renderOnTemplatePath),
      FIELD(Job, renderOnSceneType), FIELD(Job, delay), FIELD(Job, repeat), FIELD(Job, t), FIELD(Job, keyboardConfig),
      FIELD(Job, enableLongPress), FIELD(Job, alsoExecInCertainLifecycle), FIELD(Job, from), FIELD(Job, to),
      FIELD(Job, name), F<&Job::forString>("for"), FIELD(Job, ifs), F<&Job::elseObj>("else"),
      F<&Job::eventName>("event"), FIELD(Job, element), FIELD(Job, jobs), FIELD(Job, effects), FIELD(Job, useAsync),
      FIELD(Job, action), FIELD(Job, payload), FIELD(Job, command), FIELD(Job, args), FIELD(Job, key),
      FIELD(Job, scene), F<&Job::paramsObj>("params"), FIELD(Job, openURL), FIELD(Job, __sortOrder),
      FIELD(Job, __pack))

TABLE(Scene, FIELD(Scene, id), FIELD(Scene, uuid), FIELD(Scene, name), FIELD(Scene, type), FIELD(Scene, seq),
      FIELD(Scene, parent_uuid), FIELD(Scene, parent_type), F<&Scene::template_>("template"), FIELD(Scene, layout),
      FIELD(Scene, theme), FIELD(Scene, elements), FIELD(Scene, watch), FIELD(Scene, before_create),
      FIELD(Scene, created), FIELD(Scene, created_bind), FIELD(Scene, before_mount), FIELD(Scene, mounted),
      FIELD(Scene, before_update), FIELD(Scene, updated), FIELD(Scene, before_destroy), FIELD(Scene, destroyed),
      FIELD(Scene, tags), FIELD(Scene, effects), FIELD(Scene, thumbUrl), FIELD(Scene, props))

TABLE(Skeleton, FIELD(Skeleton, hash), FIELD(Skeleton, spine), FIELD(Skeleton, x), FIELD(Skeleton, y),
      FIELD(Skeleton, width), FIELD(Skeleton, height))

TABLE(AppMaterialUploadMetaFile, FIELD(AppMaterialUploadMetaFile, path))

TABLE(AppMaterialUploadMetaSubtitleListT, FIELD(AppMaterialUploadMetaSubtitleListT, lang),
      FIELD(AppMaterialUploadMetaSubtitleListT, key), FIELD(AppMaterialUploadMetaSubtitleListT, value))

TABLE(AppMaterialUploadMetaSubtitleList, FIELD(AppMaterialUploadMetaSubtitleList, _cid),
      FIELD(AppMaterialUploadMetaSubtitleList, id), FIELD(AppMaterialUploadMetaSubtitleList, start),
      FIELD(AppMaterialUploadMetaSubtitleList, end), FIELD(AppMaterialUploadMetaSubtitleList, content),
      FIELD(AppMaterialUploadMetaSubtitleList, t))

TABLE(AppMaterialUploadMeta, FIELD(AppMaterialUploadMeta, configType), FIELD(AppMaterialUploadMeta, config),
      FIELD(AppMaterialUploadMeta, animations), FIELD(AppMaterialUploadMeta, skins),
      FIELD(AppMaterialUploadMeta, skeleton), FIELD(AppMaterialUploadMeta, files),
      FIELD(AppMaterialUploadMeta, subtitleList))

TABLE(AppMaterialUpload, FIELD(AppMaterialUpload, path), FIELD(AppMaterialUpload, meta))

TABLE(AppMaterial, FIELD(AppMaterial, upload))

TABLE(AppPlugin, FIELD(AppPlugin, id))

TABLE(AppMetaLangConfig, FIELD(AppMetaLangConfig, code), FIELD(AppMetaLangConfig, desc),
      F<&AppMetaLangConfig::shortName>("short"), FIELD(AppMetaLangConfig, title), FIELD(AppMetaLangConfig, status))

TABLE(AppMetaRenderInitSysVolume, FIELD(AppMetaRenderInitSysVolume, music), FIELD(AppMetaRenderInitSysVolume, sound),
      FIELD(AppMetaRenderInitSysVolume, voice), FIELD(AppMetaRenderInitSysVolume, video))

TABLE(AppMetaRenderTextOffset, FIELD(AppMetaRenderTextOffset, left), FIELD(AppMetaRenderTextOffset, top))

TABLE(AppMetaTextFontFamily, FIELD(AppMetaTextFontFamily, lang), FIELD(AppMetaTextFontFamily, value))

TABLE(PreCgPlayback, FIELD(PreCgPlayback, jobs))

TABLE(PostCgPlayback, FIELD(PostCgPlayback, jobs))

TABLE(CgPlayback, FIELD(CgPlayback, preCgPlayback), FIELD(CgPlayback, postCgPlayback))

TABLE(AppMetaRender, FIELD(AppMetaRender, initSysVolume), FIELD(AppMetaRender, textOffset),
      FIELD(AppMetaRender, textFontFamily), FIELD(AppMetaRender, cgPlayback))

TABLE(AppMeta, FIELD(AppMeta, languages), FIELD(AppMeta, langConfigList), FIELD(AppMeta, logo),
      FIELD(AppMeta, render), FIELD(AppMeta, t))

TABLE(AppMetaVersion, FIELD(AppMetaVersion, created), FIELD(AppMetaVersion, updated))

TABLE(Game::App, FIELD(Game::App, uuid), FIELD(Game::App, name), FIELD(Game::App, default_lang), FIELD(Game::App, theme),
      F<&Game::App::template_>("template"), FIELD(Game::App, plugins), FIELD(Game::App, packs), FIELD(Game::App, meta),
      FIELD(Game::App, created_at), FIELD(Game::App, updated_at))

TABLE(Build::BuildAbListObj, FIELD(Build::BuildAbListObj, key), FIELD(Build::BuildAbListObj, path),
      FIELD(Build::BuildAbListObj, includeFileExtensions), FIELD(Build::BuildAbListObj, excludeFileExtensions),
      FIELD(Build::BuildAbListObj, timestamp))

TABLE(Build::BuildAb, FIELD(Build::BuildAb, list))

TABLE(Build, FIELD(Build, version), FIELD(Build, ab))

TABLE(DbSchemaProperty, FIELD(DbSchemaProperty, type), FIELD(DbSchemaProperty, minLength),
      FIELD(DbSchemaProperty, maxLength), FIELD(DbSchemaProperty, minimum), FIELD(DbSchemaProperty, maximum),
      FIELD(DbSchemaProperty, precision), FIELD(DbSchemaProperty, roundingMode),
      F<&DbSchemaProperty::defaultValue>("default"), FIELD(DbSchemaProperty, t))

TABLE(DbSchemaItems, FIELD(DbSchemaItems, type), FIELD(DbSchemaItems, required), FIELD(DbSchemaItems, properties))

TABLE(DbSchema, FIELD(DbSchema, type), FIELD(DbSchema, keepAlive), FIELD(DbSchema, items),
      F<&DbSchema::defaultValue>("default"))

TABLE(Store, FIELD(Store, id), FIELD(Store, uuid), FIELD(Store, game_pack_type))

TABLE(Root, FIELD(Root, app), FIELD(Root, scenes), FIELD(Root, cg), FIELD(Root, components), FIELD(Root, db),
      FIELD(Root, plugins), FIELD(Root, appMaterials), FIELD(Root, store), FIELD(Root, build),
      FIELD(Root, dataVersion))

#undef TABLE
#undef FIELD

namespace {

// Feeds a parsed JSON value to the reader as the parser would, reals with their general-form text.
bool Emit(const Json& value, Reader& reader)
{
    // Each case returns the handler's answer. A false travels up through the recursion and ends
    // the walk at once, just as it would stop the parser. Every nested object or array costs one
    // more level of recursion.
    switch (value.type()) {
    // A discarded value is what a parse without exceptions leaves after a syntax error; it carries
    // no data, so it is treated like null.
    case Json::value_t::null:
    case Json::value_t::discarded:
        return reader.null();
    case Json::value_t::boolean:
        return reader.boolean(value.get<bool>());
    case Json::value_t::number_integer:
        return reader.number_integer(value.get<std::int64_t>());
    // Kept apart from the signed case because values from 2^63 upwards fit only here:
    // 18446744073709551615 read as a signed 64-bit number would become -1.
    case Json::value_t::number_unsigned:
        return reader.number_unsigned(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        // The parser would pass the token as written, but a parsed value holds only the double.
        // The text is therefore made anew, and a 0.50 in the original document has already lost
        // its last zero.
        return reader.number_float(value.get<double>(), Numora::Invariant::ToString(value.get<double>()));
    case Json::value_t::string: {
        // The handler takes a non-const string that it may change or move from, while the value
        // here is const, so it gets a copy.
        std::string text = value.get<std::string>();
        return reader.string(text);
    }
    case Json::value_t::binary: {
        // JSON text has no binary values; they occur only in values built in code or read from a
        // binary format. The event reports that one was met, with an empty buffer in place of its
        // bytes.
        std::vector<std::uint8_t> bytes;
        return reader.binary(bytes);
    }
    case Json::value_t::object: {
        // The size is known here, whereas the text parser announces an unknown size (the largest
        // size_t), so the handler cannot rely on this number being a real count.
        if (!reader.start_object(value.size()))
            return false;
        // An object already parsed holds each name once, so duplicates in the original text are
        // gone before this loop. Names that differ only in letter case are still separate and both
        // reach the reader.
        for (const auto& [name, item] : value.items()) {
            std::string key = name;
            // The key must come before its value, since the reader remembers the field between the
            // two events. The short circuit also keeps the value from being sent once the key was
            // refused.
            if (!reader.key(key) || !Emit(item, reader))
                return false;
        }
        // Reached only when every member was accepted; after a refusal the object stays open in
        // the reader, as in a parse that was broken off.
        return reader.end_object();
    }
    case Json::value_t::array: {
        if (!reader.start_array(value.size()))
            return false;
        // Items have no key event; the order of the events is all that tells the reader their
        // positions.
        for (const Json& item : value) {
            if (!Emit(item, reader))
                return false;
        }
        return reader.end_array();
    }
    }
    // Every value type returns inside the switch; this line only gives the function a result on
    // the path after it.
    return true;
}

} // namespace

} // namespace Render::Structs::Json

namespace Render::Structs {

// Parses text straight into a T without building a JSON tree first. The reader keeps the address
// of the record and views of both texts, so all three have to stay alive until the parse is over.
// In this namespace Json:: means the namespace of the tables and the reader, while Game::Json is
// the JSON value type.
template <class T> std::optional<T> ReadRecord(std::string_view text, std::string_view source)
{
    // The braces value-initialise the record, so a number or pointer without an initialiser of its
    // own starts at zero rather than undefined. Keys missing from the document leave these values
    // in place.
    T record{};
    // The reader sees the record as a void pointer, so the table and the record must come from the
    // same T; the compiler cannot check it. The text goes along because parse_error receives only
    // a byte position, which needs the text to become a line and column.
    Json::Reader reader(Json::TableOf<T>(), &record, source, text);
    // Syntax errors do not arrive as exceptions: the parser reports them through parse_error. The
    // catch is for whatever is thrown while events are handled, such as std::bad_alloc.
    try {
        // The returned bool is not used, as the reader's own flags are checked below. Parsing is
        // strict by default, so anything but whitespace after the top-level value, as in "{} x",
        // is an error too.
        Game::Json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const std::exception& error) {
        LogLog::Error(fmt::format("{0}: cannot be read: {1}", source, error.what()));
        return std::nullopt;
    }
    // Both conditions must hold, no failure and the end reached; otherwise the partly filled
    // record is dropped. Values that merely did not convert are warnings by the header's rules and
    // do not cost the caller the record.
    if (reader.Failed() || !reader.Finished())
        return std::nullopt;
    // A local returned into the optional is moved, which avoids copying a whole tree of scenes and
    // elements.
    return record;
}

// Unlike ReadRecord this has no way to report failure: the caller gets a T in every case and
// learns of problems only from the log.
template <class T> T RecordFromJson(const Game::Json& value, std::string_view source)
{
    T record{};
    // Tables describe objects, so any other top-level value is turned away before a reader exists.
    // That includes null, as an empty database column may give.
    if (!value.is_object()) {
        // The replace handler puts a substitute character for invalid UTF-8; the default handler
        // would throw from within the warning. An indent of -1 keeps the dump on one line, and the
        // cut at 60 bytes keeps a long array or string from flooding the log.
        Platform::Console::Warning(
            fmt::format("忽略錯誤: {0}: {1} is not an object", source,
                        value.dump(-1, ' ', false, Game::Json::error_handler_t::replace).substr(0, 60)));
        return record;
    }
    // There is no source text for a value already parsed, so the reader's text stays empty and
    // messages can name only the source and the place within the record.
    Json::Reader reader(Json::TableOf<T>(), &record, source);
    // The result is dropped on purpose of the contract: if the walk stops early, the fields filled
    // so far are returned. Exceptions are not caught here and pass to the caller.
    Json::Emit(value, reader);
    return record;
}

// Write also takes the record without its type, so the table has to be that of the very T whose
// address is passed.
template <class T> Game::Json RecordToJson(const T& record) { return Json::TableOf<T>().Write(&record); }

// Fixes T to the whole game description; the records below it are reached through the fields of
// the Root table while their objects are read.
std::optional<Game::Root> ReadRoot(std::string_view text, std::string_view source)
{
    return ReadRecord<Game::Root>(text, source);
}

// Loads the whole file into memory, then hands a view of it to ReadRoot with the path as the
// source name. The view points into the local string, which outlives the call.
std::optional<Game::Root> ReadRootFile(const std::string& path)
{
    // Binary mode keeps line ends as they are in the file on platforms that would otherwise
    // translate them, so byte positions match the file's content.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        LogLog::Error(fmt::format("{0}: cannot be opened", path));
        return std::nullopt;
    }
    std::ostringstream content;
    // For an empty file this inserts nothing and marks only the string stream as failed. The text
    // is then empty, which the parser rejects as no JSON, so the caller still gets nullopt and an
    // error.
    content << file.rdbuf();
    // Calling str() on an rvalue hands over the stream's buffer instead of duplicating it, which
    // matters for a large description.
    std::string text = std::move(content).str();
    std::string_view view = text;
    // Drops a UTF-8 byte order mark, as some editors write one, so that positions count from the
    // JSON itself. For a text shorter than three bytes substr returns what there is, and the
    // comparison simply fails.
    if (view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    return ReadRoot(view, path);
}

// The header only declares the three templates and their bodies are in this source file, so code
// elsewhere can link only against the instantiations made here. A new record needs both a TABLE
// above and a line below; without the line, its callers compile but do not link.
#define STORYPLAYER_RECORD(Type)                                                                                      \
    template std::optional<Type> ReadRecord<Type>(std::string_view, std::string_view);                                \
    template Type RecordFromJson<Type>(const Game::Json&, std::string_view);                                           \
    template Game::Json RecordToJson<Type>(const Type&);
// The list has the same records in the same order as the tables, which makes a forgotten one easy
// to spot. It has to follow the template definitions, since an explicit instantiation needs their
// bodies.
STORYPLAYER_RECORD(Game::I18nConfig)
STORYPLAYER_RECORD(Game::Prop)
STORYPLAYER_RECORD(Game::EffectTweenConfigProps)
STORYPLAYER_RECORD(Game::EffectTweenConfig)
STORYPLAYER_RECORD(Game::Effect)
STORYPLAYER_RECORD(Game::AnimationSize)
STORYPLAYER_RECORD(Game::AnimationMeta)
STORYPLAYER_RECORD(Game::AnimationFrame)
STORYPLAYER_RECORD(Game::Animation)
STORYPLAYER_RECORD(Game::ElementStyle)
STORYPLAYER_RECORD(Game::TextStyle)
STORYPLAYER_RECORD(Game::ElementFade)
STORYPLAYER_RECORD(Game::ElementAnimation)
STORYPLAYER_RECORD(Game::ElementAnim)
STORYPLAYER_RECORD(Game::ABRepeat)
STORYPLAYER_RECORD(Game::HandoffConfig)
STORYPLAYER_RECORD(Game::AddDelArrayList)
STORYPLAYER_RECORD(Game::AppPack)
STORYPLAYER_RECORD(Game::AppPackLabel)
STORYPLAYER_RECORD(Game::ComponentData)
STORYPLAYER_RECORD(Game::ComponentMetaEditorConfig)
STORYPLAYER_RECORD(Game::ComponentMeta)
STORYPLAYER_RECORD(Game::Component)
STORYPLAYER_RECORD(Game::Element)
STORYPLAYER_RECORD(Game::JobArgs)
STORYPLAYER_RECORD(Game::JobFrom)
STORYPLAYER_RECORD(Game::JobCondition)
STORYPLAYER_RECORD(Game::JobIf)
STORYPLAYER_RECORD(Game::JobElse)
STORYPLAYER_RECORD(Game::JobScene)
STORYPLAYER_RECORD(Game::KeyboardConfig)
STORYPLAYER_RECORD(Game::EnableLongPress)
STORYPLAYER_RECORD(Game::AlsoExecInCertainLifecycle)
STORYPLAYER_RECORD(Game::Job)
STORYPLAYER_RECORD(Game::Scene)
STORYPLAYER_RECORD(Game::Skeleton)
STORYPLAYER_RECORD(Game::AppMaterialUploadMetaFile)
STORYPLAYER_RECORD(Game::AppMaterialUploadMetaSubtitleListT)
STORYPLAYER_RECORD(Game::AppMaterialUploadMetaSubtitleList)
STORYPLAYER_RECORD(Game::AppMaterialUploadMeta)
STORYPLAYER_RECORD(Game::AppMaterialUpload)
STORYPLAYER_RECORD(Game::AppMaterial)
STORYPLAYER_RECORD(Game::AppPlugin)
STORYPLAYER_RECORD(Game::AppMetaLangConfig)
STORYPLAYER_RECORD(Game::AppMetaRenderInitSysVolume)
STORYPLAYER_RECORD(Game::AppMetaRenderTextOffset)
STORYPLAYER_RECORD(Game::AppMetaTextFontFamily)
STORYPLAYER_RECORD(Game::PreCgPlayback)
STORYPLAYER_RECORD(Game::PostCgPlayback)
STORYPLAYER_RECORD(Game::CgPlayback)
STORYPLAYER_RECORD(Game::AppMetaRender)
STORYPLAYER_RECORD(Game::AppMeta)
STORYPLAYER_RECORD(Game::AppMetaVersion)
STORYPLAYER_RECORD(Game::App)
STORYPLAYER_RECORD(Game::Build::BuildAbListObj)
STORYPLAYER_RECORD(Game::Build::BuildAb)
STORYPLAYER_RECORD(Game::Build)
STORYPLAYER_RECORD(Game::DbSchemaProperty)
STORYPLAYER_RECORD(Game::DbSchemaItems)
STORYPLAYER_RECORD(Game::DbSchema)
STORYPLAYER_RECORD(Game::Store)
STORYPLAYER_RECORD(Game::Root)
#undef STORYPLAYER_RECORD

} // namespace Render::Structs

namespace Render::Structs::Game {

// Gives translation rows the same lenient reading as other records: a value that is not an object
// logs a warning under this label and yields an empty row.
I18nConfig I18nConfig::FromJson(const Json& object) { return RecordFromJson<I18nConfig>(object, "translation row"); }

} // namespace Render::Structs::Game
