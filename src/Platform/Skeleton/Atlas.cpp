/*
 * Turns atlas text into pages and regions in two passes. The first walks the text line by line,
 * filling the newest page or a pending region through the field readers; the second gives each
 * page its texture and size, then checks the pending regions against those pages and works out
 * their texture coordinates. Regions wait because their checks need page sizes that may come only
 * from the textures. A failure in a field reader or in the page pass ends the parse with no atlas,
 * while an unusable region is logged and skipped.
 */
#include "Platform/Skeleton/Atlas.h"

#include "Platform/Core/Console.h"

#include <charconv>
#include <fmt/format.h>

namespace Platform::Skeleton {

namespace {

// Also strips the '\r' that a CRLF file leaves at the end of each line. Text of nothing but
// whitespace gives an empty view. The result points into the caller's text.
std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Returns at least one element, since even empty text yields one empty value; the filter field
// relies on this when it reads the first part. A trailing comma yields an empty last value, so
// "2," gives "2" and "".
std::vector<std::string_view> SplitValues(std::string_view text)
{
    std::vector<std::string_view> values;
    while (true) {
        const auto comma = text.find(',');
        values.push_back(Trim(text.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return values;
}

// The file name without folders and extension: "img/hero.png" -> "hero".
std::string_view Stem(std::string_view name)
{
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    return name;
}

// Carries the source name and line number for error messages. Both the source and the parsed text
// are held as views, so a reader must not outlive them; Parse makes a new one for each line it
// reads.
class Reader {
public:
    Reader(std::string_view source, int line) : m_source(source), m_line(line) {}

    // `count` whole numbers of a field ("2, 2"), or a failure naming the line.
    Result<std::vector<int>> Ints(std::string_view key, std::string_view value, std::size_t count) const
    {
        const auto parts = SplitValues(value);
        // Only too few values are refused. Extra ones are ignored: "1, 2, 3" read with a count of
        // 2 gives 1 and 2.
        if (parts.size() < count) return Failure(Where(fmt::format("'{}' needs {} numbers, read '{}'", key, count, value)));
        std::vector<int> numbers;
        for (std::size_t i = 0; i < count; ++i) {
            int number = 0;
            const auto* end = parts[i].data() + parts[i].size();
            const auto [ptr, error] = std::from_chars(parts[i].data(), end, number);
            // The pointer check catches leftovers that from_chars would accept as a prefix: "1.5"
            // parses as 1 but stops at the dot, so it fails. Empty values and numbers beyond the
            // range of int set the error code.
            if (error != std::errc() || ptr != end)
                return Failure(Where(fmt::format("'{}' expects whole numbers, read '{}'", key, value)));
            numbers.push_back(number);
        }
        return numbers;
    }

    [[nodiscard]] std::string Where(std::string_view what) const
    {
        return fmt::format("{} line {}: {}", m_source, m_line, what);
    }

private:
    std::string_view m_source;
    int m_line;
};

// Unsupported is kept as a value rather than returned as a failure, so one such region costs only
// itself and not the whole atlas.
enum class Rotation { Upright, QuarterTurn, Unsupported };

Rotation ReadRotation(std::string_view value)
{
    if (value == "false" || value == "0") return Rotation::Upright;
    if (value == "true" || value == "90") return Rotation::QuarterTurn;
    return Rotation::Unsupported;
}

Status ReadPageField(AtlasPage& page, std::string_view key, std::string_view value, const Reader& reader)
{
    if (key == "size") {
        auto size = reader.Ints(key, value, 2);
        if (!size) return Failure(size.Error());
        page.width = (*size)[0];
        page.height = (*size)[1];
    } else if (key == "format") {
        page.format = std::string(value);
    } else if (key == "filter") {
        const auto parts = SplitValues(value);
        page.minFilter = std::string(parts[0]);
        // A single filter name serves for both: "Linear" sets min and mag alike.
        page.magFilter = std::string(parts.size() > 1 ? parts[1] : parts[0]);
    } else if (key == "repeat") {
        // Any value other than x, y or xy, such as "none", turns both directions off.
        page.repeatX = value == "x" || value == "xy";
        page.repeatY = value == "y" || value == "xy";
    } else if (key == "pma") {
        page.premultipliedAlpha = value == "true";
    }
    return {};
}

// A region as read so far, with what the second pass needs but the finished region does not keep.
// The flag records that an original size was given, whatever its numbers, and the line is where
// the region's name stood.
struct PendingRegion {
    AtlasRegion region;
    bool haveOriginal = false;
    Rotation rotation = Rotation::Upright;
    int line = 0;
};

Status ReadRegionField(PendingRegion& pending, std::string_view key, std::string_view value, const Reader& reader)
{
    AtlasRegion& region = pending.region;
    // Reads the numbers first and calls the setter only when all of them parsed, so a failed field
    // leaves the region untouched. The setters can index up to count without checking.
    auto take = [&](std::size_t count, auto&& apply) -> Status {
        auto numbers = reader.Ints(key, value, count);
        if (!numbers) return Failure(numbers.Error());
        apply(*numbers);
        return {};
    };
    if (key == "rotate") {
        pending.rotation = ReadRotation(value);
        region.rotate = pending.rotation == Rotation::QuarterTurn;
        return {};
    }
    if (key == "xy") return take(2, [&](const std::vector<int>& n) { region.x = n[0], region.y = n[1]; });
    if (key == "size") return take(2, [&](const std::vector<int>& n) { region.width = n[0], region.height = n[1]; });
    if (key == "bounds")
        return take(4, [&](const std::vector<int>& n) {
            region.x = n[0], region.y = n[1], region.width = n[2], region.height = n[3];
        });
    if (key == "orig")
        return take(2, [&](const std::vector<int>& n) {
            region.originalWidth = n[0], region.originalHeight = n[1];
            pending.haveOriginal = true;
        });
    if (key == "offset") return take(2, [&](const std::vector<int>& n) { region.offsetX = n[0], region.offsetY = n[1]; });
    if (key == "offsets")
        return take(4, [&](const std::vector<int>& n) {
            region.offsetX = n[0], region.offsetY = n[1], region.originalWidth = n[2], region.originalHeight = n[3];
            pending.haveOriginal = true;
        });
    if (key == "index") return take(1, [&](const std::vector<int>& n) { region.index = n[0]; });
    return {};  // split, pad and fields of later exports do not change what is drawn here
}

}  // namespace

Result<std::shared_ptr<const Atlas>> Atlas::Parse(std::string_view text, const std::vector<AtlasTexture>& textures,
                                                  std::string_view source)
{
    auto atlas = std::make_shared<Atlas>();
    std::vector<PendingRegion> pending;
    bool expectPage = true;
    bool inRegion = false;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const std::string_view rawLine = text.substr(0, newline);
        // The last line may lack a newline; then the whole rest is consumed, which ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++lineNumber;
        const std::string_view line = Trim(rawLine);
        if (line.empty()) {
            // A blank line also closes the open region, so a field that follows it directly goes
            // to the latest page.
            expectPage = true;
            inRegion = false;
            continue;
        }
        const Reader reader(source, lineNumber);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            if (expectPage) {
                AtlasPage page;
                page.name = std::string(line);
                atlas->m_pages.push_back(std::move(page));
                expectPage = false;
                inRegion = false;
            } else {
                PendingRegion region;
                region.region.name = std::string(line);
                // Never negative: expectPage starts true, so the first line without a colon
                // becomes a page before any region can be made.
                region.region.page = static_cast<int>(atlas->m_pages.size()) - 1;
                region.line = lineNumber;
                pending.push_back(std::move(region));
                inRegion = true;
            }
            continue;
        }
        if (atlas->m_pages.empty()) continue;  // fields before the first page carry nothing we draw
        const std::string_view key = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        // inRegion is set only right after a region is pushed, so pending.back() exists whenever
        // it is true.
        const Status read = inRegion ? ReadRegionField(pending.back(), key, value, reader)
                                     : ReadPageField(atlas->m_pages.back(), key, value, reader);
        if (!read) return Failure(read.Error());
    }
    if (atlas->m_pages.empty()) return Failure(fmt::format("{}: no atlas page found", source));

    for (AtlasPage& page : atlas->m_pages) {
        for (const AtlasTexture& texture : textures) {
            // Entries without a bitmap are passed over, and the first match wins. The stems are
            // compared case-sensitively.
            if (texture.bitmap && Stem(texture.name) == Stem(page.name)) {
                page.texture = texture.bitmap;
                break;
            }
        }
        if (!page.texture) return Failure(fmt::format("{}: no texture for atlas page '{}'", source, page.name));
        // One missing dimension replaces both. This must come before the region pass, which checks
        // bounds and divides by these sizes.
        if (page.width <= 0 || page.height <= 0) {
            page.width = page.texture->Width();
            page.height = page.texture->Height();
        }
    }

    for (PendingRegion& entry : pending) {
        AtlasRegion& region = entry.region;
        const AtlasPage& page = atlas->m_pages[static_cast<std::size_t>(region.page)];
        const std::string where = fmt::format("{} line {}: region '{}'", source, entry.line, region.name);
        if (entry.rotation == Rotation::Unsupported) {
            Console::Error(where + " has a rotation other than a quarter turn; left out");
            continue;
        }
        // Without a stated original size the region counts as untrimmed, so its own upright size
        // is used.
        if (!entry.haveOriginal) {
            region.originalWidth = region.width;
            region.originalHeight = region.height;
        }
        // Swaps the sides for a turned region: one of 30 x 64 upright covers 64 x 30 page pixels.
        // The bounds check and the texture coordinates both use this covered area.
        const int areaWidth = region.rotate ? region.height : region.width;
        const int areaHeight = region.rotate ? region.width : region.height;
        if (region.x < 0 || region.y < 0 || areaWidth <= 0 || areaHeight <= 0 || region.x + areaWidth > page.width ||
            region.y + areaHeight > page.height) {
            Console::Error(fmt::format("{} ({}, {}, {} x {}) does not lie inside its page '{}' of {} x {}; left out",
                                       where, region.x, region.y, areaWidth, areaHeight, page.name, page.width,
                                       page.height));
            continue;
        }
        const float pageWidth = static_cast<float>(page.width), pageHeight = static_cast<float>(page.height);
        // For example, that 64 x 30 area at (64, 32) on a 256 x 128 page gives u 0.25, u2 0.5, v
        // 0.25 and v2 62/128, about 0.484.
        region.u = static_cast<float>(region.x) / pageWidth;
        region.v = static_cast<float>(region.y) / pageHeight;
        region.u2 = static_cast<float>(region.x + areaWidth) / pageWidth;
        region.v2 = static_cast<float>(region.y + areaHeight) / pageHeight;
        // Kept regions stay in text order, which decides the one FindRegion returns when names
        // repeat.
        atlas->m_regions.push_back(std::move(region));
    }
    return std::shared_ptr<const Atlas>(std::move(atlas));
}

// A linear scan with an exact, case-sensitive match. The pointer refers to an element the atlas
// owns, so it is valid only while the atlas lives.
const AtlasRegion* Atlas::FindRegion(std::string_view name) const
{
    for (const AtlasRegion& region : m_regions)
        if (region.name == name) return &region;
    return nullptr;
}

}  // namespace Platform::Skeleton
