#pragma once
// Stories with the real sprite-sheet and skeletal animation elements over a main archive in use:
// tests/fixtures/animation/sheet.png (four 16 x 16 frames: red, green, blue, white) and the hero
// skeleton of tests/fixtures/skeleton (material "spine/hero"), plus "spine/flat", a skeleton whose
// bounds have no width. The skeleton graphics step themselves on the engine's frame hook.
#include "Render/App/StoryHarness.h"

#include "Platform/Archive/Archive.h"
#include "Platform/Archive/ArchivePacker.h"
#include "Platform/Archive/TestFiles.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Skeleton/SkeletonGraphic.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/CanvasTree.h"
#include "Render/Components/GameObjects/ZoAnimation.h"
#include "Render/Components/GameObjects/ZoSpine.h"
#include "Render/Request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace StoryTesting {

using Render::Components::GameObjects::ZoAnimation;
using Render::Components::GameObjects::ZoSpine;
using Render::Scenes::Helpers::ZoSceneHelper;

// Materials of the skeletons in the archive, for a description's "appMaterials".
inline constexpr const char* SkeletonMaterials = R"([
  {"upload": {"path": "spine/hero", "meta": {"files": [
     {"path": "/spine/hero.png"}, {"path": "/spine/hero.atlas.txt"}, {"path": "/spine/hero.json"}]}}},
  {"upload": {"path": "spine/flat", "meta": {"files": [
     {"path": "/spine/hero.png"}, {"path": "/spine/hero.atlas.txt"}, {"path": "/spine/flat.json"}]}}},
  {"upload": {"path": "spine/binary", "meta": {"files": [
     {"path": "/spine/hero.png"}, {"path": "/spine/hero.atlas.txt"}, {"path": "/spine/hero.bytes"}]}}}])";

class MediaTest : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        m_previousAnimation =
            ZoSceneHelper::RegisterKind("animation", [](ZoScene& scene, const Render::Structs::Game::Element& record) {
                return std::make_shared<ZoAnimation>(scene, record);
            });
        m_previousSpine =
            ZoSceneHelper::RegisterKind("spine", [](ZoScene& scene, const Render::Structs::Game::Element& record) {
                return std::make_shared<ZoSpine>(scene, record);
            });
        const std::string fixtures = STORYPLAYER_FIXTURES;
        const auto file = [&](const std::string& path) { return TestFiles::ReadFile(fixtures + "/" + path); };
        std::vector<Platform::Archive::PackEntry> entries = {
            {"anim/sheet.png", file("animation/sheet.png")},
            {"spine/hero.png", file("skeleton/hero.png")},
            {"spine/hero.atlas.txt", file("skeleton/hero.atlas.txt")},
            {"spine/hero.json", file("skeleton/hero.json")},
            {"spine/hero.bytes", TestFiles::Bytes("binary")},
            {"spine/flat.json", TestFiles::Bytes(R"({"skeleton": {"spine": "3.8.99", "x": -10, "y": 0, "width": 0,
                "height": 50}, "bones": [{"name": "root"}], "animations": {"idle": {}}})")},
        };
        for (auto& entry : entries)
            entry.name = TestFiles::Root + entry.name;
        const auto path = m_dir / "main.ab";
        ASSERT_TRUE(Platform::Archive::PackEntries(entries, path));
        Render::Request::assetBundles["main"] = Platform::Archive::Archive::OpenFile(path).Value();
        Render::Request::useBundle = true;
        m_skeletonHook = Platform::Skeleton::SkeletonGraphic::AddFrameHook(engine);
    }

    void TearDown() override
    {
        StoryTest::TearDown();
        engine.RemoveHook(m_skeletonHook);
        ZoSceneHelper::RegisterKind("animation", m_previousAnimation);
        ZoSceneHelper::RegisterKind("spine", m_previousSpine);
        Render::Request::assetBundles.clear();
        Render::Request::useBundle = false;
    }

    // A story of one scene holding these element records (a JSON list), started and mounted.
    void StartWith(const std::string& elements)
    {
        Start(std::string(R"({"app": {"uuid": "media", "default_lang": "en"}, "appMaterials": )") + SkeletonMaterials +
              R"(, "scenes": [{"uuid": "s1", "type": "stay", "seq": 0, "elements": )" + elements + "}]}");
        Frames(3);
        ASSERT_TRUE(app->currentZoScene && app->currentZoScene->IsMountingDone());
    }

    template <class Kind>
    std::shared_ptr<Kind> Get(const std::string& id) const
    {
        auto found = std::dynamic_pointer_cast<Kind>(app->currentZoScene->Elements.GetElement(id));
        EXPECT_TRUE(found) << id;
        return found;
    }

    // The first textured quad the headless player would draw now (the scene's own catcher is
    // untextured, so in a scene of one element it is the element's).
    static std::vector<Platform::Render::Vertex> DrawnQuad()
    {
        Platform::Render::DrawList list;
        Platform::Widgets::BuildDrawList(list);
        for (const Platform::Render::DrawBatch& batch : list.Batches())
            if (batch.texture && batch.vertices.size() >= 4)
                return {batch.vertices.begin(), batch.vertices.begin() + 4};
        return {};
    }
    // The top left of the scene's canvas that holds the element, in draw-list pixels (y down).
    static Platform::Render::Point CanvasTopLeft(const Render::Components::GameObjects::ZoGameObject& element)
    {
        Platform::Widgets::Canvas::UpdateAllCanvases();
        const Platform::Scene::Node& canvas = *element.GetGameObject()->Parent();
        const Platform::Scene::Vec2 corner = canvas.Transform().WorldCorners()[1];
        return {corner.x, static_cast<float>(Platform::Scene::Screen::Height()) - corner.y};
    }

    // Milliseconds since a moment counted in frames.
    static double Ms(int frames) { return frames * Platform::Clock::HeadlessFrameMs; }

    Render::Structs::Game::Element Payload(const std::string& json) const
    {
        return Render::Structs::RecordFromJson<Render::Structs::Game::Element>(Json::parse(json), "payload");
    }

    // Its each-complete handler ends the element and lets the scene drop it, as a bind job's
    // scene change does later, done at once.
    template <class Kind>
    void EndOnEachComplete(const std::shared_ptr<Kind>& element)
    {
        std::weak_ptr<Kind> weak = element;
        element->OnEachComplete = [this, weak] {
            if (auto self = weak.lock()) {
                self->Destroy();
                app->currentZoScene->Elements.RemoveElement(self);
            }
        };
    }

    TestFiles::TempDir m_dir;
    ZoSceneHelper::Maker m_previousAnimation;
    ZoSceneHelper::Maker m_previousSpine;
    Platform::Engine::HookId m_skeletonHook = 0;
};

// The events an element raised, in order, through the actions bind jobs fill.
struct EventLog {
    std::vector<std::string> events;

    template <class Element>
    void Attach(Element& element)
    {
        element.OnStart = [this] { events.push_back("start"); };
        element.OnPause = [this] { events.push_back("pause"); };
        element.OnResume = [this] { events.push_back("resume"); };
        element.OnStop = [this] { events.push_back("stop"); };
        element.OnEachComplete = [this] { events.push_back("each"); };
        element.OnComplete = [this] { events.push_back("complete"); };
    }
    [[nodiscard]] size_t Count(const std::string& name) const
    {
        return static_cast<size_t>(std::count(events.begin(), events.end(), name));
    }
};

} // namespace StoryTesting
