// The store configuration's answer offers the sign-in popup and the advertisement plugin: over
// the fake account service, and with answers of every shape.
#include "Render/App/DirectorHarness.h"

#include "Render/Apis/FakeGraphql.h"
#include "Render/Apis/Request.h"

#include "Platform/Archive/TestFiles.h"
#include "Platform/Net/HttpClient.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

using Json = Render::Models::Json;
using Render::Apis::Request;

// Sign-in offered on "android" in English; the advertisement with a scene record of its own.
Json StoreAnswer()
{
    // Both parts are keyed by platform. The store's scene mounts a probe that logs
    // "advertisement:from-store", which tells it from the built-in one. Japanese is listed for the
    // android sign-in but not for the advertisement, so a player with "ja" is offered the first
    // and not the second.
    return Json::parse(R"({
      "sign": {"android": {"platform": "android", "supportLanguages": ["en", "ja"]},
               "ios": {"platform": "ios", "supportLanguages": ["en"]}},
      "advertisement": {"android": {"platform": "android", "supportLanguages": ["en"],
                                    "scene": {"id": "advertisement", "name": "From the store",
                                              "mounted": [{"type": "probe", "name": "from-store"}]}}}})");
}

class StoreCheckTest : public DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        Request::Reset();
        // One store serves for both arguments, so a test writes a value once in m_stored,
        // whichever of the two is read.
        Request::SetStores(&m_stored, &m_stored);
        App::platform = "android";
    }
    void TearDown() override
    {
        // Request still points at m_stored here; it is reset before that member goes with the
        // fixture.
        DirectorTest::TearDown();
        Request::Reset();
    }

    // Plays the fixture with English chosen, its store configuration asked of `service`.
    void PlayAgainst(FakeGraphql::Service& service, const std::string& caFile = "")
    {
        service.Answer("getStoreConfig", FakeGraphql::Data("getStoreConfig", StoreAnswer()));
        service.Start();
        Platform::Net::ClientOptions options;
        options.extraCaFile = caFile;
        // Callbacks are posted to the engine's main queue, so an answer is handled when the engine
        // works off that queue. Client and URL are set before the story starts, since the start
        // leads to the request.
        Request::SetHttpClient(std::make_shared<Platform::Net::HttpClient>(
            [this](std::function<void()> callback) { engine.GetMainQueue().Post(std::move(callback)); }, options));
        Request::defaultGraphqlUrl = service.Url("default");
        Request::urls.clear();
        StartWithSettings(DirectorFixture("plugins.json"), {{"sys.env.selectLanguage.1", "en"}});
        // The answer crosses a real connection, so no frame count can be given for it; the engine
        // runs until the configuration of id 7 has its sign-in part. A failed ASSERT leaves only
        // this helper, and the calling test goes on.
        ASSERT_TRUE(engine.RunUntil([&] { return !app->storeConfig[7].sign.empty(); }, 20000));
        Frames(3);
    }

    FakeGraphql::MemoryStore m_stored;
};

TEST_F(StoreCheckTest, AnAnswerOverTlsOffersTheSignInAndRunsTheStoresAdvertisement)
{
    // Declared before the service, so the folder outlives the service that was given its
    // certificates.
    TestFiles::TempDir folder;
    const FakeServers::TestCertificates certificates = FakeServers::MakeTestCertificates(folder.Path());
    FakeGraphql::Service service(certificates);
    PlayAgainst(service, certificates.caCertificate.string());
    ASSERT_FALSE(signin.shown.empty());
    EXPECT_EQ(signin.shown.back(), (std::pair<bool, std::string>{true, "en"}));
    EXPECT_EQ(signin.scene, app->currentZoScene);
    EXPECT_EQ(OpenPlugins(), (std::vector<std::string>{"advertisement"}));
    EXPECT_EQ(Count("advertisement:from-store"), 1u);
    EXPECT_EQ(Count("advertisement:built-in"), 0u);
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Requests()[0].variables, (Json{{"id", 7}, {"path", "render"}}));
    // The locals of a test end before TearDown runs, so the client is dropped here while the
    // service still stands.
    Request::SetHttpClient(nullptr);
}

TEST_F(StoreCheckTest, AnAnswerWithoutTlsRunsNoSceneOfItsOwn)
{
    Platform::ConsoleCapture console;
    FakeGraphql::Service service;
    PlayAgainst(service);
    EXPECT_EQ(signin.shown.back(), (std::pair<bool, std::string>{true, "en"}));
    EXPECT_TRUE(console.Contains("the advertisement is not run"));
    EXPECT_EQ(Count("advertisement:from-store"), 0u);
    EXPECT_EQ(app->model->FindPluginByUuid("advertisement").name, "Built-in advertisement");
    Request::SetHttpClient(nullptr);
}

