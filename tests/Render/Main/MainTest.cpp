// The start-up shell over archives packed by the test and a fake archive server on 127.0.0.1: the
// local, downloaded, cached and failing further archives, hub mode, the exit, pause, resume and
// quit, with the log lines and the recorded step durations.
#include "Platform/Net/FakeServers.h"
#include "Render/Models/DbFixture.h"

#include "Render/Main/Main.h"
#include "Render/Request.h"
#include "Render/Scenes/Jobs/ZoJob.h"
#include "Render/Scenes/Jobs/ZoJobFactory.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/View/Popup/PopupLoadingPanel.h"

#include "Platform/Archive/ArchivePacker.h"
#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/InputSource.h"
#include "Platform/Scene/SceneManager.h"
#include "Platform/Widgets/EventSystem.h"
#include "Platform/Widgets/UiFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Render::Main;
namespace fs = std::filesystem;

// The jobs are built by factory functions that know nothing of the fixture, so they leave their
// notes in this one process-wide list. SetUp and RestartPlayer clear it; otherwise notes of an
// earlier run would end the next wait at once.
std::vector<std::string>& Trail()
{
    static std::vector<std::string> trail;
    return trail;
}

// Notes the scene id and the job's configured name, so scene "a" with a job named "mounted" gives
// "a:mounted", the entry that RunUntilPlaying and Played wait for.
class MarkJob : public Render::Scenes::Jobs::ZoJob {
public:
    void Execute(Render::Scenes::ZoScene& scene) override
    {
        Trail().push_back(scene.GetId() + ":" + jobConfig.name.value_or(""));
    }
};

// The story's exit job: the director raises its Exit hook.
class ExitJob : public Render::Scenes::Jobs::ZoJob {
public:
    void Execute(Render::Scenes::ZoScene& scene) override
    {
        // One note before and one after the hook, so a test can tell whether the hook returned
        // before the host scene was loaded.
        Trail().push_back("exit");
        if (scene.Model().Exit)
            scene.Model().Exit();
        Trail().push_back("exit returned");
    }
};

