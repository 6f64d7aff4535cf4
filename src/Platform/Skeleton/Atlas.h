#pragma once
// The texture atlas of a skeleton export: pages (one picture each) and named regions on them.
//
// Two text layouts are read, told apart line by line, so a file may even mix them:
//  - the older one: a blank line, the page file name, page fields ("size: w,h", "format:",
//    "filter: min,mag", "repeat: none|x|y|xy"), then each region as its name followed by indented
//    fields "rotate: true|false", "xy: x,y", "size: w,h", "orig: w,h", "offset: x,y", "index: n";
//  - the newer one: the same page lines (plus "pma: true|false") and regions whose fields are
//    "bounds: x,y,w,h", "offsets: left,bottom,origW,origH", "rotate: true|false|90", "index: n".
// A line holding ':' is a field of the page or region above it; any other line names a new region,
// or a new page when it follows a blank line (or opens the file). Unknown fields are ignored.
//
// Region geometry: `width` x `height` is the region's size upright (as drawn); a rotated region
// lies on the page turned a quarter turn counter-clockwise, so it covers `height` x `width` page
// pixels. Trimmed margins: the upright picture was `originalWidth` x `originalHeight`, and the
// stored part starts `offsetX` pixels from its left and `offsetY` from its bottom edge.
//
// Errors: text that has no page, a page without a matching texture, a malformed number. A region
// that does not lie inside its page, or has a rotation other than a quarter turn, is left out with
// an error line (its attachments then find no region).
#include "Platform/Core/Result.h"
#include "Platform/Image/Bitmap.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Skeleton {

struct AtlasPage {
    std::string name;  // the picture's file name as the atlas gives it
    int width = 0;     // page size in pixels (the texture's size when the text gives none)
    int height = 0;
    std::string format;
    std::string minFilter = "Nearest";
    std::string magFilter = "Nearest";
    bool repeatX = false;
    bool repeatY = false;
    bool premultipliedAlpha = false;
    Image::ConstBitmapPtr texture;
};

struct AtlasRegion {
    std::string name;
    int page = 0;  // index into Atlas::Pages()
    int x = 0;     // top-left corner on the page, pixels
    int y = 0;
    int width = 0;  // upright size of the stored part
    int height = 0;
    int originalWidth = 0;  // upright size before trimming
    int originalHeight = 0;
    int offsetX = 0;  // from the left edge of the original
    int offsetY = 0;  // from the bottom edge of the original
    int index = -1;
    bool rotate = false;
    // Texture coordinates of the region's area on the page, 0..1, (0, 0) at the page's top left.
    float u = 0.0f, v = 0.0f, u2 = 0.0f, v2 = 0.0f;
};

// A page picture by file name. Pages find theirs by the name without folders and extension.
struct AtlasTexture {
    std::string name;
    Image::ConstBitmapPtr bitmap;
};

class Atlas {
public:
    // `source` names the atlas in messages.
    [[nodiscard]] static Result<std::shared_ptr<const Atlas>> Parse(std::string_view text,
                                                                    const std::vector<AtlasTexture>& textures,
                                                                    std::string_view source = "atlas");

    [[nodiscard]] const std::vector<AtlasPage>& Pages() const { return m_pages; }
    [[nodiscard]] const std::vector<AtlasRegion>& Regions() const { return m_regions; }
    // The first region of that name, or null.
    [[nodiscard]] const AtlasRegion* FindRegion(std::string_view name) const;

private:
    std::vector<AtlasPage> m_pages;
    std::vector<AtlasRegion> m_regions;
};

}  // namespace Platform::Skeleton
