// The backlog element in a shown scene: the rows of the "game_log" table it chooses and orders, the
// title and content texts it stacks in its box, and the scrolling by the player's wheel and drag
// (scripted into the input source and sent by the event system). Texts use the fixed-advance font
// (a character is size / 2 wide, a line size high) so that heights are plain arithmetic; the
// reference picture uses the real fonts.
#include "Render/Components/EventHandlers/InputFixture.h"

#include "Render/Components/GameObjects/ZoGameLog.h"
#include "Render/Models/Db.h"
#include "Render/View/LoadingView/LoadingCycle.h"

#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace InputTesting {
namespace {

using ElementTesting::Record;
using Render::Components::GameObjects::ZoGameLog;
using Render::Components::GameObjects::ZoText;

// The box of the backlogs below: 800 x 700 design pixels at (560, 190), so its top edge is 350
// above its centre.
constexpr float HalfHeight = 350;
constexpr Vec2 OnBox{960, 540};
// Rows of a title line 45.2 high and a content line 33.9 high, 129.1 with the gap.
const std::string Styles = R"("titleStyle": {"fontSize": "40"}, "contentStyle": {"fontSize": "30"})";

class ZoGameLogTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        UseFixedFont();
    }

    void ShowEmptyScene()
    {
        StartScene();
        // The design canvas is meant to fill the screen (see InputFixture.h).
        current->GetRootGameObject()->Transform().SetAnchoredPosition({0, 0});
        Frames(1);
    }

    static void SetRows(const Json& rows) { Render::Models::Db::GetDao("sys", "game_log")->Set(rows); }
    // Rows "row <id>" / "line <id>" with the ids from..to.
    static Json Rows(int from, int to)
    {
        Json rows = Json::array();
        for (int id = from; id <= to; ++id)
            rows.push_back(
                {{"id", id}, {"title", "row " + std::to_string(id)}, {"content", "line " + std::to_string(id)}});
        return rows;
    }

    // A backlog made by the scene as an element job makes one; `settings` go into its record, and
    // `style` into its style.
    std::shared_ptr<ZoGameLog> AddBacklog(const std::string& settings, const std::string& style = "")
    {
        auto made = current->AddGameObject(Record(
            R"({"_cid": "log", "type": "gameLog", "style": {"left": "560", "top": "190", "width": "800", "height": "700")" +
            (style.empty() ? "" : ", " + style) + "}" + (settings.empty() ? "" : ", " + settings) + "}"));
        Frames(1);
        return std::dynamic_pointer_cast<ZoGameLog>(made);
    }

    // A shown backlog of the rows 1..count in `Styles`, the oldest at the top.
    std::shared_ptr<ZoGameLog> ShowRows(int count)
    {
        ShowEmptyScene();
        SetRows(Rows(1, count));
        return AddBacklog(R"("gameLogFirst": ")" + std::to_string(count) + R"(", "gameLogOrder": "asc", )" + Styles);
    }

    // The shown titles, in layout order.
    static std::vector<std::string> Titles(const ZoGameLog& backlog)
    {
        std::vector<std::string> titles;
        for (size_t i = 0; i < backlog.Texts().size(); i += 2)
            titles.push_back(backlog.Texts()[i]->GetPrevText());
        return titles;
    }
    static float Top(const ZoText& text) { return text.GetGameObject()->Transform().AnchoredPosition().y; }
    static float Height(const ZoText& text) { return text.GetGameObject()->Transform().Size().y; }
    static std::vector<float> Tops(const ZoGameLog& backlog)
    {
        std::vector<float> tops;
        for (const auto& text : backlog.Texts())
            tops.push_back(Top(*text));
        return tops;
    }
    static void ExpectMovedBy(const std::vector<float>& before, const ZoGameLog& backlog, float delta, const char* what)
    {
        const std::vector<float> after = Tops(backlog);
        ASSERT_EQ(after.size(), before.size()) << what;
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i], before[i] + delta, 1e-3) << what << ", text " << i;
    }

    void Wheel(float notches, Vec2 at = Nowhere)
    {
        pointer.MoveTo(Now(), ScreenPoint(at)).Wheel(Now(), notches);
        Frames(1);
    }
};

