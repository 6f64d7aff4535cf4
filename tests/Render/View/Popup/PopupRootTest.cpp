/*
 * Checks the shape of the popup tree that PopupRoot builds and when its popups can be found. The
 * first test walks a table of node paths and checks that each node carries the expected widget,
 * since code and tests reach the parts by these paths. The second builds another root next to the
 * one from the fixture and shows that the popup singletons follow whether a root is active.
 * Renaming or moving a node in the tree means changing the table as well.
 */
#include "OverlayFixture.h"

#include "Render/View/Popup/PopupBugReport.h"
#include "Render/View/Popup/PopupLoading.h"
#include "Render/View/Popup/PopupLoadingPanel.h"

#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/TextInput.h"

namespace {

using namespace OverlayTesting;
namespace Widgets = Platform::Widgets;
namespace Popup = Render::View::Popup;

// Adds nothing to the fixture and only gives these tests their own suite name; the built and
// activated root comes from OverlayTest.
class PopupRootTest : public OverlayTest {};

// What a node must carry to pass the table check. Input also asks for a child named Text, and
// ButtonAndText asks for both widgets on the same node.
enum class Kind { Text, Input, Button, Image, RawImage, ButtonAndText };

TEST_F(PopupRootTest, EveryPartSitsOnItsPathWithItsWidget)
{
    // Paths are relative to the Popup root. A node is listed separately from its children, so a
    // button and its label each have a row.
    const std::pair<const char*, Kind> parts[] = {
        {"PopupLoadingPanel", Kind::Image},
        {"PopupLoadingPanel/Progress/Text", Kind::Text},
        {"PopupLoadingPanel/Progress/ProgressBar", Kind::Image},
        {"PopupLoading/Square1", Kind::RawImage},
        {"PopupLoading/Square2", Kind::RawImage},
        {"PopupLoading/Square3", Kind::RawImage},
        {"PopupBugReport/Content", Kind::Input},
        {"PopupBugReport/Content/Placeholder", Kind::Text},
        {"PopupBugReport/SendButton", Kind::Button},
        {"PopupBugReport/SendButton/Text", Kind::Text},
        {"PopupBugReport/CloseButton", Kind::Button},
        {"PopupSigninSignup/Title", Kind::Text},
        {"PopupSigninSignup/Username", Kind::Input},
        {"PopupSigninSignup/Username/Placeholder", Kind::Text},
        {"PopupSigninSignup/Password", Kind::Input},
        {"PopupSigninSignup/Password/Placeholder", Kind::Text},
        {"PopupSigninSignup/SignInButton", Kind::Button},
        {"PopupSigninSignup/SignInButton/Text", Kind::Text},
        {"PopupSigninSignup/SignUpButton", Kind::Button},
        {"PopupSigninSignup/SignUpButton/Text", Kind::Text},
        {"PopupSigninSignup/CloseButton", Kind::Button},
        {"PopupSigninSignup/ErrorMsg", Kind::Text},
        {"PopupSigninSignup/Tip", Kind::Text},
        {"PopupSigninSignup/ResetPassword", Kind::ButtonAndText},
    };
    for (const auto& [path, kind] : parts) {
        // The lookup also finds inactive nodes: the fixture has hidden PopupSigninSignup, yet its
        // parts are expected here.
        const Node* node = Node::FindByPath(std::string("Popup/") + path);
        // A missing node ends the test at once, because the lines below dereference it. A wrong
        // widget is only recorded, so the remaining rows are still checked.
        ASSERT_NE(node, nullptr) << path;
        bool found = false;
        switch (kind) {
        case Kind::Text: found = node->GetComponent<Widgets::Text>(); break;
        case Kind::Input: found = node->GetComponent<Widgets::TextInput>() && node->Find("Text"); break;
        case Kind::Button: found = node->GetComponent<Widgets::Button>(); break;
        case Kind::Image: found = node->GetComponent<Widgets::Image>(); break;
        case Kind::RawImage: found = node->GetComponent<Widgets::RawImage>(); break;
        case Kind::ButtonAndText:
            found = node->GetComponent<Widgets::Button>() && node->GetComponent<Widgets::Text>();
            break;
        }
        EXPECT_TRUE(found) << path;
    }
    EXPECT_EQ(Node::FindByPath("Popup/PopupSigninSignup/Password")->GetComponent<Widgets::TextInput>()->GetContentType(),
              Widgets::ContentType::Password);
    // ResetPassword has its own active flag switched off by the build, apart from the fixture
    // hiding the whole popup around it.
    EXPECT_FALSE(Node::FindByPath("Popup/PopupSigninSignup/ResetPassword")->IsActive());
    // Each popup has a root canvas of its own instead of sharing one on the Popup node.
    for (const char* popup : {"PopupLoadingPanel", "PopupLoading", "PopupBugReport", "PopupSigninSignup"})
        EXPECT_TRUE(Node::FindByPath(std::string("Popup/") + popup)->GetComponent<Widgets::Canvas>()->IsRootCanvas())
            << popup;
}

TEST_F(PopupRootTest, ThePopupsAreFoundOnceTheRootIsActive)
{
    // Built while the fixture's root still exists, so the order matters: once the old root is
    // destroyed, only the inactive new one remains, and the singletons must be null until it is
    // activated.
    const NodeHandle fresh = Popup::PopupRoot::Build();
    EXPECT_FALSE(fresh->IsActive());
    root->Destroy();
    EXPECT_EQ(Popup::PopupLoadingPanel::Singleton(), nullptr);
    EXPECT_EQ(Popup::PopupLoading::Singleton(), nullptr);
    EXPECT_EQ(Popup::PopupBugReport::Singleton(), nullptr);
    // No frame runs between the activation and the checks, so the popups must be found and set up
    // as soon as the root becomes active.
    fresh->SetActive(true);
    ASSERT_NE(Popup::PopupLoadingPanel::Singleton(), nullptr);
    ASSERT_NE(Popup::PopupLoading::Singleton(), nullptr);
    ASSERT_NE(Popup::PopupBugReport::Singleton(), nullptr);
    EXPECT_EQ(Popup::PopupLoading::Singleton()->squares.size(), 3u);
    // The set-up hides the panel's progress part and shows its default background.
    EXPECT_FALSE(Node::FindByPath("Popup/PopupLoadingPanel/Progress")->IsActive());
    EXPECT_EQ(Node::FindByPath("Popup/PopupLoadingPanel")->GetComponent<Widgets::Image>()->GetSprite()->name,
              Popup::PopupLoadingPanel::DefaultBackground);
}

} // namespace
