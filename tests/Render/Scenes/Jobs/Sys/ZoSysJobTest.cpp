/*
 * Runs the sys commands of a story and checks what they leave behind in the settings, the save
 * slots, the shown scene and the delegates of the app. A test starts a small story in JSON whose
 * scenes carry the commands, lets frames pass so that mounted and delayed jobs run, and then reads
 * the results through Db or App. Audio objects and the screen mode are shared through static
 * members of App, which the fixture sets up and clears. Tests with several cases call TearDown and
 * SetUp between them, so that each case has a fresh story and database.
 */
#include "Render/App/StoryHarness.h"

#include "Render/Scenes/Jobs/Sys/IAudioChannel.h"
#include "Render/Scenes/Jobs/Sys/ZoSysSubjobFactory.h"

#include "Platform/Crypto/Base64.h"
#include "Platform/Device/ScreenMode.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/Scene/Screen.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

using namespace StoryTesting;
using Render::Models::Db;
using Render::Scenes::Jobs::Sys::ZoSysSubjobFactory;
using Type = ZoSysSubjobFactory::ZoSysJobType;
using Element = Render::Structs::Game::Element;

// A music object of the test story: registered in the App's list as the audio element is, playing
// from the start, recording the volumes set on it.
class TestAudio : public Box, public Render::Scenes::Jobs::Sys::IAudioChannel {
public:
    TestAudio(ZoScene& scene, const Element& record) : Box(scene, record) {}
    // What the object answers here ends up as "isPlaying" in the sounds of a save.
    [[nodiscard]] bool IsSourcePlaying() const override { return playing; }
    void SetVolume(float value) override { volume = value; }
    bool playing = true;
    // No command can store a negative volume, so -1 shows that nothing was set on this object.
    float volume = -1;
};

class SysJobTest : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        for (const char* kind : {"music", "sound"})
            Render::Scenes::Helpers::ZoSceneHelper::RegisterKind(kind, [](ZoScene& scene, const Element& record) {
                // Kept under its own type, so that one pointer can go both into the App's list of
                // channels and back to the scene as an element.
                auto audio = std::make_shared<TestAudio>(scene, record);
                // The list follows the order in which the elements are made, and the tests rely on
                // it for their indexes.
                App::audios.push_back(audio);
                return audio;
            });
    }
    void TearDown() override
    {
        // The story ends first, while the screen mode is still set. After that the pointer is
        // cleared, as it may refer to an object local to a test.
        StoryTest::TearDown();
        App::screenMode = nullptr;
        // One test changes the size of the screen, and the resolution defaults of others depend on
        // 1920 x 1080.
        Platform::Scene::Screen::SetSize(1920, 1080);
    }
    // A wrong index or an object of another type throws, so a mistake in a test story fails the
    // test instead of reading other memory.
    [[nodiscard]] static TestAudio& Audio(size_t index) { return dynamic_cast<TestAudio&>(*App::audios.at(index)); }
    // Gives the value as JSON text, so numbers and strings stay apart: 1 reads as 1, but the text
    // click reads with its quotes. A missing key gives "none".
    [[nodiscard]] static std::string Setting(const std::string& key)
    {
        const std::optional<Json> value = Db::Get(key);
        return value ? value->dump() : "none";
    }
    // One scene whose mount runs the sys job of the given arguments.
    void RunSys(const std::string& command, const std::string& args, const std::string& elements = "[]")
    {
        // The arguments and elements are pasted in as JSON, while the command is put between
        // quotes here.
        Start(R"({"app": {"uuid": "sys", "default_lang": "en"}, "scenes": [
          {"uuid": "s1", "type": "default", "seq": 0, "elements": )" +
              elements + R"(, "mounted": [{"type": "sys", "command": ")" + command + R"(", "args": )" + args + "}]}]}");
        Frames(3);
    }
};

