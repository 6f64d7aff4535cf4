/*
 * Composes one fixed 320 x 240 draw list that exercises tinting, flipping, rotation, fading, text
 * layout and clipping, and names the PNG it is compared with. The pictures are computed here, so
 * the scene needs no picture files of its own; text goes through the caller's TextLayout. Entries
 * are added back to front, starting with a background that fills the canvas, so their order is
 * part of the picture. A change to a number here changes the expected pixels, and the reference
 * file then has to be written again.
 */
#include "ReferenceScene.h"

#include "Platform/Image/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Platform::Render::Testing {

namespace {

using Image::Pixel;

// Clamping comes before the cast, so a value outside 0..255 saturates instead of wrapping: -3
// gives 0, 127.5 gives 128.
std::uint8_t Byte(double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

// Blends each row between the two end colours, alpha included; the first row is exactly `top` and
// the last exactly `bottom`. With 6 rows and red going from 255 to 0, row 1 has t = 0.2 and red
// 204.
Image::BitmapPtr Gradient(int width, int height, Pixel top, Pixel bottom)
{
    auto bitmap = Image::MakeBitmap(width, height);
    for (int y = 0; y < height; ++y) {
        // A single row would divide by zero, so it takes the top colour.
        const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
        const Pixel row{Byte(top.r + (bottom.r - top.r) * t), Byte(top.g + (bottom.g - top.g) * t),
                        Byte(top.b + (bottom.b - top.b) * t), Byte(top.a + (bottom.a - top.a) * t)};
        for (int x = 0; x < width; ++x) {
            bitmap->Set(x, y, row);
        }
    }
    return bitmap;
}

// A soft-edged disc on transparency, sent through a PNG round trip as a loaded picture would be.
Image::BitmapPtr Disc(int size)
{
    auto bitmap = Image::MakeBitmap(size, size);
    // One pixel short of the half size, so that the soft edge fits inside the bitmap. For size 48
    // the radius is 23: coverage is full up to 22.5 from the centre and zero from 23.5 on.
    const double radius = size / 2.0 - 1.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distances are measured from pixel centres; without the 0.5 the disc would sit half a
            // pixel off.
            const double dx = x + 0.5 - size / 2.0;
            const double dy = y + 0.5 - size / 2.0;
            const double coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
            bitmap->Set(x, y, {Byte(255 - x * 3), Byte(120 + y * 2), 60, Byte(coverage * 255)});
        }
    }
    const auto png = Image::EncodePng(*bitmap);
    return Image::Decode(png.bytes).bitmap;
}

// An arrow pointing right, to show flips.
Image::BitmapPtr Arrow()
{
    auto bitmap = Image::MakeBitmap(24, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool shaft = x < 14 && y >= 6 && y < 10;
            // The head narrows to the right: columns 14 and 15 fill all 16 rows, column 22 has
            // rows 7 to 9, and column 23 only row 8.
            const bool head = x >= 14 && std::abs(y - 8) <= (23 - x);
            if (shaft || head) {
                bitmap->Set(x, y, {250, 250, 250, 255});
            }
        }
    }
    return bitmap;
}

// Lays the text out for the size of the box, then places the result at the box's corner. The box
// limits the layout only; cutting pixels off is left to `clip`.
void AddText(Text::TextLayout& layout, DrawList& list, std::string_view text, Text::TextStyle style, Rect box,
             const std::optional<Text::Outline>& outline, const std::optional<ClipRect>& clip = std::nullopt)
{
    const auto result = layout.Layout(text, style, {box.width, box.height});
    Text::AppendText(result, {box.x, box.y}, style.color, list, -1, outline, clip);
}

}  // namespace

