// Stories with the real audio elements on the null audio device, which mixes exactly one frame of
// the headless clock per frame: clips of a known length end, repeat and fade on known frames.
#include "Render/Components/GameObjects/MediaFixture.h"

#include "Platform/Archive/Archive.h"
#include "Platform/Archive/ArchivePacker.h"
#include "Platform/Archive/TestFiles.h"
#include "Platform/Audio/AudioDevice.h"
#include "Platform/Net/FakeServers.h"
#include "Render/Components/GameObjects/ZoAudio.h"
#include "Render/Request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace StoryTesting {
namespace {

using Render::Components::GameObjects::ZoAudio;
using Render::Scenes::Helpers::ZoSceneHelper;

// A mono 16-bit WAV file of a constant level, `seconds` long at 48 kHz.
std::vector<uint8_t> Wav(double seconds, int16_t level = 16000)
{
    const uint32_t rate = 48000;
    // A quarter of a second gives 12000 samples and so 24000 data bytes.
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = frames * 2;
    std::vector<uint8_t> bytes;
    // Copies exactly four characters and no terminator, so every tag passed must be four long;
    // "fmt " needs its trailing space.
    const auto text = [&](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
    // WAV numbers are little-endian; shifting writes the lowest byte first whatever the byte order
    // of the machine.
    const auto u32 = [&](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    };
    const auto u16 = [&](uint16_t value) {
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    };
    text("RIFF");
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8
    // for the data chunk's header, then the samples.
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    // Length of the format chunk's body; the six fields after it add up to these 16 bytes.
    u32(16);
    // Format 1 is uncompressed PCM, and the next field is the single channel.
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample: all follow from mono at
    // 16 bits.
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataBytes);
    // Every sample has the same value, so the peak of any mixed stretch is that level times the
    // volume.
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(level));
    return bytes;
}