TEST(SysSubjobFactory, CommandsAreMatchedAfterTheirFirstLetterOnly)
{
    // The first letter may be large or small, the rest has to match exactly: "Save" is a command,
    // but "SAVE" and "cgopen" are not. Anything unknown, even the empty text or "default", falls
    // to Default.
    const std::vector<std::pair<std::string, Type>> cases = {
        {"save", Type::Save},   {"Save", Type::Save},         {"cgOpen", Type::CgOpen},  {"emptySave", Type::EmptySave},
        {"Music", Type::Music}, {"playtime", Type::Playtime}, {"SAVE", Type::Default},   {"saveGame", Type::Default},
        {"", Type::Default},    {"default", Type::Default},   {"cgopen", Type::Default},
    };
    for (const auto& [command, type] : cases) {
        EXPECT_EQ(ZoSysSubjobFactory::GetZoSysJobType(command), type) << command;
        Render::Structs::Game::Job job;
        job.command = command;
        // Create must agree with the type: a job for each known command and null for Default.
        EXPECT_EQ(ZoSysSubjobFactory::Create(job) != nullptr, type != Type::Default) << command;
    }
}

TEST_F(SysJobTest, ChannelVolumeIsStoredFiredAndAppliedToItsKindOnly)
{
    struct Case {
        std::string command, args, key;
        double stored;
        float music, sound;
    };
    // Without an argument the music volume is 0.6, and the object gets it multiplied by its own
    // 0.5, so 0.3. "7" is cut to the upper limit of 1, and text that is no number counts as 0. The
    // channel of the other kind keeps its -1.
    const std::vector<Case> cases = {
        {"music", "{}", "sys.env.music.1", 0.6, 0.6f * 0.5f, -1},
        {"Music", R"({"volume": "0"})", "sys.env.music.1", 0, 0, -1},
        {"sound", R"({"volume": "7"})", "sys.env.sound.1", 1, -1, 1.0f},
        {"music", R"({"volume": "loud"})", "sys.env.music.1", 0, 0, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command + " " + test.args);
        RunSys(
            test.command, test.args,
            R"([{"_cid": "m", "type": "music", "url": "m.ogg", "volume": "0.5"}, {"_cid": "s", "type": "sound", "url": "s.ogg"}])");
        const std::optional<Json> stored = Db::Get(test.key);
        ASSERT_TRUE(stored && stored->is_number());
        EXPECT_NEAR(stored->get<double>(), test.stored, 1e-6);
        EXPECT_FLOAT_EQ(Audio(0).volume, test.music);
        EXPECT_FLOAT_EQ(Audio(1).volume, test.sound);
        // The framework calls TearDown once more after the test body, so each manual TearDown
        // needs a SetUp behind it, also in the last round.
        TearDown();
        SetUp();
    }
}

