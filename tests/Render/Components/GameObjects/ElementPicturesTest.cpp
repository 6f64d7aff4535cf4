// Scenes of texts, pictures, backgrounds, buttons, components and groups drawn headless and compared with reference
// pictures (tests/fixtures/elements/*.png) within the tolerance of the engine's reference test. The
// design canvas is 1920 x 1080 on a 960 x 540 screen. Run with STORYPLAYER_WRITE_REFERENCE=1 to
// write the references again (then look at them).
#include "ElementFixture.h"

#include "Platform/Render/Offscreen.h"

#include "Platform/Render/Offscreen.h"
#include "Platform/Widgets/CanvasTree.h"

#include <cstdlib>
#include <iterator>

namespace ElementTesting {
namespace {

using Platform::Image::Pixel;

// Half the design canvas on each axis, so a style width of 240 covers 120 pixels of the reference
// picture.
constexpr int ScreenWidth = ReferenceWidth;
constexpr int ScreenHeight = ReferenceHeight;

// A record as the editor writes it, with what the scene's formatting derives from it (the
// position, the picture and the anchor taken out of the style), so it shows the same either way.
Json Formatted(Json record)
{
    // value() returns a copy, which the reference keeps alive, so writing to the record below
    // cannot disturb it. A record without a style gives an empty object, and the three style
    // checks then add nothing.
    const Json& style = record.value("style", Json::object());
    // The value is copied as it stands and also stays in the style: "left": "60" gives "x": "60",
    // still a string. Without a left in the style, an x already in the record is kept.
    if (style.contains("left"))
        record["x"] = style["left"];
    if (style.contains("top"))
        record["y"] = style["top"];
    if (style.contains("anchor"))
        record["anchor"] = style["anchor"];
    // A url replaces a texture the record may already have.
    if (record.contains("url"))
        record["texture"] = record["url"];
    return record;
}

// A horizontal gradient from `left` to `right` with a white mark in the top left corner, so that
// flips and turns show.
Platform::Image::BitmapPtr Marked(int width, int height, Pixel left, Pixel right)
{
    auto bitmap = Platform::Image::MakeBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dividing by width - 1 makes the last column reach the right colour exactly, so the
            // width must be at least 2.
            const float t = static_cast<float>(x) / static_cast<float>(width - 1);
            const auto mix = [t](std::uint8_t a, std::uint8_t b) {
                // The mix is done in floating point, so channels may fall as well as rise, and the
                // cast cuts off the fraction. In a picture 120 wide, red going from 200 to 40 is
                // 119 at column 60.
                return static_cast<std::uint8_t>(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t);
            };
            // A quarter of each side: 30 x 20 pixels of a 120 x 80 picture. It sits off both axes
            // of symmetry, so a flip along x and a flip along y move it to different corners.
            const bool mark = x < width / 4 && y < height / 4;
            bitmap->Set(x, y, mark ? Pixel {255, 255, 255, 255} : Pixel {mix(left.r, right.r), mix(left.g, right.g), mix(left.b, right.b), 255});
        }
    bitmap->MarkChanged();
    return bitmap;
}

// A button face: a filled rectangle with a lighter frame.
Platform::Image::BitmapPtr Face(int width, int height)
{
    auto bitmap = Platform::Image::MakeBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The frame is 4 pixels thick on all sides, which leaves 232 x 72 of the darker fill
            // in a 240 x 80 face. Stretching the button stretches the frame with it, so the
            // scaling can be seen.
            const bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            bitmap->Set(x, y, frame ? Pixel {240, 200, 90, 255} : Pixel {120, 60, 30, 255});
        }
    bitmap->MarkChanged();
    return bitmap;
}

class ElementPicturesTest : public ElementStoryTest {
protected:
    void SetUp() override
    {
        ElementStoryTest::SetUp();
        // Real fonts are set before a scene starts, so the texts are laid out with them. The base
        // TearDown takes back both this layout and the screen size set next.
        UseFonts();
        Platform::Scene::Screen::SetSize(ScreenWidth, ScreenHeight);
        // The folder has to be set before the pictures are written, because CachePicture asks
        // Request for the path of each file. A scene then finds them under the same urls.
        Render::Request::SetCacheFolder(Folder());
        CachePicture("img/checker.png", *Checker(64, 64, 16, {30, 90, 200, 255}, {240, 200, 40, 255}));
        CachePicture("img/marked.png", *Marked(120, 80, {200, 40, 40, 255}, {40, 60, 220, 255}));
        CachePicture("img/landscape.png", *Marked(320, 180, {30, 140, 90, 255}, {230, 190, 60, 255}));
        CachePicture("img/face.png", *Face(240, 80));
    }

