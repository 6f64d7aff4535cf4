// Element input: the element as a pointer target, the bind events on its adapters, the press
// dimming of clickable elements and the switch that keeps the App's long press off bound elements.
#include "Render/App/App.h"
#include "Render/Components/EventHandlers/DragDropHandler.h"
#include "Render/Components/EventHandlers/PointerHandler.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/LogLog.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"

#include <exception>
#include <set>

namespace Render::Components::GameObjects {

namespace {

using EventHandlers::AdapterRef;
using EventHandlers::DragDropHandler;
using EventHandlers::PointerHandler;

// Gives null when the holder is empty or wraps another kind of adapter, so callers check the
// result before adding listeners.
PointerHandler* PointerAdapterOf(const std::shared_ptr<IInputAdapter>& held)
{
    const auto* ref = dynamic_cast<const AdapterRef<PointerHandler>*>(held.get());
    return ref ? ref->Get() : nullptr;
}

Platform::Widgets::CanvasGroup* CanvasGroupOf(const Platform::Scene::NodeHandle& container)
{
    Platform::Scene::Node* node = container.Get();
    return node ? node->GetComponent<Platform::Widgets::CanvasGroup>() : nullptr;
}

// Replaces an adapter of the node by a new one.
template <class T>
T& FreshAdapter(Platform::Scene::Node& node)
{
    for (const auto& component : node.Components())
        if (auto* old = dynamic_cast<T*>(component.get()); old && !old->IsRemoved()) {
            // Leaving the loop right after the removal matters, since the removal may change the
            // component list being walked.
            node.RemoveComponent(*old);
            break;
        }
    return node.AddComponent<T>();
}

} // namespace

void ZoGameObject::SetHasClickEventAndActiveBlocksRaycasts()
{
    if (!_container.Get())
        return;
    hasClickEvent = true;
    if (Platform::Widgets::CanvasGroup* group = CanvasGroupOf(_container))
        group->SetBlocksRaycasts(true);
}

void ZoGameObject::InputEventsEnable()
{
    Platform::Scene::Node* node = _container.Get();
    // A call without a node leaves the flag unset, so a later call can still succeed. The flag
    // survives a handoff, and so do the adapters: only their listeners are cleared there.
    if (inputEventsEnabled || !node)
        return;
    inputEventsEnabled = true;
    SetHasClickEventAndActiveBlocksRaycasts();

    // Every holder up to the scene blocks raycasts too, or a child nested in a holder that lets the
    // pointer through would never be hit.
    if (const std::shared_ptr<Scenes::ZoScene> scene = _scene.lock()) {
        // `seen` ends the walk if the parent ids form a loop: with parent a, whose parent is b,
        // whose parent is a again, both are switched on and the second a stops it.
        std::set<std::string> seen;
        std::string holderId = parentId;
        while (!holderId.empty() && seen.insert(holderId).second) {
            const std::shared_ptr<ZoGameObject> holder = scene->Elements.GetElementIncludeGroup(holderId);
            if (!holder || holder.get() == this)
                break;
            holder->SetHasClickEventAndActiveBlocksRaycasts();
            holderId = holder->parentId;
        }
    }

    // The pointer needs a graphic to hit: a video gets or reuses a RawImage, an existing Image is
    // reused, and anything else gets a fully transparent Image.
    Platform::Widgets::Graphic* graphic = nullptr;
    if (zoType == "video")
        graphic = &node->GetOrAddComponent<Platform::Widgets::RawImage>();
    else if (auto* image = node->GetComponent<Platform::Widgets::Image>())
        graphic = image;
    else {
        auto& invisible = node->AddComponent<Platform::Widgets::Image>();
        invisible.SetColor({0, 0, 0, 0});
        graphic = &invisible;
    }
    graphic->SetRaycastTarget(true);

    pointerHandler = std::make_shared<AdapterRef<PointerHandler>>(FreshAdapter<PointerHandler>(*node));
    dragDropHandler = std::make_shared<AdapterRef<DragDropHandler>>(FreshAdapter<DragDropHandler>(*node));
    // The subclass adds its listeners last, once both adapters exist. The raw pointers stay owned
    // by `pointerHandler` and `dragDropHandler`.
    OnBindingDefaultEventHandler(pointerHandler.get(), dragDropHandler.get());
}

void ZoGameObject::Binding(const std::string& eventName, const std::string& bindingKey)
{
    SetHasClickEventAndActiveBlocksRaycasts();
    // Life-cycle events have no listener on the pointer adapter, so nothing is connected for them;
    // blocking raycasts has been switched on all the same.
    if (eventName == "start" || eventName == "pause" || eventName == "stop" || eventName == "eachcomplete" ||
        eventName == "complete")
        return;
    PointerHandler* adapter = PointerAdapterOf(pointerHandler);
    if (!adapter)
        return;
    if (eventName.starts_with("pointer") || eventName == "click")
        BindDefaultPointerEvents();
    if (eventName == "pointerenter")
        adapter->OnPointerEnterHandler.Add(bindingKey, OnPointerEnter);
    else if (eventName == "pointerleave")
        adapter->OnPointerExitHandler.Add(bindingKey, OnPointerLeave);
    else if (eventName == "click") {
        BindClickEventDefaultHandler(bindingKey);
        adapter->OnPointerClickHandler.Add(bindingKey, OnClick);
    } else if (eventName == "pointerdown")
        adapter->OnPointerDownHandler.Add(bindingKey, OnPointerDown);
    else if (eventName == "pointerup")
        adapter->OnPointerUpHandler.Add(bindingKey, OnPointerUp);
}

// Adds the long-press switches once: they go in without a key, so the flag is what keeps a second
// binding from adding them again. RemoveEventAndResetHasClickEvent resets it together with the
// listeners.
void ZoGameObject::BindDefaultPointerEvents()
{
    PointerHandler* adapter = PointerAdapterOf(pointerHandler);
    if (_isBoundDefaultPointerEvents || !adapter)
        return;
    _isBoundDefaultPointerEvents = true;
    adapter->OnPointerClickHandler.Add(DisableLongPress);
    adapter->OnPointerEnterHandler.Add(DisableLongPress);
    adapter->OnPointerExitHandler.Add(EnableLongPressIfNotPressed);
    adapter->OnPointerDownHandler.Add(DisableLongPress);
    adapter->OnPointerUpHandler.Add(EnableLongPressIfNotPressed);
}

void ZoGameObject::BindClickEventDefaultHandler(const std::string& bindingKey)
{
    try {
        // The actions hold weak handles of the node and of the element, never the element itself:
        // the node's listeners may outlive the object.
        const Platform::Scene::NodeHandle container = _container;
        // The press multiplies the current alpha and the release sets the configured one, so
        // repeated presses do not drift: at alpha 0.8 a press gives 0.24 and the release 0.8
        // again.
        DefaultOnPointerDown = [container](const Platform::Scene::PointerEventData&) {
            if (Platform::Widgets::CanvasGroup* group = CanvasGroupOf(container))
                group->SetAlpha(group->Alpha() * 0.3f);
        };
        // The alpha the element is configured with at the release: a finished fade or an element
        // job may have changed it since the binding was made.
        const std::weak_ptr<ZoGameObject* const> self = m_self;
        DefaultOnPointerUp = [container, self](const Platform::Scene::PointerEventData&) {
            const std::shared_ptr<ZoGameObject* const> element = self.lock();
            Platform::Widgets::CanvasGroup* group = CanvasGroupOf(container);
            if (element && group)
                group->SetAlpha((*element)->elementConfig.alpha);
        };
        PointerHandler* adapter = PointerAdapterOf(pointerHandler);
        if (!adapter)
            return;
        // The dimming gets its own key, for example "b1:dim" for "b1", because a pointerdown or
        // pointerup binding under the plain "b1" uses the same handler and one would replace the
        // other.
        const std::string key = bindingKey.empty() ? std::string() : bindingKey + ":dim";
        adapter->OnPointerDownHandler.Add(key, DefaultOnPointerDown);
        adapter->OnPointerUpHandler.Add(key, DefaultOnPointerUp);
    } catch (const std::exception& error) {
        // A failure here costs the dimming alone: Binding goes on to add the click listener.
        LogLog::Error(std::string("Cannot bind the press dimming of ") + GetFormattedId() + ": " + error.what());
    }
}

// The switch belongs to the whole App and not to one element, so the last event to write it wins.
void ZoGameObject::SetAppEnableLongPress(bool enable) { App::enableLongPress = enable; }

void ZoGameObject::DisableLongPress(const Platform::Scene::PointerEventData&) { SetAppEnableLongPress(false); }

void ZoGameObject::EnableLongPressIfNotPressed(const Platform::Scene::PointerEventData&)
{
    // Leaving an element with the button still held keeps the long press off, so dragging off a
    // bound element does not switch it back on in the middle of a press.
    if (!App::isMousePressed)
        SetAppEnableLongPress(true);
}

} // namespace Render::Components::GameObjects
