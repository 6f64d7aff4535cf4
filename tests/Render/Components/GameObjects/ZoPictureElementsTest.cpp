// The picture, background and button elements: their size and place, the display steps, pictures
// that arrive late or never decode, and the button's label.
#include "ElementFixture.h"

#include "Platform/Archive/TestFiles.h"
#include "Platform/Net/FakeServers.h"

#include "Render/Components/GameObjects/ZoBackgroundImage.h"
#include "Render/Components/GameObjects/ZoButton.h"
#include "Render/Components/GameObjects/ZoSprite.h"

#include "Platform/Core/Console.h"
#include "Platform/Net/HttpClient.h"

namespace ElementTesting {
namespace {

using Platform::Scene::Vec2;
using Render::Components::GameObjects::ZoBackgroundImage;
using Render::Components::GameObjects::ZoButton;
using Render::Components::GameObjects::ZoSprite;
using Render::View::ViewObjectManager;
using Render::View::ViewObjects::ZoBackgroundViewObject;
using Render::View::ViewObjects::ZoButtonViewObject;
using Render::View::ViewObjects::ZoImageViewObject;
using Render::View::ViewObjects::ZoTextViewObject;

// The pictures are told apart by their rectangles, not by these colours, which only fill the
// checkers.
constexpr Platform::Image::Pixel Red {220, 40, 40, 255};
constexpr Platform::Image::Pixel Blue {40, 60, 220, 255};

// Hands out the live transform, so a reference kept from here sees what later renders do. It goes
// through the element's node, so it is used only before Destroy.
Platform::Scene::RectTransform& Placement(const Render::Components::GameObjects::ZoGameObject& element)
{
    return element.GetGameObject()->Transform();
}

// The rectangle of the picture an image shows, in texture pixels.
Platform::Render::Rect Shown(const Platform::Widgets::Image& image)
{
    // No picture has a negative size, so an image without a picture fails a comparison with a real
    // rectangle instead of dereferencing null.
    return image.ActiveSprite() ? image.ActiveSprite()->rect : Platform::Render::Rect {-1, -1, -1, -1};
}

// Each test starts with a fixed font, a running scene and two cached pictures, so Make mounts an
// element and shows its picture without a server. Settings then change in two steps: PatchConfig
// or SetConfig alters the record, and Render applies it. A record's x and y count from the top
// left of a 1920 x 1080 canvas with y down, while anchored positions count from its centre with y
// up, hence the x - 960 and 540 - y below.
class PictureElementTest : public ElementStoryTest {
protected:
    void SetUp() override
    {
        ElementStoryTest::SetUp();
        UseFixedFont();
        StartScene();
        // The two sizes, 4 x 2 and 2 x 6, share neither width nor height, so one look at the
        // rectangle tells which picture is showing.
        CachePicture("img/wide.png", *Checker(4, 2, 1, Red, Blue));
        CachePicture("img/tall.png", *Checker(2, 6, 1, Red, Blue));
    }
};

// Covers a configured size, a second picture set over the first, and a record that names no size.
TEST_F(PictureElementTest, APictureCoversItsConfiguredSizeAtItsPlace)
{
    auto sprite = Make<ZoSprite>(R"({"_cid": "i1", "texture": "img/wide.png", "x": "100", "y": "50",
        "style": {"width": "300", "height": "200"}})");
    EXPECT_EQ(Placement(*sprite).Size(), (Vec2 {300, 200}));
    EXPECT_EQ(Placement(*sprite).Pivot(), (Vec2 {0, 1})) << "no anchor: the top left corner";
    // This works out to (-860, 490): left of the centre and above it.
    EXPECT_EQ(Placement(*sprite).AnchoredPosition(), (Vec2 {100 - 960, 540 - 50}));
    EXPECT_EQ(Shown(*sprite->GetUIImage()), (Platform::Render::Rect {0, 0, 4, 2}));
    EXPECT_EQ(sprite->GetGameObject()->Name(), "img:i1:s1");

