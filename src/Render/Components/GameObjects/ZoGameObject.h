#pragma once
// The base of every element object: the record it was made from, its typed settings, its node, its
// life-cycle string and the event actions that bind jobs fill.
//
// Constructor contract: every element class takes (scene, record), sets its own defaults and
// `zoType`, does what must precede the first render, and calls `Init()` last, which builds the
// settings, then `Prepare()` and `Render(null, false, false)` (virtual calls made from the most
// derived constructor reach that class). The scene or component that receives the object adds it to
// its element collection and parents its node; the holder destroys it with `Destroy()`.
#include "Render/Components/ZoElementConfig.h"
#include "Render/Structs/Game/Element.h"

#include "Platform/Scene/Node.h"
#include "Platform/Scene/PointerEvent.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Render {
struct Sprite;
}

namespace Render::Scenes {
class ZoScene;
}

namespace Platform::Widgets {
class Image;
}

namespace Render::Components::GameObjects {

// A pointer or drag adapter on the element's node (filled in by the element input).
class IInputAdapter {
public:
    virtual ~IInputAdapter() = default;
    virtual void ClearListeners() = 0;
    virtual void Destroy() = 0;
};

class ZoGameObject {
public:
    using Element = Structs::Game::Element;
    using PointerAction = std::function<void(const Platform::Scene::PointerEventData&)>;
    using Action = std::function<void()>;
    using PropsT = std::optional<Structs::Game::JsonMap>;

    ZoGameObject(Scenes::ZoScene* scene, const Element& record);
    virtual ~ZoGameObject();
    ZoGameObject(const ZoGameObject&) = delete;
    ZoGameObject& operator=(const ZoGameObject&) = delete;

    // ---- virtual operations, in slot order
    [[nodiscard]] virtual std::string GetId() const;
    // zoType + ":" + id + ":" + the scene's id (empty once the scene is gone); the name of the
    // element's node.
    [[nodiscard]] virtual std::string GetFormattedId() const;
    [[nodiscard]] virtual std::string GetHandoffKey() const;
    [[nodiscard]] virtual Structs::Game::List<std::string> GetHandOffConfig() const;
    // The scene that shows the element; null once that scene is gone (an audio object outlives
    // its scene in the App's list).
    [[nodiscard]] virtual std::shared_ptr<Scenes::ZoScene> GetScene() const { return _scene.lock(); }
    [[nodiscard]] virtual const std::string& GetZoType() const { return zoType; }
    [[nodiscard]] virtual Platform::Scene::NodeHandle GetGameObject() const { return _container; }
    [[nodiscard]] virtual Element GetConfig() const { return _config; }
    [[nodiscard]] virtual bool IsCompleted() const { return _isCompleted || _isStop; }
    virtual void Prepare() {}
    virtual void SetConfig();
    virtual void SetConfig(Element newConfig);
    virtual void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations);
    virtual void PostRender() { _lifecycle = "mounted"; }
    virtual void Update() {}
    virtual void OnDestroyed() { _lifecycle = "destroyed"; }
    virtual void OnBindingDefaultEventHandler(IInputAdapter* pointer, IInputAdapter* dragDrop);
    virtual void Invoke(const std::string& funcName, const Element& payload);
    // A loaded picture becomes the image's sprite when it has none yet, otherwise its override
    // sprite (the first picture stays underneath the later ones).
    virtual void SetImage(Platform::Widgets::Image* image, const std::shared_ptr<const ::Render::Sprite>& sprite);
    virtual void PatchConfig(const Element& newConfig);
    virtual void ExecHandoffConfigActions() {}

    // ---- non-virtual operations
    void Init();
    // Ends the element once; later calls do nothing. The node is forgotten afterwards.
    void Destroy();
    void Handoff(Scenes::ZoScene* scene);
    void SetAngle(float angle);
    [[nodiscard]] Platform::Scene::Vec2 GetPivotFromAnchorConfig() const;
    [[nodiscard]] static Platform::Scene::Vec2 CalcAnchoredPosition(float x, float y);
    void AddDelArrayList(const Element& payload);
    // The operations of a media element that its actions "play", "pause", "resume" and "stop" run.
    struct MediaActions {
        Action play, pause, resume, stop;
    };
    // Runs the operation `funcName` names; false (nothing run) for any other name.
    static bool InvokeMediaAction(const std::string& funcName, const MediaActions& actions);
    // Clears the adapters' listeners and `hasClickEvent`; the long-press switch is forgotten too,
    // so that the next binding (a handoff's new scene) adds it again.
    void RemoveEventAndResetHasClickEvent();

    // ---- element input (ZoGameObjectInput.cpp)
    // Makes the element a pointer target (once; nothing without a node).
    void InputEventsEnable();
    // Connects one bind event to the action the bind job stored. Listeners added under a non-empty
    // `bindingKey` replace those an earlier run of the same binding added.
    void Binding(const std::string& eventName, const std::string& bindingKey = "");
    void SetHasClickEventAndActiveBlocksRaycasts();
    void BindDefaultPointerEvents();
    void BindClickEventDefaultHandler(const std::string& bindingKey = "");
    static void SetAppEnableLongPress(bool enable);
    static void DisableLongPress(const Platform::Scene::PointerEventData& eventData);
    static void EnableLongPressIfNotPressed(const Platform::Scene::PointerEventData& eventData);

    [[nodiscard]] const std::string& Lifecycle() const { return _lifecycle; }
    [[nodiscard]] const ZoElementConfig& ElementConfig() const { return elementConfig; }
    [[nodiscard]] const Element& RawConfig() const { return _config; }
    [[nodiscard]] const std::string& Mode() const { return m_mode; }
    [[nodiscard]] bool IsDestroyed() const { return m_destroyed; }

    // Event actions filled by bind jobs.
    PointerAction OnPointerEnter, OnPointerLeave, OnClick, OnPointerDown, OnPointerUp, OnPointerMove;
    Action OnStart, OnPause, OnResume, OnStop, OnEachComplete, OnComplete;
    PointerAction DefaultOnPointerDown, DefaultOnPointerUp, DefaultOnDrag;

    bool inputEventsEnabled = false;
    bool _isBoundDefaultPointerEvents = false;
    std::string parsedText;
    bool hasClickEvent = false;
    std::string parentId;
    std::shared_ptr<IInputAdapter> dragDropHandler;
    std::shared_ptr<IInputAdapter> pointerHandler;

protected:
    // The end of a media element's constructor: its type, then Init.
    void InitAs(std::string type);
    enum class Pausing { Pause, Resume };
    // A media element's pause or resume when it `canPlay`: the event, then, while it plays, its
    // paused flag and `apply` (what stops or restarts its clip).
    void PauseOrResumeMedia(bool canPlay, Pausing pausing, const Action& apply);

    std::string zoType = "base";
    // A handle that reads as gone once the scene is destroyed: lock it for every use.
    std::weak_ptr<Scenes::ZoScene> _scene;
    Element _config;
    ZoElementConfig elementConfig;
    std::string _lifecycle = "beforeMount";
    int _playCount = 0;
    bool _isPlaying = false;
    bool _isPause = false;
    bool _isStop = false;
    bool _isCompleted = false;
    float _angle = 0;
    Platform::Scene::NodeHandle _container;

private:
    std::string m_mode;
    bool m_destroyed = false;
    // Reads as gone once the object is freed: what listeners on the node hold to reach the object,
    // since the node may outlive it.
    std::shared_ptr<ZoGameObject* const> m_self = std::make_shared<ZoGameObject* const>(this);
};

} // namespace Render::Components::GameObjects
