// The video element's controls and subtitles: taps that show and hide the controls, the buttons
// clicked as a player clicks them, their pressed look, the layout on the element's rectangle, the
// progress bar and time text, the subtitle cues with their translations, font size and box, and a
// reference picture of both overlays (tests/fixtures/elements/video_controls.png; run with
// STORYPLAYER_WRITE_REFERENCE=1 to write it again, then look at it).
#include "VideoFixture.h"

#include "Render/Models/I18n.h"
#include "Render/Utils/Font.h"

#include "Platform/Widgets/Text.h"

#include <gtest/gtest.h>

namespace VideoTesting {
namespace {

using Platform::Scene::Vec2;

// False for a hidden control and also for one that does not exist, as in a video whose mode has no
// controls.
bool Shown(const ZoVideo& video, const std::string& name)
{
    const Platform::Scene::Node* node = video.Control(name);
    return node && node->IsActive();
}

// Lists the visible controls in a fixed order. The lists below are compared element by element, so
// they must keep this order.
std::vector<std::string> ShownControls(const ZoVideo& video)
{
    std::vector<std::string> shown;
    for (const char* name :
         {"progressBarBackground", "progressBar", "timeText", "playBtn", "pauseBtn", "rewindBtn", "skipBtn"})
        if (Shown(video, name))
            shown.push_back(name);
    return shown;
}

// In both lists exactly one of the play and pause buttons is present, so a state showing both or
// neither fails the comparison.
const std::vector<std::string> AllButPause = {
    "progressBarBackground", "progressBar", "timeText", "playBtn", "rewindBtn", "skipBtn"};
const std::vector<std::string> AllButPlay = {
    "progressBarBackground", "progressBar", "timeText", "pauseBtn", "rewindBtn", "skipBtn"};

// The design-space rectangle of a node: left, top, right, bottom (y down), on the 1920 x 1080
// screen of these tests.
struct Box {
    float left, top, right, bottom;
};
// World corners run from the bottom left clockwise with y up, so corner 0 gives left and bottom,
// and corner 1 the top. Subtracting from the screen height turns y down: a corner at 1080 becomes
// top 0.
Box DesignBox(const Platform::Scene::Node& node)
{
    // Pending layout must be finished first, or the corners would be those of an earlier state.
    Platform::Widgets::Canvas::UpdateAllCanvases();
    const auto corners = node.Transform().WorldCorners();
    const float height = static_cast<float>(Platform::Scene::Screen::Height());
    return {corners[0].x, height - corners[1].y, corners[2].x, height - corners[0].y};
}

// The first two cues overlap from 3.0 to 3.5 seconds. Translation keys count lines from 0, so
// content.1 is "World", while content.2 and content.x match no line. The third cue has an hour of
// one digit, which makes its time invalid.
const char* Cues = R"([{"upload": {"path": "video/long.mp4", "meta": {"subtitleList": [
    {"id": "1", "start": "00:00:01,000", "end": "00:00:03,500", "content": ["Hello there", "World"],
     "t": [{"lang": "zh-TW", "key": "content.1", "value": "世界"}, {"lang": "zh-TW", "key": "content.2", "value": "no line"},
           {"lang": "zh-TW", "key": "content.x", "value": "no number"}]},
    {"id": "2", "start": "00:00:03,000", "end": "00:00:04,000", "content": ["Overlap"]},
    {"id": "3", "start": "0:00:05,000", "end": "00:00:06,000", "content": ["Bad time"]}]}}}])";

class VideoControlsTest : public VideoTest {
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        // A constant advance lets the subtitle width be worked out exactly from the number of
        // characters.
        UseFixedFont();
    }
};