    // A later picture shows over the first one.
    sprite->PatchConfig(Record(R"({"texture": "img/tall.png"})"));
    sprite->Render(std::nullopt, false, false);
    // The first picture stays in the image's own slot, so GetSprite still gives the width 4.
    // ActiveSprite, which Shown reads, gives the later picture laid over it.
    EXPECT_EQ(sprite->GetUIImage()->GetSprite()->rect.width, 4);
    EXPECT_EQ(Shown(*sprite->GetUIImage()), (Platform::Render::Rect {0, 0, 2, 6}));

    // A plain picture does not fall back to the size of its texture, unlike a button, which takes
    // it.
    auto unsized = Make<ZoSprite>(R"({"_cid": "i2", "texture": "img/wide.png"})");
    EXPECT_EQ(Placement(*unsized).Size(), (Vec2 {0, 0})) << "without a size a picture stays invisible";
    sprite->Destroy();
    unsized->Destroy();
}

// A flip sets the sign of a scale axis and leaves its magnitude alone, so a scale set from
// elsewhere survives any number of renders.
TEST_F(PictureElementTest, FlipsMirrorTheScaleAndKeepItsSize)
{
    auto sprite = Make<ZoSprite>(R"({"_cid": "i1", "texture": "img/wide.png", "style": {"width": "10",
        "height": "10", "flipX": "true"}})");
    Platform::Scene::RectTransform& transform = Placement(*sprite);
    // The element is already flipped once by Make. Writing an unflipped scale of 2 gives the steps
    // a magnitude other than 1, so a render that reset the scale to 1 or -1 would show.
    transform.SetLocalScale({2, 1});
    // The second step repeats the first and must stay at -2: multiplying by -1 at each render
    // would turn it back to 2. The third also shows that the flag is read without regard to case.
    // The last patch names only flipY, so x keeps the unflipped state set before it.
    const std::vector<std::pair<const char*, Vec2>> steps = {
        {R"({"style": {"flipX": "true"}})", {-2, 1}},
        {R"({"style": {"flipX": "true"}})", {-2, 1}},
        {R"({"style": {"flipX": "false", "flipY": "TRUE"}})", {2, -1}},
        {R"({"style": {"flipY": "false"}})", {2, 1}},
    };
    for (const auto& [patch, scale] : steps) {
        sprite->PatchConfig(Record(patch));
        sprite->Render(std::nullopt, false, false);
        EXPECT_EQ(transform.LocalScale(), scale) << patch;
    }
    sprite->Destroy();
}

// Alpha, raycasts, rotation, pivot and visibility are checked after the first render, then again
// after a patch that shows the element and makes it clickable.
TEST_F(PictureElementTest, DisplayStepsApplyTheSettings)
{
    auto sprite = Make<ZoSprite>(R"({"_cid": "i1", "texture": "img/wide.png", "anchor": [1, 1],
        "style": {"width": "10", "height": "10", "alpha": "0.5", "angle": "30", "visible": "false"}})");
    const ZoImageViewObject& view = *sprite->GetGameObject()->GetComponent<ZoImageViewObject>();
    EXPECT_FLOAT_EQ(view.GetCanvasGroup()->Alpha(), 0.5f);
    // Without a click event the picture lets pointer hits through to whatever lies behind it.
    EXPECT_FALSE(view.GetCanvasGroup()->BlocksRaycasts());
    // Engine angles grow anticlockwise, so 30 degrees clockwise reads back as 360 - 30 = 330.
    EXPECT_FLOAT_EQ(Placement(*sprite).LocalRotation(), 330) << "30 degrees clockwise";
    // The anchor counts y downwards and the pivot upwards: [1, 1], the bottom right, becomes (1,
    // 0).
    EXPECT_EQ(Placement(*sprite).Pivot(), (Vec2 {1, 0}));
    // Hiding switches the node off but does not stop the mounting, so the lifecycle below still
    // reaches "mounted".
    EXPECT_FALSE(sprite->GetGameObject()->IsActive());
    EXPECT_FALSE(view.Visible());
    EXPECT_EQ(sprite->Lifecycle(), "mounted");

    // Setting the field changes nothing by itself; the render two lines on carries it into the
    // canvas group, together with the new visibility.
    sprite->hasClickEvent = true;
    sprite->PatchConfig(Record(R"({"style": {"visible": "true"}})"));
    sprite->Render(std::nullopt, false, false);
    EXPECT_TRUE(view.GetCanvasGroup()->BlocksRaycasts());
    EXPECT_TRUE(sprite->GetGameObject()->IsActive());
    EXPECT_TRUE(view.Visible());
    sprite->Destroy();
    EXPECT_EQ(sprite->GetUIImage(), nullptr);
}

