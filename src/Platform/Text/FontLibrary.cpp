// Real fonts: FreeType rasterises, HarfBuzz shapes (its own OpenType functions, unhinted advances),
// glyphs are rendered with light hinting so they keep those advances. Supports TrueType/OpenType
// files and collections, synthetic bold (emboldened outlines, wider advance) and synthetic italic
// (sheared outlines), per-character fallback to further faces. Does not support: colour glyphs,
// Latin ligatures (switched off so that text types out letter by letter),
// variable-font axes (the default instance is used), kerning across script runs.
#include "Platform/Text/FontLibrary.h"

#include "Platform/Text/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace Platform::Text {

namespace {

constexpr const char* kLatinFile = "truetype/noto/NotoSans-Regular.ttf";
constexpr const char* kThaiFile = "truetype/noto/NotoSansThai-Regular.ttf";
constexpr const char* kCjkFile = "opentype/noto/NotoSansCJK-Regular.ttc";
// A glyph id carries the chain slot in its top 8 bits and the font's own glyph index in the low
// 24: slot 2, index 5 is 0x02000005. ShapeRun packs it; Rasterise and IsMissingGlyph take it
// apart.
constexpr std::uint32_t kSlotShift = 24;
constexpr std::uint32_t kGlyphMask = (1u << kSlotShift) - 1;
// Sideways shift per unit of height: a point 10 pixels above the baseline moves 2 pixels to the
// right.
constexpr float kItalicShear = 0.2f;
constexpr std::uint32_t kAsciiLimit = 128;

// A font file face: the mapped bytes and HarfBuzz's face over them.
struct FontFile {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;

    // hb_face_create takes its own reference to the blob, so the one held here has to be dropped
    // as well.
    ~FontFile()
    {
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

// One face of the chain at the instance's size.
struct SizedFace {
    // FreeType does not copy the bytes given to FT_New_Memory_Face, so this pointer must keep them
    // alive for as long as ftFace is open.
    std::shared_ptr<FontFile> file;
    FT_Face ftFace = nullptr;
    hb_font_t* hbFont = nullptr;
    std::bitset<kAsciiLimit> ascii;  // which ASCII characters the face has
};

// A chain of sized faces that acts as one font: slot 0 is the named font, later slots are
// fallbacks. Shape picks a slot for each character and Glyph finds the same slot again from the
// id, so m_faces must not be reordered after construction.
class FaceInstance final : public IFontFace {
public:
    FaceInstance(FT_Library library, std::vector<std::shared_ptr<FontFile>> chain, int size, FontStyle style,
                 std::shared_ptr<GlyphAtlas> atlas)
        : m_size(size), m_style(style), m_atlas(std::move(atlas))
    {
        for (auto& file : chain) {
            SizedFace sized;
            sized.file = file;
            const char* data = hb_blob_get_data(file->blob, nullptr);
            const unsigned length = hb_blob_get_length(file->blob);
            if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data), static_cast<FT_Long>(length),
                                   static_cast<FT_Long>(hb_face_get_index(file->face)), &sized.ftFace) != 0) {
                // A file FreeType cannot open is left out, so slots number the opened faces and
                // not the positions in the chain.
                continue;
            }
            // A width of 0 means the same as the height.
            FT_Set_Pixel_Sizes(sized.ftFace, 0, static_cast<FT_UInt>(size));
            sized.hbFont = hb_font_create(file->face);
            // 64 units to the pixel, as in FreeType's 26.6 format. At size 20 an em is 1280 units,
            // and an advance of 640 units is 10 pixels.
            hb_font_set_scale(sized.hbFont, size * 64, size * 64);
            // Looked up once here so that Has can answer for ASCII with a bit test instead of a
            // HarfBuzz call.
            for (std::uint32_t codePoint = 0; codePoint < kAsciiLimit; ++codePoint) {
                hb_codepoint_t glyph = 0;
                sized.ascii.set(codePoint, hb_font_get_nominal_glyph(sized.hbFont, codePoint, &glyph) != 0);
            }
            m_faces.push_back(sized);
        }
        if (!m_faces.empty()) {
            // Line measures come from the first face alone, so fallback characters do not change
            // the line height. FreeType's descender is negative below the baseline: -320 becomes 5
            // pixels.
            const FT_Size_Metrics& metrics = m_faces.front().ftFace->size->metrics;
            m_metrics = {static_cast<float>(metrics.ascender) / 64.0f, static_cast<float>(-metrics.descender) / 64.0f,
                         static_cast<float>(metrics.height) / 64.0f};
        }
        m_buffer = hb_buffer_create();
    }