TEST_F(VideoControlsTest, ATapShowsAndHidesTheControlsOfModeVideoOnly)
{
    // The two videos split the screen at x = 960, so a tap at 300 meets only the first and one at
    // 1400 only the second.
    StartWith("[" + SizedVideo("v", "video/long.mp4", 960, 1080, R"(, "autoplay": "false", "mode": "video")") + "," +
              SizedVideo("plain", "video/long.mp4", 960, 1080, R"(, "autoplay": "false", "x": "960")") + "]");
    auto video = Get("v");
    auto plain = Get("plain");
    EXPECT_TRUE(ShownControls(*video).empty()) << "the controls start hidden";
    // This point lies on the video but beside all the buttons, so it toggles the controls and
    // presses nothing.
    Click({300, 300});
    EXPECT_EQ(ShownControls(*video), AllButPause) << "a paused video shows its play button";
    Click({300, 300});
    EXPECT_TRUE(ShownControls(*video).empty());

    // Another mode has no controls and ignores the tap.
    EXPECT_FALSE(plain->Control("playBtn"));
    Click({1400, 300});
    EXPECT_FALSE(plain->GetPlayer()->IsPlaying());
    // The tap on the neighbour must not bring up the controls of the first video either.
    EXPECT_TRUE(ShownControls(*video).empty());
}

TEST_F(VideoControlsTest, TheEndOfTheLastRunBringsThePlayButtonBack)
{
    // A repeat of 0 makes the first run the last one, so its end completes the video.
    StartWith(
        "[" +
        SizedVideo("v", "video/short.mp4", 1920, 1080, R"(, "autoplay": "false", "mode": "video", "repeat": "0")") +
        "]");
    auto video = Get("v");
    video->Invoke("play", {});
    Click({300, 300});
    EXPECT_EQ(ShownControls(*video), AllButPlay);
    // The frames have to outlast the short clip. No further tap follows, so the controls must swap
    // their button on their own when playback ends.
    Frames(70);
    EXPECT_TRUE(video->IsCompleted());
    EXPECT_EQ(ShownControls(*video), AllButPause);
}

// The play and pause buttons share the centre of the video, with rewind to the left at 540 and
// skip to the right at 1380.
TEST_F(VideoControlsTest, TheButtonsPlayPauseRewindAndSkipAsClicked)
{
    StartWith("[" + SizedVideo("v", "video/long.mp4", 1920, 1080, R"(, "autoplay": "false", "mode": "video")") + "]");
    auto video = Get("v");
    auto* player = video->GetPlayer();
    EventLog log;
    log.Attach(*video);
    Click({300, 300});
    // The same point is clicked twice, and only the button active at that moment may answer: first
    // play, then pause.
    Click({960, 540}); // play
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(ShownControls(*video), AllButPlay);
    Click({960, 540}); // pause
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(ShownControls(*video), AllButPause);
    // Starting or pausing through the buttons sends none of the events that the log listens for.
    EXPECT_TRUE(log.events.empty()) << "the controls act on the player alone";

    // Each button moves by 5 seconds and stops at the ends of the clip: 3 - 5 gives 0, and 88 + 5
    // = 93 gives 90, the length of the clip.
    const struct {
        double from;
        Vec2 button;
        double to;
    } cases[] = {{20, {1380, 540}, 25}, {20, {540, 540}, 15}, {3, {540, 540}, 0}, {88, {1380, 540}, 90}};
    for (const auto& each : cases) {
        player->SetTime(each.from);
        // The clicks follow each other with no tap between them, which works only because a button
        // click does not hide the controls.
        Click(each.button);
        EXPECT_DOUBLE_EQ(player->Time(), each.to) << "from " << each.from;
    }
}

TEST_F(VideoControlsTest, ButtonsDimWhilePressed)
{
    StartWith("[" + SizedVideo("v", "video/long.mp4", 1920, 1080, R"(, "autoplay": "false", "mode": "video")") + "]");
    auto video = Get("v");
    Click({300, 300});
    const auto* image = video->Control("rewindBtn")->GetComponent<Platform::Widgets::Image>();
    // An assertion that ends the test, since the image is dereferenced right after it.
    ASSERT_TRUE(image && image->GetSprite()) << "the icon comes with the app";
    // The pointer stays down over the rewind button, so the pressed colour can be read before
    // Release restores full white.
    Press({540, 540});
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.3019608f);
    Release();
    EXPECT_EQ(image->GetColor(), Platform::Color::White());
}

