#pragma once

#include "Platform/Image/Bitmap.h"
#include "Platform/Render/Color.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The drawing contract between the engine and the backend. Widgets turn into a `DrawList`; the
// renderer only executes it. Coordinates are canvas pixels: origin at the top-left corner, x to the
// right, y downwards. Texture coordinates are 0..1 over the whole bitmap, (0, 0) at its top left.

namespace Platform::Render {

struct Point {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    friend bool operator==(const Rect&, const Rect&) = default;
    [[nodiscard]] bool Contains(Point p) const
    {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
};

// Clip rectangle in whole canvas pixels. Intersect() of disjoint rectangles is an empty rectangle
// (width or height 0), which draws nothing.
struct ClipRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const ClipRect&, const ClipRect&) = default;
    [[nodiscard]] bool Empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] ClipRect Intersect(const ClipRect& other) const;
};

struct Vertex {
    Point position;
    Color color;  // multiplied with the texel (or the colour itself when untextured)
    Point uv;
};

// Corners of a quad in drawing order: top-left, top-right, bottom-right, bottom-left (of the
// picture before rotation; a flip swaps texture coordinates, not corners).
using Quad = std::array<Point, 4>;

enum class FlipX : std::uint8_t { No, Yes };
enum class FlipY : std::uint8_t { No, Yes };

// A region of a bitmap in 0..1 texture coordinates.
struct UvRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;

    friend bool operator==(const UvRect&, const UvRect&) = default;
    [[nodiscard]] UvRect Flipped(FlipX flipX, FlipY flipY) const;
};

// Triangles sharing one texture (or none) and one clip. `indices` index `vertices` in threes.
struct DrawBatch {
    Image::ConstBitmapPtr texture;  // null: untextured, vertex colours only
    std::optional<ClipRect> clip;   // none: the whole target
    std::vector<Vertex> vertices;
    std::vector<int> indices;
};

// An ordered list of batches, drawn first to last with alpha blending. The Add* calls append to the
// last batch when texture and clip are the same, else start a new one.
class DrawList {
public:
    // A picture (or a region of one) on a quad, tinted by `tint`.
    void AddImage(const Image::ConstBitmapPtr& texture, const Quad& corners, const UvRect& uv,
                  const Color& tint, const std::optional<ClipRect>& clip = std::nullopt);
    // A solid quad.
    void AddRect(const Quad& corners, const Color& color, const std::optional<ClipRect>& clip = std::nullopt);
    // Any triangles; `indices` refer to `vertices` of this call.
    void AddTriangles(const Image::ConstBitmapPtr& texture, const std::vector<Vertex>& vertices,
                      const std::vector<int>& indices, const std::optional<ClipRect>& clip = std::nullopt);
    // Appends every batch of `other`.
    void Append(const DrawList& other);

    [[nodiscard]] const std::vector<DrawBatch>& Batches() const { return m_batches; }
    [[nodiscard]] bool Empty() const { return m_batches.empty(); }
    void Clear() { m_batches.clear(); }

private:
    DrawBatch& BatchFor(const Image::ConstBitmapPtr& texture, const std::optional<ClipRect>& clip);

    std::vector<DrawBatch> m_batches;
};

// The corners of `rect` rotated by `degrees` (clockwise on screen, since y points down) about the
// point `pivot` given in 0..1 of the rect (0.5, 0.5 is its centre).
[[nodiscard]] Quad RotatedQuad(const Rect& rect, float degrees, Point pivot = {0.5f, 0.5f});
[[nodiscard]] Quad QuadOf(const Rect& rect);

}  // namespace Platform::Render