// Runs stories against a main archive of generated clips and a null audio device that moves only
// with the engine's clock, so a test can count frames to know where a clip stands. What can be
// heard is read through Level, what an element believes through Audio and an EventLog. Tests of
// slow downloads call ServeLateClip before StartWith, then DeliverLateClip.
class ZoAudioTest : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        m_previousMusic = ZoSceneHelper::RegisterKind("music", ZoAudio::Create);
        // Elements with one URL share one source, so c1 to c5 are equal clips under different
        // names, for tests that need several independent plays.
        std::vector<Platform::Archive::PackEntry> entries = {
            {"audio/half.wav", Wav(0.5)},
            {"audio/quarter.wav", Wav(0.25)},
            {"audio/long.wav", Wav(5.0)},
            {"audio/c1.wav", Wav(0.25)},
            {"audio/c2.wav", Wav(0.25)},
            {"audio/c3.wav", Wav(0.25)},
            {"audio/c4.wav", Wav(0.25)},
            {"audio/c5.wav", Wav(0.25)},
            {"audio/broken.wav", TestFiles::Bytes("not a wav file")},
            {"audio/theme.wav", Wav(1.0, ThemeLevel)},
            {"audio/battle.wav", Wav(1.0, BattleLevel)},
        };
        // The archive stores names under the root folder, while the records use the short form.
        for (auto& entry : entries)
            entry.name = TestFiles::Root + entry.name;
        const auto path = m_dir / "main.ab";
        ASSERT_TRUE(Platform::Archive::PackEntries(entries, path));
        Render::Request::assetBundles["main"] = Platform::Archive::Archive::OpenFile(path).Value();
        Render::Request::useBundle = true;
        // Set before a story starts, because elements with autoplay want their output while the
        // scene mounts.
        ZoAudio::SetOutputDevice(&device);
        // Feeds the device the clock's own step, which ties playback to frames and not to real
        // time: a 0.25 s clip lasts 15 frames.
        m_deviceHook = engine.AddHook(Platform::FrameStep::AdvanceClock,
                                      [this] { device.Advance(engine.GetClock().DeltaMs()); });
    }

    void TearDown() override
    {
        // The story ends first, while the device and its hook are still in place.
        StoryTest::TearDown();
        engine.RemoveHook(m_deviceHook);
        // Audio elements can outlive their scene in these shared registries. They are emptied
        // before the output device is taken away, and so that the next test does not find them.
        App::audios.clear();
        App::UrlZoAudioDic.clear();
        ZoAudio::SetOutputDevice(nullptr);
        ZoSceneHelper::RegisterKind("music", m_previousMusic);
        Render::Request::assetBundles.clear();
        Render::Request::useBundle = false;
        Render::Request::SetHttpClient(nullptr);
        // ServeLateClip points this at its own server, so the value from before the test goes
        // back.
        Render::Request::resourceBaseUrl = m_resourceBaseUrl;
        // Destroying the server opens its gate first, so a request still held back is let go.
        m_late.reset();
    }

    // A story of two "default" scenes (a click goes on to the next) holding these element lists.
    void StartWith(const std::string& first, const std::string& second = "[]",
                   const std::vector<std::pair<std::string, Json>>& settings = {{"sys.env.music.1", 1.0},
                                                                                 {"sys.env.voice.1", 1.0}})
    {
        StartWithSettings(R"({"app": {"uuid": "audio", "default_lang": "en"}, "scenes": [
            {"uuid": "s1", "type": "default", "seq": 0, "elements": )" +
                              first + R"(},
            {"uuid": "s2", "type": "default", "seq": 1, "elements": )" +
                              second + "}]}",
                          settings);
        Frames(3);
        ASSERT_TRUE(app->currentZoScene && app->currentZoScene->IsMountingDone());
    }

    // Null when no such element is registered, as for a record with a blank URL.
    static std::shared_ptr<ZoAudio> Audio(const std::string& sceneId, const std::string& id)
    {
        return ZoAudio::GetZoAudioBySceneIdAndCid(sceneId, id);
    }
    // The loudest sample of the last mixed frame.
    [[nodiscard]] float Level() const
    {
        // Stays 0 when nothing was mixed. The sign is dropped, so this is the peak and not an
        // average.
        float level = 0;
        for (float sample : device.LastOutput())
            level = std::max(level, std::fabs(sample));
        return level;
    }

    // Frames until `done`, for as long as a fake server's real time may take.
    bool RunUntilNetwork(const std::function<bool()>& done)
    {
        // Real time is the limit here, since the server answers on its own thread however many
        // frames are run.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < limit)
            engine.RunFrame();
        // Asked once more, so an answer that came just as the time ran out still counts.
        return done();
    }

    // Archives off, and a resource server that holds its answer for "audio/late.wav" back until
    // DeliverLateClip (or the end of the test, so that it never waits for a test that failed).
    struct LateServer {
        // Declared first and therefore destroyed last, after the destructor has opened the gate.
        FakeServers::Server server;
        std::promise<void> gate;
        // Taken from the gate, so it has to be declared after it. Being shared, it can be copied
        // into the request handler.
        std::shared_future<void> opened = gate.get_future().share();
        bool open = false;
        void Open()
        {
            // A promise may be fulfilled only once and throws the second time; both
            // DeliverLateClip and the destructor come through here.
            if (!std::exchange(open, true))
                gate.set_value();
        }
        ~LateServer() { Open(); }
    };
    // Call this before StartWith: an element with autoplay asks for its clip while mounting, and
    // would otherwise look in the archive.
    void ServeLateClip()
    {
        Render::Request::useBundle = false;
        // An empty folder of this test's own, so the first request must go to the server.
        Render::Request::SetCacheFolder(m_dir / "cache");
        Render::Request::SetHttpClient(
            std::make_shared<Platform::Net::HttpClient>(engine.GetMainQueue().GetWeakPoster()));
        m_late = std::make_unique<LateServer>();
        // The handler runs on a server thread, so it holds its own copies of the future and the
        // clip and touches nothing of the fixture.
        m_late->server.Routes().Get("/res/audio/late.wav", [opened = m_late->opened, wav = Wav(0.5)](
                                                               const httplib::Request&, httplib::Response& response) {
            // The limit keeps a server thread from hanging for good if the gate is never opened.
            opened.wait_for(std::chrono::seconds(30));
            response.set_content(std::string(wav.begin(), wav.end()), "audio/wav");
        });
        m_late->server.Start();
        // "audio/late.wav" is appended to this, which gives the route registered above.
        Render::Request::resourceBaseUrl = m_late->server.Url("/res/");
    }
    // Opens the gate and runs frames until the clip was handed over, and a few more.
    bool DeliverLateClip()
    {
        m_late->Open();
        // The cache file is written in the same main-thread step that hands the clip over.
        const std::filesystem::path cache = Render::Request::CacheFilePath("audio/late.wav");
        // The file also appears when the element has ended in the meantime, so it marks the
        // arrival even where no sound will follow.
        if (!RunUntilNetwork([&] { return std::filesystem::exists(cache); }))
            return false;
        // Time for a play to begin and for the device to mix some of it.
        Frames(5);
        return true;
    }

    static Render::Structs::Game::Job AudioJob(const std::string& json)
    {
        return Render::Structs::RecordFromJson<Render::Structs::Game::Job>(Json::parse(json), "job");
    }

    // As fractions of full scale these are 0.488 and 0.183, far enough apart for Level to tell
    // which clip is sounding.
    static constexpr int16_t ThemeLevel = 16000;
    static constexpr int16_t BattleLevel = 6000;

    Platform::Audio::NullAudioDevice device;
    TestFiles::TempDir m_dir;
    ZoSceneHelper::Maker m_previousMusic;
    Platform::Engine::HookId m_deviceHook = 0;
    // Read when the fixture is constructed, before a test can change it.
    std::string m_resourceBaseUrl = Render::Request::resourceBaseUrl;
    std::unique_ptr<LateServer> m_late;
};

// A 16-bit sample is scaled by 32768, so the clips peak at about 0.488 at full volume.
constexpr float ClipLevel = 16000.0f / 32768.0f;