// Both arguments are spliced in as raw JSON arrays: the first becomes the list of further
// archives, the second the jobs of scene "a". The uuid "shell-test" leads to the save file
// "shell-test-sys" that the tests look for, and gold starts at 10.
std::string GameText(const std::string& archives = "[]",
                     const std::string& mounted = R"([{"type":"mark","name":"mounted"}])")
{
    return R"({"app":{"uuid":"shell-test","default_lang":"en"},"db":{"base":{"items":{"properties":{"gold":{"type":"integer","default":10}}},"default":[{"id":1,"gold":10}]}},"build":{"ab":{"list":)" +
           archives + R"(}},"scenes":[{"uuid":"a","name":"A","type":"default","seq":0,"mounted":)" + mounted + "}]}";
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Runs the shell frame by frame inside a temporary folder. Main and Request keep their state in
// static members, so SetUp and TearDown have to reset it by hand. Table tests also call the two in
// the middle of a test to get a fresh start for each row, so they must stay repeatable in pairs.
class MainTest : public DbTesting::DbTest {
public:
    void SetUp() override
    {
        // Must come first, because the paths below are built from Folder().
        DbTest::SetUp();
        Trail().clear();
        m_game = Folder() / "game";
        fs::create_directories(m_game);
        Main::streamingAssetsPath = m_game;
        Main::assetBundleCachePath = Folder() / "cache";
        Main::playing = false;
        Main::isOverrideRuntimeTilmoPlatformBool = 0;
        Main::assetBundles.clear();
        Main::app.reset();
        Render::Request::assetBundles.clear();
        Render::Request::assetBundlesConfig.clear();
        Render::Request::useBundle = false;
        using Render::Scenes::Jobs::ZoJobFactory;
        ZoJobFactory::Register("mark", [] { return std::make_shared<MarkJob>(); });
        ZoJobFactory::Register("exitjob", [] { return std::make_shared<ExitJob>(); });
        // Loading the host's scene only leaves a note, which is how the hub test sees the return
        // to the host.
        Platform::Scene::SceneManager::Register("Tilmo", [] { Trail().push_back("Tilmo loaded"); });
    }

    void TearDown() override
    {
        // The player goes down first, while its jobs are still registered and the database fixture
        // is still up; the base fixture is torn down last.
        StopPlayer();
        Main::isOverrideRuntimeTilmoPlatformBool = 0;
        Render::Request::useBundle = false;
        Render::App::config = {};
        Render::Scenes::Jobs::ZoJobFactory::Unregister("mark");
        Render::Scenes::Jobs::ZoJobFactory::Unregister("exitjob");
        Platform::Scene::SceneManager::Clear();
        DbTest::TearDown();
    }

    // The player stops and starts again in the same data folder (the process-wide state as after a
    // new run).
    void RestartPlayer()
    {
        // The cache folder is left alone, so a second start can find what the first one
        // downloaded.
        StopPlayer();
        Trail().clear();
        // Without this, HasError would still find the errors of the run before.
        capture.Clear();
    }

    // Destroys the app and the shell's nodes and forgets the loaded archives.
    void StopPlayer()
    {
        // Destroy gives back a task that nobody waits for here; detaching lets it go on by itself,
        // and the five frames below give it time to finish.
        if (Main::app)
            Main::app->Destroy().Detach();
        engine.RunFrames(5);
        // Looks each name up again until none is left, as several starts may have left more than
        // one node of a name.
        for (const char* name : {"Main", "Popup"})
            while (Platform::Scene::Node* node = Platform::Scene::Node::FindByName(name))
                node->Destroy();
        Platform::Scene::Node::FlushDestroyed();
        Main::app.reset();
        Main::assetBundles.clear();
        Main::playing = false;
        Render::Request::assetBundles.clear();
        Render::Request::assetBundlesConfig.clear();
    }

    // Empty game text leaves game.json out, which gives either a further archive or a main archive
    // without its description. The small text entry is packed in both cases, so the archive is
    // never empty.
    void Pack(const fs::path& file, const std::string& gameJson)
    {
        std::vector<Platform::Archive::PackEntry> entries;
        if (!gameJson.empty())
            entries.push_back({"Assets/AssetBundleResources/game.json", Bytes(gameJson)});
        entries.push_back({"Assets/AssetBundleResources/img/x.txt", Bytes("x")});
        ASSERT_TRUE(Platform::Archive::PackEntries(entries, file).Ok());
    }
    // "android.ab" in the game folder is the file from which the shell loads its main archive
    // locally.
    void PackMain(const std::string& gameJson) { Pack(m_game / "android.ab", gameJson); }

    // The settings run after the shell's node exists but before the first frame, so values such as
    // the platform or an address are in place when the start-up reads them.
    Main& Start(const std::function<void(Main&)>& settings = {})
    {
        Main& main = Main::CreateStartScene();
        if (settings)
            settings(main);
        return main;
    }

    // Frames until the story's first scene ran its mounted jobs, or the start-up gave up.
    bool RunUntilPlaying(int frames = 600)
    {
        // Counts engine frames, not real time, so it suits only starts that do not wait for the
        // server.
        return engine.RunUntil([] { return std::count(Trail().begin(), Trail().end(), "a:mounted") > 0; }, frames);
    }
    // Frames that also wait for the fake server's real time.
    bool RunUntilNetwork(const std::function<bool()>& done)
    {
        // The server answers in real time while engine frames pass as fast as they are computed,
        // so a frame count would say nothing here. The steady clock sets a limit of 30 seconds,
        // and the condition is asked once more at the end.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < limit)
            engine.RunFrame();
        return done();
    }

    // Copies the texts of one level in the order they were logged.
    [[nodiscard]] std::vector<std::string> Lines(Platform::LogLevel level) const
    {
        std::vector<std::string> lines;
        for (const auto& line : capture.Lines())
            if (line.level == level)
                lines.push_back(line.text);
        return lines;
    }
    // The info lines of the start-up, without their time stamps.
    [[nodiscard]] std::vector<std::string> StartLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(Platform::LogLevel::Info)) {
            const auto space = line.find(' ');
            // A time stamp with seven fraction digits takes indexes 0 to 26, then Z at 27 and the
            // space at 28, so the message starts at 29. The length is tested first, which keeps
            // the index reads in range. Other info lines, such as "Exit", fail the test and are
            // left out.
            if (line.size() > 28 && line[4] == '-' && line[27] == 'Z' && space == 28)
                lines.push_back(line.substr(29));
        }
        return lines;
    }
    [[nodiscard]] bool HasError(std::string_view part) const
    {
        const auto errors = Lines(Platform::LogLevel::Error);
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    // Keeps the order in which the steps are stored, which the tests compare with the order of the
    // start-up, and drops the durations, which vary.
    static std::vector<std::string> Names(const Main& main)
    {
        std::vector<std::string> names;
        for (const auto& [name, ms] : main._executeTime)
            names.push_back(name);
        return names;
    }
    static Render::View::Popup::PopupLoadingPanel* Panel()
    {
        return Render::View::Popup::PopupLoadingPanel::Singleton();
    }
    [[nodiscard]] bool PanelShown() const
    {
        // A panel that does not exist counts as not shown, so the caller needs no null check.
        Platform::Scene::Node* node = Platform::Scene::Node::FindByName("PopupLoadingPanel");
        return node && node->IsActiveInTree();
    }

    // Declared before the engine, so it is already listening when the engine is built and is
    // destroyed after it.
    Platform::ConsoleCapture capture;
    Platform::Engine engine;
    Platform::Input::Input input;
    fs::path m_game;
};