TEST_F(VideoControlsTest, TheControlsFrameMapsOntoTheElementAndTheBarGrowsFromTheLeft)
{
    // 960 by 540 is half of the 1920 by 1080 frame in both directions, so control sizes are
    // halved. The offset of 200 and 100 would show up anything placed from the screen and not from
    // the element.
    StartWith("[" +
              SizedVideo("v", "video/long.mp4", 960, 540,
                         R"(, "autoplay": "false", "mode": "video", "x": "200", "y": "100")") +
              "]");
    auto video = Get("v");
    Click({300, 300});
    const Box frame = DesignBox(*video->GetGameObject().Get());
    const Box background = DesignBox(*video->Control("progressBarBackground"));
    EXPECT_NEAR(background.left, frame.left, 0.01f);
    EXPECT_NEAR(background.right, frame.right, 0.01f);
    // The middle of the bar lies on the bottom edge, so half of its height reaches below the
    // element.
    EXPECT_NEAR((background.top + background.bottom) / 2, frame.bottom, 0.01f) << "along the bottom edge";
    const Box pause = DesignBox(*video->Control("playBtn"));
    EXPECT_NEAR(pause.right - pause.left, 120, 0.01f) << "240 design pixels at half size";
    EXPECT_NEAR((pause.left + pause.right) / 2, (frame.left + frame.right) / 2, 0.01f);

    // The bar and the time text are brought up to date per frame, so a new time shows only after
    // one has run.
    video->GetPlayer()->SetTime(45);
    Frames(1);
    const Box bar = DesignBox(*video->Control("progressBar"));
    EXPECT_NEAR(bar.left, frame.left, 0.01f);
    // Half of the clip has passed, so the bar is half the element's width, 960 / 2 = 480, and
    // grows from a fixed left edge.
    EXPECT_NEAR(bar.right - bar.left, (frame.right - frame.left) / 2, 0.01f) << "45 s of 90 s";
    EXPECT_EQ(video->Control("timeText")->GetComponent<Platform::Widgets::Text>()->GetText(), "00:00:45 / 00:01:30");
}

TEST_F(VideoControlsTest, AClipWithoutLengthYetHasAnEmptyBar)
{
    // There is no tap in this test: the bar and the time text are kept up to date while the
    // controls are hidden.
    StartWith("[" + SizedVideo("v", "video/slow.mp4", 1920, 1080, R"(, "autoplay": "false", "mode": "video")") + "]");
    auto video = Get("v");
    Frames(2);
    // With a length of 0 the played share would be a division by zero. The exact comparison also
    // fails on a NaN, so the width must be a real 0.
    EXPECT_EQ(video->Control("progressBar")->Transform().Size().x, 0.0f);
    EXPECT_EQ(video->Control("timeText")->GetComponent<Platform::Widgets::Text>()->GetText(), "00:00:00 / 00:00:00");
}

TEST_F(VideoControlsTest, TimesHaveOneExactForm)
{
    // Every field has a fixed number of digits and the milliseconds follow a comma. One digit for
    // the hour, a dot, two digits of milliseconds, letters or an empty text give no value, not a
    // guessed one.
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {{"00:01:02,500", 62.5},         {"01:00:00,001", 3600.001},    {"0:01:02,500", std::nullopt},
                 {"00:01:02.500", std::nullopt}, {"00:01:02,50", std::nullopt}, {"", std::nullopt},
                 {"aa:bb:cc,ddd", std::nullopt}};
    for (const auto& each : cases) {
        const std::optional<double> parsed = ZoVideo::TimeStringToSeconds(each.text);
        // Has to stop the test on a mismatch, because the values are dereferenced below.
        ASSERT_EQ(parsed.has_value(), each.seconds.has_value()) << each.text;
        if (parsed) {
            EXPECT_NEAR(*parsed, *each.seconds, 1e-9) << each.text;
        }
    }
    // 3725.9 seconds are 1 hour, 2 minutes and 5.9 seconds; the fraction is cut off, not rounded
    // up to 06.
    EXPECT_EQ(ZoVideo::FormatTime(3725.9), "01:02:05");
}

