/*
 * Wraps a pooled view object so that a scene can use it as its canvas. SceneCanvasPool::Get puts a
 * view into a wrapper that listens to the view's button, and a click goes through Tap to the
 * scene's handler. Release, reached from Recycle or the destructor, unhooks the listener and hands
 * the view back once. After that, the setters and getters that go straight to the view must not be
 * called.
 */
#include "Render/Scenes/ZoScene/SceneCanvas.h"

#include "Render/View/ViewObjectManager.h"
#include "Render/View/ViewObjects/ZoSceneViewObject.h"

#include "Platform/Widgets/EventSystem.h"

namespace Render::Scenes {

namespace {

using View::ViewObjects::ZoSceneViewObject;

class PooledSceneCanvas final : public ISceneCanvas {
public:
    explicit PooledSceneCanvas(ZoSceneViewObject& view) : m_view(&view)
    {
        m_view->GetUIButton()->SetNavigation(Platform::Widgets::Navigation::None);
        Listen();
    }
    ~PooledSceneCanvas() override { Release(); }

    // Back to the pool once.
    bool Release()
    {
        if (!m_view)
            return false;
        // The listener holds a bare pointer to this canvas, so it must be off the button before
        // the view returns to the pool, where another canvas may take it.
        if (Platform::Widgets::Button* button = m_view->GetUIButton())
            button->OnClick().Remove(m_listener);
        View::ViewObjectManager::Recycle(*m_view);
        m_view = nullptr;
        m_click = nullptr;
        return true;
    }

    void Reset() override
    {
        m_view->ResetView();
        // Resetting the view drops every listener of the catcher's button, this canvas's own too.
        Listen();
        m_click = nullptr;
        m_view->SetSortingOrder(0);
        SetCatcherRaycast(true);
        SetRootAlpha(1);
    }
    [[nodiscard]] Platform::Scene::NodeHandle Root() const override
    {
        return m_view ? m_view->GetNode().Handle() : Platform::Scene::NodeHandle {};
    }
    [[nodiscard]] Platform::Scene::NodeHandle Sub() const override
    {
        Platform::Scene::Node* sub = m_view ? m_view->GetSubGo() : nullptr;
        return sub ? sub->Handle() : Platform::Scene::NodeHandle {};
    }
    void SetSortingOrder(int order) override { m_view->SetSortingOrder(order); }
    [[nodiscard]] int SortingOrder() const override { return m_view->GetCanvas()->SortingOrder(); }
    void SetVisible(bool visible) override { m_view->SetVisible(visible); }
    [[nodiscard]] bool Visible() const override { return m_view->Visible(); }
    void SetRootAlpha(float alpha) override { m_view->GetCanvasGroup()->SetAlpha(alpha); }
    [[nodiscard]] float RootAlpha() const override { return m_view->GetCanvasGroup()->Alpha(); }
    void SetClickHandler(ClickHandler handler) override { m_click = std::move(handler); }
    void SetCatcherColour(CanvasColour colour) override
    {
        m_view->GetUIImage()->SetColor(Platform::Color {colour.r, colour.g, colour.b, colour.a});
    }
    [[nodiscard]] CanvasColour CatcherColour() const override
    {
        const Platform::Color& colour = m_view->GetUIImage()->GetColor();
        return {colour.r, colour.g, colour.b, colour.a};
    }
    void SetCatcherRaycast(bool catches) override { m_view->GetUIImage()->SetRaycastTarget(catches); }
    [[nodiscard]] bool CatcherRaycast() const override { return m_view->GetUIImage()->RaycastTarget(); }
    void Tap(const std::optional<std::string>& selectedName) override
    {
        // The copy keeps the handler alive while it runs: it may recycle or reset this canvas or
        // set a new handler, each of which overwrites m_click. Nothing is read from the canvas
        // after the call.
        if (m_view && CatcherRaycast() && m_click) {
            ClickHandler click = m_click;
            click(selectedName);
        }
    }
    void SetScaler(int designWidth, int designHeight, float match) override
    {
        const Platform::Scene::Vec2 design {static_cast<float>(designWidth), static_cast<float>(designHeight)};
        // The design size goes to this canvas's own child node, but the scaler below is shared, so
        // the last call decides the scaling for all scenes under it. Match reads that shared value
        // back.
        if (Platform::Scene::Node* sub = m_view->GetSubGo())
            sub->Transform().SetSize(design);
        Platform::Widgets::Canvas* shared = ZoSceneViewObject::GetParentCanvas();
        shared->SetRenderMode(Platform::Widgets::RenderMode::ScreenSpaceCamera);
        shared->SetPixelPerfect(true);
        Platform::Widgets::CanvasScaler* scaler = ZoSceneViewObject::GetParentCanvasScaler();
        scaler->SetScaleMode(Platform::Widgets::ScaleMode::WithScreenSize);
        scaler->SetReferenceResolution(design);
        scaler->SetMatchWidthOrHeight(match);
    }
    [[nodiscard]] float Match() const override { return ZoSceneViewObject::GetParentCanvasScaler()->MatchWidthOrHeight(); }

private:
    // The catcher's click, with the event system's selected name.
    void Listen()
    {
        Platform::Widgets::Button* button = m_view->GetUIButton();
        // The earlier listener goes first, so that calls from the constructor and then Reset leave
        // one listener and one click gives one Tap.
        button->OnClick().Remove(m_listener);
        m_listener = button->OnClick().Add([this] {
            Platform::Widgets::EventSystem* events = Platform::Widgets::EventSystem::Current();
            // Without an event system the tap still counts, just with no selected name.
            Tap(events ? events->SelectedName() : std::nullopt);
        });
    }

    // Null once the view is back in the pool.
    ZoSceneViewObject* m_view;
    Platform::Widgets::ListenerId m_listener = 0;
    ClickHandler m_click;
};

} // namespace

std::shared_ptr<ISceneCanvas> SceneCanvasPool::Get()
{
    return std::make_shared<PooledSceneCanvas>(View::ViewObjectManager::Get<ZoSceneViewObject>());
}

bool SceneCanvasPool::Recycle(const std::shared_ptr<ISceneCanvas>& canvas)
{
    // The cast gives null for a null pointer and for another kind of canvas, so both report false,
    // as does a second return, where Release finds no view.
    auto* pooled = dynamic_cast<PooledSceneCanvas*>(canvas.get());
    return pooled && pooled->Release();
}

Platform::Scene::NodeHandle SceneCanvasPool::SharedCanvas()
{
    return ZoSceneViewObject::GetParentCanvas()->GetNode().Handle();
}

} // namespace Render::Scenes