    // Starts a scene of these elements (editor records), with these component definitions, and
    // waits until it is mounted.
    void ShowScene(const Json& elements, const Json& components = Json::array())
    {
        // Only the scene's own elements are formatted. The elements inside component definitions
        // are passed on as the editor wrote them, with left, top and url in place.
        Json formatted = Json::array();
        for (const Json& record : elements)
            formatted.push_back(Formatted(record));
        // The components go in beside the scenes, at the root of the description, while the
        // elements belong to the scene record.
        StartScene("\"elements\": " + formatted.dump(), "", "\"components\": " + components.dump());
        // StartScene returns after a few frames, when the scene may not be mounted yet. The limit
        // of 120 turns a scene that never mounts into a failure and not an endless wait.
        ASSERT_TRUE(engine.RunUntil([&] { return current->IsMounted(); }, 120));
        Frames(2);
    }
};

TEST_F(ElementPicturesTest, TextsInSeveralScriptsSizesAndAlignments)
{
    // Several records are there for their line breaking. The Thai text has no spaces to break at,
    // and the 18 Chinese characters at size 48 need about 864 in a box 560 wide. The scrolling
    // text has eight lines of size 40, about 320 high, in a box of 200, so part of it must stay
    // out of sight. The mixed text has no width at all, and the markup text must show its tags as
    // plain characters.
    ShowScene(Json::parse(R"json([
        {"_cid": "latin", "type": "text", "text": "Outlined Latin text, left", "style": {"left": "60", "top": "40",
         "width": "900", "fontSize": "48", "textAlign": "left", "textStrokeColor": "#000000", "textStrokeWidth": "8px",
         "color": "#ffffff", "backgroundColor": "rgba(90, 90, 90, 1)"}},
        {"_cid": "mixed", "type": "text", "text": "Mixed 中文 日本語 한국어 ไทย", "style": {"left": "60", "top": "170",
         "fontSize": "56", "color": "#ffe070"}},
        {"_cid": "centre", "type": "text", "text": "Centred in a wide box", "style": {"left": "1000", "top": "40",
         "width": "860", "fontSize": "40", "textAlign": "center", "backgroundColor": "#203060"}},
        {"_cid": "right", "type": "text", "text": "Right", "style": {"left": "1000", "top": "170", "width": "860",
         "fontSize": "72", "textAlign": "right", "color": "#80e0ff", "backgroundColor": "#203060"}},
        {"_cid": "thai", "type": "text", "text": "ภาษาไทยไม่มีช่องว่างระหว่างคำแต่ตัดบรรทัดได้ถูกต้อง", "style": {"left": "60",
         "top": "330", "width": "520", "fontSize": "44", "backgroundColor": "#3a2050"}},
        {"_cid": "scroll", "type": "text", "text": "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight", "style": {
         "left": "700", "top": "330", "width": "400", "height": "200", "overflow": "scroll", "fontSize": "40",
         "textAlign": "middlecenter", "backgroundColor": "#205030"}},
        {"_cid": "cjk", "type": "text", "text": "繁體中文的文字會自動換行顯示在方框裡", "style": {"left": "1240", "top": "330",
         "width": "560", "fontSize": "48", "textAlign": "upperright", "color": "#ffb0b0"}},
        {"_cid": "styled", "type": "text", "text": "Bold and italic", "style": {"left": "60", "top": "760",
         "fontSize": "56", "fontStyle": "bold", "fontWeight": "italic", "color": "#7fe07f"}},
        {"_cid": "markup", "type": "text", "text": "<b>markup shows as written</b>", "style": {"left": "60", "top": "880",
         "fontSize": "40", "alpha": "0.6"}},
        {"_cid": "small", "type": "text", "text": "small print at 24 pixels", "style": {"left": "1240", "top": "900",
         "fontSize": "24", "color": "#c0c0c0"}}
    ])json"));
    // The whole layer is compared at once, so a change to any one of these texts shows up as a
    // failure of this single picture.
    ExpectMatchesReference("texts");
}

