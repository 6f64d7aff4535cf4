#pragma once
// Graphics: widgets that draw and that the pointer can hit. `Image` draws a sprite (or a solid
// rectangle without one), `RawImage` a bitmap; the text widget is in Text.h.
//
// A graphic covers its node's rectangle. It draws with its colour, the alpha multiplied by the
// canvas groups above it, clipped by the masks above it. The pointer hits it when it is a raycast
// target, active and enabled, and its groups block raycasts; transparency does not matter.
#include "Platform/Image/Bitmap.h"
#include "Platform/Render/Color.h"
#include "Platform/Render/DrawList.h"
#include "Platform/Scene/Component.h"
#include "Platform/Scene/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace Platform::Widgets {

// What a graphic draws into. Screen pixels in the draw list are y down.
struct DrawContext {
    Render::DrawList& list;
    std::optional<Render::ClipRect> clip;  // none: the whole target
    float alpha = 1.0f;                    // of the canvas groups above
    bool pixelPerfect = false;
    float screenHeight = 0.0f;

    [[nodiscard]] Render::Point ToScreen(Scene::Vec2 world) const { return {world.x, screenHeight - world.y}; }
};

class Graphic : public Scene::Component {
public:
    [[nodiscard]] const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color);
    [[nodiscard]] bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool target);

    virtual void Draw(DrawContext& context) const = 0;
    // Whether the world point lies on the graphic (its node's rectangle).
    [[nodiscard]] virtual bool HitTest(Scene::Vec2 world) const;

protected:
    // The node's rectangle as a screen quad (top-left, top-right, bottom-right, bottom-left).
    [[nodiscard]] Render::Quad ScreenQuad(const DrawContext& context) const;
    [[nodiscard]] Color TintFor(const DrawContext& context) const;

private:
    Color m_color = Color::White();
    bool m_raycastTarget = true;
};

// A region of a bitmap, in pixels from its top-left corner.
struct Sprite {
    Platform::Image::ConstBitmapPtr texture;
    Render::Rect rect;  // x, y, width, height in texture pixels
    std::string name;

    // The whole bitmap.
    [[nodiscard]] static std::shared_ptr<const Sprite> Create(Platform::Image::ConstBitmapPtr texture, std::string name = {});
    [[nodiscard]] Render::UvRect Uv() const;
};
using SpritePtr = std::shared_ptr<const Sprite>;

class Image : public Graphic {
public:
    [[nodiscard]] const SpritePtr& GetSprite() const { return m_sprite; }
    void SetSprite(SpritePtr sprite);
    [[nodiscard]] const SpritePtr& OverrideSprite() const { return m_overrideSprite; }
    void SetOverrideSprite(SpritePtr sprite);
    // The override sprite when set, else the sprite (may be null: a solid rectangle is drawn).
    [[nodiscard]] const SpritePtr& ActiveSprite() const { return m_overrideSprite ? m_overrideSprite : m_sprite; }
    // Sizes the node to the active sprite's pixel size (nothing without a sprite).
    void SizeToSprite();

    void Draw(DrawContext& context) const override;

private:
    SpritePtr m_sprite;
    SpritePtr m_overrideSprite;
};

class RawImage : public Graphic {
public:
    [[nodiscard]] const Platform::Image::ConstBitmapPtr& Texture() const { return m_texture; }
    void SetTexture(Platform::Image::ConstBitmapPtr texture);
    // Region of the texture in 0..1, (0, 0) at its top left.
    [[nodiscard]] const Render::UvRect& UvRect() const { return m_uv; }
    void SetUvRect(const Render::UvRect& uv);

    void Draw(DrawContext& context) const override;

private:
    Platform::Image::ConstBitmapPtr m_texture;
    Render::UvRect m_uv;
};

}  // namespace Platform::Widgets