TEST_F(VideoControlsTest, CuesAreParsedOnceAndABadTimeSkipsItsCueOnly)
{
    // Opened before the start, because the cues are parsed and their faults logged while the scene
    // starts.
    Platform::ConsoleCapture console;
    StartWith("[" + Video("v", "video/long.mp4", R"(, "autoplay": "false", "repeat": "0")") + "]", Cues);
    auto video = Get("v");
    // Three cues come in and only the one with the bad time is dropped. A bad translation key
    // costs that translation alone, so the first cue stays.
    EXPECT_EQ(video->Subtitles().size(), 2u);
    EXPECT_EQ(console.Count("is not of the form hh:mm:ss,fff"), 1u);
    EXPECT_EQ(console.Count("names no line"), 2u) << "content.2 of two lines and content.x";
    // The A-B test goes on with subtitles shown every frame.
    EventLog log;
    log.Attach(*video);
    video->Invoke("abRepeat", Payload(R"({"abRepeat": {"a": "1000", "b": "2000"}})"));
    Frames(120);
    // A repeat of 0 allows one run through the section, so each event comes once and in this
    // order.
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "each", "complete"}));
    EXPECT_EQ(console.Count("not of the form"), 1u) << "nothing is parsed again";
    EXPECT_EQ(console.Count("Error updating video"), 0u);
}

TEST_F(VideoControlsTest, SubtitlesShowTheLinesOfTheTimeInTheLocale)
{
    StartWith("[" + Video("v", "video/long.mp4", R"(, "autoplay": "false")") + "]", Cues);
    auto video = Get("v");
    const auto* text = video->SubtitleText()->GetComponent<Platform::Widgets::Text>();
    const auto* box = video->SubtitleBox()->GetComponent<Platform::Widgets::Image>();
    // A line without a translation stays in its original words, so zh-TW mixes both. At 3.2 both
    // cues are running and their lines are joined in list order. At 5.5 nothing shows, as that cue
    // was skipped for its bad time.
    const struct {
        const char* locale;
        double time;
        const char* shown;
    } cases[] = {{"en", 0.5, ""},
                 {"en", 2.0, "Hello there\nWorld"},
                 {"zh-TW", 2.0, "Hello there\n世界"},
                 {"zh-TW", 3.2, "Hello there\n世界\nOverlap"},
                 {"en", 3.75, "Overlap"},
                 {"en", 5.5, ""}};
    for (const auto& each : cases) {
        // The locale changes while the video exists, and the next frame has to pick up the words
        // and the font for it.
        Render::Models::I18n::SetLocale(each.locale);
        video->GetPlayer()->SetTime(each.time);
        Frames(1);
        EXPECT_EQ(text->GetText(), each.shown) << each.locale << " at " << each.time;
        // The box is hidden by its alpha and not switched off, so an empty text must leave it
        // fully transparent.
        EXPECT_EQ(box->GetColor().a, std::string(each.shown).empty() ? 0.0f : 1.0f) << each.time;
        std::string locale = each.locale;
        // The font lookup is given the locale in lower case with an underscore: "zh-TW" becomes
        // "zh_tw".
        std::replace(locale.begin(), locale.end(), '-', '_');
        std::transform(locale.begin(), locale.end(), locale.begin(), ::tolower);
        EXPECT_EQ(text->Style().font, Render::Utils::Font::GetFontFamily(locale));
    }
}