TEST_F(ZoAudioTest, VolumeIsTheRecordsVolumeTimesTheChannelLimitedToOne)
{
    struct Case {
        const char* id;
        float expected;
    };
    StartWith(R"([{"_cid": "half", "type": "music", "url": "audio/c1.wav", "volume": "0.5"},
                  {"_cid": "loud", "type": "sound", "url": "audio/c2.wav", "volume": "2"},
                  {"_cid": "none", "type": "voice", "url": "audio/c3.wav"},
                  {"_cid": "blank", "type": "music", "url": "audio/c4.wav", "volume": " "},
                  {"_cid": "text", "type": "sound", "url": "audio/c5.wav", "volume": "vol=0.25"}])",
              "[]", {{"sys.env.music.1", 0.8}, {"sys.env.sound.1", 1.0}, {"sys.env.voice.1", 0.6}});
    // 0.5 x 0.8 = 0.4; 2 x 1.0 is cut to 1; a missing or blank volume counts as 1 and leaves the
    // channel's 0.6 or 0.8; from "vol=0.25" the number inside the text is taken.
    const std::vector<Case> cases = {{"half", 0.4f}, {"loud", 1.0f}, {"none", 0.6f}, {"blank", 0.8f}, {"text", 0.25f}};
    for (const Case& each : cases) {
        const auto audio = Audio("s1", each.id);
        ASSERT_TRUE(audio && audio->GetAudioSource()) << each.id;
        audio->Play();
        EXPECT_TRUE(audio->GetAudioSource()->IsPlaying()) << each.id;
        EXPECT_NEAR(audio->GetAudioSource()->Volume(), each.expected, 1e-5) << each.id;
        EXPECT_NEAR(audio->AudioConfig().newVolume, each.expected, 1e-5) << each.id;
        // Silences this one before the next, so the level measured at the end comes from a single
        // clip.
        audio->Stop();
    }
    // The channel is read again at the next render.
    ASSERT_TRUE(Render::Models::Db::Set("sys.env.music.1", Json(0.4)));
    const auto half = Audio("s1", "half");
    // 0.5 from the record times the new 0.4 gives 0.2.
    half->Render(std::nullopt, false, false);
    half->Play();
    Frames(1);
    // Measured in the mixed output, about 0.098, so the volume is shown to reach the samples and
    // not just the source's own field.
    EXPECT_NEAR(Level(), 0.2f * ClipLevel, 1e-3);
}

// The sys command of a channel reaches the playing music of that channel and no other kind.
TEST_F(ZoAudioTest, AChannelCommandSetsTheVolumeOfThePlayingSourcesOfItsKind)
{
    StartWith(R"([{"_cid": "m", "type": "music", "url": "audio/long.wav", "volume": "1"},
                  {"_cid": "v", "type": "voice", "url": "audio/c1.wav", "volume": "1"}])",
              R"([{"_cid": "after", "type": "music", "url": "audio/c2.wav"}])");
    const auto music = Audio("s1", "m");
    ASSERT_TRUE(music && music->GetAudioSource());
    music->Play();
    Frames(1);
    ASSERT_TRUE(music->IsSourcePlaying());
    const auto voice = Audio("s1", "v");
    ASSERT_TRUE(voice && voice->GetAudioSource());
    EXPECT_FALSE(voice->IsSourcePlaying()) << "a voice never started is not playing";
    // The job runs detached, with nobody waiting for it; the two frames after it give it time to
    // take effect.
    app->currentZoScene
        ->RunJobsAsync(std::vector<Render::Structs::Game::Job> {Render::Structs::RecordFromJson<Render::Structs::Game::Job>(
            Json::parse(R"({"type": "sys", "command": "music", "args": {"volume": "0.25"}})"))})
        .Detach();
    Frames(2);
    EXPECT_NEAR(music->GetAudioSource()->Volume(), 0.25f, 1e-5);
    EXPECT_NEAR(voice->GetAudioSource()->Volume(), 1.0f, 1e-5) << "the voice channel is untouched";
}

// The clip lasts 5 s, so whatever silences it within these few frames is not its own end.
TEST_F(ZoAudioTest, MusicPlaysOnAcrossASceneChangeOnItsOwnNodeOutsideTheScene)
{
    StartWith(R"([{"_cid": "a1", "type": "music", "url": "audio/long.wav", "autoplay": "true"}])");
    const auto audio = Audio("s1", "a1");
    ASSERT_TRUE(audio);
    ASSERT_TRUE(audio->GetGameObject().Get());
    EXPECT_EQ(audio->GetGameObject()->Name(), "ZoAudio:music-a1");
    // A node without a parent is not taken down along with the scene's tree.
    EXPECT_EQ(audio->GetGameObject()->Parent(), nullptr);
    Click();
    Frames(10);
    ASSERT_EQ(Current(), "s2");
    EXPECT_TRUE(audio->GetAudioSource() && audio->GetAudioSource()->IsPlaying());
    EXPECT_GT(Level(), 0.1f);
    EXPECT_EQ(App::audios.size(), 1u);
    // Stopped now, while its scene is gone: it leaves the App and frees its URL.
    audio->Stop();
    // Being stopped is not enough to leave; an element whose scene is still current stays
    // registered, as the fade-out test shows.
    EXPECT_TRUE(App::audios.empty());
    EXPECT_FALSE(App::UrlZoAudioDic.contains("audio/long.wav"));
    // The test still holds the element, yet its node is gone.
    EXPECT_FALSE(audio->GetGameObject().Get());
}

