#pragma once
// A picture shown as a pie slice of its rectangle: the part swept from twelve o'clock by
// `FillAmount` of a full turn, clockwise or counter-clockwise, the rest left out. A fill of 0 draws
// nothing, 1 the whole picture. Without a sprite the slice is a solid colour.
#include "Platform/Widgets/Graphic.h"

#include <cstdint>

namespace Render::View::LoadingView {

enum class FillDirection : std::uint8_t { Clockwise, CounterClockwise };

class RadialFillImage : public Platform::Widgets::Graphic {
public:
    [[nodiscard]] const Platform::Widgets::SpritePtr& GetSprite() const { return m_sprite; }
    void SetSprite(Platform::Widgets::SpritePtr sprite);
    [[nodiscard]] float FillAmount() const { return m_fill; }
    // Limited to 0..1.
    void SetFillAmount(float amount);
    [[nodiscard]] FillDirection Direction() const { return m_direction; }
    void SetDirection(FillDirection direction);

    void Draw(Platform::Widgets::DrawContext& context) const override;

private:
    Platform::Widgets::SpritePtr m_sprite;
    float m_fill = 1.0f;
    FillDirection m_direction = FillDirection::Clockwise;
};

} // namespace Render::View::LoadingView
