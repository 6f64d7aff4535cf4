#include "Render/Scenes/ZoScene/SceneCanvas.h"

#include <algorithm>

namespace Render::Scenes {

namespace {

struct PoolState {
    SceneCanvasPool::Factory factory;
    std::vector<std::shared_ptr<ISceneCanvas>> free;
    size_t made = 0;
    Platform::Scene::NodeHandle shared;
};

PoolState& State()
{
    static PoolState state;
    return state;
}

} // namespace

HeadlessSceneCanvas::HeadlessSceneCanvas()
{
    m_root = Platform::Scene::Node::Create("ZoSceneViewObject");
    m_root->SetPersistent(true);
    m_sub = m_root->CreateChild("Canvas");
}

HeadlessSceneCanvas::~HeadlessSceneCanvas()
{
    if (Platform::Scene::Node* root = m_root.Get())
        root->Destroy();
}

void HeadlessSceneCanvas::Reset()
{
    m_sortingOrder = 0;
    m_visible = false;
    m_alpha = 1;
    m_click = nullptr;
    m_colour = {};
    m_raycast = true;
}

void HeadlessSceneCanvas::Tap(const std::optional<std::string>& selectedName)
{
    if (m_raycast && m_click) {
        ClickHandler click = m_click;
        click(selectedName);
    }
}

void HeadlessSceneCanvas::SetScaler(int designWidth, int designHeight, float match)
{
    m_match = match;
    if (Platform::Scene::Node* root = m_root.Get())
        root->Transform().SetSizeDelta({static_cast<float>(designWidth), static_cast<float>(designHeight)});
}

std::shared_ptr<ISceneCanvas> SceneCanvasPool::Get()
{
    PoolState& state = State();
    if (state.free.empty()) {
        for (int made = 0; made < 4; ++made) {
            state.free.push_back(state.factory ? state.factory() : std::make_shared<HeadlessSceneCanvas>());
            ++state.made;
        }
    }
    std::shared_ptr<ISceneCanvas> canvas = state.free.back();
    state.free.pop_back();
    return canvas;
}

bool SceneCanvasPool::Recycle(const std::shared_ptr<ISceneCanvas>& canvas)
{
    PoolState& state = State();
    if (!canvas || std::find(state.free.begin(), state.free.end(), canvas) != state.free.end())
        return false;
    canvas->Reset();
    if (Platform::Scene::Node* root = canvas->Root().Get())
        root->SetActive(false);
    state.free.push_back(canvas);
    return true;
}

Platform::Scene::NodeHandle SceneCanvasPool::SharedCanvas()
{
    PoolState& state = State();
    if (!state.shared) {
        state.shared = Platform::Scene::Node::Create("SceneCanvas");
        state.shared->SetPersistent(true);
    }
    return state.shared;
}

size_t SceneCanvasPool::Available() { return State().free.size(); }
size_t SceneCanvasPool::Made() { return State().made; }

void SceneCanvasPool::SetFactory(Factory factory)
{
    PoolState& state = State();
    state.free.clear();
    state.made = 0;
    state.factory = std::move(factory);
}

} // namespace Render::Scenes
