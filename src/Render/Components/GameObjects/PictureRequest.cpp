#include "Render/Components/GameObjects/PictureRequest.h"

#include "Render/Request.h"

namespace Render::Components::GameObjects {

void PictureRequest::Load(std::string_view url, Arrived arrived)
{
    const unsigned number = ++m_state->latest;
    std::weak_ptr<State> weak = m_state;
    Request::LoadSpriteCallback(url, [weak, number, arrived = std::move(arrived)](SpritePtr sprite) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->latest != number)
            return;
        arrived(sprite);
    });
}

void PictureRequest::Cancel() { ++m_state->latest; }

} // namespace Render::Components::GameObjects