    // The FreeType faces are closed in this body, before m_faces lets go of the files whose bytes
    // they read. The FT_Library must still exist at this point.
    ~FaceInstance() override
    {
        hb_buffer_destroy(m_buffer);
        for (SizedFace& face : m_faces) {
            hb_font_destroy(face.hbFont);
            FT_Done_Face(face.ftFace);
        }
    }

    // Must be checked before shaping: with no faces, SlotFor still answers 0 and ShapeRun would
    // index an empty vector. FontLibrary::Face drops an instance that is not usable.
    [[nodiscard]] bool Usable() const { return !m_faces.empty(); }

    [[nodiscard]] FontMetrics Metrics() const override { return m_metrics; }

    // Cuts the range into runs of one slot each and shapes them in text order. Take "ab", a
    // three-byte Hangul syllable and a space, with Latin in slot 0 and the syllable found first in
    // slot 2: the runs are bytes 0 to 2 in slot 0 and 2 to 6 in slot 2, if slot 2 has the space
    // too.
    [[nodiscard]] std::vector<ShapedGlyph> Shape(std::string_view text, std::size_t begin, std::size_t end) override
    {
        std::vector<ShapedGlyph> glyphs;
        // Split by the first face of the chain that has each character; neutral characters the
        // current face has stay with it.
        std::size_t runBegin = begin;
        std::size_t slot = 0;
        bool first = true;
        std::size_t offset = begin;
        while (offset < end) {
            const std::size_t start = offset;
            const std::uint32_t codePoint = NextCodePoint(text, offset, end);
            std::size_t wanted = slot;
            // The chain is searched again only when the current face lacks the character, which
            // avoids needless cuts, since shaping does not reach across runs.
            if (first || !Has(slot, codePoint)) {
                wanted = SlotFor(codePoint);
            }
            if (first) {
                slot = wanted;
                first = false;
            } else if (wanted != slot) {
                // The run ends at start, not offset, because the character just read belongs to
                // the next run.
                ShapeRun(text, runBegin, start, slot, glyphs);
                runBegin = start;
                slot = wanted;
            }
        }
        // An empty range leaves first set and gives no glyphs.
        if (!first) {
            ShapeRun(text, runBegin, end, slot, glyphs);
        }
        return glyphs;
    }

    [[nodiscard]] std::optional<GlyphImage> Glyph(std::uint32_t glyph) override
    {
        auto found = m_glyphs.find(glyph);
        if (found != m_glyphs.end()) {
            return found->second;
        }
        std::optional<GlyphImage> image = Rasterise(glyph);
        // Failures are stored too, so a glyph without ink, such as a space, is not rendered again
        // at each request.
        m_glyphs.emplace(glyph, image);
        return image;
    }

private:
    [[nodiscard]] bool Bold() const { return (static_cast<int>(m_style) & static_cast<int>(FontStyle::Bold)) != 0; }
    [[nodiscard]] bool Italic() const { return (static_cast<int>(m_style) & static_cast<int>(FontStyle::Italic)) != 0; }
    // In pixels, 1 at size 24. ShapeRun widens the advance by it and Rasterise thickens the
    // outline by it, so the two must use the same value.
    [[nodiscard]] float BoldStrength() const { return static_cast<float>(m_size) / 24.0f; }

