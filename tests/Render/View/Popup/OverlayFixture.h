#pragma once
// A headless start scene for the overlay widgets: an engine on the 1000/60 ms frame clock, the
// popup root (built and activated as the start-up does), real fonts, scripted input through the
// event system, and pictures drawn by the offscreen renderer and compared with committed references
// (tests/fixtures/overlay/; STORYPLAYER_WRITE_REFERENCE=1 writes them again, then look at them).
#include "Render/View/Popup/PopupRoot.h"

#include "Platform/Core/Engine.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/Offscreen.h"
#include "Platform/Render/ReferencePicture.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Text/FontLibrary.h"
#include "Platform/Text/TextBreaks.h"
#include "Platform/Widgets/CanvasTree.h"
#include "Platform/Widgets/EventSystem.h"
#include "Platform/Widgets/Text.h"
#include "Platform/Widgets/UiFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace OverlayTesting {

using Platform::Scene::Node;
using Platform::Scene::NodeHandle;
using Platform::Scene::Screen;
using Platform::Scene::Vec2;

inline constexpr double FrameMs = 1000.0 / 60.0;

// The sixteen locales as language codes a player's settings hold.
inline const std::vector<std::string> LanguageCodes = {
    "default", "de-DE", "en-US", "es-ES", "fr-FR", "it-IT", "ja-JP", "ko-KR",
    "pl-PL",   "pt-BR", "ru-RU", "th-TH", "tr-TR", "vi-VN", "zh-CN", "zh-TW",
};

// A crop of a picture; `x`, `y` from its top-left corner.
struct Cell {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Screen::SetSize(1920, 1080);
        fonts = std::make_shared<Platform::Text::FontLibrary>();
        Platform::Widgets::Text::SetDefaultLayout(std::make_shared<Platform::Text::TextLayout>(fonts));
        root = Render::View::Popup::PopupRoot::Build();
        root->SetActive(true);
        // The start-up hides the sign-in popup, which would cover the others.
        Node::FindByPath("Popup/PopupSigninSignup")->SetActive(false);
    }

    void TearDown() override
    {
        for (const NodeHandle& node : Node::Roots())
            Node::Destroy(node);
        Node::FlushDestroyed();
        Platform::Widgets::Text::SetDefaultLayout(nullptr);
        Screen::SetSize(1920, 1080);
    }

    void Frames(int count) { engine.RunFrames(count); }
    // Frames until at least `ms` more milliseconds have passed on the clock.
    void RunFor(double ms)
    {
        const double until = engine.GetClock().NowMs() + ms - 0.001;
        engine.RunUntil([&] { return engine.GetClock().NowMs() >= until; }, 100000);
    }
    // The clock time `frames` frames from now, less a little, for scripting input.
    [[nodiscard]] double At(int frames) { return engine.GetClock().NowMs() + frames * FrameMs - 1.0; }

    // Leaves only that popup of the root active (as far as it was), the others hidden.
    void ShowOnly(const std::string& popup)
    {
        for (const NodeHandle& child : root->Children())
            if (child->Name() != popup)
                child->SetActive(false);
    }

    // The screen point at the centre of a node's rectangle.
    static Vec2 CentreOf(const Node& node)
    {
        const auto corners = node.Transform().WorldCorners();
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }

    // Every character of the text is drawn from a face that has it (no empty boxes).
    void ExpectEveryGlyphShows(const Platform::Widgets::Text& text, const std::string& what)
    {
        const std::string& content = text.GetText();
        ASSERT_FALSE(content.empty()) << what;
        const auto face = fonts->Face(text.Style().font, text.Style().size, Platform::Text::FontStyle::Normal);
        ASSERT_NE(face, nullptr) << what << ": " << text.Style().font;
        for (const auto& run : Platform::Text::ScriptRuns(content, 0, content.size()))
            for (const auto& glyph : face->Shape(content, run.begin, run.end))
                EXPECT_FALSE(Platform::Text::FontLibrary::IsMissingGlyph(glyph.glyph))
                    << what << ": no glyph for byte " << glyph.cluster << " of \"" << content << "\"";
        EXPECT_FALSE(text.CurrentLayout().glyphs.empty()) << what << ": nothing drawn";
    }

    // What the screen shows now, drawn offscreen.
    [[nodiscard]] Platform::Image::BitmapPtr Screenshot() const
    {
        return Platform::Render::Testing::DrawWidgetsOffscreen(Screen::Width(), Screen::Height(), Platform::Color{0.2f, 0.3f, 0.25f, 1.0f});
    }

    // Copies a cell of `picture` into `sheet` with its top-left corner at (left, top).
    static void Paste(Platform::Image::Bitmap& sheet, const Platform::Image::Bitmap& picture, const Cell& cell,
                      int left, int top)
    {
        for (int y = 0; y < cell.height; ++y)
            for (int x = 0; x < cell.width; ++x)
                sheet.Set(left + x, top + y, picture.At(cell.x + x, cell.y + y));
        sheet.MarkChanged();
    }

    // The picture matches the reference within the renderer tests' tolerance, its alpha channel too.
    static void ExpectMatchesReference(const Platform::Image::Bitmap& picture, const std::string& name)
    {
        Platform::Render::Testing::ExpectMatchesReference(
            picture, std::string(STORYPLAYER_FIXTURES) + "/overlay/" + name + ".png", name,
            Platform::Render::Testing::Alpha::Compared);
    }

    Platform::Engine engine;
    Platform::Input::ScriptedInputSource source;
    Platform::Input::Input input;
    Platform::Widgets::EventSystem events;
    Platform::Widgets::UiFrame frame{engine, input, source, events};
    std::shared_ptr<Platform::Text::FontLibrary> fonts;
    NodeHandle root;
};

} // namespace OverlayTesting
