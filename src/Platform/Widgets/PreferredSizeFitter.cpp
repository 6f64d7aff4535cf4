/*
 * Copies a text's preferred measures into the size of the node that holds both. Setting either
 * mode refits at once; a later change of the text takes effect at the next Fit.
 */
#include "Platform/Widgets/PreferredSizeFitter.h"

#include "Platform/Scene/Node.h"
#include "Platform/Widgets/Text.h"

namespace Platform::Widgets {

using Scene::Node;

void PreferredSizeFitter::SetHorizontalFit(FitMode mode)
{
    m_horizontal = mode;
    Fit();
}

void PreferredSizeFitter::SetVerticalFit(FitMode mode)
{
    m_vertical = mode;
    Fit();
}

void PreferredSizeFitter::Fit()
{
    if (!Enabled()) return;
    const Text* text = GetNode().GetComponent<Text>();
    if (!text) return;
    auto& transform = GetNode().Transform();
    Scene::Vec2 size = transform.Size();
    if (m_horizontal == FitMode::PreferredSize) size.x = text->PreferredWidth();
    // Written before the height is measured: with wrapping on, PreferredHeight reads the width
    // from the transform, not from `size`. Equal sizes are not written again.
    if (size != transform.Size()) transform.SetSize(size);
    if (m_vertical == FitMode::PreferredSize) {
        size.y = text->PreferredHeight();
        if (size != transform.Size()) transform.SetSize(size);
    }
}

namespace {
void FitTree(Node& node)
{
    for (std::size_t i = 0; i < node.ChildCount(); ++i) FitTree(*node.Child(i));
    if (!node.IsActiveInTree()) return;
    if (auto* fitter = node.GetComponent<PreferredSizeFitter>()) fitter->Fit();
}
}  // namespace

void RebuildLayoutNow(Node& root) { FitTree(root); }

}  // namespace Platform::Widgets
