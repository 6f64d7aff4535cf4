/*
 * Builds the node tree of the popups in code, one function per popup, from a few helpers that
 * place a node and give it a fill, a label, a button or a text input. Node names are part of the
 * contract: the popup components look their children up by path, so renaming or moving a node here
 * breaks that wiring. Positions and sizes are in units of the 1920 x 1080 design size. Texts that
 * depend on the language are left empty here. Build runs the four builders under one root and
 * turns the root off at the end.
 */
#include "Render/View/Popup/PopupRoot.h"

#include "Render/View/Popup/Popup.h"
#include "Render/View/Popup/PopupBugReport.h"
#include "Render/View/Popup/PopupLoading.h"
#include "Render/View/Popup/PopupLoadingPanel.h"

#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/Text.h"
#include "Platform/Widgets/TextInput.h"

namespace Render::View::Popup {

using Platform::Color;
using Platform::Scene::Node;
using Platform::Scene::NodeHandle;
using Platform::Scene::Vec2;
using Platform::Text::TextAnchor;
namespace Widgets = Platform::Widgets;

namespace {

// The alpha of 0.6 darkens what lies beneath without covering it. Among the colours below, Accent
// and Quiet fill the buttons, with Ink as the label colour on Accent and white on Quiet.
constexpr Color Dim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color PanelColour{0.16f, 0.17f, 0.22f, 0.97f};
constexpr Color FieldColour{0.08f, 0.09f, 0.12f, 1.0f};
constexpr Color Accent{0.96f, 0.64f, 0.22f, 1.0f};
constexpr Color Quiet{0.35f, 0.36f, 0.42f, 1.0f};
constexpr Color Hint{0.6f, 0.6f, 0.66f, 1.0f};
constexpr Color Ink{0.1f, 0.1f, 0.12f, 1.0f};

// A child of `size` whose pivot sits at `position` from the anchor point of the parent.
Node& Place(Node& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size)
{
    Node& node = *parent.CreateChild(std::move(name));
    auto& transform = node.Transform();
    // Both anchors are the same point, so the parent's size adds nothing and the size offset is
    // the node's full size.
    transform.SetAnchors(anchor, anchor);
    transform.SetPivot(pivot);
    transform.SetSizeOffset(size);
    transform.SetAnchoredPosition(position);
    return node;
}

// A child of `size` centred at `position` from the parent's centre.
Node& Centred(Node& parent, std::string name, Vec2 position, Vec2 size)
{
    return Place(parent, std::move(name), {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}

// A child covering the parent, `inset` units inside each edge.
Node& Filling(Node& parent, std::string name, float inset = 0.0f)
{
    Node& node = *parent.CreateChild(std::move(name));
    node.Transform().SetAnchors({0, 0}, {1, 1});
    // The anchors span the parent, so the offset is added to the parent's size: an inset of 18
    // gives -36, 18 units off each side.
    node.Transform().SetSizeOffset({-2 * inset, -2 * inset});
    return node;
}

Widgets::Image& Fill(Node& node, Color colour)
{
    auto& image = node.AddComponent<Widgets::Image>();
    image.SetColor(colour);
    return image;
}

Widgets::Text& Label(Node& node, int size, Color colour, TextAnchor alignment)
{
    auto& text = node.AddComponent<Widgets::Text>();
    text.SetFontSize(size);
    text.SetColor(colour);
    text.SetAlignment(alignment);
    // Labels let clicks pass, so that a button or text input receives them on its own image; a
    // label that is to be clicked must turn this on again.
    text.SetRaycastTarget(false);
    return text;
}

// A popup: a screen canvas scaled from the design size, matched to the screen's shape.
Node& PopupCanvas(Node& root, std::string name, int sortingOrder)
{
    Node& node = *root.CreateChild(std::move(name));
    // A canvas of its own gives each popup its own sorting order: the busy squares (200) lie above
    // the download panel (100), and both dialogs (9999) above those.
    node.AddComponent<Widgets::Canvas>().SetSortingOrder(sortingOrder);
    auto& scaler = node.AddComponent<Widgets::CanvasScaler>();
    scaler.SetScaleMode(Widgets::ScaleMode::WithScreenSize);
    scaler.SetReferenceResolution({1920, 1080});
    node.AddComponent<Popup>();
    return node;
}

// A button with a label child "Text".
Widgets::Button& LabelledButton(Node& parent, std::string name, Vec2 position, Vec2 size, Color colour,
                                int fontSize, Color ink, std::string label = {})
{
    Node& node = Centred(parent, std::move(name), position, size);
    auto& image = Fill(node, colour);
    auto& button = node.AddComponent<Widgets::Button>();
    // The image is the button's target graphic, so it has to be added to the node first.
    button.SetTargetGraphic(&image);
    Label(Filling(node, "Text"), fontSize, ink, TextAnchor::MiddleCenter).SetText(std::move(label));
    return button;
}

// A text input with the children "Text" (what is typed) and "Placeholder".
Widgets::TextInput& Field(Node& parent, std::string name, Vec2 position, Vec2 size, int fontSize,
                          TextAnchor alignment)
{
    Node& node = Centred(parent, std::move(name), position, size);
    auto& image = Fill(node, FieldColour);
    auto& input = node.AddComponent<Widgets::TextInput>();
    input.SetTargetGraphic(&image);
    // The input is handed its two labels directly, while the child names serve lookups by path
    // such as "Content/Placeholder". Both get the same inset, font size and alignment, so the hint
    // sits where the typed text will appear.
    input.SetTextComponent(&Label(Filling(node, "Text", 18), fontSize, Color::White(), alignment));
    input.SetPlaceholder(&Label(Filling(node, "Placeholder", 18), fontSize, Hint, alignment));
    return input;
}

void BuildLoadingPanel(Node& root)
{
    Node& panel = PopupCanvas(root, "PopupLoadingPanel", PopupRoot::PanelSortingOrder);
    Fill(panel, Color::White());
    Node& progress = Place(panel, "Progress", {0.5f, 0}, {0.5f, 0}, {0, 80}, {900, 100});
    // The track is 8 units wider and 8 higher than the bar, which leaves a rim of 4 units on each
    // side when the bar is full.
    Fill(Place(progress, "ProgressTrack", {0.5f, 0}, {0.5f, 0.5f}, {0, 18}, {PopupLoadingPanel::ProgressBarWidth + 8, 20}),
         {0, 0, 0, 0.55f})
        .SetRaycastTarget(false);
    // The pivot is on the left edge, set 151 units left of the centre, so a growing width extends
    // the bar to the right only. It starts at width 0, and PopupLoadingPanel sets the width from
    // the progress.
    Fill(Place(progress, "ProgressBar", {0.5f, 0}, {0, 0.5f}, {-PopupLoadingPanel::ProgressBarWidth / 2, 18}, {0, 12}),
         Accent)
        .SetRaycastTarget(false);
    Node& text = Place(progress, "Text", {0.5f, 1}, {0.5f, 1}, {0, 0}, {900, 56});
    Label(text, 30, Color::White(), TextAnchor::MiddleCenter).SetWrap(Platform::Text::Wrap::Off);
    text.AddComponent<Widgets::Outline>().SetEffectDistance({2, -2});
    panel.AddComponent<PopupLoadingPanel>();
}

void BuildLoading(Node& root)
{
    Node& node = PopupCanvas(root, "PopupLoading", PopupRoot::BusySortingOrder);
    auto& busy = node.AddComponent<PopupLoading>();
    Widgets::RawImage* made[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Anchored to the bottom right corner: the centres lie at x = -190, -150 and -110, which
        // leaves 18 units between squares 22 wide.
        Node& square = Place(node, "Square" + std::to_string(i + 1), {1, 0}, {0.5f, 0.5f},
                             {-190.0f + 40.0f * static_cast<float>(i), 64}, {22, 22});
        made[i] = &square.AddComponent<Widgets::RawImage>();
        // Alpha 0 keeps the squares unseen until the indicator's first animation sets their alpha.
        made[i]->SetColor({1.0f, 0.92f, 0.75f, 0.0f});
        made[i]->SetRaycastTarget(false);
    }
    busy.Square1 = made[0];
    busy.Square2 = made[1];
    busy.Square3 = made[2];
}

void BuildBugReport(Node& root)
{
    Node& popup = PopupCanvas(root, "PopupBugReport", PopupRoot::DialogSortingOrder);
    Fill(popup, Dim); // takes the clicks meant for the story beneath
    Fill(Centred(popup, "Panel", {0, 0}, {1100, 660}), PanelColour);
    Field(popup, "Content", {0, 50}, {1000, 400}, 32, TextAnchor::UpperLeft);
    // The label stays empty here; PopupBugReport holds a reference to it and has the texts for
    // each locale.
    LabelledButton(popup, "SendButton", {0, -240}, {300, 84}, Accent, 34, Ink);
    // Sits inside the panel's top right corner: 505 + 32 = 537 of the half width 550 and 285 + 32
    // = 317 of the half height 330, so 13 units remain both ways.
    LabelledButton(popup, "CloseButton", {505, 285}, {64, 64}, Quiet, 34, Color::White(), "X");
    popup.AddComponent<PopupBugReport>();
}

void BuildSigninSignup(Node& root)
{
    // Unlike the other builders, this one adds no component with the popup's behaviour, only the
    // nodes and widgets it will work on.
    Node& popup = PopupCanvas(root, "PopupSigninSignup", PopupRoot::DialogSortingOrder);
    Fill(popup, Dim);
    Fill(Centred(popup, "Panel", {0, 0}, {1000, 880}), PanelColour);
    Label(Centred(popup, "Title", {0, 350}, {900, 80}), 52, Color::White(), TextAnchor::MiddleCenter);
    Field(popup, "Username", {0, 220}, {760, 84}, 32, TextAnchor::MiddleLeft);
    Field(popup, "Password", {0, 110}, {760, 84}, 32, TextAnchor::MiddleLeft)
        .SetContentType(Widgets::ContentType::Password);
    Label(Centred(popup, "ErrorMsg", {0, 25}, {860, 50}), 28, {1.0f, 0.42f, 0.38f, 1.0f}, TextAnchor::MiddleCenter);
    LabelledButton(popup, "SignInButton", {-195, -75}, {360, 84}, Accent, 34, Ink);
    LabelledButton(popup, "SignUpButton", {195, -75}, {360, 84}, Quiet, 34, Color::White());
    Node& reset = Centred(popup, "ResetPassword", {0, -175}, {760, 50});
    auto& resetText = Label(reset, 28, Accent, TextAnchor::MiddleCenter);
    resetText.SetRaycastTarget(true); // the link is clicked on its text
    reset.AddComponent<Widgets::Button>().SetTargetGraphic(&resetText);
    reset.SetActive(false);
    Label(Centred(popup, "Tip", {0, -300}, {900, 120}), 24, Hint, TextAnchor::UpperCenter);
    LabelledButton(popup, "CloseButton", {455, 395}, {64, 64}, Quiet, 34, Color::White(), "X");
}

} // namespace

NodeHandle PopupRoot::Build()
{
    NodeHandle root = Node::Create(std::string(Name));
    BuildLoadingPanel(*root);
    BuildLoading(*root);
    BuildBugReport(*root);
    BuildSigninSignup(*root);
    // Turned off only once the whole tree stands. The Singletons look for active nodes, so they
    // find these popups only after the root has been activated.
    root->SetActive(false);
    return root;
}

} // namespace Render::View::Popup