TEST_F(MainTest, LocalMainArchiveStartsTheStoryWithItsLogLinesAndTimings)
{
    PackMain(GameText());
    Main& main = Start();
    ASSERT_TRUE(RunUntilPlaying());
    EXPECT_TRUE(Main::playing);
    ASSERT_TRUE(Main::app);
    EXPECT_EQ(Main::assetBundleLocalPath, (m_game / "android.ab").string());
    // The log and the timings name the steps differently: "LoadAsset gameData" in the log is
    // "LoadGameData" in the timings, and "gameData deserialize" is "GameDataDeserialize". Both
    // lists are compared whole, so an added, dropped or moved step fails the test.
    EXPECT_EQ(StartLines(), (std::vector<std::string>{
                                "LoadLocalAssetBundle(main) start", "LoadLocalAssetBundle(main) done", "RunApp start",
                                "LoadAsset gameData start", "LoadAsset gameData done", "gameData deserialize start",
                                "gameData deserialize done", "App start...", "App start init..", "App started"}));
    EXPECT_EQ(Names(main), (std::vector<std::string>{"LoadLocalAssetBundle(main)", "LoadGameData",
                                                     "GameDataDeserialize", "AppCtor", "AppInit"}));
    EXPECT_TRUE(Render::Request::useBundle);
    EXPECT_TRUE(Render::Request::assetBundles.contains("main"));
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(Platform::Scene::Node::FindByName("PopupSigninSignup")->IsActiveInTree());
}

TEST_F(MainTest, MemberThatFailsToReadIsSkippedWithAWarningAndTheStoryStarts)
{
    std::string text = GameText();
    // The seven characters of "seq":0 give way to an object where a number belongs and to a second
    // "name" that is an array. The scene's id and its mounted jobs stay intact, so the story can
    // still report "a:mounted".
    text.replace(text.find(R"("seq":0)"), 7, R"("seq":{"no":1},"name":["x"])");
    PackMain(text);
    Start();
    ASSERT_TRUE(RunUntilPlaying());
    const auto warnings = Lines(Platform::LogLevel::Warning);
    // The prefix says "error ignored"; only the start of the line is compared, since the rest
    // depends on the failing member.
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& line) { return line.starts_with("忽略錯誤: "); }));
}

TEST_F(MainTest, TheDescriptionIsReadOnlyAfterTheStartWaitOfThreeTenthsOfASecond)
{
    PackMain(GameText());
    Start();
    // Two frames are enough to load the local archive and enter RunApp, where the wait begins.
    engine.RunFrames(2);
    const auto lines = StartLines();
    EXPECT_EQ(lines.back(), "RunApp start");
    engine.RunFrames(15); // 0.28 s after "RunApp start"
    EXPECT_EQ(StartLines().back(), "RunApp start");
    // Only a small rest of the wait is left, so 30 more frames, about half a second, also cover
    // reading the description, building the app and the mounted job.
    ASSERT_TRUE(RunUntilPlaying(30));
}

TEST_F(MainTest, StartUpThatEndsEarlyKeepsThePanelAndPlaysNothing)
{
    struct Case {
        const char* name;
        // The rows reach the fixture through MainTest&, which works only because its members are
        // public: a derived test class may not use protected members through a reference to the
        // base.
        std::function<void(MainTest&)> prepare;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"no main archive", [](MainTest&) {}, "Failed to load AssetBundle: "},
        {"not a zip", [](MainTest& test) { DatabaseTesting::WriteBytes(test.m_game / "android.ab", "not a zip"); },
         "Failed to load AssetBundle: "},
        {"no game.json", [](MainTest& test) { test.PackMain(""); },
         "no asset Assets/AssetBundleResources/game.json in the archive main"},
        {"truncated game.json", [](MainTest& test) { test.PackMain(R"({"app":{"uuid":)"); },
         "game.json cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the SetUp that the framework, or the row before, has run; the SetUp of the last
        // row is closed by the framework's own TearDown.
        TearDown();
        SetUp();
        capture.Clear();
        c.prepare(*this);
        Start();
        // Sixty frames are about one second, well past the start wait, so the rows that fail only
        // when game.json is read get that far too.
        engine.RunFrames(60);
        EXPECT_TRUE(HasError(c.error));
        EXPECT_FALSE(Main::app);
        EXPECT_FALSE(Main::playing);
        EXPECT_TRUE(PanelShown());
        // Nothing beside the data folder's own files was written.
        EXPECT_FALSE(fs::exists(Folder() / "shell-test-sys"));
    }
}

TEST_F(MainTest, MissingLocalArchiveLogsItsFailLineFirst)
{
    Start();
    // Three frames suffice, because the local load comes before the start wait.
    engine.RunFrames(3);
    EXPECT_EQ(StartLines(),
              (std::vector<std::string>{"LoadLocalAssetBundle(main) start", "LoadLocalAssetBundle(main) fail"}));
    EXPECT_TRUE(HasError("Failed to load AssetBundle: " + (m_game / "android.ab").string()));
}