// Three ways to have no picture end in the same 1 x 1 placeholder, stretched to the configured
// size: a cached file that is no image, a text that is neither picture nor reachable address, and
// a name missing from the archive.
TEST_F(PictureElementTest, PicturesThatDoNotDecodeShowThePlaceholderAndAreLogged)
{
    // With no client there is nothing to answer the address tried in the second case, so the
    // placeholder has to appear within Make.
    Render::Request::SetHttpClient(nullptr);
    // The file exists in the cache, so the lookup succeeds and it is the decoding that fails.
    WriteCacheFile("img/broken.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"img/broken.png", "does not decode"},
        // Base64 of the first bytes of a PNG: no whole picture, so it is tried as an address.
        {"iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB", "URL:http://127.0.0.1:9500/iVBORw0KGgo"},
    };
    // The capture is opened before the element is made, because the line is logged while Make
    // runs. The element is destroyed at the end, so each call can use the same id.
    const auto expectPlaceholder = [this](const std::string& texture, const std::string& line) {
        Platform::ConsoleCapture capture;
        auto sprite = Make<ZoSprite>(R"({"_cid": "i1", "texture": ")" + texture +
                                     R"(", "style": {"width": "10", "height": "10"}})");
        EXPECT_TRUE(capture.Contains(line)) << texture;
        EXPECT_EQ(Shown(*sprite->GetUIImage()), (Platform::Render::Rect {0, 0, 1, 1})) << texture;
        EXPECT_EQ(Placement(*sprite).Size(), (Vec2 {10, 10})) << texture;
        sprite->Destroy();
    };
    for (const auto& [texture, line] : cases)
        expectPlaceholder(texture, line);

    // With archives in use, a picture the archive lacks (inline data that is no picture included).
    TestFiles::TempDir folder;
    // The archive holds only img/a.png, so img/none.png is missing from it. The assertion stops
    // the test here if packing fails, since the next step opens the file.
    ASSERT_TRUE(Platform::Archive::PackEntries({{TestFiles::Root + "img/a.png", Platform::Image::EncodePng(*Checker(2, 2, 1, Red, Blue)).bytes}},
                                               folder / "main.ab"));
    Render::Request::assetBundles["main"] = Platform::Archive::Archive::OpenFile(folder / "main.ab").archive;
    // This switch is shared state and changes where pictures are looked up, so the cache cases
    // above have to run before it.
    Render::Request::useBundle = true;
    expectPlaceholder("img/none.png", "The picture img/none.png is not there; the placeholder is shown");
    // The log line is matched only by the beginning of the inline text, not the whole of it.
    expectPlaceholder(cases[1].first, "The picture iVBORw0KGgo");
}