// Unlike the animation's setting, "repeat" here counts all plays: 3 gives three ends. Zero, a
// blank and a text without a number give one play, and -1 goes on without end.
TEST_F(ZoAudioTest, RepeatCountsTotalPlaysAndEveryPlayEndsOnTheClock)
{
    struct Case {
        const char* id;
        // 2 s hold eight plays of 0.25 s, but a restart can cost a frame. At 16 frames a play, 120
        // frames hold seven, so the endless case is checked as a minimum.
        size_t eachCompletes; // after 2 s of 0.25 s plays
        size_t completes;
    };
    StartWith(R"([{"_cid": "three", "type": "music", "url": "audio/c1.wav", "repeat": "3"},
                  {"_cid": "zero", "type": "music", "url": "audio/c2.wav", "repeat": "0"},
                  {"_cid": "text", "type": "music", "url": "audio/c3.wav", "repeat": "x"},
                  {"_cid": "blank", "type": "music", "url": "audio/c4.wav", "repeat": ""},
                  {"_cid": "endless", "type": "music", "url": "audio/c5.wav", "repeat": "-1"}])");
    const std::vector<Case> cases = {{"three", 3, 1}, {"zero", 1, 1}, {"text", 1, 1}, {"blank", 1, 1}, {"endless", 7, 0}};
    // Sized once and never grown: Attach stores the address of each log in the element's handlers,
    // and a reallocation would leave them pointing at freed memory.
    std::vector<EventLog> logs(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto audio = Audio("s1", cases[i].id);
        ASSERT_TRUE(audio) << cases[i].id;
        logs[i].Attach(*audio);
        audio->Play();
    }
    Frames(120);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& each = cases[i];
        if (each.completes == 0) {
            EXPECT_GE(logs[i].Count("each"), each.eachCompletes) << each.id;
            EXPECT_TRUE(Audio("s1", each.id)->IsPlaying()) << each.id;
        } else {
            EXPECT_EQ(logs[i].Count("each"), each.eachCompletes) << each.id;
        }
        // The endless one must never report completion, however many plays have ended.
        EXPECT_EQ(logs[i].Count("complete"), each.completes) << each.id;
    }
}

TEST_F(ZoAudioTest, AStartDelayIsSilentButPlayingAndARepeatDelayWaitsBetweenPlays)
{
    // "500ms" is read as 500, with the unit ignored.
    StartWith(R"([{"_cid": "a1", "type": "music", "url": "audio/quarter.wav", "delay": "500ms",
                   "repeat": "2", "repeatDelay": "250"}])");
    const auto audio = Audio("s1", "a1");
    EventLog log;
    log.Attach(*audio);
    audio->Play();
    Frames(20); // 333 ms: inside the delay
    EXPECT_TRUE(audio->GetAudioSource()->IsPlaying());
    EXPECT_EQ(Level(), 0.0f);
    // The start event belongs to the play call, not to the first audible sample.
    EXPECT_TRUE(log.events == std::vector<std::string>({"start"}));
    Frames(20); // 667 ms: the first play sounds
    EXPECT_GT(Level(), 0.1f);
    Frames(10); // 833 ms: the first play ended at 750 ms, the repeat waits 250 ms
    EXPECT_EQ(log.Count("each"), 1u);
    EXPECT_EQ(Level(), 0.0f);
    Frames(13); // 1050 ms: the second play sounds (the first end was seen on the frame after 750 ms)
    EXPECT_GT(Level(), 0.1f);
    // 90 frames, 1500 ms in all. The second play ends near 1270 ms, and what remains would show a
    // third.
    Frames(27);
    EXPECT_EQ(log.Count("each"), 2u);
    EXPECT_EQ(log.Count("complete"), 1u);
    EXPECT_TRUE(audio->IsCompleted());
}

TEST_F(ZoAudioTest, FadeInRunsFromThePlayCallAndFadeOutLowersThenStops)
{
    // The delay takes the first half of the fade-in, so sound begins at half volume and not at
    // zero.
    StartWith(R"([{"_cid": "a1", "type": "music", "url": "audio/long.wav", "volume": "0.8", "delay": "500",
                   "fadeIn": {"isActive": "true", "duration": "1000"},
                   "fadeOut": {"isActive": "true", "duration": "1000"}}])");
    const auto audio = Audio("s1", "a1");
    EventLog log;
    log.Attach(*audio);
    audio->Play();
    Platform::Audio::AudioSource* source = audio->GetAudioSource();
    EXPECT_EQ(source->Volume(), 0.0f);
    Frames(30); // half of the fade-in, of which the start delay took 500 ms
    // 500 of 1000 ms gives half of 0.8. A frame moves the volume by about 0.013, so the tolerance
    // covers two frames.
    EXPECT_NEAR(source->Volume(), 0.4f, 0.03f);
    // 70 frames are 1167 ms, past the end of the fade-in.
    Frames(40);
    EXPECT_NEAR(source->Volume(), 0.8f, 1e-5);
    audio->Stop();
    EXPECT_TRUE(source->IsPlaying()) << "the fade-out ends the play";
    Frames(15);
    // 250 ms into the fade-out: three quarters of 0.8 are left.
    EXPECT_NEAR(source->Volume(), 0.6f, 0.03f);
    audio->Pause(); // a stopped element does not pause: the fade-out goes on
    EXPECT_FALSE(audio->IsPaused());
    // 65 frames since the stop, 1083 ms, just past the fade-out of 1000.
    Frames(50);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Volume(), 0.0f);
    EXPECT_EQ(log.Count("stop"), 1u);
    // Being stopped is not an end of the clip, so no play is counted.
    EXPECT_EQ(log.Count("each"), 0u);
    // An element of the current scene stays registered and a new play is not faded out.
    ASSERT_EQ(App::audios.size(), 1u);
    audio->Play();
    // Long enough for a whole new fade-in, and for a leftover of the old fade-out to pull the
    // volume down if there were one.
    Frames(70);
    EXPECT_NEAR(source->Volume(), 0.8f, 1e-5);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(ZoAudioTest, PauseFreezesThePlayAndItsFadeResumeContinuesItStopEndsIt)
{
    StartWith(R"([{"_cid": "a1", "type": "music", "url": "audio/half.wav",
                   "fadeIn": {"isActive": "true", "duration": "400"}}])");
    const auto audio = Audio("s1", "a1");
    EventLog log;
    log.Attach(*audio);
    audio->Invoke("play", {});
    // 200 ms in, both the 400 ms fade and the 500 ms clip are under way, so the pause has to hold
    // both.
    Frames(12);
    const float volume = audio->GetAudioSource()->Volume();
    const double time = audio->GetAudioSource()->Time();
    audio->Invoke("pause", {});
    // A full second, more than the clip and the fade have left, so either one running on would be
    // seen.
    Frames(60);
    EXPECT_EQ(audio->GetAudioSource()->Volume(), volume);
    EXPECT_DOUBLE_EQ(audio->GetAudioSource()->Time(), time);
    EXPECT_EQ(log.Count("each"), 0u) << "a paused clip has not ended";
    audio->Invoke("resume", {});
    // 300 ms of the clip are left, which is 18 frames.
    Frames(30);
    EXPECT_EQ(log.Count("each"), 1u);
    EXPECT_EQ(log.Count("complete"), 1u);
    audio->Invoke("play", {});
    Frames(5);
    audio->Invoke("stop", {});
    EXPECT_FALSE(audio->GetAudioSource()->IsPlaying());
    // A stopped element cannot be resumed: the source stays silent, and the list below has no
    // second "resume".
    audio->Invoke("resume", {});
    EXPECT_FALSE(audio->GetAudioSource()->IsPlaying());
    EXPECT_TRUE(log.events == std::vector<std::string>(
                                  {"start", "pause", "resume", "each", "complete", "start", "stop"}));
}

