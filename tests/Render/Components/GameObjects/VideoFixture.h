#pragma once
// Stories with the real video element over a main archive in use. Its players are scripted
// (ScriptedVideoPlayer) unless a test brings the FFmpeg backend back: the clips of the archive are
// placeholders whose frame counts the scripts give.
//
//   video/a.mp4       90 frames at 30 fps (3 s)      video/short.mp4  30 frames (1 s)
//   video/long.mp4    2700 frames (90 s)             video/tr.mp4     90 frames (the translated a)
//   video/tr_short.mp4 20 frames                     video/slow.mp4   prepares only when told
//   video/bad.mp4     fails to prepare
#include "ElementFixture.h"
#include "MediaFixture.h"

#include "Platform/Archive/Archive.h"
#include "Platform/Archive/ArchivePacker.h"
#include "Platform/Archive/TestFiles.h"
#include "Platform/Core/Console.h"
#include "Platform/Video/ScriptedVideoPlayer.h"
#include "Render/Components/GameObjects/ZoVideo.h"

#include <map>
#include <string>
#include <vector>

namespace VideoTesting {

using Platform::Video::ScriptedClip;
using Platform::Video::ScriptedVideoPlayer;
using Render::Components::GameObjects::ZoVideo;
using Render::Scenes::Helpers::ZoSceneHelper;
using StoryTesting::EventLog;
using StoryTesting::Json;

// A video record: `more` goes inside the record after the url.
inline std::string Video(const std::string& id, const std::string& url, const std::string& more = "")
{
    return R"({"_cid": ")" + id + R"(", "type": "video", "url": ")" + url + "\"" + more + "}";
}

// The same with a size: `style` goes inside the style record after width and height.
inline std::string SizedVideo(const std::string& id, const std::string& url, int width, int height,
                              const std::string& more = "", const std::string& style = "")
{
    return Video(id, url,
                 R"(, "style": {"width": ")" + std::to_string(width) + R"(", "height": ")" + std::to_string(height) +
                     "\"" + style + "}" + more);
}

// A clip of 30 frames per second.
inline ScriptedClip Clip(int64_t frames, int prepareFrames = 0, std::string failure = "")
{
    ScriptedClip clip;
    clip.frameCount = frames;
    clip.prepareFrames = prepareFrames;
    clip.failure = std::move(failure);
    return clip;
}

class VideoTest : public ElementTesting::ElementStoryTest {
protected:
    void SetUp() override
    {
        ElementStoryTest::SetUp();
        m_previousKind = ZoSceneHelper::RegisterKind(
            "video", [](StoryTesting::ZoScene& scene, const Render::Structs::Game::Element& record) {
                return std::make_shared<ZoVideo>(scene, record);
            });
        m_scripts = {{"video/a.mp4", Clip(90)},
                     {"video/short.mp4", Clip(30)},
                     {"video/long.mp4", Clip(2700)},
                     {"video/tr.mp4", Clip(90)},
                     {"video/tr_short.mp4", Clip(20)},
                     {"video/slow.mp4", Clip(90, -1)},
                     {"video/bad.mp4", Clip(90, 0, "it is not a video")}};
        m_previousFactory = ZoVideo::SetPlayerFactory([this](Platform::Engine& engine) {
            auto player = std::make_unique<ScriptedVideoPlayer>(engine);
            for (const auto& [name, script] : m_scripts)
                player->SetScript(TestFiles::Root + name, script);
            return player;
        });
        std::vector<Platform::Archive::PackEntry> entries;
        for (const auto& [name, script] : m_scripts)
            entries.push_back({TestFiles::Root + name, TestFiles::Bytes("placeholder")});
        PackArchive(std::move(entries));
    }

    void TearDown() override
    {
        ElementStoryTest::TearDown();
        ZoSceneHelper::RegisterKind("video", m_previousKind);
        ZoVideo::SetPlayerFactory(m_previousFactory);
    }

    void PackArchive(std::vector<Platform::Archive::PackEntry> entries)
    {
        const auto path = m_dir / ("main" + std::to_string(++m_archives) + ".ab");
        ASSERT_TRUE(Platform::Archive::PackEntries(entries, path));
        Render::Request::assetBundles["main"] = Platform::Archive::Archive::OpenFile(path).Value();
        Render::Request::useBundle = true;
    }

    // A story of one scene holding these element records (a JSON list), started and mounted;
    // `materials` is the description's material list.
    void StartWith(const std::string& elements, const std::string& materials = "[]")
    {
        Start(R"({"app": {"uuid": "video", "default_lang": "en"}, "appMaterials": )" + materials +
              R"(, "scenes": [{"uuid": "s1", "type": "stay", "seq": 0, "elements": )" + elements + "}]}");
        Frames(3);
        current = app->currentZoScene;
        ASSERT_TRUE(current && current->IsMountingDone());
    }

    std::shared_ptr<ZoVideo> Get(const std::string& id) const
    {
        auto found = std::dynamic_pointer_cast<ZoVideo>(app->currentZoScene->Elements.GetElement(id));
        EXPECT_TRUE(found) << id;
        return found;
    }

    static Render::Structs::Game::Element Payload(const std::string& json)
    {
        return Render::Structs::RecordFromJson<Render::Structs::Game::Element>(Json::parse(json), "payload");
    }

    // A render after the record's url changed (a translated clip).
    static void RenderWithUrl(ZoVideo& video, const std::string& url)
    {
        Render::Structs::Game::Element record = video.RawConfig();
        record.url = url;
        video.SetConfig(record);
        video.Render(std::nullopt, true, false);
    }

    // A press at a design point, taken in the next frame; Release lets it go in the frame after.
    void Press(Platform::Scene::Vec2 design)
    {
        m_pressed = ScreenPoint(design);
        const double now = engine.GetClock().NowMs();
        pointer.MoveTo(now + 1, m_pressed).ButtonDown(now + 1, m_pressed);
        Frames(1);
    }
    void Release()
    {
        pointer.ButtonUp(engine.GetClock().NowMs() + 1, m_pressed);
        Frames(1);
    }

    std::map<std::string, ScriptedClip> m_scripts;
    TestFiles::TempDir m_dir;
    int m_archives = 0;
    Platform::Scene::Vec2 m_pressed;
    ZoSceneHelper::Maker m_previousKind;
    ZoVideo::PlayerFactory m_previousFactory;
};

} // namespace VideoTesting