    // The code point at `offset` (U+FFFD for a malformed sequence), moving `offset` past it.
    static std::uint32_t NextCodePoint(std::string_view text, std::size_t& offset, std::size_t end)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        auto position = static_cast<std::int32_t>(offset);
        UChar32 codePoint = 0;
        // U8_NEXT does not read past end, so a sequence cut off by the range counts as malformed.
        U8_NEXT(bytes, position, static_cast<std::int32_t>(end), codePoint);
        offset = static_cast<std::size_t>(position);
        return codePoint < 0 ? 0xFFFDu : static_cast<std::uint32_t>(codePoint);
    }

    [[nodiscard]] bool Has(std::size_t slot, std::uint32_t codePoint) const
    {
        if (codePoint < kAsciiLimit) {
            return m_faces[slot].ascii.test(codePoint);
        }
        hb_codepoint_t glyph = 0;
        return hb_font_get_nominal_glyph(m_faces[slot].hbFont, codePoint, &glyph) != 0;
    }

    [[nodiscard]] std::size_t SlotFor(std::uint32_t codePoint) const
    {
        for (std::size_t slot = 0; slot < m_faces.size(); ++slot) {
            if (Has(slot, codePoint)) {
                return slot;
            }
        }
        // When no face has the character, the first one is used and shapes it as its glyph 0,
        // which IsMissingGlyph recognises.
        return 0;
    }

    void ShapeRun(std::string_view text, std::size_t begin, std::size_t end, std::size_t slot,
                  std::vector<ShapedGlyph>& glyphs)
    {
        hb_buffer_clear_contents(m_buffer);
        // The whole text is passed with the run marked inside it. HarfBuzz can then see the
        // characters around the run, and the clusters come back as byte offsets into the full
        // text, with no need to add begin.
        hb_buffer_add_utf8(m_buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(begin),
                           static_cast<int>(end - begin));
        hb_buffer_guess_segment_properties(m_buffer);
        // Has to follow the guess, which sets a direction from the script. Left to right is forced
        // so that clusters rise along the output for right-to-left scripts too.
        hb_buffer_set_direction(m_buffer, HB_DIRECTION_LTR);
        // No standard or contextual ligatures: a glyph then never spans two grapheme clusters, so text
        // typed out cluster by cluster shows each letter when its turn comes.
        static const hb_feature_t features[] = {
            {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        };
        hb_shape(m_faces[slot].hbFont, m_buffer, features, 2);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, &count);
        const float extra = Bold() ? BoldStrength() : 0.0f;
        for (unsigned i = 0; i < count; ++i) {
            const float advance = static_cast<float>(positions[i].x_advance) / 64.0f;
            // A zero advance stays zero in bold, so combining marks do not push the next letter
            // away; an advance of 10 at size 24 becomes 11. The y offset changes sign because
            // HarfBuzz's y axis points up.
            glyphs.push_back({(static_cast<std::uint32_t>(slot) << kSlotShift) | (infos[i].codepoint & kGlyphMask),
                              infos[i].cluster, advance > 0.0f ? advance + extra : advance,
                              static_cast<float>(positions[i].x_offset) / 64.0f,
                              static_cast<float>(-positions[i].y_offset) / 64.0f});
        }
    }

    std::optional<GlyphImage> Rasterise(std::uint32_t glyph)
    {
        const std::size_t slot = glyph >> kSlotShift;
        // An id whose slot lies outside this chain, for example one shaped by another face, gives
        // no image.
        if (slot >= m_faces.size()) {
            return std::nullopt;
        }
        FT_Face face = m_faces[slot].ftFace;
        if (Italic()) {
            // The matrix is in 16.16 fixed point, where 0x10000 is 1. FT_Load_Glyph applies the
            // transform, so it has to be set before the load.
            FT_Matrix shear{0x10000, static_cast<FT_Fixed>(kItalicShear * 0x10000), 0, 0x10000};
            FT_Set_Transform(face, &shear, nullptr);
        } else {
            FT_Set_Transform(face, nullptr, nullptr);
        }
        // Light hinting moves outlines only vertically, which suits the unhinted advances from
        // HarfBuzz. Embedded bitmaps are refused because they could not be sheared or emboldened.
        if (FT_Load_Glyph(face, glyph & kGlyphMask, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) {
            return std::nullopt;
        }
        FT_GlyphSlot loaded = face->glyph;
        if (loaded->format == FT_GLYPH_FORMAT_OUTLINE && Bold()) {
            const auto strength = static_cast<FT_Pos>(BoldStrength() * 64.0f);
            FT_Outline_Embolden(&loaded->outline, strength);
            // Emboldening grows the outline to the right and upwards; moving it back by half the
            // strength spreads the growth evenly. At size 24 the strength is 64 units and the
            // shift half a pixel.
            FT_Outline_Translate(&loaded->outline, -strength / 2, -strength / 2);
        }
        if (FT_Render_Glyph(loaded, FT_RENDER_MODE_NORMAL) != 0) {
            return std::nullopt;
        }
        const FT_Bitmap& bitmap = loaded->bitmap;
        // A space renders to an empty bitmap and ends here. The pitch must be positive because the
        // span below starts at buffer and runs forward over pitch times height bytes.
        if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch <= 0) {
            return std::nullopt;
        }
        const auto width = static_cast<int>(bitmap.width);
        const auto height = static_cast<int>(bitmap.rows);
        auto slotInAtlas = m_atlas->Add(
            width, height,
            std::span<const std::uint8_t>(bitmap.buffer, static_cast<std::size_t>(bitmap.pitch) * static_cast<std::size_t>(height)),
            bitmap.pitch);
        if (!slotInAtlas) {
            return std::nullopt;
        }
        // bitmap_left runs from the pen to the image's left edge, and bitmap_top from the baseline
        // up to its top row.
        return GlyphImage{slotInAtlas->page, slotInAtlas->uv, static_cast<float>(loaded->bitmap_left),
                          static_cast<float>(loaded->bitmap_top), static_cast<float>(width), static_cast<float>(height)};
    }

    int m_size;
    FontStyle m_style;
    std::shared_ptr<GlyphAtlas> m_atlas;
    std::vector<SizedFace> m_faces;
    FontMetrics m_metrics;
    hb_buffer_t* m_buffer = nullptr;
    std::unordered_map<std::uint32_t, std::optional<GlyphImage>> m_glyphs;
};

}  // namespace