// One background is taken from no settings to a colour and then to a picture; a second goes from
// an unreadable colour to no settings at all.
TEST_F(PictureElementTest, BackgroundsCoverTheCanvasInTheirColourOrPicture)
{
    auto plain = Make<ZoBackgroundImage>(R"({"_cid": "b1"})");
    // The reference is taken once and read after every later render, which works because the
    // renders re-use the same view object.
    Platform::Widgets::Image& image = *plain->GetGameObject()->GetComponent<ZoBackgroundViewObject>()->GetUIImage();
    EXPECT_EQ(Placement(*plain).Size(), (Vec2 {1920, 1080}));
    EXPECT_FLOAT_EQ(plain->ElementConfig().width, 1920) << "the settings keep the design size";
    EXPECT_EQ(image.GetColor(), Platform::Color::White()) << "neither colour nor picture";
    EXPECT_EQ(image.ActiveSprite(), nullptr);

    // SetConfig replaces the whole record, so the id is given again. The raw string needs the
    // delimiter j because the colour's closing bracket is followed by a quote, which would
    // otherwise end the literal early.
    plain->SetConfig(Record(R"j({"_cid": "b1", "x": "10", "y": "20", "style": {"backgroundColor": "rgba(255, 0, 0, 0.5)",
        "width": "800", "height": "600"}})j"));
    plain->Render(std::nullopt, false, false);
    // The alpha passes through a byte: 0.5 x 255 = 127.5 is rounded up to 128, so it comes back as
    // 128/255, slightly above one half.
    EXPECT_EQ(image.GetColor(), (Platform::Color {1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(Placement(*plain).Size(), (Vec2 {800, 600}));
    EXPECT_EQ(Placement(*plain).AnchoredPosition(), (Vec2 {10 - 960, 540 - 20}));

    // A picture after a colour-only record is shown untinted.
    plain->PatchConfig(Record(R"({"texture": "img/wide.png"})"));
    plain->Render(std::nullopt, false, false);
    // The patch names only the texture, so the red is still in the record; it must not tint the
    // picture.
    EXPECT_EQ(image.GetColor(), Platform::Color::White());
    EXPECT_EQ(Shown(image), (Platform::Render::Rect {0, 0, 4, 2}));

    // A colour that reads as transparent black, then nothing: the placeholder picture.
    auto unreadable = Make<ZoBackgroundImage>(R"({"_cid": "b2", "style": {"backgroundColor": "nope"}})");
    Platform::Widgets::Image& other = *unreadable->GetGameObject()->GetComponent<ZoBackgroundViewObject>()->GetUIImage();
    EXPECT_EQ(other.GetColor(), Platform::Color::Transparent());
    // A fresh background without settings shows plain white and no picture, as b1 did. This one
    // had a colour before, and losing it brings up the placeholder instead.
    unreadable->SetConfig(Record(R"({"_cid": "b2"})"));
    unreadable->Render(std::nullopt, false, false);
    EXPECT_EQ(Shown(other), (Platform::Render::Rect {0, 0, 1, 1}));
    plain->Destroy();
    unreadable->Destroy();
}

// Follows one button through three renders: sized by its picture, then by its record, then with a
// replaced record whose label offset is partly blank.
TEST_F(PictureElementTest, AButtonSizesToItsPictureAndLaysItsLabelOut)
{
    auto button = Make<ZoButton>(R"({"_cid": "b1", "texture": "img/tall.png", "text": "Go",
        "style": {"fontSize": "20", "color": "#ff0000", "textAlign": "left"}})");
    EXPECT_EQ(Placement(*button).Size(), (Vec2 {2, 6})) << "no size: the picture's";
    // The size taken from the picture is also written to the settings, where the label's layout
    // can find it.
    EXPECT_FLOAT_EQ(button->ElementConfig().width, 2);
    // The test ends here if there is no label, since the next line dereferences it.
    ASSERT_TRUE(button->text);
    const auto& label = *button->text;
    EXPECT_EQ(label.GetId(), "ButtonText");
    EXPECT_EQ(label.GetGameObject()->Parent(), button->GetGameObject().Get());
    EXPECT_EQ(label.GetText()->GetText(), "Go");
    EXPECT_EQ(label.GetConfig().style.align, "middleleft");
    EXPECT_EQ(label.GetText()->Style().alignment, Platform::Text::TextAnchor::MiddleLeft);
    EXPECT_EQ(label.GetText()->GetColor(), (Platform::Color {1, 0, 0, 1}));
    // One pixel wider than the button; a label does not scroll, so its box has no height of its
    // own and its lines stand centred about the button's middle.
    EXPECT_EQ(Placement(label).Size(), (Vec2 {3, 0}));
    EXPECT_EQ(Placement(label).AnchoredPosition(), (Vec2 {0, 0}));
    EXPECT_EQ(Placement(label).Pivot(), (Vec2 {0.5f, 0.5f}));

    // The label's offsets are engine offsets from the button's centre; a blank one keeps the last.
    button->PatchConfig(Record(R"({"style": {"width": "200.1", "height": "60"}, "textStyle": {"left": "15", "top": "-4"}})"));
    button->Render(std::nullopt, false, false);
    // The offsets go in as they are: a top of -4 stays -4, whereas an element's own y is turned
    // into 540 - y.
    EXPECT_EQ(Placement(label).AnchoredPosition(), (Vec2 {15, -4}));
    EXPECT_EQ(label.GetConfig().style.width, "200.1") << "the label's size as the text of a 32-bit number";
    EXPECT_EQ(label.GetConfig().style.height, "60");
    // The label is again one wider than the button: 200.1 + 1 = 201.1.
    EXPECT_EQ(Placement(label).Size(), (Vec2 {201.1f, 0}));
    // The replaced record has a blank left, so x keeps the 15 of the previous render while y moves
    // to 9.
    button->SetConfig(Record(R"({"_cid": "b1", "texture": "img/tall.png", "text": "Stop", "style": {"fontSize": "20"},
        "textStyle": {"left": " ", "top": "9"}})"));
    button->Render(std::nullopt, false, false);
    EXPECT_EQ(Placement(label).AnchoredPosition(), (Vec2 {15, 9}));
    EXPECT_EQ(label.GetText()->GetText(), "Stop");
    // Comparing addresses shows it is the same object, so references such as label above stay
    // valid from one render to the next.
    EXPECT_EQ(button->text.get(), &label) << "later renders re-use the label";
    button->Destroy();
}

// Only the lower-case words left, center and right gain the "middle" prefix. Any other text,
// "Right" with a capital included, reaches the label's settings unchanged.
TEST_F(PictureElementTest, OnlyTheExactAlignWordsOfALabelMoveToTheMiddleRow)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"left", "middleleft"}, {"center", "middlecenter"}, {"right", "middleright"},
        {"upperleft", "upperleft"}, {"Right", "Right"}, {"lowerright", "lowerright"}};
    for (const auto& [align, labelAlign] : cases) {
        auto button = Make<ZoButton>(std::string(R"({"_cid": "b1", "text": "x", "style": {"textAlign": ")") + align +
                                     R"(", "fontSize": "20"}})");
        EXPECT_EQ(button->text->GetConfig().style.align, labelAlign) << align;
        // The button goes before the next turn makes another with the same id.
        button->Destroy();
    }
    auto unset = Make<ZoButton>(R"({"_cid": "b1", "text": "x"})");
    EXPECT_EQ(unset->text->GetConfig().style.align, "middlecenter") << "the default align is center";
    unset->Destroy();
}