TEST_F(ZoAudioTest, ItsListsActOnTheOtherAudioObjectsButNeverOnItself)
{
    // "missing" names no element, and an entry like that must do no harm to the rest.
    StartWith(R"([{"_cid": "bgm", "type": "music", "url": "audio/long.wav", "autoplay": "true"},
                  {"_cid": "fx", "type": "music", "url": "audio/long.wav", "autoplay": "true"},
                  {"_cid": "a1", "type": "music", "url": "audio/quarter.wav", "repeat": "2",
                   "stopTypeList": ["music"], "pauseList": ["missing"]}])");
    const auto bgm = Audio("s1", "bgm");
    const auto self = Audio("s1", "a1");
    ASSERT_TRUE(bgm && self);
    // Both use long.wav and so share one source; the test accepts either of them as the one
    // playing.
    ASSERT_TRUE(bgm->IsPlaying() || Audio("s1", "fx")->IsPlaying());
    EventLog log;
    log.Attach(*self);
    self->Play();
    EXPECT_FALSE(bgm->IsPlaying());
    EXPECT_FALSE(Audio("s1", "fx")->IsPlaying());
    // 667 ms, enough for two plays of 250 ms. Had it stopped itself through its own type, neither
    // would have ended.
    Frames(40);
    EXPECT_EQ(log.Count("each"), 2u) << "its own repeats survive its stop list";
    EXPECT_EQ(log.Count("complete"), 1u);
}

// The audio job of the scene helper, which also carries an element's own lists: it reaches every
// registered audio object that its list names, except the one it is run for.
TEST_F(ZoAudioTest, AnAudioJobReachesTheNamedAudioObjectsButTheOneLeftOut)
{
    struct Case {
        const char* job;
        const char* leftOut; // "" for none
        std::vector<std::string> states; // of a, b and v afterwards
    };
    // The same type list runs with and without an exception, which spares "a" in one case only. In
    // the last case the action and the list in the payload don't match, so nothing is touched: the
    // action decides which list is read.
    const std::vector<Case> cases = {
        {R"({"action": "stopTypeList", "payload": {"stopTypeList": ["music"]}})", "a", {"playing", "stopped", "playing"}},
        {R"({"action": "stopTypeList", "payload": {"stopTypeList": ["music"]}})", "", {"stopped", "stopped", "playing"}},
        {R"({"action": "stopList", "payload": {"stopList": ["a", "v"]}})", "a", {"playing", "playing", "stopped"}},
        {R"({"action": "pauseList", "payload": {"pauseList": ["a", "b"]}})", "b", {"paused", "playing", "playing"}},
        {R"({"action": "stopList", "payload": {"pauseList": ["a"]}})", "", {"playing", "playing", "playing"}},
    };
    StartWith(R"([{"_cid": "a", "type": "music", "url": "audio/c1.wav"},
                  {"_cid": "b", "type": "music", "url": "audio/c2.wav"},
                  {"_cid": "v", "type": "voice", "url": "audio/c3.wav"}])");
    const std::vector<std::shared_ptr<ZoAudio>> audios = {Audio("s1", "a"), Audio("s1", "b"), Audio("s1", "v")};
    const auto state = [](const ZoAudio& audio) {
        if (audio.IsStopped())
            return std::string("stopped");
        if (audio.IsPaused())
            return std::string("paused");
        // "playing" needs the element and its source to agree. "idle" stands for all else, and no
        // case expects it.
        return std::string(audio.IsPlaying() && audio.GetAudioSource()->IsPlaying() ? "playing" : "idle");
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.job) + " leaving out " + each.leftOut);
        for (const auto& audio : audios) {
            ASSERT_TRUE(audio && audio->GetAudioSource());
            // A new play clears what the case before did. No frames run inside the loop, so the
            // short clips cannot end on their own and spoil a state.
            audio->Play();
        }
        const std::string leftOut = each.leftOut;
        // The null pointer means that nobody is left out.
        ZoSceneHelper::RunAudioJob(AudioJob(each.job), leftOut.empty() ? nullptr : Audio("s1", leftOut).get());
        std::vector<std::string> states;
        for (const auto& audio : audios)
            states.push_back(state(*audio));
        EXPECT_EQ(states, each.states);
    }
}

