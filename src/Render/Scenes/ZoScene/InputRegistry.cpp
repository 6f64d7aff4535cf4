// The scene's keyboard callbacks and long-press handlers.
#include "Render/Scenes/ZoScene/ZoScene.h"

#include "Platform/Core/Guard.h"

#include <exception>

namespace Render::Scenes {

// An empty function is dropped here, so the registry does not grow by entries that cannot be
// called.
void ZoScene::RegisterKeyboardEventCallback(std::function<void()> callback)
{
    if (callback)
        keyboardEventCallbacks.push_back(std::move(callback));
}

void ZoScene::HandleKeyboardEventCallbacks()
{
    if (keyboardEventCallbacks.empty())
        return;
    // A callback may register more or end the scene: the walk is over a snapshot.
    for (const std::function<void()>& callback : std::vector(keyboardEventCallbacks))
        if (callback) {
            try {
                // Guarded one by one: a callback that throws is logged under the scene's id, and
                // those registered after it still run.
                callback();
            } catch (...) {
                Platform::LogFailure("scene " + GetId() + " keyboard callback", std::current_exception());
            }
        }
}

void ZoScene::AddLongPressHandler(const std::string& id, LongPressHandlerPtr handler, LongPressDevice device)
{
    if (!handler || id.empty())
        return;
    // `emplace` leaves an existing entry alone: a second handler under the same id and device is
    // dropped and the first one stays.
    longPressHandlerDic[device].emplace(id, std::move(handler));
}

bool ZoScene::HasLongPressHandler(const std::string& id, LongPressDevice device) const
{
    // Looked up with `find` because this method is const and a query should not create an empty
    // map for the device.
    const auto found = longPressHandlerDic.find(device);
    return found != longPressHandlerDic.end() && found->second.contains(id);
}

void ZoScene::ActivateLongPress(const std::string& id, LongPressDevice device)
{
    if (id.empty())
        return;
    // An unknown id falls through without effect; the lookup may leave an empty map behind for the
    // device.
    std::map<std::string, LongPressHandlerPtr>& handlers = longPressHandlerDic[device];
    if (const auto found = handlers.find(id); found != handlers.end() && found->second)
        found->second->Activate();
}

void ZoScene::DeactivateLongPress(LongPressDevice device)
{
    // Stops every handler of this one device; those of the other device keep counting.
    for (const auto& [id, handler] : longPressHandlerDic[device])
        if (handler)
            handler->Deactivate();
}

void ZoScene::UpdateLongPressHandlers()
{
    // The key snapshot is taken after the mouse walk, so a key handler added by a mouse trigger
    // gets its update in the same frame.
    for (const LongPressDevice device : {LongPressDevice::Mouse, LongPressDevice::Key}) {
        // A trigger may add handlers or clear the registry: the walk is over a snapshot.
        std::vector<LongPressHandlerPtr> handlers;
        for (const auto& [id, handler] : longPressHandlerDic[device])
            handlers.push_back(handler);
        for (const LongPressHandlerPtr& handler : handlers)
            if (handler) {
                try {
                    handler->Update();
                } catch (...) {
                    Platform::LogFailure("scene " + GetId() + " long press " + handler->Id, std::current_exception());
                }
            }
    }
}

} // namespace Render::Scenes
