/*
 * Passes on a loaded picture only if its request is still the newest, by comparing the number
 * captured at the start with the shared counter when the answer comes.
 */
#include "Render/Components/GameObjects/PictureRequest.h"

#include "Render/LogLog.h"
#include "Render/Request.h"

#include <fmt/format.h>

namespace Render::Components::GameObjects {

void PictureRequest::Load(std::string_view url, Arrived arrived)
{
    // If load 2 starts before load 1 answers, latest is 2 and answer 1 is dropped.
    const unsigned number = ++m_state->latest;
    std::weak_ptr<State> weak = m_state;
    Request::LoadSpriteCallback(url, [weak, number, arrived = std::move(arrived), url = std::string(url)](SpritePtr sprite) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->latest != number)
            return;
        if (!sprite) {
            // Missing from its archive (or inline data that is no picture, looked up there).
            constexpr size_t shown = 120;
            LogLog::Error(fmt::format("The picture {}{} is not there; the placeholder is shown", url.substr(0, shown),
                                      url.size() > shown ? "..." : ""));
            sprite = Request::GetEmptySprite();
        }
        arrived(sprite);
    });
}

// Raising the number without a load leaves no pending answer that matches it.
void PictureRequest::Cancel() { ++m_state->latest; }

} // namespace Render::Components::GameObjects
