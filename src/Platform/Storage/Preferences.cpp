/*
 * Holds a JSON object in memory and mirrors it to disk. Construction loads the file, the getters
 * answer from memory alone, and both setters go through Set to Replace, which writes the whole
 * object before memory takes the change. ProtectedStore uses the same Detail helpers with its own
 * file and readers.
 */
#include "Platform/Storage/Preferences.h"

#include "Platform/Core/Console.h"

#include <fstream>
#include <sstream>

namespace Platform::Storage {

namespace Detail {

Json ReadValuesFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return Json::object();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file sets failbit on text, not on in, so it passes the check below and is turned
    // away later as no JSON object.
    if (in)
        text << in.rdbuf();
    if (!in) {
        Console::Warning("cannot read " + path.string() + "; starting with no stored values");
        return Json::object();
    }
    // With exceptions off, malformed text gives a discarded value, so the is_object check covers
    // it as well as valid JSON such as [1].
    Json values = Json::parse(text.str(), nullptr, false);
    if (!values.is_object()) {
        Console::Warning(path.string() + " is not a JSON object; starting with no stored values");
        return Json::object();
    }
    return values;
}

std::string TextAt(const Json& values, std::string_view key)
{
    auto found = values.find(key);
    return found != values.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Status Replace(Json& values, const std::filesystem::path& path, std::string_view key, Json value, Readers readers)
{
    Json changed = values;
    changed[std::string(key)] = std::move(value);
    // Without the replace handler, dump throws on a string that is not valid UTF-8.
    Status written = WriteFileAtomically(path, changed.dump(2, ' ', false, Json::error_handler_t::replace),
                                         Durability::Synced, WriteSteps::System(), readers);
    if (written)
        values = std::move(changed);
    return written;
}

} // namespace Detail

// m_path is declared before m_values, so it is already set when ReadValuesFile uses it.
Preferences::Preferences(std::filesystem::path folder)
    : m_path(std::move(folder) / FileName)
    , m_values(Detail::ReadValuesFile(m_path))
{}

bool Preferences::HasKey(std::string_view key) const { return m_values.contains(key); }

std::string Preferences::GetString(std::string_view key) const { return Detail::TextAt(m_values, key); }

Status Preferences::SetString(std::string_view key, std::string_view value) { return Set(key, std::string(value)); }

std::optional<int64_t> Preferences::GetInt(std::string_view key) const
{
    auto found = m_values.find(key);
    // A stored 3.0 is a floating-point number and gives none; 3 gives 3.
    if (found == m_values.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<int64_t>();
}

Status Preferences::SetInt(std::string_view key, int64_t value) { return Set(key, value); }

Status Preferences::Set(std::string_view key, Detail::Json value)
{
    return Detail::Replace(m_values, m_path, key, std::move(value), Readers::Everyone);
}

} // namespace Platform::Storage
