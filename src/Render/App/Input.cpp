// The per-frame update: play time, the click keys and the long press, the newest scene's keyboard
// callbacks and long-press handlers, then the audio objects, plugins and scenes.
#include "Render/App/App.h"
#include "Render/App/ForEachGuarded.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Models/Db.h"
#include "Render/View/LoadingView/LoadingCycle.h"

#include "Platform/Core/Engine.h"
#include "Platform/Input/Input.h"

#include <array>

namespace Render {

namespace {

using Platform::Input::KeyCode;

// The mouse button and the keys that click the story on and, held, fast-forward it.
constexpr std::array<KeyCode, 4> ClickKeys = {KeyCode::LeftControl, KeyCode::RightControl, KeyCode::Space, KeyCode::Z};

template <class Test>
bool AnyClickKey(Test test)
{
    for (const KeyCode key : ClickKeys)
        if (test(key))
            return true;
    return false;
}

// The frame's time in milliseconds (scaled, as the story's time runs).
double FrameMs()
{
    Platform::Engine* engine = Platform::Engine::Current();
    return engine ? engine->GetClock().DeltaMs() : 0.0;
}

} // namespace

void App::Update()
{
    const double frameMs = FrameMs();
    IncreasePlayTime(static_cast<float>(frameMs));

    if (const Platform::Input::Input* input = Platform::Input::Input::Current()) {
        const bool mouseDown = input->WentDown(KeyCode::Mouse0);
        if (mouseDown || AnyClickKey([&](KeyCode key) { return input->WentDown(key); })) {
            if (mouseDown)
                isMousePressed = true;
            if (enableLongPress)
                BeginLongPress();
        }
        if (enableLongPress &&
            (input->IsHeld(KeyCode::Mouse0) || AnyClickKey([&](KeyCode key) { return input->IsHeld(key); })))
            HandleLongPress();
        const bool mouseUp = input->WentUp(KeyCode::Mouse0);
        if (mouseUp || AnyClickKey([&](KeyCode key) { return input->WentUp(key); })) {
            if (mouseUp) {
                enableLongPress = true;
                isMousePressed = false;
                if (sceneCanvas)
                    sceneCanvas->DeactivateLongPress(Scenes::ZoScene::LongPressDevice::Mouse);
            } else if (sceneCanvas && plugins.empty() && !IsSigninPopupActive() && !IsBugReportActive()) {
                // A tap reaches the scene through its click catcher; a key clicks it here.
                sceneCanvas->OnClick(std::nullopt);
            }
            if (enableLongPress)
                EndLongPress();
        }
    }

    if (const ScenePtr newest = sceneCanvas) {
        newest->HandleKeyboardEventCallbacks();
        newest->UpdateLongPressHandlers();
    }

    // Every object is updated on its own: one that fails is logged and the others still run.
    ForEachGuarded<Components::GameObjects::ZoGameObject>(audios, "audio update", [](auto& audio) { audio.Update(); });
    ForEachGuarded<Scenes::ZoPlugin>(plugins, "plugin update",
                                     [](Scenes::ZoPlugin& plugin) { plugin.Update().Detach(); });
    ForEachGuarded<Scenes::ZoScene>(scenes, "scene update", [](Scenes::ZoScene& scene) { scene.Update().Detach(); });
}

void App::BeginLongPress()
{
    if (IsSigninPopupActive())
        return;
    preventQuickPlay = false;
    _longPressTimer = 0;
    _longPressProgress = 0;
}

void App::HandleLongPress()
{
    if (IsSigninPopupActive() || !plugins.empty())
        return;
    const float frameSeconds = static_cast<float>(FrameMs() / 1000.0);
    _longPressTimer += frameSeconds;
    if (_longPressTimer < _longPressStart || preventQuickPlay || currentScene.type.value_or("") == "stay")
        return;
    _longPressProgress += frameSeconds;
    View::LoadingView::LoadingCycle* ring = View::LoadingView::LoadingCycle::Singleton();
    const std::optional<std::string> language = Models::Db::GetLanguage();
    ring->SetFill(_longPressProgress, language);
    ring->FollowCursor();
    if (_longPressProgress >= _longPressThreshold) {
        ring->SetFill(1.0f, language);
        if (sceneCanvas && plugins.empty())
            sceneCanvas->isQuickAutoplay = true;
    }
}

void App::EndLongPress()
{
    _longPressTimer = 0;
    _longPressProgress = 0;
    if (sceneCanvas)
        sceneCanvas->isQuickAutoplay = false;
    View::LoadingView::LoadingCycle::Singleton()->Display(false);
}

void App::OnLongPress(bool on)
{
    if (sceneCanvas)
        sceneCanvas->isQuickAutoplay = on;
}

void App::OnPostRender()
{
    if (sceneCanvas)
        sceneCanvas->OnPostRender();
}

void App::OnExit()
{
    if (Exit)
        Exit();
}

} // namespace Render