TEST_F(ZoGameLogTest, RowsAreChosenAndOrderedByTheTemplatedSettings)
{
    ShowEmptyScene();
    // Stored out of order; "x" is no integer and the row without an id counts as 0 too.
    SetRows(Json::parse(R"([
        {"id": 3, "title": "three", "content": ""}, {"id": 1, "title": "one", "content": ""},
        {"id": "x", "title": "not a number", "content": ""}, {"id": 5, "title": "five", "content": ""},
        {"title": "no id", "content": ""}, {"id": 4, "title": "four", "content": ""},
        {"id": "2", "title": "two", "content": ""}])"));
    struct Case {
        std::string settings;
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {
        {R"("gameLogFirst": "3", "gameLogOrder": "asc")", {"not a number", "no id", "one"}},
        {R"("gameLogFirst": "3", "gameLogOrder": "desc")", {"five", "four", "three"}},
        {R"("gameLogFirst": "3", "gameLogOrder": "desc", "gameLogResultOrder": "asc")", {"three", "four", "five"}},
        {R"("gameLogFirst": "4", "gameLogOrder": "asc", "gameLogResultOrder": "desc")",
         {"two", "one", "not a number", "no id"}},
        // The largest ids first, and equal ids in reverse table order.
        {R"("gameLogFirst": "10", "gameLogOrder": "any")",
         {"five", "four", "three", "two", "one", "no id", "not a number"}},
        {R"("gameLogFirst": "=1+1", "gameLogOrder": "$asc")", {"not a number", "no id"}},
        {R"("gameLogFirst": "2 rows", "gameLogOrder": "desc", "gameLogResultOrder": "other")", {"five", "four"}},
        {R"("gameLogOrder": "asc")", {}},
        {R"("gameLogFirst": "0")", {}},
        {R"("gameLogFirst": "-2")", {}},
    };
    for (const Case& each : cases) {
        auto backlog = AddBacklog(each.settings);
        ASSERT_TRUE(backlog) << each.settings;
        EXPECT_EQ(Titles(*backlog), each.titles) << each.settings;
        EXPECT_EQ(backlog->Texts().size(), each.titles.size() * 2) << each.settings;
        current->Elements.RemoveElement(backlog);
        backlog->Destroy();
    }
}

TEST_F(ZoGameLogTest, StoredTextsAreShownAsTheyAreWithoutAnotherEvaluation)
{
    ShowEmptyScene();
    SetRows(Json::parse(R"json([
        {"id": 1, "title": "$100", "content": "/gameLogText(5,asc)"},
        {"id": 2, "title": "=1+2", "content": "Hello ${name}"}])json"));
    auto backlog = AddBacklog(R"("gameLogFirst": "5", "gameLogOrder": "asc")");
    ASSERT_TRUE(backlog);
    std::vector<std::string> shown;
    for (const auto& text : backlog->Texts())
        shown.push_back(text->GetText()->GetText());
    EXPECT_EQ(shown, (std::vector<std::string>{"$100", "/gameLogText(5,asc)", "=1+2", "Hello ${name}"}));
}

TEST_F(ZoGameLogTest, RowsWithoutTextsShowEmptyTextsAndSayWhichRow)
{
    ShowEmptyScene();
    SetRows(Json::parse(R"([
        {"id": 1, "title": null, "content": "kept"}, {"id": 2, "title": "no content"},
        {"id": 3, "title": 7, "content": true}, 42])"));
    Platform::ConsoleCapture capture;
    auto backlog = AddBacklog(R"("gameLogFirst": "4", "gameLogOrder": "desc", "gameLogResultOrder": "asc")");
    ASSERT_TRUE(backlog);
    std::vector<std::string> shown;
    for (const auto& text : backlog->Texts())
        shown.push_back(text->GetText()->GetText());
    EXPECT_EQ(shown, (std::vector<std::string>{"", "", "", "kept", "no content", "", "7", "True"}));
    EXPECT_TRUE(capture.Contains("gameLog:log:s1: the backlog row 1 has no \"title\"; it shows an empty text"));
    EXPECT_TRUE(capture.Contains("gameLog:log:s1: the backlog row 2 has no \"content\""));
    EXPECT_TRUE(capture.Contains("gameLog:log:s1: the backlog row 0 has no \"title\"")) << "a row that is no object";
}

TEST_F(ZoGameLogTest, TitlesAndContentsStackDownFromTheTopLeftCornerWithAGapAfterEachRow)
{
    ShowEmptyScene();
    SetRows(Json::parse(R"([
        {"id": 1, "title": "first", "content": "one\ntwo\nthree"}, {"id": 2, "title": "second", "content": "end"}])"));
    auto backlog = AddBacklog(R"("gameLogFirst": "2", "gameLogOrder": "asc",
        "titleStyle": {"fontSize": "40", "textAlign": "left"}, "contentStyle": {"fontSize": "20", "width": "5", "textAlign": "right"})");
    ASSERT_TRUE(backlog);
    ASSERT_EQ(backlog->Texts().size(), 4u);
    const ZoText& title = *backlog->Texts()[0];
    const ZoText& content = *backlog->Texts()[1];
    const ZoText& next = *backlog->Texts()[2];
    // A line is measured 1.13 font sizes high.
    EXPECT_NEAR(Height(title), 40 * 1.13f, 1e-3);
    EXPECT_NEAR(Height(content), 3 * 20 * 1.13f, 1e-3);
    EXPECT_NEAR(Top(title), HalfHeight, 1e-3);
    EXPECT_NEAR(Top(content), HalfHeight - Height(title), 1e-3);
    EXPECT_NEAR(Top(next), Top(content) - Height(content) - 50, 1e-3) << "50 design pixels after a row";
    for (const auto& text : backlog->Texts()) {
        EXPECT_NEAR(text->GetGameObject()->Transform().AnchoredPosition().x, -400, 1e-3);
        EXPECT_EQ(text->GetGameObject()->Parent(), backlog->GetGameObject().Get());
        EXPECT_EQ(text->parentId, "log");
        // Every text is as wide as the box, whatever width the style had.
        EXPECT_NEAR(text->GetTextConfig().width, 800, 1e-3);
    }
    EXPECT_EQ(content.GetTextConfig().align, 2) << "each style goes to its own texts";
    EXPECT_EQ(title.GetTextConfig().align, 0);

    // The box itself sits where the editor put it, clipping what leaves it.
    Platform::Scene::Node* node = backlog->GetGameObject().Get();
    EXPECT_EQ(node->Name(), "gameLog:log:s1");
    EXPECT_EQ(node->Transform().Size(), (Vec2{800, 700}));
    EXPECT_EQ(node->Transform().AnchoredPosition(), (Vec2{560 - 960, 540 - 190}));
    ASSERT_NE(node->GetComponent<Platform::Widgets::Mask>(), nullptr);
    EXPECT_TRUE(node->GetComponent<Platform::Widgets::Mask>()->IsClipping());
}

TEST_F(ZoGameLogTest, EveryRenderLaysTheRowsOutOnceAgain)
{
    ShowEmptyScene();
    SetRows(Rows(1, 2));
    auto backlog = AddBacklog(R"("gameLogFirst": "5", "gameLogOrder": "asc")");
    ASSERT_TRUE(backlog);
    const std::vector<std::shared_ptr<ZoText>> before = backlog->Texts();
    ASSERT_EQ(before.size(), 4u);

    Render::Models::Db::GetDao("sys", "game_log")->InsertOne({{"title", "row 3"}, {"content", "line 3"}});
    backlog->Render(std::nullopt, false, false);
    EXPECT_EQ(Titles(*backlog), (std::vector<std::string>{"row 1", "row 2", "row 3"}));
    EXPECT_EQ(backlog->Texts().size(), 6u);
    for (const auto& old : before) {
        EXPECT_TRUE(old->IsDestroyed());
        EXPECT_FALSE(old->GetGameObject().Get());
    }
    EXPECT_EQ(backlog->GetGameObject()->ChildCount(), 6u) << "the old texts left the box";

    // Destroying the backlog ends its texts with it.
    const std::vector<std::shared_ptr<ZoText>> shown = backlog->Texts();
    current->Elements.RemoveElement(backlog);
    backlog->Destroy();
    EXPECT_TRUE(backlog->Texts().empty());
    for (const auto& text : shown)
        EXPECT_TRUE(text->IsDestroyed());
    EXPECT_FALSE(backlog->GetGameObject().Get());
}

TEST_F(ZoGameLogTest, AWheelNotchScrollsAHundredDesignPixelsWhereverThePointerIs)
{
    auto backlog = ShowRows(20);
    ASSERT_TRUE(backlog);
    const std::vector<float> start = Tops(*backlog);
    ASSERT_NEAR(start.front(), HalfHeight, 1e-3);

    // Back from the start would pull the first row below the top edge: nothing moves at all.
    Wheel(-1);
    ExpectMovedBy(start, *backlog, 0, "refused");
    // A positive notch moves the rows up, far from the box as on it.
    Wheel(1);
    ExpectMovedBy(start, *backlog, 100, "one notch away");
    Wheel(2, OnBox);
    ExpectMovedBy(start, *backlog, 300, "two notches on the box");
    Wheel(-3);
    ExpectMovedBy(start, *backlog, 0, "back to the start");
}

TEST_F(ZoGameLogTest, ScrollingStopsWhereTheLastTextWouldLeaveTheTopEdge)
{
    auto backlog = ShowRows(3);
    ASSERT_TRUE(backlog);
    const std::vector<float> start = Tops(*backlog);
    const ZoText& last = *backlog->Texts().back();
    // The last text's top plus its height may come up to the top edge, not beyond.
    const float room = HalfHeight - (Top(last) + Height(last));
    ASSERT_GT(room, 100);
    ASSERT_LT(room, 500);
    backlog->OnScrollY(room + 1);
    ExpectMovedBy(start, *backlog, 0, "one pixel too far");
    backlog->OnScrollY(room);
    ExpectMovedBy(start, *backlog, room, "up to the edge");
}

TEST_F(ZoGameLogTest, EveryScrollAttemptBlocksTheQuickAutoplayAndHidesTheRing)
{
    ShowEmptyScene();
    auto empty = AddBacklog(R"("gameLogFirst": "5")");
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty->Texts().empty());
    Render::View::LoadingView::LoadingCycle* ring = Render::View::LoadingView::LoadingCycle::Singleton();
    for (const float notches : {1.0f, -1.0f}) {
        App::preventQuickPlay = false;
        ring->Display(true);
        Wheel(notches);
        EXPECT_TRUE(App::preventQuickPlay) << notches;
        EXPECT_FALSE(ring->GetNode().IsActive()) << notches;
    }
    App::preventQuickPlay = false;
}