TEST_F(ElementPicturesTest, PicturesWithAnchorsFlipsRotationAndAlpha)
{
    // With the anchor as the point that left and top place, the first three squares all start at a
    // top of 80: the centred one at 200 - 120 and the bottom right one at 320 - 240. The faded
    // picture overlaps the third square between 1200 and 1300, so its transparency shows against
    // something, and it sets both opacity and alpha to fix how the two combine. The lower row
    // repeats one picture at one size, so its white mark tells the flips and the turn apart.
    ShowScene(Json::parse(R"json([
        {"_cid": "corner", "type": "img", "url": "img/checker.png", "style": {"left": "80", "top": "80",
         "width": "240", "height": "240"}},
        {"_cid": "centred", "type": "img", "url": "img/checker.png", "style": {"left": "700", "top": "200",
         "width": "240", "height": "240", "anchor": [0.5, 0.5]}},
        {"_cid": "bottomRight", "type": "img", "url": "img/checker.png", "style": {"left": "1300", "top": "320",
         "width": "240", "height": "240", "anchor": [1, 1]}},
        {"_cid": "faded", "type": "img", "url": "img/marked.png", "style": {"left": "1200", "top": "240",
         "width": "360", "height": "240", "opacity": "0.5", "alpha": "0.5"}},
        {"_cid": "plain", "type": "img", "url": "img/marked.png", "style": {"left": "260", "top": "600",
         "width": "300", "height": "200", "anchor": [0.5, 0.5]}},
        {"_cid": "flipX", "type": "img", "url": "img/marked.png", "style": {"left": "620", "top": "600",
         "width": "300", "height": "200", "anchor": [0.5, 0.5], "flipX": "true"}},
        {"_cid": "flipY", "type": "img", "url": "img/marked.png", "style": {"left": "980", "top": "600",
         "width": "300", "height": "200", "anchor": [0.5, 0.5], "flipY": "true"}},
        {"_cid": "turned", "type": "img", "url": "img/marked.png", "style": {"left": "1400", "top": "650",
         "width": "300", "height": "200", "anchor": [0.5, 0.5], "angle": "30"}},
        {"_cid": "unsized", "type": "img", "url": "img/checker.png", "style": {"left": "80", "top": "850"}},
        {"_cid": "hidden", "type": "img", "url": "img/checker.png", "style": {"left": "400", "top": "850",
         "width": "120", "height": "120", "visible": "false"}}
    ])json"));
    ExpectMatchesReference("pictures");
}

TEST_F(ElementPicturesTest, ABackgroundColourAndABackgroundPicture)
{
    // The first record has neither place nor size, which tests the defaults of a background. The
    // second gives a picture and a red colour together, so the reference settles what is seen when
    // both are set. The half-transparent box starts at 1500, beyond the picture's right edge at
    // 480 + 960 = 1440, so it is tested against the colour and not the picture.
    ShowScene(Json::parse(R"json([
        {"_cid": "colour", "type": "bg", "style": {"backgroundColor": "#1e3a5f"}},
        {"_cid": "picture", "type": "bg", "url": "img/landscape.png", "style": {"left": "480", "top": "270",
         "width": "960", "height": "540", "backgroundColor": "#ff0000"}},
        {"_cid": "half", "type": "bg", "style": {"left": "1500", "top": "60", "width": "360", "height": "200",
         "backgroundColor": "rgba(255, 255, 255, 0.5)"}}
    ])json"));
    ExpectMatchesReference("backgrounds");
}

TEST_F(ElementPicturesTest, ButtonsWithTheirLabels)
{
    // The start and faded buttons give no size, while the wide one stretches the 240 x 80 face to
    // 600 x 140. Its textStyle moves the label apart from the face, and the centred button's
    // textStyle colours the label alone. The alpha of the faded button is set once, for face and
    // label together.
    ShowScene(Json::parse(R"json([
        {"_cid": "back", "type": "bg", "style": {"backgroundColor": "#202020"}},
        {"_cid": "start", "type": "btn", "url": "img/face.png", "text": "Start", "style": {"left": "200",
         "top": "150", "fontSize": "40", "color": "#ffffff"}},
        {"_cid": "wide", "type": "btn", "url": "img/face.png", "text": "Label on the left", "style": {"left": "200",
         "top": "400", "width": "600", "height": "140", "fontSize": "36", "textAlign": "left", "color": "#ffe0a0"},
         "textStyle": {"left": "20", "top": "-20"}},
        {"_cid": "centred", "type": "btn", "url": "img/face.png", "text": "続ける", "style": {"left": "1300",
         "top": "300", "width": "480", "height": "160", "fontSize": "56", "anchor": [0.5, 0.5]},
         "textStyle": {"color": "#a0ffa0"}},
        {"_cid": "faded", "type": "btn", "url": "img/face.png", "text": "Faded", "style": {"left": "1100",
         "top": "700", "fontSize": "40", "alpha": "0.4"}}
    ])json"));
    ExpectMatchesReference("buttons");
}