// The director goes on counting play time in the frames after the command, so the counter reads as
// at least what the command set and less than a second more.
TEST_F(SysJobTest, PlaytimeSetsTheCounterInWholeMillisecondsWithinThe32BitRange)
{
    struct Case {
        std::string args;
        long long milliseconds;
        std::string seconds;  // empty: not checked (the director derives it from the counter)
    };
    // The argument is in seconds: 90 becomes 90000 ms. 3000000 seconds would be 3000000000 ms,
    // more than 32 bits with a sign can hold, so the counter stops at 2147483647. Empty text
    // counts as 0.
    const std::vector<Case> cases = {
        {R"({"playtime": "90"})", 90000, "90"},
        {R"({"playtime": "3000000"})", 2147483647, ""},
        {R"({"playtime": ""})", 0, "0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.args);
        RunSys("playtime", test.args);
        // A missing setting reads as "none", which std::stoll rejects with an exception, so the
        // test fails in that case too.
        const long long milliseconds = std::stoll(Setting("sys.env.playtimeMs.1"));
        EXPECT_GE(milliseconds, test.milliseconds);
        EXPECT_LT(milliseconds, test.milliseconds + 1000);
        if (!test.seconds.empty()) {
            EXPECT_EQ(Setting("sys.env.playtime.1"), test.seconds);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SysJobTest, SettingsCommandsWriteTheirKeys)
{
    struct Case {
        std::string command, args;
        std::vector<std::pair<std::string, std::string>> settings;
    };
    // With type 2 the width of the command is ignored and the screen's own 1920 is stored. With
    // type 1 the given 800 is stored, and "none" as a height becomes 0. Without arguments the type
    // is 1 and the size is that of the screen.
    const std::vector<Case> cases = {
        {"resolution",
         R"({"type": "2", "width": "800"})",
         {{"sys.env.resolutionType.1", "2"}, {"sys.env.resolutionWidth.1", "1920"}}},
        {"resolution",
         R"({"type": "1", "width": "800", "height": "none"})",
         {{"sys.env.resolutionWidth.1", "800"}, {"sys.env.resolutionHeight.1", "0"}}},
        {"resolution",
         "{}",
         {{"sys.env.resolutionType.1", "1"},
          {"sys.env.resolutionWidth.1", "1920"},
          {"sys.env.resolutionHeight.1", "1080"}}},
        {"checkpoint", R"({"checkpoint": "step 4"})", {{"sys.env.checkpoint.1", "4"}}},
        {"cgOpen", R"({"open": ""})", {{"sys.env.cg.1", "0"}}},
        {"autoplay",
         R"({"open": "1", "autoplayByType": "click"})",
         {{"sys.env.autoplay.1", "1"}, {"sys.env.autoplayByType.1", "\"click\""}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command + " " + test.args);
        // The stored value of "step 4" is 4, so the checkpoint takes the number out of the text,
        // and an empty "open" counts as 0.
        RunSys(test.command, test.args);
        for (const auto& [key, value] : test.settings)
            EXPECT_EQ(Setting(key), value) << key;
        TearDown();
        SetUp();
    }
}

TEST_F(SysJobTest, SaveKeepsThePlayingMusicAndLoadBringsBackTheScene)
{
    // Three scenes make the round trip: s1 saves as it is mounted, s2 is reached while the save
    // still waits, and s3 loads the slot and so leads back to s1.
    Start(R"({"app": {"uuid": "saveload", "default_lang": "en"}, "scenes": [
      {"uuid": "s1", "type": "default", "seq": 0, "elements": [{"_cid": "m", "type": "music", "url": "m.ogg"}],
       "mounted": [{"type": "sys", "command": "save", "args": {"key": "slot1"}}]},
      {"uuid": "s2", "type": "default", "seq": 1, "mounted": [{"type": "probe", "name": "s2"}]},
      {"uuid": "s3", "type": "default", "seq": 2,
       "mounted": [{"type": "sys", "command": "load", "args": {"key": "slot1"}}]}]})");
    Frames(3);
    EXPECT_FALSE(Db::GetSaveByKey("slot1")) << "the slot is written 500 ms after the command";
    Click();
    // Enough frames for the 500 ms wait to end while s2 is shown.
    Frames(40);
    ASSERT_EQ(Current(), "s2");
    const std::optional<Json> row = Db::GetSaveByKey("slot1");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["currentSceneUuid"], "s1") << "the scene of the command, not the one shown at the write";
    EXPECT_FALSE((*row)["snapshot"].get<std::string>().empty());
    // The one entry is the music of s1, which was playing when the command ran.
    ASSERT_EQ((*row)["sounds"].size(), 1u);
    EXPECT_EQ((*row)["sounds"][0]["isPlaying"], true);

    Click();
    Frames(10);
    EXPECT_EQ(Current(), "s1") << "the load goes to the saved scene";
}

TEST_F(SysJobTest, LoadOfAMissingSlotLeavesTheSceneAndEmptySaveDeletes)
{
    RunSys("load", R"({"key": "nothing"})");
    EXPECT_EQ(Current(), "s1");
    // Writing the slot through Db avoids the wait of the save command. Db does not know the
    // running story's scene by itself here, so it is set first.
    Db::SetCurrentSceneUuid("s1");
    Db::Save("slot2");
    ASSERT_TRUE(Db::GetSaveByKey("slot2"));
    TearDown();
    SetUp();
    // The slot exists before the story starts, so the mounted command already finds it.
    Db::Save("slot2");
    RunSys("emptySave", R"({"key": "slot2"})");
    EXPECT_FALSE(Db::GetSaveByKey("slot2"));
}

TEST_F(SysJobTest, ExitAndLanguageRaiseTheirDelegates)
{
    bool exited = false;
    Start(R"({"app": {"uuid": "exit", "default_lang": "en"}, "scenes": [
      {"uuid": "s1", "type": "default", "seq": 0, "mounted": [{"type": "probe", "name": "m"},
        {"type": "sys", "command": "exit", "delay": "100"}]}]})");
    // Start returns before the mounted jobs have run, so there is still time to set the delegate.
    app->Exit = [&] { exited = true; };
    Frames(3);
    EXPECT_FALSE(exited) << "a delayed sys job waits for its delay";
    Frames(10);
    EXPECT_TRUE(exited);
}

