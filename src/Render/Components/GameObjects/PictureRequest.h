#pragma once
// The picture loads of one element. The loader may answer later (a download), and an element asks
// again at every render; each load gets the next request number, and an answer is handed on only
// while its element lives, has not been destroyed and has asked for nothing newer. So a late
// picture never lands in a view object that the element has given back (and another element may
// now hold), nor over the picture of a later request.
#include <functional>
#include <memory>
#include <string_view>

namespace Render {
struct Sprite;
}

namespace Render::Components::GameObjects {

class PictureRequest {
public:
    using Arrived = std::function<void(const std::shared_ptr<const Render::Sprite>& sprite)>;

    // Asks the loader for the picture; `arrived` runs when the answer is still wanted (at once
    // when the loader has it at hand). No picture at all is an error line and the placeholder.
    void Load(std::string_view url, Arrived arrived);
    // Drops every answer still on its way (the element is destroyed).
    void Cancel();

private:
    struct State {
        unsigned latest = 0;
    };
    // Owned here only: answers hold it weakly, so once the element is gone they find nothing.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace Render::Components::GameObjects
