#pragma once
// What the director asks of the sign-in and sign-up popup of the start scene: whether it is shown,
// the scene whose model it opens the "message" plugin through, and showing it in a language or
// hiding it. The popup itself implements this and is found through `App::FindSigninPopup`.
#include <memory>
#include <string_view>

namespace Render::Scenes {
class ZoScene;
}

namespace Render {

class ISigninPopup {
public:
    virtual ~ISigninPopup() = default;
    // Shown.
    [[nodiscard]] virtual bool IsActive() const = 0;
    virtual void SetZoScene(std::shared_ptr<Scenes::ZoScene> scene) = 0;
    // Sets the texts of the language (a code such as "zh-TW"; "default") and shows or hides it.
    virtual void Display(bool show, std::string_view language) = 0;
};

} // namespace Render
