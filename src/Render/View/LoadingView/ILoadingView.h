#pragma once
// A long-press indicator as the director drives it.
#include <optional>
#include <string_view>

namespace Render::View::LoadingView {

class ILoadingView {
public:
    virtual ~ILoadingView() = default;
    // 0..1: how far the indicator is filled.
    [[nodiscard]] virtual float CurrentPercentage() const = 0;
    // Shows the indicator filled to `percentage` (limited to 0..1), its tip in the language.
    virtual void SetFill(float percentage, std::optional<std::string_view> language) = 0;
    virtual void Display(bool show) = 0;
};

} // namespace Render::View::LoadingView