// What the faces of one library share: the FreeType handle, the atlas and the opened files. Both
// maps also remember failures as null.
struct FontLibrary::Impl {
    std::string root;
    FT_Library library = nullptr;
    std::shared_ptr<GlyphAtlas> atlas = std::make_shared<GlyphAtlas>();
    std::map<std::pair<std::string, int>, std::shared_ptr<FontFile>> files;  // null: cannot be read
    std::map<std::tuple<std::string, int, int>, std::shared_ptr<FaceInstance>, std::less<>> faces;

    // Opens each (file, index) pair once and returns the same pointer afterwards, null included.
    // Face relies on that identity to spot a fallback equal to the primary.
    std::shared_ptr<FontFile> File(const std::string& relative, int index)
    {
        const auto key = std::make_pair(relative, index);
        auto found = files.find(key);
        if (found != files.end()) {
            return found->second;
        }
        std::shared_ptr<FontFile> file;
        const std::string path = root + "/" + relative;
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
        // The count is checked first because hb_face_create does not fail on an index out of range
        // but gives an empty face. A collection of four accepts 0 to 3.
        if (blob != nullptr && static_cast<int>(hb_face_count(blob)) > index) {
            file = std::make_shared<FontFile>();
            // The FontFile takes over the blob's reference. In the other branch nobody does, so it
            // is released there; hb_blob_destroy accepts null.
            file->blob = blob;
            file->face = hb_face_create(blob, static_cast<unsigned>(index));
        } else {
            hb_blob_destroy(blob);
        }
        files.emplace(key, file);
        return file;
    }
};