TEST_F(ZoAudioTest, ElementsOfOneUrlShareOneSourceAndOnlyTheStarterFollowsIt)
{
    // The first element loops for ever and the second plays once, so the repeat count in force
    // shows whose settings the shared source follows.
    const std::string music = R"([{"_cid": "m", "type": "music", "url": "audio/half.wav", "autoplay": "true",
                                   "repeat": "-1"}])";
    const std::string other = R"([{"_cid": "n", "type": "music", "url": "audio/half.wav", "autoplay": "true",
                                   "repeat": "1"}])";
    StartWith(music, other);
    const auto first = Audio("s1", "m");
    ASSERT_TRUE(first);
    EventLog firstLog;
    firstLog.Attach(*first);
    // Still used after the first element has ended; it stays valid because the second one holds
    // the same source.
    Platform::Audio::AudioSource* source = first->GetAudioSource();
    Click();
    Frames(10);
    ASSERT_EQ(Current(), "s2");
    const auto second = Audio("s2", "n");
    ASSERT_TRUE(second) << "a later element of the same URL is registered too";
    EXPECT_EQ(second->GetAudioSource(), source);
    EXPECT_TRUE(second->IsStarter());
    // The first one's scene is gone: stopped without events, it left the App.
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(App::audios.size(), 1u);
    // The log was attached before the click, so a stop event during the handover would be in it.
    EXPECT_EQ(firstLog.Count("stop"), 0u);
    EventLog secondLog;
    secondLog.Attach(*second);
    // 667 ms, past the end of the half-second clip.
    Frames(40);
    EXPECT_EQ(secondLog.Count("complete"), 1u) << "the starter's own repeat count follows the clip";
    EXPECT_FALSE(source->IsPlaying()) << "the first one's endless loop is over";
    // The URL now leads to the later element, although the first one was registered under it
    // before.
    EXPECT_EQ(App::UrlZoAudioDic.at("audio/half.wav"), second);
}

TEST_F(ZoAudioTest, AnElementMadeAgainInItsSceneReplacesTheRegisteredOneAndKeepsThePlay)
{
    StartWith(R"([{"_cid": "m", "type": "music", "url": "audio/long.wav", "autoplay": "true"}])");
    const auto first = Audio("s1", "m");
    Platform::Audio::AudioSource* source = first->GetAudioSource();
    Frames(5);
    // Taken before the element is replaced; a restarted clip would report a smaller time.
    const double time = source->Time();
    Render::Structs::Game::Element record = first->RawConfig();
    // Same scene and same id, which makes this a replacement and not a second element.
    const auto again = std::dynamic_pointer_cast<ZoAudio>(ZoAudio::Create(*app->currentZoScene, record));
    ASSERT_TRUE(again);
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(App::audios.size(), 1u);
    EXPECT_EQ(again->GetAudioSource(), source);
    // The new element takes over the role of starter along with the source, so the clip's end will
    // be reported to it.
    EXPECT_TRUE(again->IsPlaying() && again->IsStarter());
    EXPECT_GE(source->Time(), time) << "the clip was not restarted";
    EXPECT_TRUE(again->GetGameObject().Get());

    // Made again with the URL of another element: the old one goes, the new one shares the other's
    // source.
    const auto other = std::dynamic_pointer_cast<ZoAudio>(
        ZoAudio::Create(*app->currentZoScene, Render::Structs::RecordFromJson<Render::Structs::Game::Element>(
                                                  Json::parse(R"({"_cid": "h", "type": "music", "url": "audio/half.wav"})"),
                                                  "record")));
    // The id stays and only the URL changes, so "again" is replaced and its clip is left without a
    // user.
    record.url = "audio/half.wav";
    const auto moved = std::dynamic_pointer_cast<ZoAudio>(ZoAudio::Create(*app->currentZoScene, record));
    ASSERT_TRUE(other && moved);
    EXPECT_TRUE(again->IsDestroyed());
    EXPECT_EQ(moved->GetAudioSource(), other->GetAudioSource());
    // "h" and the moved "m" are two registered elements on one source.
    EXPECT_EQ(App::audios.size(), 2u);
    EXPECT_FALSE(App::UrlZoAudioDic.contains("audio/long.wav"));
}

