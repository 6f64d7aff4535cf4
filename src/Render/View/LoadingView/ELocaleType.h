#pragma once
// The locales of the long-press ring's text table: the popups' locales, the same values in the same
// order.
#include "Render/View/Popup/ELocaleType.h"

namespace Render::View::LoadingView {

using ELocaleType = Popup::ELocaleType;

} // namespace Render::View::LoadingView