TEST_F(VideoControlsTest, TheSubtitleFontAndBoxScaleWithTheElement)
{
    // The size is 40 times the smaller of width / 1920 and height / 1080, so 1280 x 1080 gives
    // 26.67 and thus 27. Halves go to the even number: 600 / 1920 * 40 = 12.5 gives 12, and 840 /
    // 1920 * 40 = 17.5 gives 18.
    const struct {
        int width, height, fontSize;
    } cases[] = {{1920, 1080, 40}, {960, 540, 20}, {1280, 1080, 27}, {600, 338, 12}, {840, 473, 18}};
    // All sizes share one scene as v0 to v4, with a comma before every record but the first to
    // keep the JSON valid.
    std::string records = "[";
    for (size_t i = 0; i < std::size(cases); ++i)
        records += std::string(i ? "," : "") + SizedVideo("v" + std::to_string(i), "video/long.mp4", cases[i].width,
                                                          cases[i].height, R"(, "autoplay": "false")");
    StartWith(records + "]", Cues);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::to_string(cases[i].width) + " x " + std::to_string(cases[i].height));
        auto video = Get("v" + std::to_string(i));
        video->GetPlayer()->SetTime(2);
    }
    // One frame after all the times are set lays out every subtitle, so the loop below only reads.
    Frames(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::to_string(cases[i].width) + " x " + std::to_string(cases[i].height));
        auto video = Get("v" + std::to_string(i));
        const auto* text = video->SubtitleText()->GetComponent<Platform::Widgets::Text>();
        EXPECT_EQ(text->Style().size, cases[i].fontSize);
        const float scale = video->CalculateScale();
        const Vec2 textSize = video->SubtitleText()->Transform().Size();
        const Vec2 boxSize = video->SubtitleBox()->Transform().Size();
        EXPECT_GT(textSize.x, 0.0f);
        // The box is 16 design pixels larger than the text in each direction, scaled with the
        // element: 8 at half size. The unrounded scale is used here, not the rounded font size.
        EXPECT_NEAR(boxSize.x, textSize.x + 16 * scale, 1e-3f);
        EXPECT_NEAR(boxSize.y, textSize.y + 16 * scale, 1e-3f);
        EXPECT_NEAR(video->SubtitleBox()->Transform().AnchoredPosition().y, 40 * scale, 1e-3f);
        // The fixed-advance font lays a line at size / 2 per character: "Hello there" does not wrap.
        EXPECT_NEAR(textSize.x, 11 * cases[i].fontSize / 2.0f, 1e-3f);
    }
}

class VideoPicturesTest : public VideoTest {
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        // A picture needs real glyphs, so these tests load fonts in place of the fixed-advance
        // one.
        UseFonts();
        // Set after the base SetUp so that this size is the one in force: a picture can match only
        // at the size of its reference.
        Platform::Scene::Screen::SetSize(ElementTesting::ReferenceWidth, ElementTesting::ReferenceHeight);
    }
};

TEST_F(VideoPicturesTest, ControlsAndSubtitlesOverAVideo)
{
    // The backdrop comes first in the list so that it lies behind the video. With autoplay off the
    // clip stands still, and the picture does not depend on how fast the test runs.
    StartWith(R"([{"_cid": "back", "type": "bg", "style": {"backgroundColor": "#2a4060"}},)" +
                  SizedVideo("v", "video/long.mp4", 1280, 720,
                             R"(, "autoplay": "false", "mode": "video", "x": "320", "y": "180")") +
                  "]",
              Cues);
    auto video = Get("v");
    // At 2 seconds the first cue is running, which puts two subtitle lines into the picture.
    video->GetPlayer()->SetTime(2);
    // The tap has to hit the video beside its buttons, or it would not bring up the controls that
    // belong in the picture.
    Click({400, 300});
    Frames(2);
    ExpectMatchesReference("video_controls");
}

} // namespace
} // namespace VideoTesting
