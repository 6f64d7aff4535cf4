#pragma once

#include "Platform/Text/TextLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Text {

// The player's fonts by resource name, from the system's font files (FreeType for glyph images,
// HarfBuzz for shaping). Each name maps to a file and a face of a collection; characters the face
// lacks are taken from the fallback faces (Latin, Thai, CJK), so mixed-script text shows.
// Faces are made once per (name, size, style) and kept; glyphs are packed into shared atlas pages.
class FontLibrary final : public IFontSource {
public:
    struct Resource {
        std::string name;  // the player's resource name
        std::string file;  // relative to the font root
        int faceIndex = 0; // face of a collection file
    };

    // The resource table (docs/fonts.md lists it with the reasons for each choice).
    [[nodiscard]] static const std::vector<Resource>& ResourceTable();

    explicit FontLibrary(std::string fontRoot = "/usr/share/fonts");
    ~FontLibrary() override;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    [[nodiscard]] std::shared_ptr<IFontFace> Face(std::string_view name, int size, FontStyle style) override;
    // True for a glyph that Face(...)->Shape gives for a character none of the face's fonts has (the
    // font's empty box).
    [[nodiscard]] static bool IsMissingGlyph(std::uint32_t glyph);
    [[nodiscard]] std::string DefaultFontName() const override { return "NotoSans-Medium"; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Platform::Text