// The label is a child of the button but has its own kind of view object, so the two nodes must
// part and return to separate stores.
TEST_F(PictureElementTest, DestroyingAButtonGivesBackItsTwoViewObjects)
{
    auto button = Make<ZoButton>(R"({"_cid": "b1", "texture": "img/tall.png", "text": "Go"})");
    Platform::Scene::Node* sub = current->Canvas()->Sub().Get();
    // Moving the button under another parent shows that Destroy takes it from wherever it stands,
    // not just from where it was made.
    button->GetGameObject()->SetParent(sub, Platform::Scene::KeepWorld::No);
    // Both nodes are fetched now because the button lets go of them in Destroy. The references
    // stay usable afterwards, since the nodes are stored and not deleted.
    Platform::Scene::Node& buttonNode = *button->GetGameObject();
    Platform::Scene::Node& labelNode = *button->text->GetGameObject();
    button->Destroy();
    EXPECT_EQ(button->text, nullptr);
    EXPECT_EQ(buttonNode.Parent(), &ViewObjectManager::Singleton().GetStorage<ZoButtonViewObject>());
    EXPECT_EQ(labelNode.Parent(), &ViewObjectManager::Singleton().GetStorage<ZoTextViewObject>());
    EXPECT_EQ(sub->ChildCount(), 0u);
}

