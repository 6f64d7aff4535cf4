/*
 * Opens a record's translated link in the system browser with two utm entries added. BuildLink
 * does the work: it checks the scheme, splits off fragment and query, replaces old utm entries and
 * joins the parts again with escaping. Names and values are unescaped on parsing and escaped again
 * on building, while the rest of the link only has its unusable bytes escaped. A refused link or a
 * browser failure ends in an error line.
 */
#include "Render/Scenes/Jobs/ZoWebviewJob.h"

#include "Render/App/App.h"
#include "Render/LogLog.h"
#include "Render/Models/I18n.h"

#include "Platform/Device/PlatformInfo.h"
#include "Platform/Device/SystemBrowser.h"

#include <cctype>
#include <charconv>

namespace Render::Scenes::Jobs {

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

// The parameter is unsigned because isalnum is undefined for negative values, which UTF-8 bytes
// would be as signed char.
bool IsUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~'; }

// Every byte but the unreserved ones as %XX (a name or value of the query).
std::string EscapeComponent(const std::string& text)
{
    std::string escaped;
    for (const unsigned char c : text) {
        if (IsUnreserved(c)) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            // High half first: the byte 0xE9 gives index 14 and then 9, written as "%E9".
            escaped += Hex[c >> 4];
            escaped += Hex[c & 15];
        }
    }
    return escaped;
}

// Blanks, control bytes, non-ASCII bytes and the few characters a link never holds as %XX; the
// link's own syntax ("/", ":", "%", "&", ...) is left as written.
std::string EscapeLinkText(const std::string& text)
{
    std::string escaped;
    for (const unsigned char c : text) {
        // "%" is not in this set, so escapes already present in the link are not escaped twice.
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            escaped += '%';
            escaped += Hex[c >> 4];
            escaped += Hex[c & 15];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

// The byte of two hex digits; none when they are not two hex digits.
std::optional<unsigned char> HexByte(std::string_view digits)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars stops quietly at the first bad character and accepts one digit, so the end and
    // the length are both checked: "4G" and "4" are refused, "4a" gives 0x4A.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.size() != 2)
        return std::nullopt;
    return static_cast<unsigned char>(value);
}

// "%XX" as its byte and "+" as a blank; a "%" without two hex digits stays.
std::string Unescape(std::string_view text)
{
    std::string plain;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '+') {
            plain += ' ';
        } else if (const std::optional<unsigned char> byte =
                       text[at] == '%' ? HexByte(text.substr(at + 1, 2)) : std::nullopt) {
            plain += static_cast<char>(*byte);
            // Skips the two digits; the loop's own step passes the "%".
            at += 2;
        } else {
            plain += text[at];
        }
    }
    return plain;
}

// Whether the link starts with "http://" or "https://" (any letter case).
bool IsWebLink(const std::string& link)
{
    const size_t colon = link.find("://");
    if (colon == std::string::npos)
        return false;
    std::string scheme = link.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http" || scheme == "https") && colon + 3 < link.size();
}

Platform::Device::SystemBrowser& Browser()
{
    // A browser set on the app takes precedence; otherwise one desktop browser is made on first
    // use and shared.
    if (App::systemBrowser)
        return *App::systemBrowser;
    static Platform::Device::DesktopBrowser desktop;
    return desktop;
}

} // namespace

// For example, "?a=1&&b&c=x+y" gives a with "1", a nameless "b", and c with "x y". The entries own
// their text, so they may outlive the query.
std::vector<ZoWebviewJob::QueryEntry> ZoWebviewJob::ParseQueryString(const std::string& query)
{
    std::vector<QueryEntry> entries;
    std::string_view rest = query;
    if (!rest.empty() && rest.front() == '?')
        rest.remove_prefix(1);
    while (!rest.empty()) {
        const size_t end = rest.find('&');
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (part.empty())
            continue;
        // Only the first "=" splits, so "a=b=c" is the name "a" with the value "b=c".
        const size_t equals = part.find('=');
        if (equals == std::string_view::npos)
            entries.push_back({std::nullopt, std::string(part)});
        else
            entries.push_back({Unescape(part.substr(0, equals)), Unescape(part.substr(equals + 1))});
    }
    return entries;
}

// A link ending in "/p?x=1&utm_source=old#top" comes out ending in
// "/p?x=1&utm_source=S&utm_medium=M#top" for the arguments S and M.
std::optional<std::string> ZoWebviewJob::BuildLink(const std::string& link, const std::string& utmSource,
                                                   const std::string& utmMedium)
{
    if (!IsWebLink(link))
        return std::nullopt;
    std::string rest = link;
    std::string fragment;
    // The fragment is cut off before the query is looked for, so a "?" inside it is not taken for
    // the query's start.
    if (const size_t hash = rest.find('#'); hash != std::string::npos) {
        fragment = rest.substr(hash);
        rest.erase(hash);
    }
    std::string base = rest;
    std::vector<QueryEntry> entries;
    // The last "?" starts the query; earlier ones stay in the base.
    if (const size_t question = rest.rfind('?'); question != std::string::npos && question > 0) {
        base = rest.substr(0, question);
        entries = ParseQueryString(rest.substr(question));
    }
    // Names are compared after unescaping, so an escaped spelling of a utm name is removed too. A
    // nameless part never matches and stays.
    std::erase_if(entries,
                  [](const QueryEntry& entry) { return entry.name == "utm_source" || entry.name == "utm_medium"; });
    entries.push_back({"utm_source", utmSource});
    entries.push_back({"utm_medium", utmMedium});

    std::string built = EscapeLinkText(base) + "?";
    for (size_t index = 0; index < entries.size(); ++index) {
        if (index > 0)
            built += '&';
        const QueryEntry& entry = entries[index];
        // Named entries were unescaped, so they need full escaping here, and a "+" comes back as
        // "%20". A nameless part was kept as written, so full escaping would turn its "%" into
        // "%25".
        built += entry.name ? EscapeComponent(*entry.name) + "=" + EscapeComponent(entry.value)
                            : EscapeLinkText(entry.value);
    }
    return built + EscapeLinkText(fragment);
}

void ZoWebviewJob::Execute(ZoScene&)
{
    const std::string link = Models::I18n::Trans("openURL", jobConfig.t, jobConfig.openURL.value_or(""));
    if (link.empty())
        return;
    const std::string utmSource = "app_platform_" + App::platform;
    const std::string utmMedium =
        Platform::Device::SystemPlatformInfo().PlatformName() + "_" + std::to_string(App::storeId);
    const std::optional<std::string> built = BuildLink(link, utmSource, utmMedium);
    if (!built) {
        LogLog::Error("webview: only http and https links are opened: " + link);
        return;
    }
    const Platform::Status opened = Browser().OpenUrl(*built);
    if (!opened)
        LogLog::Error("webview: " + *built + " could not be opened: " + opened.Error());
}

} // namespace Render::Scenes::Jobs
