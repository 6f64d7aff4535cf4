/*
 * Draws a picture as a fan of triangles around the centre of its rectangle. The setters store the
 * state and mark the scene as changed; Draw turns that state into a list of angles, projects each
 * onto the rectangle's edge and passes the textured triangles to the context's list.
 */
#include "Render/View/LoadingView/RadialFillImage.h"

#include "Platform/Scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Render::View::LoadingView {

using Platform::Scene::Node;
using Platform::Scene::Vec2;

namespace {

constexpr double FullTurn = 2 * std::numbers::pi;

// Where the ray from the rectangle's centre at `angle` (radians, counter-clockwise from +x) leaves it.
Vec2 EdgePoint(Vec2 centre, float halfWidth, float halfHeight, double angle)
{
    const double dx = std::cos(angle), dy = std::sin(angle);
    // The direction has length 1, so each quotient is the distance to a vertical or horizontal
    // side, and the smaller one is met first. A nearly zero component is skipped to avoid the
    // division; cosine and sine are never both that small. With both halves 64, an angle of 45
    // degrees gives a reach of about 90.5 and ends on the corner (64, 64).
    double reach = 1e30;
    if (std::fabs(dx) > 1e-9)
        reach = std::min(reach, halfWidth / std::fabs(dx));
    if (std::fabs(dy) > 1e-9)
        reach = std::min(reach, halfHeight / std::fabs(dy));
    return {centre.x + static_cast<float>(dx * reach), centre.y + static_cast<float>(dy * reach)};
}

} // namespace

void RadialFillImage::SetSprite(Platform::Widgets::SpritePtr sprite)
{
    m_sprite = std::move(sprite);
    Node::MarkChanged();
}

void RadialFillImage::SetFillAmount(float amount)
{
    amount = std::clamp(amount, 0.0f, 1.0f);
    // An unchanged amount returns before the scene is marked, so setting the same fill repeatedly
    // costs no change.
    if (amount == m_fill)
        return;
    m_fill = amount;
    Node::MarkChanged();
}

void RadialFillImage::SetDirection(FillDirection direction)
{
    m_direction = direction;
    Node::MarkChanged();
}

void RadialFillImage::Draw(Platform::Widgets::DrawContext& context) const
{
    const Platform::Color tint = TintFor(context);
    if (tint.a <= 0.0f || m_fill <= 0.0f)
        return;
    const auto& transform = GetNode().Transform();
    const Platform::Scene::Rect rect = transform.LocalRect();
    if (rect.width <= 0.0f || rect.height <= 0.0f)
        return;
    const Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    const float halfWidth = rect.width / 2, halfHeight = rect.height / 2;

    // The outline of the slice: the start point, the corners passed, the end point.
    const double start = std::numbers::pi / 2; // twelve o'clock
    const double sense = m_direction == FillDirection::Clockwise ? -1.0 : 1.0;
    const double sweep = m_fill * FullTurn;
    std::vector<double> turns{0.0};
    std::vector<double> corners;
    // A corner inside the slice needs its own point, or the straight line between two edge points
    // would cut it off. Each corner becomes a turn from twelve o'clock in the fill direction,
    // brought into 0 to a full turn: clockwise, the top right one lies at 45 degrees and the top
    // left one at 315, so a fill of 0.25 passes only the first.
    for (Vec2 corner : {Vec2{halfWidth, halfHeight}, Vec2{-halfWidth, halfHeight}, Vec2{-halfWidth, -halfHeight},
                        Vec2{halfWidth, -halfHeight}}) {
        double turn = std::fmod(sense * (std::atan2(corner.y, corner.x) - start), FullTurn);
        if (turn < 0)
            turn += FullTurn;
        if (turn > 0 && turn < sweep)
            corners.push_back(turn);
    }
    // The corners are visited counter-clockwise from the top right, which gives 45, 315, 225, 135
    // degrees for a clockwise fill; the fan needs them in sweep order.
    std::sort(corners.begin(), corners.end());
    turns.insert(turns.end(), corners.begin(), corners.end());
    turns.push_back(sweep);

    const Platform::Scene::Affine world = transform.LocalToWorld();
    const Platform::Image::ConstBitmapPtr texture = m_sprite ? m_sprite->texture : nullptr;
    const Platform::Render::UvRect uv = m_sprite ? m_sprite->Uv() : Platform::Render::UvRect{};
    auto vertex = [&](Vec2 local) {
        const float u = (local.x - rect.x) / rect.width;
        // Local y grows upwards while v is 0 at the picture's top edge, hence the flip.
        const float v = 1.0f - (local.y - rect.y) / rect.height;
        return Platform::Render::Vertex{context.ToScreen(world.Apply(local)), tint,
                                        {uv.u0 + (uv.u1 - uv.u0) * u, uv.v0 + (uv.v1 - uv.v0) * v}};
    };
    std::vector<Platform::Render::Vertex> vertices{vertex(centre)};
    for (double turn : turns)
        vertices.push_back(vertex(EdgePoint(centre, halfWidth, halfHeight, start + sense * turn)));
    // Vertex 0 is the centre, shared by every triangle. A full fill has six outline points (start,
    // four corners, end) and so gives five triangles.
    std::vector<int> indices;
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i)
        indices.insert(indices.end(), {0, i, i + 1});
    context.list.AddTriangles(texture, vertices, indices, context.clip);
}

} // namespace Render::View::LoadingView