TEST_F(MainTest, LocalFurtherArchiveIsNeverDownloadedAndItsEntryIsKept)
{
    // Nothing can be fetched from the address of "extra", so reaching the story proves that the
    // local file was taken. The list also names "main", which is loaded already and must not stop
    // the start-up.
    PackMain(GameText(
        R"([{"key":"main","path":"x"},{"key":"extra","path":"http://127.0.0.1:1/none.ab","includeFileExtensions":[".png"]}])"));
    Pack(m_game / "extra.ab", "");
    Main& main = Start();
    ASSERT_TRUE(RunUntilPlaying());
    ASSERT_TRUE(Main::assetBundles.contains("extra"));
    ASSERT_TRUE(Render::Request::assetBundlesConfig.contains("extra"));
    // The entry is kept with its settings from game.json, not just its key.
    EXPECT_EQ(Render::Request::assetBundlesConfig.at("extra").includeFileExtensions->at(0), ".png");
    EXPECT_TRUE(main.ExecuteTime("LoadLocalAssetBundle(extra)").has_value());
}

// Adds a server whose routes stand for good, failing, stalled and unreadable archives. The
// handlers read the byte strings at the time of the request, so a test changes what is served by
// assigning to them between two runs of the player.
class MainServerTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        // Packed beside the game folder, not in it, so the shell cannot find it as a local
        // archive.
        Pack(Folder() / "extra-served.ab", "");
        served = DatabaseTesting::ReadBytes(Folder() / "extra-served.ab");
        server.Routes().Get("/ab/android/extra.ab", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(served, "application/octet-stream");
        });
        server.Routes().Get("/missing.ab",
                            [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        server.Routes().Get("/broken.ab",
                            [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
        // Serves an empty body until a test fills mainServed.
        server.Routes().Get("/main.ab", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(mainServed, "application/octet-stream");
        });
        // Half the archive, then the transfer waits at the gate until the test lets it go on.
        server.Routes().Get("/slow.ab", [this](const httplib::Request&, httplib::Response& response) {
            // The full length is announced up front, so the client knows that more is to come
            // after the first half. For 300 bytes, the call at offset 0 sends 150, and the next
            // one, at offset 150, waits at the gate and then sends the other 150.
            response.set_content_provider(served.size(), "application/octet-stream",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                                              const size_t half = served.size() / 2;
                                              if (offset == 0) {
                                                  sink.write(served.data(), half);
                                                  return true;
                                              }
                                              gate.Wait();
                                              sink.write(served.data() + offset, served.size() - offset);
                                              return true;
                                          });
        });
        // The transfer itself succeeds here; only opening the result as an archive fails.
        server.Routes().Get("/junk.ab", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("not an archive", "application/octet-stream");
        });
        // Started after the last route is registered, so no request can meet a half-filled table.
        server.Start();
    }
    void TearDown() override
    {
        // Comes first, because a handler still waiting at the gate would hold up the stop of the
        // server below.
        gate.Release();
        MainTest::TearDown();
        server.Stop();
    }

    Main& StartWithCdn(const std::string& path)
    {
        // The path goes into game.json as it stands, placeholder included, and the shell joins it
        // to the server's root address set in the next line.
        PackMain(GameText(R"([{"key":"extra","path":")" + path + R"("}])"));
        return Start([this](Main& main) { main.cdnBaseUrl = server.Url("/"); });
    }
    bool Played()
    {
        return RunUntilNetwork([] { return std::count(Trail().begin(), Trail().end(), "a:mounted") > 0; });
    }

    // Members are destroyed in reverse order, so the gate and the strings go before the server
    // whose handlers use them. That is why TearDown stops the server itself.
    FakeServers::Server server;
    FakeServers::Gate gate;
    std::string served;
    std::string mainServed;
};

TEST_F(MainServerTest, MainArchiveAtTheAddressIsDownloadedWithoutCacheOrProgress)
{
    PackMain(GameText());
    // Moves the archive from the game folder to the server: the bytes are read first, then the
    // local file is removed, so only the download can supply it.
    mainServed = DatabaseTesting::ReadBytes(m_game / "android.ab");
    fs::remove(m_game / "android.ab");
    Main& main = Start([this](Main& shell) { shell.assetBundleUrl = server.Url("/main.ab"); });
    ASSERT_TRUE(Played());
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_TRUE(Main::assetBundles.contains("main"));
    EXPECT_FALSE(fs::exists(Folder() / "cache"));
    // No local load was tried, so no step of that name was timed.
    EXPECT_FALSE(main.ExecuteTime("LoadLocalAssetBundle(main)").has_value());
    // The list starts with LoadGameData: the download of the main archive is not timed as a step.
    EXPECT_EQ(Names(main), (std::vector<std::string>{"LoadGameData", "GameDataDeserialize", "AppCtor", "AppInit"}));

    RestartPlayer();
    Start([this](Main& shell) { shell.assetBundleUrl = server.Url("/missing.ab"); });
    ASSERT_TRUE(RunUntilNetwork([&] { return HasError("Failed to download AssetBundle: "); }));
    // Ten more frames show that the failure is final and that no late step builds the app or opens
    // the progress display.
    engine.RunFrames(10);
    EXPECT_FALSE(Main::app);
    EXPECT_TRUE(PanelShown());
    EXPECT_FALSE(Panel()->_progress->IsActiveInTree());
}