TEST_F(ZoGameLogTest, DraggingOnTheBoxScrollsByThePointerMovementInDesignPixels)
{
    // Half the design size: a screen pixel is two design pixels.
    Platform::Scene::Screen::SetSize(960, 540);
    auto backlog = ShowRows(20);
    ASSERT_TRUE(backlog);
    ASSERT_FLOAT_EQ(ScreenPoint({1920, 0}).x - ScreenPoint({0, 0}).x, 960);
    const std::vector<float> start = Tops(*backlog);

    Press(OnBox);
    // Up the screen by 120 design pixels, then down by 40.
    MoveTo({OnBox.x, OnBox.y - 120});
    ExpectMovedBy(start, *backlog, 120, "dragged up");
    MoveTo({OnBox.x, OnBox.y - 80});
    ExpectMovedBy(start, *backlog, 80, "dragged back a little");
    // Down beyond the start is refused as a whole.
    MoveTo({OnBox.x, OnBox.y + 200});
    ExpectMovedBy(start, *backlog, 80, "refused");
    Release({OnBox.x, OnBox.y + 200});

    // A drag that starts outside the box does not move it.
    Press({100, 100});
    MoveTo({100, 20});
    Release({100, 20});
    ExpectMovedBy(start, *backlog, 80, "a drag elsewhere");
}

