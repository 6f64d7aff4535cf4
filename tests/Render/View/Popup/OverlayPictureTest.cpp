// The overlay widgets as a player sees them, in every locale: sheets of headless screenshots, one
// cell per locale in the order of LanguageCodes, compared with the committed references.
#include "OverlayFixture.h"

#include "Render/View/LoadingView/LoadingCycle.h"
#include "Render/View/Popup/PopupBugReport.h"

namespace {

using namespace OverlayTesting;
using Render::View::LoadingView::LoadingCycle;
using Render::View::Popup::PopupBugReport;

class OverlayPictureTest : public OverlayTest {
protected:
    // A sheet of 4 x 4 cells, each drawn by `draw` for a language and cut out of the screen.
    Platform::Image::BitmapPtr Sheet(const Cell& cell, const std::function<void(const std::string&)>& draw)
    {
        auto sheet = std::make_shared<Platform::Image::Bitmap>(cell.width * 4, cell.height * 4);
        for (std::size_t i = 0; i < LanguageCodes.size(); ++i) {
            draw(LanguageCodes[i]);
            Frames(1);
            const auto picture = Screenshot();
            if (!picture)
                return nullptr;
            Paste(*sheet, *picture, cell, static_cast<int>(i % 4) * cell.width, static_cast<int>(i / 4) * cell.height);
        }
        return sheet;
    }
};

TEST_F(OverlayPictureTest, TheProblemReportInEveryLocale)
{
    Screen::SetSize(768, 432); // the design size at 0.4: the report's panel is 440 x 264
    ShowOnly("PopupBugReport");
    PopupBugReport& popup = *PopupBugReport::Singleton();
    const auto sheet = Sheet({164, 84, 440, 264}, [&](const std::string& language) {
        popup.Display(true, language);
        ExpectEveryGlyphShows(*popup.contentPlaceholder.Get(), language + " placeholder");
        ExpectEveryGlyphShows(*popup.sendButtonText.Get(), language + " send");
    });
    ASSERT_TRUE(sheet);
    ExpectMatchesReference(*sheet, "bug_report_locales");
}

TEST_F(OverlayPictureTest, TheRingInEveryLocale)
{
    root->SetActive(false);
    Screen::SetSize(360, 200);
    LoadingCycle& ring = *LoadingCycle::Singleton();
    source.MoveTo(At(1), {180, 120});
    Frames(1);
    const auto sheet = Sheet({0, 0, 360, 200}, [&](const std::string& language) {
        ring.SetFill(0.4f, language);
        ring.FollowCursor();
    });
    ASSERT_TRUE(sheet);
    ExpectMatchesReference(*sheet, "ring_locales");
}

} // namespace