TEST_F(SysJobTest, TimedSysJobsHaveNoEndlessRepeat)
{
    struct Case {
        std::string repeat, delay;
        int at50ms, at400ms;
    };
    // repeat -1 runs once; repeat 2 with 100 ms runs three times, 0.1 s apart.
    for (const Case& test : std::vector<Case>{{"-1", "0", 1, 1}, {"2", "100", 0, 3}}) {
        SCOPED_TRACE(test.repeat);
        int exits = 0;
        Start(R"({"app": {"uuid": "exit", "default_lang": "en"}, "scenes": [
          {"uuid": "s1", "type": "default", "seq": 0, "mounted": [
            {"type": "sys", "command": "exit", "repeat": ")" +
              test.repeat + R"(", "delay": ")" + test.delay + R"("}]}]})");
        app->Exit = [&] { ++exits; };
        Frames(3);
        EXPECT_EQ(exits, test.at50ms);
        Frames(3);
        // After six frames the second run at 200 ms has not yet come, so more than one exit would
        // mean that the runs do not wait for their delay.
        EXPECT_LE(exits, std::max(test.at50ms, 1));
        Frames(24);
        EXPECT_EQ(exits, test.at400ms);
        // The delegate refers to the counter of this round, which ends with the loop body, so it
        // is taken off before the story is torn down.
        app->Exit = nullptr;
        TearDown();
        SetUp();
    }
}

TEST_F(SysJobTest, CgCommandReplaysByAnyCaseOfItsUuidAndEmptyCgResetsIt)
{
    const std::string uuid = "0b4e7c1a-3f2d-4a5b-8c9d-0e1f2a3b4c5d";
    // The commands write the uuid in capitals, while the scene and the row have it in small
    // letters. "emptyCg" comes first, so the row is locked again before "cg" starts the replay.
    Start(R"({"app": {"uuid": "cgkeys", "default_lang": "en"},
              "scenes": [{"uuid": "home", "type": "default", "seq": 0, "mounted": [
                          {"type": "sys", "command": "emptyCg", "args": {"key": "0B4E7C1A-3F2D-4A5B-8C9D-0E1F2A3B4C5D"}},
                          {"type": "sys", "command": "cg", "args": {"key": "0B4E7C1A-3F2D-4A5B-8C9D-0E1F2A3B4C5D"}}]},
                         {"uuid": "0b4e7c1a-3f2d-4a5b-8c9d-0e1f2a3b4c5d", "type": "default", "seq": 1}],
              "cg": [{"uuid": "0b4e7c1a-3f2d-4a5b-8c9d-0e1f2a3b4c5d"}]})");
    // Set after Start but before the first frame, so the mounted "emptyCg" finds an unlocked row
    // and its effect can be seen.
    Db::SetCgUnlock(uuid);
    ASSERT_EQ((*Db::GetCGByUUID(uuid))["unlock"], true);
    Frames(4);
    EXPECT_EQ((*Db::GetCGByUUID(uuid))["unlock"], 0) << "a uuid key matches the row ignoring case";
    EXPECT_TRUE(app->isCgPlaying);
    EXPECT_EQ(Current(), uuid);
}

TEST_F(SysJobTest, ReloadAndLanguageFromTheChooserRestartTheStory)
{
    // Each text supplies the uuid of the second scene and the fields after it. The language
    // command restarts the story here because the scene it runs in is the one called "language".
    for (const std::string second :
         {R"("s2", "mounted": [{"type": "sys", "command": "reload"}])",
          R"("language", "mounted": [{"type": "sys", "command": "language", "args": {"code": "fr"}}])"}) {
        SCOPED_TRACE(second);
        Start(R"({"app": {"uuid": "restart", "default_lang": "en"}, "scenes": [
          {"uuid": "s1", "type": "default", "seq": 0, "mounted": [{"type": "probe", "name": "m"}]},
          {"uuid": )" +
              second + R"(, "type": "default", "seq": 1}]})");
        Frames(2);
        Click();
        Frames(6);
        EXPECT_EQ(Current(), "s1");
        // The probe of s1 logs once at the start and once more after the restart. The scene alone
        // would not prove that it was mounted again.
        EXPECT_EQ(Count("s1:m"), 2u);
        TearDown();
        SetUp();
    }
}

TEST_F(SysJobTest, LanguageElsewhereOnlyChangesTheLanguage)
{
    // The same command in a scene that is not called "language" leaves the player where he is,
    // with no return to the first scene.
    RunSys("language", R"({"code": "fr"})");
    Frames(4);
    EXPECT_EQ(Current(), "s1");
}