TEST_F(ZoGameLogTest, TheNewestOfTheLastThirtyRowsIsScrolledIntoViewAtTheBottom)
{
    ShowEmptyScene();
    SetRows(Rows(1, 100));
    const std::string newestLast =
        R"("gameLogFirst": "30", "gameLogOrder": "desc", "gameLogResultOrder": "asc", )" + Styles;
    auto backlog = AddBacklog(newestLast);
    ASSERT_TRUE(backlog);
    const std::vector<std::string> titles = Titles(*backlog);
    ASSERT_EQ(titles.size(), 30u);
    EXPECT_EQ(titles.front(), "row 71");
    EXPECT_EQ(titles.back(), "row 100");
    const ZoText& last = *backlog->Texts().back();
    EXPECT_EQ(last.GetPrevText(), "line 100");
    EXPECT_NEAR(Top(last) - Height(last), -HalfHeight, 1e-3) << "the last line ends at the bottom edge";
    EXPECT_GT(Top(*backlog->Texts().front()), HalfHeight) << "the oldest rows are above the box";

    // Rows that fit the box stay at the top.
    current->Elements.RemoveElement(backlog);
    backlog->Destroy();
    SetRows(Rows(1, 2));
    auto few = AddBacklog(newestLast);
    ASSERT_TRUE(few);
    EXPECT_NEAR(Top(*few->Texts().front()), HalfHeight, 1e-3);
}