TEST_F(MainServerTest, StalledDownloadShowsItsProgressUntilItGoesOn)
{
    StartWithCdn("slow.ab");
    // The panel and its nodes may not exist in the first frames, so each pointer is tested before
    // it is followed. The request count makes sure that the transfer has really begun.
    ASSERT_TRUE(RunUntilNetwork([&] {
        return Panel() && Panel()->_progress.Get() && Panel()->_progress->IsActiveInTree() &&
               Panel()->_totalSize == "0" && server.Requests() == 1;
    }));
    // Still waiting: nothing plays, the panel shows the sizes of the transfer.
    engine.RunFrames(30);
    // Thirty further frames have passed with half the archive delivered, and the shell must not go
    // on with a part.
    EXPECT_FALSE(Main::app);
    EXPECT_TRUE(Panel()->_progress->IsActiveInTree());
    gate.Release();
    ASSERT_TRUE(Played());
    EXPECT_TRUE(Main::assetBundles.contains("extra"));
}

TEST_F(MainTest, PartnerPlatformHandsTheFirstFrameToItsStartFlow)
{
    PackMain(GameText());
    int flows = 0;
    // The flow counts its call and then runs _Start itself, which leads on to the story.
    Main::velkanStartFlow = [&flows](Main& main) {
        ++flows;
        main._Start().Detach();
    };
    Start([](Main& main) { main.platform = "velkan"; });
    ASSERT_TRUE(RunUntilPlaying());
    Main::velkanStartFlow = nullptr;
    // Exactly one call: the flow belongs to the first frame, not to each frame.
    EXPECT_EQ(flows, 1);
    EXPECT_EQ(Render::App::platform, "velkan");
}

TEST_F(MainServerTest, RelativePathIsFetchedFromTheCdnWithTheLiteralPlaceholderReplaced)
{
    // Only the route with "android" in the place of {0} serves this file, so a start that plays
    // proves the replacement.
    StartWithCdn("ab/{0}/extra.ab");
    ASSERT_TRUE(Played());
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_TRUE(Main::assetBundles.contains("extra"));
    EXPECT_TRUE(Render::Request::assetBundlesConfig.contains("extra"));
}