// Texts such as "50%" are not read up to the first bad character: they count as 0, not 50. What a
// zero size then means differs by element, and each fallback is checked.
TEST_F(PictureElementTest, StyleTextsThatAreNoNumbersReadAsZero)
{
    // The fragment has no leading comma and no braces, so it can be appended to any record that
    // ends in a comma.
    const std::string junk = R"("x": "${x}", "y": "50%", "style": {"width": "50%", "height": "${h}",
        "alpha": "=1/2", "angle": "%", "fontSize": "${size}", "visible": "${v}"})";
    auto sprite = Make<ZoSprite>(R"({"_cid": "i1", "texture": "img/wide.png", )" + junk + "}");
    EXPECT_EQ(Placement(*sprite).Size(), (Vec2 {0, 0}));
    EXPECT_EQ(Placement(*sprite).AnchoredPosition(), ZoSprite::CalcAnchoredPosition(0, 0));
    auto background = Make<ZoBackgroundImage>(R"({"_cid": "b1", )" + junk + "}");
    EXPECT_EQ(Placement(*background).Size(), (Vec2 {1920, 1080})) << "no size: the design canvas";
    auto button = Make<ZoButton>(R"({"_cid": "b2", "texture": "img/wide.png", "text": "x", )" + junk + "}");
    // A width and height of zero count as no size, so the button takes the 4 x 2 of its picture,
    // while the sprite above stays at 0 x 0.
    EXPECT_EQ(Placement(*button).Size(), (Vec2 {4, 2}));
    EXPECT_EQ(button->text->GetTextConfig().fontSize, 0);
    // The casts bring three different element types to their common base, so that one list can
    // hold them.
    for (const auto* element : {static_cast<Render::Components::GameObjects::ZoGameObject*>(sprite.get()),
                                static_cast<Render::Components::GameObjects::ZoGameObject*>(background.get()),
                                static_cast<Render::Components::GameObjects::ZoGameObject*>(button.get())}) {
        EXPECT_FALSE(element->GetGameObject()->IsActive()) << element->GetZoType() << ": a flag that does not parse is false";
        EXPECT_EQ(element->Lifecycle(), "mounted");
    }
    sprite->Destroy();
    background->Destroy();
    button->Destroy();
}

// An element normally gives its view object back. With that component missing there is nothing to
// give back, so the node itself is destroyed and the failure logged.
TEST_F(PictureElementTest, AnElementWhoseViewObjectIsGoneDestroysItsNode)
{
    auto sprite = Make<ZoSprite>(R"({"_cid": "i1"})");
    // The handle is kept because it turns null once its node is destroyed, which the last line
    // relies on.
    Platform::Scene::NodeHandle node = sprite->GetGameObject();
    node->RemoveComponent<ZoImageViewObject>();
    Platform::ConsoleCapture capture;
    sprite->Destroy();
    EXPECT_TRUE(capture.Contains("Cannot recycle view object"));
    EXPECT_FALSE(node.Get());
}

// Pictures from a fake server: "/late.png" answers once the gate opens, "/now.png" at once.
class LatePictureTest : public PictureElementTest {
protected:
    // The late picture is 4 wide and the immediate one 8, so a width tells which answer was shown.
    // Both are encoded before the server starts, and the handlers keep copies of the bytes.
    void SetUp() override
    {
        PictureElementTest::SetUp();
        const auto late = Platform::Image::EncodePng(*Checker(4, 2, 1, Red, Blue)).bytes;
        const auto now = Platform::Image::EncodePng(*Checker(8, 8, 2, Blue, Red)).bytes;
        server.Routes().Get("/late.png", [this, late](const httplib::Request&, httplib::Response& response) {
            // Holds this answer back until the test releases the gate, which lets it act while the
            // request is still open.
            gate.Wait();
            response.set_content(std::string(late.begin(), late.end()), "image/png");
        });
        server.Routes().Get("/now.png", [now](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(now.begin(), now.end()), "image/png");
        });
        server.Start();
        // Answers are posted to the queue and not handled where they arrive, so a picture can land
        // only while the test runs that queue.
        Render::Request::SetHttpClient(std::make_shared<Platform::Net::HttpClient>(queue.Poster()));
    }
    void TearDown() override
    {
        // A test that stops early may leave a handler waiting at the gate. Opening it first lets
        // that handler finish before the server is stopped.
        gate.Release();
        // The client posts into this fixture's queue, so it must not stay in use once the fixture
        // is gone.
        Render::Request::SetHttpClient(nullptr);
        server.Stop();
        PictureElementTest::TearDown();
    }

    // Runs the answers that arrive until the late picture of `url` has been handed over (it is
    // written to the cache right after).
    void AwaitLateAnswer(const std::string& url)
    {
        // Pending writes are waited for on each check, so the cache file appearing means the
        // answer has been handled. A failed assertion leaves only this helper; the calling test
        // goes on.
        ASSERT_TRUE(queue.RunUntil([&] {
            Render::Request::WaitForFileWrites();
            return std::filesystem::exists(Render::Request::CacheFilePath(url));
        }));
    }

    // Members are destroyed in reverse order, so the gate outlives the server whose handlers wait
    // on it.
    FakeServers::Gate gate;
    FakeServers::Server server;
    FakeServers::MainQueue queue;
};

