#pragma once
// Reset steps that several view objects share.
namespace Platform::Widgets {
class CanvasGroup;
class Image;
}  // namespace Platform::Widgets

namespace Render::View::ViewObjects {

// Alpha 1, not ignoring parent groups.
void ResetGroup(Platform::Widgets::CanvasGroup* group);
// No sprite or override sprite, white, its node's scale 1.
void ResetImage(Platform::Widgets::Image* image);

}  // namespace Render::View::ViewObjects
