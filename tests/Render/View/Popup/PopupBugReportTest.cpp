/*
 * Drives the problem report popup through its public calls and through scripted clicks and typing,
 * then reads the result back from the scene's nodes. Display picks the language and shows or hides
 * the popup, and the send and close buttons run the handlers and close it. The scripted tests show
 * the popup, run a frame, queue input at a clock time and run more frames so that the input is
 * handled. The last test covers how the singleton lookup follows the scene as its root is hidden,
 * destroyed and built again.
 */
#include "OverlayFixture.h"

#include "Render/View/Popup/PopupBugReport.h"

#include "Platform/Widgets/Canvas.h"

namespace {

using namespace OverlayTesting;
using Render::View::Popup::PopupBugReport;

class PopupBugReportTest : public OverlayTest {
protected:
    // Looks the popup up on each call instead of keeping a pointer, since the scene can be
    // destroyed and rebuilt within a test.
    PopupBugReport& Popup()
    {
        PopupBugReport* popup = PopupBugReport::Singleton();
        EXPECT_NE(popup, nullptr);
        return *popup;
    }
    // An empty path leaves "Popup/PopupBugReport/", which the tests use for the popup's own node.
    Node& Part(const std::string& path) { return *Node::FindByPath("Popup/PopupBugReport/" + path); }
    std::string Shown(const std::string& path)
    {
        return Part(path).GetComponent<Platform::Widgets::Text>()->GetText();
    }
};

TEST_F(PopupBugReportTest, ShowsTheTextsOfTheLanguageOrTheDefaultOnes)
{
    struct Case {
        std::optional<std::string> language;
        std::string placeholder;
        std::string send;
    };
    const std::string english = "Please describe the problem or suggested adjustments.";
    const Case cases[] = {
        {"zh-TW", "請描述發生的問題或是建議調整的內容", "發送"},
        {"ZH-cn", "请描述发生的问题或是建议调整的内容", "发送"},
        {"ja-JP", english, "Send"}, // an empty table
        {"en-US", english, "Send"},
        {std::nullopt, english, "Send"},
        {"klingon", english, "Send"},
    };
    // The same popup is shown again for each language without being hidden in between, so every
    // Display must replace the texts left by the previous case. For instance, ja-JP has to bring
    // back English after the Chinese ones.
    for (const Case& c : cases) {
        Popup().Display(true, c.language);
        EXPECT_EQ(Shown("Content/Placeholder"), c.placeholder) << c.language.value_or("(none)");
        EXPECT_EQ(Shown("SendButton/Text"), c.send) << c.language.value_or("(none)");
    }
    EXPECT_TRUE(Popup().isActive);
    EXPECT_TRUE(Part("").IsActiveInTree());
    EXPECT_EQ(Part("").GetComponent<Platform::Widgets::Canvas>()->SortingOrder(), 9999);

    Popup().Display(false, "zh-TW");
    EXPECT_FALSE(Popup().isActive);
    EXPECT_FALSE(Part("").IsActiveInTree());
    // The last language shown was "klingon", so this value comes from the hiding call: Display
    // stores the normalized language even when it hides the popup.
    EXPECT_EQ(Popup()._lang, "zh_tw");
}

TEST_F(PopupBugReportTest, LooksTextsUpForTheReport)
{
    Popup().Display(true, "zh-CN");
    // The lookup returns the raw text with {0} still in it; filling in the ID is a separate step.
    EXPECT_EQ(Popup().GetLangConfigValue("success"), "回报提交完成。\nBUG ID: {0}\n(如果你想要追蹤狀態，請記住此ID)");
    EXPECT_EQ(Popup().GetLangConfigValue("no/such-key"), "no/such-key");
    // SetLang changes the language of later lookups without another Display call.
    Popup().SetLang("fr-FR");
    EXPECT_EQ(Popup().GetLangConfigValue("error/network-request-failed"),
              "Oops, network request failed. Please check your internet connection.");
    EXPECT_EQ(Popup().GetLangConfigValue("success"),
              "Report Submitted. \n BUG ID: {0}\n(If you want to track status, please remember BUG ID)");
}

TEST_F(PopupBugReportTest, ThePlayerTypesSendsAndTheHandlersRun)
{
    std::vector<std::string> log;
    Popup().SendHandler = [&](const std::string& text) { log.push_back("send:" + text); };
    Popup().CloseHandler = [&] { log.push_back("close"); };
    Popup().Display(true, "zh-TW");
    Frames(1);

    // The click comes one frame before the text because the field must have the focus to receive
    // typing. At gives a time 1 ms before the frame it names, so each event is already due when
    // that frame runs.
    source.Click(At(1), CentreOf(Part("Content"))).Text(At(2), "The music stops");
    Frames(3);
    EXPECT_EQ(Part("Content").GetComponent<Platform::Widgets::TextInput>()->GetText(), "The music stops");
    EXPECT_FALSE(Part("Content/Placeholder").GetComponent<Platform::Widgets::Text>()->Enabled());

    // At counts from the current clock, so this click falls in the next frame, after the three
    // that have just run.
    source.Click(At(1), CentreOf(Part("SendButton")));
    Frames(2);
    // One click on the send button runs both handlers, the send handler first with the typed text
    // and then the close handler.
    EXPECT_EQ(log, (std::vector<std::string>{"send:The music stops", "close"}));
    EXPECT_FALSE(Popup().isActive);
    EXPECT_FALSE(Part("").IsActiveInTree());
    EXPECT_EQ(Popup()._lang, "zh_tw"); // closing keeps the language

    Popup().Reset();
    EXPECT_EQ(Part("Content").GetComponent<Platform::Widgets::TextInput>()->GetText(), "");
}

TEST_F(PopupBugReportTest, TheCloseButtonClosesWithoutSending)
{
    std::vector<std::string> log;
    Popup().SendHandler = [&](const std::string& text) { log.push_back("send:" + text); };
    Popup().CloseHandler = [&] { log.push_back("close"); };
    Popup().Display(true, "default");
    Frames(1);
    source.Click(At(1), CentreOf(Part("CloseButton")));
    Frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"close"});
    EXPECT_FALSE(Popup().isActive);

    // Without handlers the buttons still close the popup.
    Popup().SendHandler = nullptr;
    Popup().CloseHandler = nullptr;
    Popup().Display(true, "default");
    Frames(1);
    source.Click(At(1), CentreOf(Part("SendButton")));
    Frames(2);
    EXPECT_FALSE(Popup().isActive);
}

TEST_F(PopupBugReportTest, IsFoundOnlyUnderAnActiveRootAndAgainAfterTheSceneWasRebuilt)
{
    root->SetActive(false);
    EXPECT_EQ(PopupBugReport::Singleton(), nullptr);
    root->SetActive(true);
    PopupBugReport* first = PopupBugReport::Singleton();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PopupBugReport::Singleton(), first);

    root->Destroy();
    EXPECT_EQ(PopupBugReport::Singleton(), nullptr);
    root = Render::View::Popup::PopupRoot::Build();
    root->SetActive(true);
    PopupBugReport* second = PopupBugReport::Singleton();
    ASSERT_NE(second, nullptr);
    second->Display(true, "zh-TW");
    EXPECT_EQ(Shown("SendButton/Text"), "發送"); // the new popup is wired too
}

} // namespace