// One definition placed twice: at double size with props of its own (another picture, title and
// badge place) and at its editor size with the definition's defaults.
TEST_F(ElementPicturesTest, AComponentShowsItsOwnPropsInEachPlacement)
{
    // The definition is 400 x 300 in the editor, so the first placement, at 800 x 600, doubles
    // everything inside it. Its badge with badgeLeft 20 lands at 100 + 2 * 20 = 140 and is 160
    // wide. The second placement has no params and keeps scale 1, so the default of 300 puts its
    // badge at 1200 + 300 = 1500, 80 wide.
    ShowScene(Json::parse(R"json([
        {"_cid": "back", "type": "bg", "style": {"backgroundColor": "#202830"}},
        {"_cid": "first", "type": "component", "from": "card", "params": {"picture": "img/marked.png",
         "title": "Own props", "badgeLeft": "20"}, "style": {"left": "100", "top": "100", "width": "800",
         "height": "600"}},
        {"_cid": "second", "type": "component", "from": "card", "style": {"left": "1200", "top": "500",
         "width": "400", "height": "300"}}
    ])json"),
              Json::parse(R"json([{"id": "card", "meta": {"editorConfig": {"width": 400, "height": 300}},
        "props": {"picture": {"name": "picture", "type": "text", "default": "img/landscape.png"},
                  "title": {"name": "title", "type": "text", "default": "Defaults"},
                  "badgeLeft": {"name": "badgeLeft", "type": "text", "default": "300"}},
        "elements": [
          {"_cid": "face", "type": "img", "url": "$${picture}", "style": {"left": "0", "top": "0", "width": "400",
           "height": "300"}},
          {"_cid": "title", "type": "text", "text": "${title}", "style": {"left": "20", "top": "20", "width": "360",
           "fontSize": "36", "color": "#ffffff", "backgroundColor": "rgba(0, 0, 0, 0.6)"}},
          {"_cid": "badge", "type": "img", "url": "img/checker.png", "style": {"left": "$${badgeLeft}", "top": "200",
           "width": "80", "height": "80"}}]}])json"));
    ExpectMatchesReference("component_props");
}

// Groups of the scene: their members keep their places, a group's opacity fades every member (the
// lower one shows through the upper one), and a hidden group shows none of them.
TEST_F(ElementPicturesTest, GroupsShowTheirMembersInPlaceFadedAndHiddenAsOne)
{
    // Members are placed in scene coordinates, not relative to their group: p1 repeats its group's
    // 100 and 120, and adding the two would move it to 200 and 240. The faded members overlap from
    // 1300 to 1480 across and 340 to 440 down, which is where the lower one shows through. The
    // member h1 has no visible setting of its own, so it can disappear only through its group.
    ShowScene(Json::parse(R"json([
        {"_cid": "back", "type": "bg", "style": {"backgroundColor": "#303030"}},
        {"_cid": "plain", "type": "group", "style": {"left": "100", "top": "120"}},
        {"_cid": "p1", "type": "img", "url": "img/checker.png", "groupId": "plain", "style": {"left": "100",
         "top": "120", "width": "320", "height": "320"}},
        {"_cid": "p2", "type": "text", "text": "In a group", "groupId": "plain", "style": {"left": "260",
         "top": "480", "width": "400", "fontSize": "48", "color": "#ffe070"}},
        {"_cid": "faded", "type": "group", "style": {"left": "1000", "top": "120", "opacity": "0.5"}},
        {"_cid": "f1", "type": "img", "url": "img/marked.png", "groupId": "faded", "style": {"left": "1000",
         "top": "120", "width": "480", "height": "320"}},
        {"_cid": "f2", "type": "img", "url": "img/checker.png", "groupId": "faded", "style": {"left": "1300",
         "top": "340", "width": "240", "height": "240"}},
        {"_cid": "hidden", "type": "group", "style": {"left": "700", "top": "700", "visible": "false"}},
        {"_cid": "h1", "type": "img", "url": "img/checker.png", "groupId": "hidden", "style": {"left": "700",
         "top": "700", "width": "300", "height": "300"}}
    ])json"));
    ExpectMatchesReference("groups");
}

} // namespace
} // namespace ElementTesting
