/*
 * Gathers quads and triangles into batches that share a texture and clip, and computes the corner
 * points such quads are built from. AddRect goes through AddImage and Append through AddTriangles;
 * AddImage and AddTriangles both get their batch from BatchFor. Indices count from the start of
 * their own batch, so new ones are shifted by the number of vertices already there.
 */
#include "Platform/Render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform::Render {

ClipRect ClipRect::Intersect(const ClipRect& other) const
{
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int bottom = std::min(y + height, other.y + other.height);
    // Disjoint inputs give right < left: x 0 width 10 against x 20 width 5 yields 10 - 20, clamped
    // to width 0.
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

UvRect UvRect::Flipped(FlipX flipX, FlipY flipY) const
{
    UvRect result = *this;
    if (flipX == FlipX::Yes) {
        std::swap(result.u0, result.u1);
    }
    if (flipY == FlipY::Yes) {
        std::swap(result.v0, result.v1);
    }
    return result;
}

DrawBatch& DrawList::BatchFor(const Image::ConstBitmapPtr& texture, const std::optional<ClipRect>& clip)
{
    // Only the last batch is tried, since joining an earlier one would change the drawing order.
    // Textures compare by pointer, so equal pixels in two bitmaps still split.
    if (m_batches.empty() || m_batches.back().texture != texture || m_batches.back().clip != clip) {
        m_batches.push_back(DrawBatch{texture, clip, {}, {}});
    }
    return m_batches.back();
}

void DrawList::AddImage(const Image::ConstBitmapPtr& texture, const Quad& corners, const UvRect& uv,
                        const Color& tint, const std::optional<ClipRect>& clip)
{
    DrawBatch& batch = BatchFor(texture, clip);
    const int base = static_cast<int>(batch.vertices.size());
    batch.vertices.push_back({corners[0], tint, {uv.u0, uv.v0}});
    batch.vertices.push_back({corners[1], tint, {uv.u1, uv.v0}});
    batch.vertices.push_back({corners[2], tint, {uv.u1, uv.v1}});
    batch.vertices.push_back({corners[3], tint, {uv.u0, uv.v1}});
    // Two triangles sharing the diagonal 0-2. The renderer's software path looks for exactly this
    // index order when it draws upright quads as rectangles.
    for (int index : {0, 1, 2, 0, 2, 3}) {
        batch.indices.push_back(base + index);
    }
}

void DrawList::AddRect(const Quad& corners, const Color& color, const std::optional<ClipRect>& clip)
{
    AddImage(nullptr, corners, UvRect{}, color, clip);
}

void DrawList::AddTriangles(const Image::ConstBitmapPtr& texture, const std::vector<Vertex>& vertices,
                            const std::vector<int>& indices, const std::optional<ClipRect>& clip)
{
    DrawBatch& batch = BatchFor(texture, clip);
    // Taken before the insert: with 4 vertices present, index 0 of this call becomes 4.
    const int base = static_cast<int>(batch.vertices.size());
    batch.vertices.insert(batch.vertices.end(), vertices.begin(), vertices.end());
    for (int index : indices) {
        batch.indices.push_back(base + index);
    }
}

void DrawList::Append(const DrawList& other)
{
    for (const DrawBatch& batch : other.m_batches) {
        AddTriangles(batch.texture, batch.vertices, batch.indices, batch.clip);
    }
}

Quad QuadOf(const Rect& rect)
{
    return {Point{rect.x, rect.y}, Point{rect.x + rect.width, rect.y}, Point{rect.x + rect.width, rect.y + rect.height},
            Point{rect.x, rect.y + rect.height}};
}

Quad RotatedQuad(const Rect& rect, float degrees, Point pivot)
{
    Quad quad = QuadOf(rect);
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const Point centre{rect.x + rect.width * pivot.x, rect.y + rect.height * pivot.y};
    for (Point& corner : quad) {
        const float dx = corner.x - centre.x;
        const float dy = corner.y - centre.y;
        // With y down, 90 degrees takes (dx, dy) = (1, 0) to (0, 1), from right of the pivot to
        // below it.
        corner = {centre.x + dx * cosine - dy * sine, centre.y + dx * sine + dy * cosine};
    }
    return quad;
}

}  // namespace Platform::Render