// Two kinds of failure are covered. A clip that cannot be had leaves an element that counts as
// completed, so that nothing waits for its end, while bad numbers in the settings fall back to
// none and the clip still plays.
TEST_F(ZoAudioTest, BadInputIsSilentWithoutEventsAndNeverWaitedFor)
{
    StartWith(R"([{"_cid": "v1", "type": "voice", "url": "audio/missing.wav", "autoplay": "true"},
                  {"_cid": "v2", "type": "voice", "url": "audio/broken.wav", "autoplay": "true"},
                  {"_cid": "m1", "type": "music", "url": "audio/quarter.wav", "autoplay": "true",
                   "delay": "soon", "repeat": "many", "repeatDelay": "later",
                   "fadeIn": {"isActive": "true", "duration": "slow"},
                   "fadeOut": {"isActive": "true", "duration": "1e9x"}},
                  {"_cid": "none", "type": "music", "url": ""}])");
    for (const char* id : {"v1", "v2"}) {
        const auto voice = Audio("s1", id);
        ASSERT_TRUE(voice) << id;
        EventLog log;
        log.Attach(*voice);
        voice->Play();
        voice->Pause();
        voice->Stop();
        // Play, pause and stop were all called on an element without a clip, and none may raise
        // its event.
        EXPECT_TRUE(log.events.empty()) << id;
        EXPECT_TRUE(voice->IsCompleted()) << id;
    }
    EXPECT_FALSE(Audio("s1", "none")) << "no element for a blank URL";
    const auto music = Audio("s1", "m1");
    EXPECT_EQ(music->GetAudioSource()->Volume(), 1.0f) << "no fade-in of a duration that is no number";
    EXPECT_GT(Level(), 0.1f) << "no start delay";
    // 333 ms cover the quarter-second clip once; with "many" read as more plays it would not be
    // completed yet.
    Frames(20);
    EXPECT_TRUE(music->IsCompleted());
    music->Play();
    music->Stop(); // a fade-out of a duration that is no number stops at once
    // Had the digits of "1e9x" been taken as a duration, the source would still be fading.
    EXPECT_FALSE(music->GetAudioSource()->IsPlaying());
}

TEST_F(ZoAudioTest, AFrameStepPostedBeforeTheEndFindsTheElementGone)
{
    StartWith(R"([{"_cid": "m", "type": "music", "url": "audio/quarter.wav", "autoplay": "true",
                   "fadeOut": {"isActive": "true", "duration": "100"}}])");
    const auto audio = Audio("s1", "m");
    EventLog log;
    log.Attach(*audio);
    // The fade-out of 100 ms keeps the play going, so there is still work for a frame step to do.
    audio->Stop();
    audio->Update(); // posted, then the element ends before the queue runs
    // The test's own pointer keeps the object in memory, so the posted step meets an ended element
    // and not a freed one.
    audio->Destroy();
    Frames(10);
    EXPECT_EQ(audio->GetAudioSource(), nullptr);
    // Raised by the stop call itself, since the fade-out never got to its end.
    EXPECT_EQ(log.Count("stop"), 1u);
    EXPECT_EQ(log.Count("each"), 0u);
}

// Archives off: the clip comes from the resource server, which answers only once the element has
// ended (as when the story starts again during the download).
TEST_F(ZoAudioTest, AClipArrivingAfterTheElementEndedIsDroppedAndALaterElementLoadsItAfresh)
{
    ServeLateClip();
    StartWith(R"([{"_cid": "m", "type": "music", "url": "audio/late.wav", "autoplay": "true"}])",
              R"([{"_cid": "n", "type": "music", "url": "audio/late.wav", "autoplay": "true"}])");
    const auto ended = Audio("s1", "m");
    ASSERT_TRUE(ended && ended->GetAudioSource());
    // The source exists from the start and only its clip is missing, so an element can be set up,
    // and ended, before the download is done.
    EXPECT_FALSE(ended->GetAudioSource()->Clip()) << "still downloading";
    EventLog log;
    log.Attach(*ended);
    // Ends the element with its request still held at the server.
    ZoAudio::RemoveFromApp("s1", "m");
    ASSERT_TRUE(ended->IsDestroyed());

    ASSERT_TRUE(DeliverLateClip());
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(ended->IsPlaying());
    EXPECT_EQ(ended->GetAudioSource(), nullptr);
    EXPECT_TRUE(App::audios.empty());
    EXPECT_FALSE(App::UrlZoAudioDic.contains("audio/late.wav")) << "the URL does not name the ended element again";
    EXPECT_EQ(Level(), 0.0f);

    Click();
    // The clip lasts 30 frames, so it is still sounding after these 15 at most.
    Frames(5);
    ASSERT_EQ(Current(), "s2");
    const auto later = Audio("s2", "n");
    ASSERT_TRUE(later && later->GetAudioSource());
    EXPECT_TRUE(later->IsPlaying() && later->GetAudioSource()->IsPlaying());
    EXPECT_GT(Level(), 0.1f);
    EXPECT_EQ(App::UrlZoAudioDic.at("audio/late.wav"), later);
    // The dropped clip was still written to the cache, so the download was not wasted.
    EXPECT_EQ(m_late->server.Requests(), 1) << "the later element reads the cached file";
}