TEST_F(StoreCheckTest, TheSignInIsOfferedOnTheHomeSceneAndMainLayoutsToPlayersNotSignedIn)
{
    network.SetReachable(false); // the answer is handed over by the test
    StartWithSettings(DirectorFixture("plugins.json"), {{"sys.env.selectLanguage.1", "ja"}});
    Frames(2);
    // Offline during the start, the director asks for nothing itself. It must be online again
    // before the answer comes, because the popup checks refuse while the network is out of reach.
    network.SetReachable(true);
    EXPECT_EQ(signin.shown.back(), (std::pair<bool, std::string>{false, "ja"})) << "nothing offered before the answer";
    app->OnStoreConfig(7, StoreAnswer(), true);
    EXPECT_EQ(signin.shown.back(), (std::pair<bool, std::string>{true, "ja"}));
    EXPECT_TRUE(app->plugins.empty()) << "the advertisement is not offered in Japanese";

    signin.active = false; // the player closes it
    Press(Platform::Input::KeyCode::Space);
    Frames(2);
    ASSERT_EQ(Current(), "chapter");
    EXPECT_EQ(signin.shown.back(), (std::pair<bool, std::string>{true, "ja"})) << "layout \"main\"";
    // Counted before the move to "aside", so the check below catches a call of either kind, to
    // show or to hide.
    const size_t asked = signin.shown.size();
    signin.active = false;
    Press(Platform::Input::KeyCode::Space);
    Frames(2);
    ASSERT_EQ(Current(), "aside");
    EXPECT_EQ(signin.shown.size(), asked) << "other scenes leave the popup alone";

    // A stored user with an email counts as signed in, and clearing the store brings the offer
    // back. After that only the network changes, and that alone withdraws the sign-in.
    m_stored.values["user"] = R"({"email": "a@b.co"})";
    EXPECT_FALSE(app->IfPopupSigninSignup());
    m_stored.values.clear();
    EXPECT_TRUE(app->IfPopupSigninSignup());
    network.SetReachable(false);
    EXPECT_FALSE(app->IfPopupSigninSignup());
    EXPECT_FALSE(app->IfPopupAdvertisement());
}

TEST_F(StoreCheckTest, WithoutALanguageTheHomeSceneOffersTheLanguageChooserOnly)
{
    network.SetReachable(false);
    Start(DirectorFixture("plugins.json"));
    Frames(2);
    EXPECT_TRUE(app->storeConfig.empty()) << "offline: nothing is asked";
    // The answer lists English and Japanese, but the player's language is still "default", so it
    // opens nothing beside the chooser.
    app->OnStoreConfig(7, StoreAnswer(), true);
    Frames(2);
    EXPECT_EQ(OpenPlugins(), (std::vector<std::string>{"language"}));
    EXPECT_EQ(signin.shown.back(), (std::pair<bool, std::string>{false, "default"}));
}

TEST_F(StoreCheckTest, AnswersThatDoNotReadGiveNoPluginAndTheStoryGoesOn)
{
    // In turn: a list and a plain string in place of the object, entries for another platform
    // only, a scene that is a string, and a platform entry and a sign part of the wrong type.
    const char* answers[] = {
        R"([1, 2])",
        R"("render")",
        R"({"sign": {"steam": {"supportLanguages": ["en"]}}, "advertisement": {"steam": {"supportLanguages": ["en"], "scene": {"id": "x"}}}})",
        R"({"advertisement": {"android": {"supportLanguages": ["en"], "scene": "advertisement"}}})",
        R"({"advertisement": {"android": "everywhere"}, "sign": [1]})",
    };
    network.SetReachable(false); // the answers are handed over by the test
    StartWithSettings(DirectorFixture("plugins.json"), {{"sys.env.selectLanguage.1", "en"}});
    Frames(2);
    network.SetReachable(true);
    for (const char* answer : answers) {
        Platform::ConsoleCapture console;
        app->OnStoreConfig(7, Json::parse(answer), true);
        Frames(2);
        EXPECT_TRUE(app->plugins.empty()) << answer;
        // Two outcomes pass: the advertisement part was not kept, or it was kept and the check
        // refuses it.
        EXPECT_TRUE(app->storeConfig[7].advertisement.empty() || !app->IfPopupAdvertisement()) << answer;
        EXPECT_EQ(app->model->FindPluginByUuid("advertisement").name, "Built-in advertisement") << answer;
        // The player is online and has no stored user, so the refusal comes from the answer.
        EXPECT_FALSE(app->IfPopupSigninSignup()) << answer;
    }
    Press(Platform::Input::KeyCode::Space);
    Frames(2);
    EXPECT_EQ(Current(), "chapter");
}

} // namespace
} // namespace StoryTesting
