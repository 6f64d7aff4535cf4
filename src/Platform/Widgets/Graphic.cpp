/*
 * Works out what a graphic adds to the draw list: a tinted quad in screen pixels, textured when
 * there is a bitmap and solid otherwise. Image and RawImage share ScreenQuad and TintFor and
 * differ in where the texture and its region come from. Setters that alter the picture call
 * Node::MarkChanged.
 */
#include "Platform/Widgets/Graphic.h"

#include "Platform/Scene/Node.h"

#include <cmath>

namespace Platform::Widgets {

using Scene::Node;

void Graphic::SetColor(const Color& color)
{
    // Setting the same colour again does not mark the tree as changed.
    if (color == m_color) return;
    m_color = color;
    Node::MarkChanged();
}

// Marks no change, since drawing does not read this flag.
void Graphic::SetRaycastTarget(bool target) { m_raycastTarget = target; }

bool Graphic::HitTest(Scene::Vec2 world) const { return GetNode().Transform().ContainsWorldPoint(world); }

Render::Quad Graphic::ScreenQuad(const DrawContext& context) const
{
    const auto& transform = GetNode().Transform();
    const Scene::Affine world = transform.LocalToWorld();
    const auto corners = transform.WorldCorners();  // bottom-left, top-left, top-right, bottom-right
    Render::Quad quad{context.ToScreen(corners[1]), context.ToScreen(corners[2]), context.ToScreen(corners[3]),
                      context.ToScreen(corners[0])};
    // Rounds only when the node is neither rotated nor skewed; moving the corners of a slanted
    // quad one by one would distort its shape.
    if (context.pixelPerfect && world.b == 0.0f && world.c == 0.0f)
        for (auto& p : quad) p = {std::round(p.x), std::round(p.y)};
    return quad;
}

Color Graphic::TintFor(const DrawContext& context) const
{
    Color tint = m_color;
    tint.a *= context.alpha;
    return tint;
}

std::shared_ptr<const Sprite> Sprite::Create(Platform::Image::ConstBitmapPtr texture, std::string name)
{
    auto sprite = std::make_shared<Sprite>();
    if (texture) sprite->rect = {0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite->texture = std::move(texture);
    sprite->name = std::move(name);
    return sprite;
}

Render::UvRect Sprite::Uv() const
{
    // Also keeps the divisions below away from a zero width or height.
    if (!texture || texture->Empty()) return {};
    const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    // A rect of x 16, y 0, 32 by 32, in a 64 by 64 texture gives 0.25, 0, 0.75, 0.5.
    return {rect.x / w, rect.y / h, (rect.x + rect.width) / w, (rect.y + rect.height) / h};
}

void Image::SetSprite(SpritePtr sprite)
{
    m_sprite = std::move(sprite);
    Node::MarkChanged();
}

void Image::SetOverrideSprite(SpritePtr sprite)
{
    m_overrideSprite = std::move(sprite);
    Node::MarkChanged();
}

void Image::SizeToSprite()
{
    if (const auto& sprite = ActiveSprite()) GetNode().Transform().SetSize({sprite->rect.width, sprite->rect.height});
}

void Image::Draw(DrawContext& context) const
{
    const Color tint = TintFor(context);
    // A fully faded image adds nothing to the list, not even its solid rectangle.
    if (tint.a <= 0.0f) return;
    const auto& sprite = ActiveSprite();
    if (sprite && sprite->texture)
        context.list.AddImage(sprite->texture, ScreenQuad(context), sprite->Uv(), tint, context.clip);
    else
        context.list.AddRect(ScreenQuad(context), tint, context.clip);
}

void RawImage::SetTexture(Platform::Image::ConstBitmapPtr texture)
{
    m_texture = std::move(texture);
    Node::MarkChanged();
}

void RawImage::SetUvRect(const Render::UvRect& uv)
{
    m_uv = uv;
    Node::MarkChanged();
}

void RawImage::Draw(DrawContext& context) const
{
    const Color tint = TintFor(context);
    if (tint.a <= 0.0f) return;
    if (m_texture)
        context.list.AddImage(m_texture, ScreenQuad(context), m_uv, tint, context.clip);
    else
        context.list.AddRect(ScreenQuad(context), tint, context.clip);
}

}  // namespace Platform::Widgets