// Two requests are left open: one element then asks for another picture, the other is destroyed.
// Both late answers must come to nothing.
TEST_F(LatePictureTest, ALatePictureNeverLandsOnALaterOneOrInAViewObjectGivenBack)
{
    // The query gives each element an address and a cache file of its own, though one route serves
    // both.
    const std::string first = server.Url("/late.png?first");
    const std::string second = server.Url("/late.png?second");
    auto superseded = Make<ZoSprite>(R"({"_cid": "i1", "texture": ")" + first + R"(", "style": {"width": "40", "height": "20"}})");
    auto destroyed = Make<ZoSprite>(R"({"_cid": "i2", "texture": ")" + second + R"(", "style": {"width": "40", "height": "20"}})");
    EXPECT_EQ(Placement(*superseded).Size(), (Vec2 {0, 0})) << "nothing shows before the picture arrives";

    superseded->PatchConfig(Record(R"({"texture": ")" + server.Url("/now.png") + R"("})"));
    superseded->Render(std::nullopt, false, false);
    // The gate is still closed, so the picture that ends this wait can only be the immediate one.
    ASSERT_TRUE(queue.RunUntil([&] { return superseded->GetUIImage()->ActiveSprite() != nullptr; }));
    EXPECT_EQ(Shown(*superseded->GetUIImage()).width, 8);

    // Fetched before Destroy, because the element no longer leads to its view object afterwards.
    // The pooled object itself lives on and can be inspected.
    ZoImageViewObject& givenBack = *destroyed->GetGameObject()->GetComponent<ZoImageViewObject>();
    destroyed->Destroy();

    gate.Release();
    // Both answers have to be handled before the checks below, or they would pass merely because
    // nothing had arrived yet.
    AwaitLateAnswer(first);
    AwaitLateAnswer(second);
    EXPECT_EQ(Shown(*superseded->GetUIImage()).width, 8) << "the answer to the earlier request is dropped";
    EXPECT_EQ(Placement(*superseded).Size(), (Vec2 {40, 20}));
    EXPECT_EQ(givenBack.GetUIImage()->ActiveSprite(), nullptr) << "the pooled view object stays empty";
    superseded->Destroy();
}

// With neither a size nor a picture yet, the button is 0 x 0. The arriving picture must size the
// button and also lay out its label anew.
TEST_F(LatePictureTest, AButtonWaitsForItsPictureToTakeItsSize)
{
    const std::string url = server.Url("/late.png");
    auto button = Make<ZoButton>(R"({"_cid": "b1", "texture": ")" + url + R"(", "text": "Go", "style": {"fontSize": "20"}})");
    EXPECT_EQ(Placement(*button).Size(), (Vec2 {0, 0}));
    // The text is 20 wide in the fixed font, and the box adds its usual pixel: 20 + 1 = 21.
    EXPECT_EQ(Placement(*button->text).Size(), (Vec2 {21, 0})) << "the label's own width meanwhile";

    gate.Release();
    AwaitLateAnswer(url);
    EXPECT_EQ(Placement(*button).Size(), (Vec2 {4, 2}));
    // Now the button's width counts: 4 + 1 = 5.
    EXPECT_EQ(Placement(*button->text).Size(), (Vec2 {5, 0})) << "the label is laid out again";
    button->Destroy();
}

} // namespace
} // namespace ElementTesting