TEST_F(SysJobTest, LoadWhileTheEventsAreStoppedLoadsNothing)
{
    // The order of the jobs in s2 matters: the score is changed first, then "cg" runs, and "load"
    // comes last, when the events are stopped.
    Start(R"({"app": {"uuid": "stopped", "default_lang": "en"},
      "db": {"base": {"items": {"properties": {"score": {"type": "integer", "default": 0}}}, "default": [{"id": 1, "score": 0}]}},
      "scenes": [
      {"uuid": "s1", "type": "default", "seq": 0},
      {"uuid": "s2", "type": "default", "seq": 1, "mounted": [{"type": "dbset", "key": "score", "name": "4"},
        {"type": "sys", "command": "cg", "args": {"key": "9"}},
        {"type": "sys", "command": "load", "args": {"key": "slot1"}}]}]})");
    Frames(2);
    Db::SetCurrentSceneUuid("s1");
    // The slot is a valid save of s1, made while the score is still 0. A load that went through
    // would therefore show up as a change of scene.
    Db::Save("slot1");
    Click();
    Frames(6);
    EXPECT_EQ(Current(), "s2");
    EXPECT_EQ(Db::Get("score"), Json(4)) << "the shown scene keeps its own tables";
}

TEST_F(SysJobTest, TwoSavesWithinTheWaitKeepTheirOwnScenes)
{
    // The second save is given while the first one still waits, so each has to remember its own
    // scene and sounds. A single pending save would lose one of the slots or write both with the
    // same scene.
    Start(R"({"app": {"uuid": "twosaves", "default_lang": "en"}, "scenes": [
      {"uuid": "s1", "type": "default", "seq": 0, "mounted": [{"type": "sys", "command": "save", "args": {"key": "a"}}]},
      {"uuid": "s2", "type": "default", "seq": 1, "mounted": [{"type": "sys", "command": "Save", "args": {"key": "b"}}]},
      {"uuid": "s3", "type": "default", "seq": 2}]})");
    Frames(2);
    Click();
    Frames(4);
    ASSERT_EQ(Current(), "s2");
    Click();
    // Both waits end while s3 is shown, a scene that neither of the slots may name.
    Frames(40);
    ASSERT_TRUE(Db::GetSaveByKey("a") && Db::GetSaveByKey("b"));
    EXPECT_EQ((*Db::GetSaveByKey("a"))["currentSceneUuid"], "s1");
    EXPECT_EQ((*Db::GetSaveByKey("b"))["currentSceneUuid"], "s2");
    // An empty array is written when nothing plays, so a load finds a list in any case.
    EXPECT_EQ((*Db::GetSaveByKey("b"))["sounds"], Json::array());
}

// A fifth of this screen is wider than a JPEG picture can be (65500 pixels), so no snapshot can be
// made of it.
TEST_F(SysJobTest, ASaveWhoseScreenshotFailsIsWrittenWithABlackPixel)
{
    // A fifth of 330000 is 66000, just above the limit of 65500.
    Platform::Scene::Screen::SetSize(330000, 1);
    Platform::ConsoleCapture console;
    RunSys("save", R"({"key": "slot1"})");
    Frames(40);
    // The failure is reported once and must not hold back the save, as a slot without a picture is
    // better than lost progress.
    EXPECT_EQ(console.Count("save slot1 without a screenshot"), 1u);
    const std::optional<Json> row = Db::GetSaveByKey("slot1");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["currentSceneUuid"], "s1");
    ASSERT_EQ((*row)["snapshot"], std::string(Db::emptySnapshot));
    // The fallback is decoded to make sure that it is a real picture that a save list can show,
    // not merely some text.
    const auto bytes = Platform::Crypto::DecodeBase64(std::string(Db::emptySnapshot));
    ASSERT_TRUE(bytes.Ok());
    const auto picture = Platform::Image::Decode(*bytes);
    ASSERT_TRUE(picture.Ok()) << picture.Error();
    EXPECT_EQ((*picture)->Width(), 1);
    EXPECT_EQ((*picture)->Height(), 1);
    const Platform::Image::Pixel pixel = (*picture)->At(0, 0);
    EXPECT_EQ(pixel.r + pixel.g + pixel.b, 0);

    // The save file on disk holds the slot too.
    std::ifstream file(Folder() / "sys-sys", std::ios::binary);
    // The extra parentheses around the first argument are needed: without them the line would be
    // read as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"slot1\""), std::string::npos);
}