TEST_F(MainServerTest, DownloadedArchiveComesFromTheCacheNextTimeAndABrokenCacheFileIsFetchedAgain)
{
    StartWithCdn("ab/{0}/extra.ab");
    ASSERT_TRUE(Played());
    ASSERT_EQ(server.Requests(), 1);

    // The player starts again: the cached version is used without a request, even though the file
    // behind the address changed.
    served = "changed";
    // The server keeps running and counting across the restart, so an unchanged count of 1 below
    // means that the cache was used. The text "changed" could not be opened as an archive if it
    // were fetched.
    RestartPlayer();
    StartWithCdn("ab/{0}/extra.ab");
    ASSERT_TRUE(Played());
    EXPECT_EQ(server.Requests(), 1);

    // A cached file that no longer opens is deleted and fetched again.
    served = DatabaseTesting::ReadBytes(Folder() / "extra-served.ab");
    // The served bytes are whole again by now, so the repeated download can succeed once the cut
    // file has been rejected.
    RestartPlayer();
    for (const auto& entry : fs::recursive_directory_iterator(Folder() / "cache"))
        if (entry.path().extension() == ".ab")
            DatabaseTesting::WriteBytes(entry.path(), "cut");
    StartWithCdn("ab/{0}/extra.ab");
    ASSERT_TRUE(Played());
    // One request from the first start and one for the replacement; the start in between added
    // none.
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(MainServerTest, FailedFurtherArchiveShowsTheDownloadFailureAndStops)
{
    // One path per way to fail: status 404, status 500, and a successful answer that is no
    // archive.
    for (const char* path : {"missing.ab", "broken.ab", "junk.ab"}) {
        SCOPED_TRACE(path);
        RestartPlayer();
        // The server counts over all rows, so each row compares with its own starting value; a
        // rise of exactly 1 shows that a failed download is not tried again.
        const int before = server.Requests();
        StartWithCdn(path);
        ASSERT_TRUE(RunUntilNetwork([&] { return HasError(", URL:"); }));
        engine.RunFrames(10);
        EXPECT_TRUE(HasError(", URL:" + server.Url("/") + path));
        EXPECT_EQ(server.Requests(), before + 1);
        // Compared through the panel's own language lookup, so the test does not depend on the
        // wording.
        EXPECT_EQ(Panel()->_progressText->GetText(), Panel()->GetLangConfigValue("error/resources-download-fail"));
        EXPECT_FALSE(Main::app);
        EXPECT_TRUE(PanelShown());
        // Nothing half-downloaded entered the cache.
        bool cached = false;
        if (fs::exists(Folder() / "cache"))
            for (const auto& entry : fs::recursive_directory_iterator(Folder() / "cache"))
                cached = cached || entry.path().extension() == ".ab";
        EXPECT_FALSE(cached);
    }
}

TEST_F(MainServerTest, RefusedConnectionStopsWithTheTransferError)
{
    // Nothing is expected to listen on port 1, so the transfer fails without any HTTP status. The
    // address is absolute and must appear in the error unchanged, with no CDN address before it.
    PackMain(GameText(R"([{"key":"extra","path":"http://127.0.0.1:1/extra.ab"}])"));
    Start();
    ASSERT_TRUE(RunUntilNetwork([&] { return HasError(", URL:http://127.0.0.1:1/extra.ab"); }));
    EXPECT_FALSE(Main::app);
}

TEST_F(MainTest, BadArchiveKeysAndKeysLoadedTwiceStopTheStartUp)
{
    struct Case {
        const char* list;
        const char* error;
    };
    // Keys become file names, so parent steps, both kinds of slash and an empty key are refused.
    // In the raw string, a\\b is JSON for a single backslash; its row leaves the key out of the
    // expected error.
    const std::vector<Case> cases = {
        {R"([{"key":"../up","path":"x.ab"}])", "\"../up\" is not a plain file name"},
        {R"([{"key":"a/b","path":"x.ab"}])", "\"a/b\" is not a plain file name"},
        {R"([{"key":"a\\b","path":"x.ab"}])", "is not a plain file name"},
        {R"([{"key":"","path":"x.ab"}])", "\"\" is not a plain file name"},
        {R"([{"key":"extra","path":"x.ab"},{"key":"extra","path":"x.ab"}])", "the archive key extra is loaded twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        TearDown();
        SetUp();
        capture.Clear();
        PackMain(GameText(c.list));
        // Gives the key "extra" a local file, so in the last row the first entry loads and the
        // second one meets a key already taken.
        Pack(m_game / "extra.ab", "");
        Start();
        engine.RunFrames(60);
        EXPECT_TRUE(HasError(c.error));
        EXPECT_FALSE(Main::app);
    }
}

TEST(MainArchivePath, OnlyTheLiteralPlaceholderIsReplaced)
{
    EXPECT_EQ(Main::FormatArchivePath("ab/{0}/x.ab"), "ab/android/x.ab");
    EXPECT_EQ(Main::FormatArchivePath("{0}{0}"), "androidandroid");
    EXPECT_EQ(Main::FormatArchivePath("a/{1}/{}/{0"), "a/{1}/{}/{0");
    // Only the inner three characters are replaced and the outer braces stay; doubled braces are
    // no escape here, unlike in format strings.
    EXPECT_EQ(Main::FormatArchivePath("{{0}}"), "{android}");
}

TEST_F(MainTest, PauseAndResumeSaveTwiceWhilePlayingAndNothingBefore)
{
    PackMain(GameText());
    Start();
    // No frame has run yet, so there is no story to save and both events must leave the disk
    // alone.
    engine.GetAppEvents().Raise(Platform::AppEvent::Pause);
    engine.GetAppEvents().Raise(Platform::AppEvent::Resume);
    const fs::path save = Folder() / "shell-test-sys";
    EXPECT_FALSE(fs::exists(save));
    ASSERT_TRUE(RunUntilPlaying());
    Render::Database::LocalDb::SetFileStore(nullptr);
    engine.GetAppEvents().Raise(Platform::AppEvent::Pause);
    ASSERT_TRUE(fs::exists(save));
    // Removed so that the file seen after Resume can only have been written by Resume.
    fs::remove(save);
    engine.GetAppEvents().Raise(Platform::AppEvent::Resume);
    EXPECT_TRUE(fs::exists(save));
}

TEST_F(MainTest, PauseRightAfterAGameWriteKeepsTheWriteInTheSaveFile)
{
    PackMain(GameText());
    Start();
    ASSERT_TRUE(RunUntilPlaying());
    ASSERT_TRUE(Render::Models::Db::Set("gold", 7));
    // The write is still only queued at this point, so the file check below depends on Pause
    // completing the save at once.
    ASSERT_TRUE(Render::Models::Db::IsGlobalSavePending());
    engine.GetAppEvents().Raise(Platform::AppEvent::Pause);
    EXPECT_FALSE(Render::Models::Db::IsGlobalSavePending());
    const auto global = Render::Models::Db::GetSaveByKey("global");
    ASSERT_TRUE(global.has_value());
    // Row 0 of the base table holds 7 in place of the default 10.
    EXPECT_EQ(global->at("app").at("db").at("base")[0]["gold"], 7);
    // Reads the file itself too, since the saved value above comes through the database layer and
    // could be held in memory only.
    EXPECT_NE(DatabaseTesting::ReadBytes(Folder() / "shell-test-sys").find("\"gold\": 7"), std::string::npos);
}

TEST_F(MainTest, QuitWhilePlayingSavesAndUnloadsTheArchivesWithTheirEntries)
{
    PackMain(GameText(R"([{"key":"extra","path":"x.ab"}])"));
    Pack(m_game / "extra.ab", "");
    Start();
    ASSERT_TRUE(RunUntilPlaying());
    // Holds a share of the archive, so it can still be asked for its state after the shell has
    // dropped its own pointer.
    std::shared_ptr<Platform::Archive::Archive> extra = Main::assetBundles.at("extra");
    engine.GetAppEvents().Raise(Platform::AppEvent::Quit);
    EXPECT_TRUE(fs::exists(Folder() / "shell-test-sys"));
    EXPECT_TRUE(extra->IsUnloaded());
    EXPECT_TRUE(Main::assetBundles.empty());
    EXPECT_TRUE(Render::Request::assetBundles.empty());
    EXPECT_TRUE(Render::Request::assetBundlesConfig.empty());
}

TEST_F(MainTest, QuitAfterAStartUpThatFailedBeforeTheDatabaseStartedWritesNoFile)
{
    // The data folder sits in a folder of this test's own, so "beside the data folder" is looked at
    // without the files other programs keep in the system's temporary folder.
    const fs::path data = Folder() / "data";
    fs::create_directories(data);
    // Undoes the set-up of the base fixture, so the database is not started, and points it at the
    // empty folder instead.
    Render::Database::LocalDb::Reset();
    Render::Database::LocalDb::SetPersistentDataPath(data);
    Start();
    engine.RunFrames(30);
    // With playing set and no app built, Pause and Quit take the way of a running story although
    // there is nothing to save.
    Main::playing = true; // as after a director that failed while it was built
    engine.GetAppEvents().Raise(Platform::AppEvent::Pause);
    engine.GetAppEvents().Raise(Platform::AppEvent::Quit);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // The streamed part is evaluated only when the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(files.empty()) << files.front();
    // Looks one level up as well, where a file would land if its name were joined to the folder's
    // path without a separator.
    for (const auto& entry : fs::directory_iterator(Folder()))
        EXPECT_EQ(entry.path().filename().string().find("-sys"), std::string::npos) << entry.path();
}

TEST_F(MainTest, ExitOutsideHubModeQuits)
{
    // The mark job comes before the exit job, so the wait can see the story start although the
    // exit follows at once.
    PackMain(GameText("[]", R"([{"type":"mark","name":"mounted"},{"type":"exitjob"}])"));
    Start();
    ASSERT_TRUE(RunUntilPlaying());
    EXPECT_FALSE(Main::playing);
    EXPECT_TRUE(engine.GetAppEvents().QuitRequested());
    const auto infos = Lines(Platform::LogLevel::Info);
    const auto exit = std::find(infos.begin(), infos.end(), "Exit");
    // Both positions are checked before they are read: the "Exit" line must exist and have a line
    // directly after it.
    ASSERT_NE(exit, infos.end());
    ASSERT_NE(exit + 1, infos.end());
    EXPECT_EQ(*(exit + 1), "Quit, is not platform");
    EXPECT_TRUE(fs::exists(Folder() / "shell-test-sys"));
}

TEST_F(MainTest, HubModeTakesTheHandedArchiveAndReturnsToTheHostAfterTheExitCallReturned)
{
    PackMain(GameText("[]", R"([{"type":"mark","name":"mounted"},{"type":"exitjob"}])"));
    auto opened = Platform::Archive::Archive::OpenFile(m_game / "android.ab");
    ASSERT_TRUE(opened) << opened.Error();
    // With the file gone, the story can come only from the archive handed over in memory.
    fs::remove(m_game / "android.ab");
    Main::Init(*opened);
    Main& main = Start();
    EXPECT_TRUE(main.IsInTilmoPlatofrm());
    ASSERT_TRUE(RunUntilPlaying());
    // The exit hook does not load the host scene itself; that happens in later frames, hence a
    // second wait.
    ASSERT_TRUE(engine.RunUntil([] { return std::count(Trail().begin(), Trail().end(), "Tilmo loaded") > 0; }, 120));
    // "exit returned" before "Tilmo loaded" is the point: the job's call has to finish before the
    // shell takes its scene down.
    EXPECT_EQ(Trail(), (std::vector<std::string>{"a:mounted", "exit", "exit returned", "Tilmo loaded"}));
    EXPECT_FALSE(Main::playing);
    EXPECT_FALSE(Main::app);
    EXPECT_TRUE(Main::assetBundles.empty());
    EXPECT_TRUE((*opened)->IsUnloaded());
    EXPECT_FALSE(engine.GetAppEvents().QuitRequested());
    EXPECT_FALSE(Platform::Scene::Node::FindByName("Main"));
}

TEST_F(MainTest, HostEntryIsIgnoredWhilePlayingAndTheLastHandedArchiveWins)
{
    PackMain(GameText());
    // The same file is opened three times to get separate objects with equal content, which are
    // told apart by pointer.
    auto first = Platform::Archive::Archive::OpenFile(m_game / "android.ab").Value();
    auto second = Platform::Archive::Archive::OpenFile(m_game / "android.ab").Value();
    Main::Init(first);
    Main::Init(second);
    // The replaced archive is unloaded by the second Init, as the shell no longer refers to it.
    EXPECT_TRUE(first->IsUnloaded());
    EXPECT_EQ(Main::assetBundles.at("main"), second);
    EXPECT_EQ(Main::isOverrideRuntimeTilmoPlatformBool, 1);
    Start();
    ASSERT_TRUE(RunUntilPlaying());
    auto third = Platform::Archive::Archive::OpenFile(m_game / "android.ab").Value();
    // During play the call must change nothing: replacing the main archive would unload the one
    // the story is reading from.
    Main::Init(third);
    EXPECT_EQ(Main::assetBundles.at("main"), second);
    EXPECT_FALSE(second->IsUnloaded());
}

// Escape reaches the director only once a story runs, and then before the director's update of the
// same frame: a menu it opens in the frame of the director's first update is already open when
// that update counts a held key towards a long press, so nothing is counted. A key held alone is
// counted in that frame.
TEST_F(MainTest, EscapeBeforeTheDirectorsFirstUpdate)
{
    enum class When { DuringTheStartWait, InTheFrameOfTheFirstUpdate };
    struct Case {
        const char* name;
        When when;
        bool escape;
        bool menuOpen;
        bool heldKeyCounted;
    };
    // The plugin "menu" is what Escape opens. Its mounted job leaves "menu:mounted" in the trail,
    // so the test can count how often it was opened.
    const std::string game =
        R"({"app":{"uuid":"shell-escape","default_lang":"en"},"scenes":[)"
        R"({"uuid":"a","name":"A","type":"default","seq":0,"mounted":[{"type":"mark","name":"mounted"}]}],)"
        R"("plugins":[{"id":"menu","name":"Menu","mounted":[{"type":"mark","name":"mounted"}]}]})";
    using Platform::Input::KeyCode;
    for (const Case& c : std::vector<Case>{
             {"escape while the shell waits", When::DuringTheStartWait, true, false, true},
             {"escape with a key held", When::InTheFrameOfTheFirstUpdate, true, true, false},
             {"a key held alone", When::InTheFrameOfTheFirstUpdate, false, false, true}}) {
        SCOPED_TRACE(c.name);
        RestartPlayer();
        PackMain(game);
        Platform::Input::ScriptedInputSource keys;
        Platform::Widgets::EventSystem events;
        Platform::Widgets::UiFrame frame(engine, input, keys, events);
        Start();
        // Three frames are about 0.05 seconds, well inside the wait of 0.3.
        engine.RunFrames(3);
        ASSERT_FALSE(Main::playing) << "still in the wait of three tenths of a second";
        // Stamped one millisecond past the current time, so it falls into the coming frame. Space
        // stays down until the end of the row and is the held key that may count towards a long
        // press.
        keys.KeyDown(engine.GetClock().NowMs() + 1, KeyCode::Space);
        if (c.when == When::DuringTheStartWait && c.escape)
            keys.KeyPress(engine.GetClock().NowMs() + 1, KeyCode::Escape, Platform::Clock::HeadlessFrameMs);
        // The frame that builds the App ends before the shell drives it: the next frame holds the
        // director's first update.
        ASSERT_TRUE(engine.RunUntil([] { return Main::app != nullptr; }, 60));
        // Still zero although Space has been down for many frames, which shows that the director
        // has not been updated yet.
        ASSERT_EQ(Main::app->_longPressTimer, 0.0f);
        if (c.when == When::InTheFrameOfTheFirstUpdate && c.escape)
            keys.KeyPress(engine.GetClock().NowMs() + 1, KeyCode::Escape, Platform::Clock::HeadlessFrameMs);
        // Exactly one frame, because the order of Escape and the director's first update matters
        // only inside it.
        engine.RunFrame();
        EXPECT_EQ(Main::app->_longPressTimer > 0.0f, c.heldKeyCounted);
        engine.RunFrames(20);
        EXPECT_EQ(Main::app->FindPluginByUuid("menu") != nullptr, c.menuOpen);
        EXPECT_EQ(std::count(Trail().begin(), Trail().end(), "menu:mounted"), c.menuOpen ? 1 : 0);
        // The input object outlives the row, so Space is released and two frames take that in;
        // otherwise the next row would begin with the key still held.
        keys.KeyUp(engine.GetClock().NowMs() + 1, KeyCode::Space);
        engine.RunFrames(2);
    }
}

TEST(MainHubMode, OverrideDecidesUnlessNegative)
{
    Main main;
    // This test runs without the fixture, so it puts the static override back itself.
    const int saved = Main::isOverrideRuntimeTilmoPlatformBool;
    // Each row is override, flag and expected result. Only 1 means yes, so 2 gives false even with
    // the flag set; -1 leaves the decision to the flag.
    for (auto [override, flag, expected] : std::vector<std::tuple<int, bool, bool>>{
             {0, true, false}, {1, false, true}, {2, true, false}, {-1, true, true}, {-1, false, false}}) {
        Main::isOverrideRuntimeTilmoPlatformBool = override;
        main.isRuntimeTilmoPlatform = flag;
        EXPECT_EQ(main.IsInTilmoPlatofrm(), expected) << override << " " << flag;
    }
    Main::isOverrideRuntimeTilmoPlatformBool = saved;
}

} // namespace