// The element made again in its scene while its clip downloads (the scene shown anew) takes the
// place and the output of the one that asked for the clip, so the clip is its.
TEST_F(ZoAudioTest, AClipArrivingAfterTheElementWasMadeAgainPlaysForTheNewOne)
{
    ServeLateClip();
    StartWith(R"([{"_cid": "m", "type": "music", "url": "audio/late.wav", "autoplay": "true"}])");
    const auto first = Audio("s1", "m");
    ASSERT_TRUE(first && first->GetAudioSource());
    EventLog firstLog;
    firstLog.Attach(*first);
    // Made while the first request is held back, so the new element has to take over a download
    // that it did not start.
    const auto again = std::dynamic_pointer_cast<ZoAudio>(ZoAudio::Create(*app->currentZoScene, first->RawConfig()));
    ASSERT_TRUE(again);
    ASSERT_TRUE(first->IsDestroyed());
    EXPECT_FALSE(again->GetAudioSource()->Clip()) << "still downloading";

    ASSERT_TRUE(DeliverLateClip());
    EXPECT_TRUE(again->IsPlaying() && again->GetAudioSource()->IsPlaying());
    EXPECT_GT(Level(), 0.1f);
    EXPECT_EQ(App::UrlZoAudioDic.at("audio/late.wav"), again);
    // The ended element hears nothing of the clip it asked for.
    EXPECT_TRUE(firstLog.events.empty());
    // The new element joined the pending download and did not ask a second time.
    EXPECT_EQ(m_late->server.Requests(), 1);
}

// A walk through tests/fixtures/games/mainroad/music.json: the theme of the first scene plays on
// into the scene that saves, the next scene's battle music stops it, and the load of that save
// brings the theme back.
TEST_F(ZoAudioTest, ASavedGamesMusicPlaysAgainAfterALoad)
{
    // Each check of Level below allows 0.001, while the two levels are 0.3 apart, so a match names
    // the clip.
    constexpr float Theme = ThemeLevel / 32768.0f;
    constexpr float Battle = BattleLevel / 32768.0f;
    StartWithSettings(Fixture("music.json"), {{"sys.env.music.1", 1.0}});
    Frames(3);
    ASSERT_EQ(Current(), "intro");
    Frames(1);
    EXPECT_NEAR(Level(), Theme, 1e-3);

    Click();
    Frames(10);
    ASSERT_EQ(Current(), "saved");
    // 40 frames are 667 ms, which leaves room after those 500.
    Frames(40); // the slot is written 500 ms after the command
    const std::optional<Json> row = Render::Models::Db::GetSaveByKey("slot1");
    ASSERT_TRUE(row);
    ASSERT_EQ((*row)["sounds"].size(), 1u);
    // The save names the playing sound by its URL, which is what the load needs to bring it back.
    EXPECT_EQ((*row)["sounds"][0]["url"], "audio/theme.wav");
    EXPECT_NEAR(Level(), Theme, 1e-3) << "the theme plays on across the scene change";

    Click();
    Frames(10);
    ASSERT_EQ(Current(), "battle");
    EXPECT_FALSE(ZoAudio::GetZoAudioByUrl("audio/theme.wav")) << "stopped while its scene is gone, it left the App";
    // The exact level also shows that the theme is silent; both together would be louder.
    EXPECT_NEAR(Level(), Battle, 1e-3);

    Click();
    Frames(10);
    ASSERT_EQ(Current(), "saved") << "the load goes to the scene of the save";
    const auto theme = ZoAudio::GetZoAudioByUrl("audio/theme.wav");
    ASSERT_TRUE(theme);
    EXPECT_TRUE(theme->IsPlaying() && theme->IsSourcePlaying());
    EXPECT_FALSE(ZoAudio::GetZoAudioByUrl("audio/battle.wav")) << "the load stopped every sound first";
    EXPECT_NEAR(Level(), Theme, 1e-3);
    // The theme lasts 1 s, or 60 frames. With the 10 before, this passes its end, so the sound can
    // only come from another play.
    Frames(60);
    EXPECT_NEAR(Level(), Theme, 1e-3) << "with its repeats";
}

TEST_F(ZoAudioTest, PlaysThroughTheRealDeviceOnTheDummyDriver)
{
    // Without a session bus, the audio subsystem would start one through the X display; the dummy
    // driver needs neither.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Copied into a string before the variable is removed, since the pointer from getenv need not
    // stay valid afterwards.
    const std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    auto opened = Platform::Audio::SdlAudioDevice::Open();
    ASSERT_TRUE(opened) << opened.Error();
    auto real = std::move(opened).Value();
    // Takes the place of the null device for this test, and must do so before the story makes its
    // element.
    ZoAudio::SetOutputDevice(real.get());
    StartWith(R"([{"_cid": "m", "type": "music", "url": "audio/long.wav", "autoplay": "true", "volume": "0.5"}])");
    const auto audio = Audio("s1", "m");
    ASSERT_TRUE(audio && audio->GetAudioSource());
    EXPECT_TRUE(audio->GetAudioSource()->IsPlaying());
    EXPECT_FLOAT_EQ(audio->GetAudioSource()->Volume(), 0.5f);
    audio->Stop();
    // There is no fade-out in the record, so the stop takes effect at once, without a frame.
    EXPECT_FALSE(audio->GetAudioSource()->IsPlaying());
    // Every audio object ends (and drops its source) before the device closes.
    for (const App::ElementPtr& each : std::vector(App::audios))
        each->Destroy();
    App::audios.clear();
    EXPECT_EQ(audio->GetAudioSource(), nullptr);
    // Put back before the real device is closed, so the shared setting never points at a destroyed
    // one.
    ZoAudio::SetOutputDevice(&device);
    real.reset();
    unsetenv("SDL_AUDIODRIVER");
    // Restored only if it had a value, since setting an empty one would differ from leaving it
    // unset.
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
}

} // namespace
} // namespace StoryTesting