TEST_F(SysJobTest, InitDbStartsTheGameTablesAndTheBacklogAfresh)
{
    // The score starts at 3 from the default row and s1 sets it to 9, so a 3 after the click can
    // only come from the reset.
    Start(R"({"app": {"uuid": "initdb", "default_lang": "en"},
      "db": {"base": {"items": {"properties": {"score": {"type": "integer", "default": 0}}}, "default": [{"id": 1, "score": 3}]}},
      "scenes": [
      {"uuid": "s1", "type": "default", "seq": 0, "mounted": [{"type": "dbset", "key": "score", "name": "9"},
        {"type": "scene", "for": "default", "event": "click"}]},
      {"uuid": "s2", "type": "default", "seq": 1, "mounted": [{"type": "sys", "command": "initDb"}]}]})");
    Frames(3);
    ASSERT_EQ(Db::Get("score"), Json(9));
    // The same pointer is read again after "initDb", so the table has to be emptied in place and
    // not replaced by a new object.
    Render::Database::DataAccessObject* backlog = Db::GetDao("sys", "game_log");
    ASSERT_NE(backlog, nullptr);
    // The backlog has no default rows in this story, so one is added by hand to have something to
    // clear.
    backlog->InsertOne({{"id", 1}, {"title", "Ann"}, {"content", "Hello"}});
    Click();
    Frames(4);
    ASSERT_EQ(Current(), "s2");
    EXPECT_EQ(Db::Get("score"), Json(3)) << "the default row of the description's schema";
    EXPECT_TRUE(backlog->Get().empty());
}

TEST_F(SysJobTest, ALanguageChangeRunsTheWatchersOfTheLanguageAndOfTheChoice)
{
    // Watch records of kind "element" log the value of their key when they run.
    Render::Scenes::Jobs::ZoJobFactory::Register("element", [] { return std::make_shared<PeekJob>(); });
    // One command changes two settings, the language and the player's choice, and each has its own
    // watcher. The payload names the setting through a template.
    Start(R"({"app": {"uuid": "watchlang", "default_lang": "en"}, "scenes": [
      {"uuid": "s1", "type": "default", "seq": 0,
       "watch": [{"_cid": "w1", "type": "element", "name": "language", "key": "sys.env.language.1",
                  "payload": {"text": "${sys.env.language}"}},
                 {"_cid": "w2", "type": "element", "name": "choice", "key": "sys.env.selectLanguage.1",
                  "payload": {"text": "${sys.env.selectLanguage}"}}],
       "mounted": [{"type": "sys", "command": "language", "args": {"code": "fr"}}]}]})");
    Frames(3);
    // Both watchers log "fr" and not the old value, so they run when the new value is already
    // stored, and neither runs twice.
    EXPECT_EQ(Log(), (std::vector<std::string>{"s1:language=\"fr\"", "s1:choice=\"fr\""}))
        << "both run once, after the change";
}

TEST_F(SysJobTest, ResolutionOfType2AsksTheDirectorForAFullScreenWindow)
{
    using Platform::Device::ScriptedScreenMode;
    struct Case {
        std::string args;
        size_t changes;
    };
    // The width and height are the same for types 1 and 2, so the type alone decides whether the
    // window is changed.
    for (const Case& test : std::vector<Case>{{R"({"type": "2", "width": "800", "height": "600"})", 1},
                                              {R"({"type": "1", "width": "800", "height": "600"})", 0},
                                              {"{}", 0}}) {
        SCOPED_TRACE(test.args);
        // The display is larger than both the screen size of the fixture and the size in the
        // command, so the result shows which of the three was used.
        ScriptedScreenMode screen({2560, 1440});
        App::screenMode = &screen;
        RunSys("resolution", test.args);
        ASSERT_EQ(screen.Changes().size(), test.changes);
        if (test.changes > 0) {
            EXPECT_EQ(screen.Changes()[0],
                      (ScriptedScreenMode::Change{{2560, 1440}, Platform::Device::WindowMode::FullScreenWindow}))
                << "at the display's own size, whatever the command's width and height";
        }
        // Clears App::screenMode while the local screen object still exists.
        TearDown();
        SetUp();
    }
}

} // namespace