const std::vector<FontLibrary::Resource>& FontLibrary::ResourceTable()
{
    static const std::vector<Resource> table = {
        {"NotoSans-Medium", kLatinFile, 0},
        {"NotoSansCJKjp-Medium", kCjkFile, 0},
        {"NotoSansCJKkr-Medium", kCjkFile, 1},
        {"NotoSansCJKsc-Medium", kCjkFile, 2},
        {"NotoSansCJKtc-Medium", kCjkFile, 3},
        {"NotoSansThai-Medium", kThaiFile, 0},
        {"NanumSquareNeo-Variable", "truetype/nanum/NanumGothic.ttf", 0},
    };
    return table;
}

FontLibrary::FontLibrary(std::string fontRoot) : m_impl(std::make_unique<Impl>())
{
    m_impl->root = std::move(fontRoot);
    FT_Init_FreeType(&m_impl->library);
}

FontLibrary::~FontLibrary()
{
    // Destroying a FaceInstance calls FT_Done_Face, which needs a live library, so the cache is
    // emptied first. A face still held by a caller is not destroyed here, so callers must let go
    // of theirs before the library goes.
    m_impl->faces.clear();
    if (m_impl->library != nullptr) {
        FT_Done_FreeType(m_impl->library);
    }
}

// Only the low 24 bits count: index 0 is the missing glyph in whichever slot, so 0x02000000 is
// missing and 0x02000005 is not.
bool FontLibrary::IsMissingGlyph(std::uint32_t glyph) { return (glyph & kGlyphMask) == 0; }

// Returns the cached face for the name, size and style, or builds the chain of files and makes
// one. Null means FreeType did not start, the size is not positive, the name is not in the table,
// or no usable font was found.
std::shared_ptr<IFontFace> FontLibrary::Face(std::string_view name, int size, FontStyle style)
{
    if (m_impl->library == nullptr || size <= 0) {
        return nullptr;
    }
    const auto key = std::make_tuple(std::string(name), size, static_cast<int>(style));
    auto found = m_impl->faces.find(key);
    if (found != m_impl->faces.end()) {
        return found->second;
    }
    const auto& table = ResourceTable();
    const auto resource = std::find_if(table.begin(), table.end(), [&](const Resource& entry) { return entry.name == name; });
    if (resource == table.end()) {
        return nullptr;
    }
    std::shared_ptr<FontFile> primary = m_impl->File(resource->file, resource->faceIndex);
    if (!primary) {
        // Remembered as null, so later requests for this key end at the lookup above.
        m_impl->faces.emplace(key, nullptr);
        return nullptr;
    }
    std::vector<std::shared_ptr<FontFile>> chain{primary};
    // A CJK font keeps its own face index in the fallback list, so that entry is the primary again
    // and is skipped. With index 1 the chain is CJK face 1, Latin, Thai; a fixed 0 would add a
    // second CJK face. Other fonts fall back to face 0.
    const int cjkIndex = resource->file == kCjkFile ? resource->faceIndex : 0;
    for (const auto& [file, index] : {std::pair<std::string, int>{kLatinFile, 0}, {kThaiFile, 0}, {kCjkFile, cjkIndex}}) {
        auto fallback = m_impl->File(file, index);
        // An unreadable fallback is passed over, so the chain may be shorter but still starts with
        // the primary.
        if (fallback && fallback != primary) {
            chain.push_back(fallback);
        }
    }
    auto face = std::make_shared<FaceInstance>(m_impl->library, std::move(chain), size, style, m_impl->atlas);
    if (!face->Usable()) {
        face = nullptr;
    }
    // Stored even when null, so an unusable chain is not built again.
    m_impl->faces.emplace(key, face);
    return face;
}

}  // namespace Platform::Text