DrawList BuildReferenceScene(Text::TextLayout& layout)
{
    DrawList list;
    list.AddImage(Gradient(kSceneWidth, kSceneHeight, {24, 32, 72, 255}, {88, 40, 96, 255}),
                  QuadOf({0, 0, kSceneWidth, kSceneHeight}), {}, Color::White());

    // Pictures drawn one to one: a decoded PNG, a small gradient scaled bilinearly, an arrow and its
    // mirror image, a tinted copy of the disc.
    const auto disc = Disc(48);
    list.AddImage(disc, QuadOf({12, 12, 48, 48}), {}, Color::White());
    list.AddImage(disc, QuadOf({12, 64, 48, 48}), {}, Color{0.4f, 0.8f, 1.0f, 1.0f});
    // Scaled up here, not by the renderer, so that the picture is drawn one to one and the
    // backends' different texture filters cannot change it.
    const auto small = Gradient(6, 6, {255, 200, 0, 255}, {0, 160, 255, 255});
    list.AddImage(Image::ScaleBilinear(*small, 48, 48), QuadOf({68, 12, 48, 48}), {}, Color::White());
    const auto arrow = Arrow();
    list.AddImage(arrow, QuadOf({68, 70, 24, 16}), {}, Color::White());
    list.AddImage(arrow, QuadOf({96, 70, 24, 16}), UvRect{}.Flipped(FlipX::Yes, FlipY::No), Color{1, 0.6f, 0.6f, 1});

    // A rotated and faded picture over the others.
    const auto card = Gradient(72, 44, {240, 240, 255, 255}, {120, 200, 120, 255});
    list.AddImage(card, RotatedQuad({150, 24, 72, 44}, 30.0f), {}, Color{1, 1, 1, 0.6f});
    list.AddRect(RotatedQuad({240, 30, 50, 20}, -15.0f), Color{1, 0.3f, 0.2f, 0.8f});

    // Wrapped text in two scripts.
    Text::TextStyle latinAndCjk;
    latinAndCjk.font = "NotoSansCJKjp-Medium";
    latinAndCjk.size = 15;
    latinAndCjk.color = Color::White();
    AddText(layout, list, "Wrapped text 折り返しのテキストです。", latinAndCjk, {12, 118, 140, 72},
            Text::Outline{Color{0, 0, 0, 0.9f}, 1.0f});
    Text::TextStyle thai;
    thai.font = "NotoSansThai-Medium";
    thai.size = 16;
    thai.color = Color{1.0f, 0.9f, 0.3f, 1.0f};
    thai.alignment = Text::TextAnchor::UpperCenter;
    AddText(layout, list, "ภาษาไทยไม่มีการเว้นวรรคระหว่างคำ", thai, {168, 120, 140, 70}, std::nullopt);

    // A clipped region: a frame, then a panel and a text larger than the clip.
    const ClipRect clip{20, 196, 280, 32};
    // Two pixels wider than the clip on each side, so a rim of this frame stays visible around the
    // region if the clip is kept exactly.
    list.AddRect(QuadOf({18, 194, 284, 36}), Color{1, 1, 1, 0.35f});
    list.AddRect(QuadOf({0, 190, 320, 50}), Color{0.1f, 0.1f, 0.15f, 1}, clip);
    // Spans y 180 to 228, so the clip removes its top 16 rows.
    list.AddImage(disc, QuadOf({250, 180, 48, 48}), {}, Color::White(), clip);
    Text::TextStyle clipped;
    clipped.font = "NotoSans-Medium";
    clipped.size = 22;
    // Wrapping and vertical limits are off so that the line really reaches past the region. Its
    // box also starts at x 10, left of the clip at 20.
    clipped.wrap = Text::Wrap::Off;
    clipped.verticalOverflow = Text::VerticalOverflow::Overflow;
    clipped.color = Color{0.6f, 1.0f, 0.7f, 1.0f};
    AddText(layout, list, "Clipped text runs past the edge of its region", clipped, {10, 200, 300, 40}, std::nullopt,
            clip);
    return list;
}

// STORYPLAYER_FIXTURES has to be defined by the build as the fixtures directory.
std::string ReferencePath() { return std::string(STORYPLAYER_FIXTURES) + "/render/reference.png"; }

}  // namespace Platform::Render::Testing