TEST_F(ZoGameLogTest, TheFactoryMakesABacklogForActiveRecordsOnly)
{
    ShowEmptyScene();
    SetRows(Rows(1, 2));
    EXPECT_FALSE(AddBacklog(R"("isActive": "false", "gameLogFirst": "2")"));
    auto backlog = AddBacklog(R"("gameLogFirst": "2")", R"("visible": "false", "alpha": "0.5")");
    ASSERT_TRUE(backlog);
    EXPECT_EQ(backlog->GetZoType(), "gameLog");
    EXPECT_EQ(backlog->Lifecycle(), "mounted");
    EXPECT_EQ(current->Elements.GetElement("log"), backlog);
    Platform::Scene::Node* node = backlog->GetGameObject().Get();
    EXPECT_FALSE(node->IsActive());
    EXPECT_FLOAT_EQ(node->GetComponent<Platform::Widgets::CanvasGroup>()->Alpha(), 0.5f);
    EXPECT_TRUE(backlog->hasClickEvent) << "a pointer target from its first render";
    EXPECT_EQ(Titles(*backlog).size(), 2u) << "a hidden backlog still lays its rows out";
}

// The real fonts on the screen of the reference pictures (tests/fixtures/elements).
class ZoGameLogPictureTest : public ZoGameLogTest {
protected:
    void SetUp() override
    {
        ZoGameLogTest::SetUp();
        UseFonts();
        Platform::Scene::Screen::SetSize(ElementTesting::ReferenceWidth, ElementTesting::ReferenceHeight);
    }
};

TEST_F(ZoGameLogPictureTest, AScrolledBacklogClipsItsRowsToItsBox)
{
    StartScene(R"("elements": [
        {"_cid": "colour", "type": "bg", "style": {"backgroundColor": "#1e3a5f"}},
        {"_cid": "panel", "type": "bg", "style": {"left": "560", "top": "340", "width": "800", "height": "400",
         "backgroundColor": "#2a2a48"}}])");
    current->GetRootGameObject()->Transform().SetAnchoredPosition({0, 0});
    ASSERT_TRUE(engine.RunUntil([&] { return current->IsMounted(); }, 120));
    SetRows(Json::parse(R"([
        {"id": 1, "title": "Morning", "content": "The harbour was quiet.\nGulls circled the masts."},
        {"id": 2, "title": "Mira", "content": "We leave before the tide turns."},
        {"id": 3, "title": "Captain", "content": "Then pack light, and say nothing."},
        {"id": 4, "title": "Mira", "content": "Not even goodbye?"}])"));
    auto backlog = current->AddGameObject(Record(R"({"_cid": "log", "type": "gameLog",
        "style": {"left": "560", "top": "340", "width": "800", "height": "400"},
        "gameLogFirst": "10", "gameLogOrder": "asc",
        "titleStyle": {"fontSize": "36", "color": "#ffe070", "textAlign": "left"},
        "contentStyle": {"fontSize": "30", "color": "#ffffff", "textAlign": "left"}})"));
    ASSERT_TRUE(backlog);
    Frames(1);
    // Half the first title goes above the top edge.
    Wheel(0.25f);
    Frames(2);
    ExpectMatchesReference("backlog");
}

} // namespace
} // namespace InputTesting
