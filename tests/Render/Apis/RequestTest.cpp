/*
 * Tests the account service client by sending real requests through its HTTP client to a fake
 * GraphQL service and checking what arrived, what was stored and what was logged. Request keeps
 * its endpoints, client, stores and hooks in static state, so the fixture resets and wires that
 * state before each test and resets it again afterwards. A test typically scripts an answer or
 * failure on the service, starts a task, and pumps the main queue until the task is done. It then
 * compares the result or error message with the service's record of requests, the memory stores
 * and the captured console lines. The two tests outside the fixture cover time formatting and a
 * sign-in over HTTPS.
 */
#include "Render/Apis/Request.h"

#include "Platform/Archive/TestFiles.h"
#include "Platform/Core/Console.h"
#include "Platform/Device/PlatformInfo.h"
#include "Render/Apis/FakeGraphql.h"
#include "Render/App/App.h"

#include <gtest/gtest.h>

#include <deque>
#include <regex>

using FakeGraphql::Data;
using FakeGraphql::DeadEndpoint;
using FakeGraphql::Envelope;
using FakeGraphql::Received;
using FakeGraphql::Refusal;
using FakeGraphql::Reply;
using FakeGraphql::WithStatus;
using Render::Apis::Request;
using Render::Apis::RequestError;
using Json = Request::Json;

namespace {

// The same names build the mirror addresses and come back from m_service.Mirrors(), so a test can
// state the expected route as a list of names. Index 2 of the full list is "m3".
const std::vector<std::string> Mirrors = {"m1", "m2", "m3", "m4", "m5"};

// The client wired to a fake service with a default endpoint and five mirrors, stores in memory, a
// scripted mirror pick (the first mirror left unless the test queues other choices) and a fixed
// clock.
class AccountClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are static and outlive a fixture, so each test starts from a reset before
        // it applies its own.
        Request::Reset();
        m_service.Start();
        Request::defaultGraphqlUrl = m_service.Url("default");
        Request::urls.clear();
        for (const std::string& mirror : Mirrors)
            Request::urls.push_back(m_service.Url(mirror));
        Request::clientKind = "kind-test";
        Request::SetHttpClient(m_client);
        Request::SetStores(&m_protected, &m_preferences);
        // The count passed in is the number of mirrors still untried. Recording it lets a test
        // prove both how often a pick took place and how far the list had shrunk by then.
        Request::SetRandomIndex([this](size_t count) {
            m_pickCounts.push_back(count);
            if (m_picks.empty())
                return size_t(0);
            size_t pick = m_picks.front();
            m_picks.pop_front();
            return pick;
        });
        // The value is 1,798,395,637 seconds and 123,456,789 nanoseconds after the epoch, which
        // the client writes as 2026-12-27T18:20:37.1234567Z. The play time test compares against
        // exactly that text.
        Request::SetClock([] { return Request::TimePoint(std::chrono::nanoseconds(1'798'395'637'123'456'789)); });
        Render::App::platform = "android";
    }
    void TearDown() override
    {
        // Request holds plain pointers to the two stores and a lambda that captures this fixture,
        // so the reset has to come while those members still exist.
        Request::Reset();
        Render::App::platform.clear();
    }

    // Runs the main queue until the task has finished.
    template <class T>
    T Run(const Platform::Task<T>& task)
    {
        // Answers are handed over through the main queue, so waiting without pumping it would
        // never finish. Result() rethrows the failure of a failed task, which then fails the
        // calling test.
        EXPECT_TRUE(m_queue.RunUntil([&] { return task.IsDone(); }));
        return task.Result();
    }
    // The message of the task's failure (the test fails when it succeeds).
    std::string Failure(const Platform::Task<Json>& task)
    {
        // Only a RequestError counts as the expected kind of failure here. Another exception, such
        // as a JSON parse error, passes through to the caller, so a test that expects one has to
        // call Result() itself.
        EXPECT_TRUE(m_queue.RunUntil([&] { return task.IsDone(); }));
        try {
            (void)task.Result();
        } catch (const RequestError& error) {
            return error.what();
        }
        ADD_FAILURE() << "the task did not fail with a request error";
        return {};
    }
    // Runs the queue until the service has seen `count` requests and their answers are back.
    void RunUntilRequests(size_t count)
    {
        // This is for requests whose task the test never receives, such as the verification e-mail
        // a sign-in starts by itself. The count covers the whole test, not just the requests since
        // the last call.
        EXPECT_TRUE(m_queue.RunUntil([&] { return m_service.Count() >= count; }));
        m_queue.RunPending();
    }

    FakeGraphql::Service m_service;
    FakeGraphql::MemoryStore m_protected;
    FakeGraphql::MemoryStore m_preferences;
    // Each entry is an index into the mirrors still left at that moment, not into the original
    // five.
    std::deque<size_t> m_picks;
    std::vector<size_t> m_pickCounts;
    // The queue must stand before m_client: the client's initializer takes a poster from it, and
    // reverse destruction then lets the client go first.
    FakeServers::MainQueue m_queue;
    std::shared_ptr<Platform::Net::HttpClient> m_client = std::make_shared<Platform::Net::HttpClient>(m_queue.Poster());
};

} // namespace

// --- endpoints and failover ---

TEST_F(AccountClientTest, SteamUsesTheDefaultEndpointAndFailsWithoutFailover)
{
    // This platform name makes the client use the default endpoint and leave the mirror list
    // alone, so no random pick is expected even though five mirrors are configured.
    Render::App::platform = "steam";
    (void)Run(Request::GetStoreConfig(1, "render"));
    (void)Run(Request::FirebaseSendPasswordResetEmail("a@b.co", "en"));
    EXPECT_EQ(m_service.Mirrors(), (std::vector<std::string>{"default", "default"}));
    EXPECT_EQ(Request::urls.size(), 5u);
    EXPECT_TRUE(m_pickCounts.empty());

    // The failure applies to the third request only, after two good ones. A total count of three
    // below then proves that it was sent once and not repeated elsewhere.
    m_service.Fail("default", {500, "{}"});
    Platform::ConsoleCapture capture;
    EXPECT_EQ(Failure(Request::FirebaseSendPasswordResetEmail("a@b.co", "en")), "HTTP/1.1 500");
    EXPECT_EQ(m_service.Count(), 3u);
    EXPECT_TRUE(capture.Contains("HTTP/1.1 500, URL:" + m_service.Url("default")));
    EXPECT_EQ(Request::urls.size(), 5u);
}

TEST_F(AccountClientTest, OtherPlatformsPickOneMirrorAtRandomAndKeepIt)
{
    // Index 2 of the five selects m3. Later requests reuse that choice, so one recorded pick with
    // a count of 5 is enough for three requests.
    m_picks = {2};
    (void)Run(Request::GetStoreConfig(1, "render"));
    (void)Run(Request::GetStoreConfig(1, "render"));
    (void)Run(Request::FirebaseSendPasswordResetEmail("a@b.co", "en"));
    EXPECT_EQ(m_service.Mirrors(), (std::vector<std::string>{"m3", "m3", "m3"}));
    EXPECT_EQ(m_pickCounts, (std::vector<size_t>{5}));
    // The chosen mirror is moved out of urls into the current address, so urls holds just the
    // candidates for a later failover.
    EXPECT_EQ(Request::cureentAvailableGraphqlUrl, m_service.Url("m3"));
    EXPECT_EQ(Request::urls, (std::vector<std::string>{m_service.Url("m1"), m_service.Url("m2"), m_service.Url("m4"),
                                                       m_service.Url("m5")}));
}

TEST_F(AccountClientTest, TransportFailuresMoveToAMirrorNotTriedYet)
{
    // An address that refuses connections covers the case where no HTTP status comes back at all.
    // It stays the same for the whole test because the expected log text is built from it.
    DeadEndpoint dead;
    struct Case {
        const char* name;
        Reply failure; // status 0: the mirror refuses connections
        std::string logged;
    };
    const Case cases[] = {
        {"server error", {500, "{\"code\":\"0\"}"}, "HTTP/1.1 500, URL:"},
        {"unauthorised", {401, Refusal("401", "no").body}, "HTTP/1.1 401, URL:"},
        {"forbidden", {403, ""}, "HTTP/1.1 403, URL:"},
        {"not found", {404, "not json"}, "HTTP/1.1 404, URL:"},
        {"refused", {0, ""}, "URL:" + dead.Url()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The previous case left m2 as the current mirror and a shortened list. Without a full
        // reset the next case would start on m2 and never meet its bad endpoint. The reset also
        // drops the wiring, so client, stores and pick are set again.
        Request::Reset();
        Request::SetHttpClient(m_client);
        Request::SetStores(&m_protected, &m_preferences);
        Request::SetRandomIndex([](size_t) { return size_t(0); });
        Request::defaultGraphqlUrl = m_service.Url("default");
        Request::urls = {m_service.Url("bad"), m_service.Url("m2"), m_service.Url("m3")};
        // A refused connection never reaches the fake service, so this case swaps the address
        // instead of scripting a reply. That is also why the expected route below is only m2,
        // while the other cases show bad and then m2.
        if (test.failure.status == 0)
            Request::urls[0] = dead.Url();
        else
            m_service.Fail("bad", test.failure);
        // The service's record grows across all cases, so this mark separates the requests of the
        // current case from the earlier ones.
        size_t before = m_service.Count();

        Platform::ConsoleCapture capture;
        Json answer = Run(Request::FirebaseSendPasswordResetEmail("a@b.co", "en"));
        // The caller sees just the answer from m2, which is null here. The failure on the first
        // mirror shows up in the log and not in the result.
        EXPECT_TRUE(answer.is_null());
        std::vector<std::string> mirrors = m_service.Mirrors();
        std::vector<std::string> seen(mirrors.begin() + std::ptrdiff_t(before), mirrors.end());
        if (test.failure.status == 0)
            EXPECT_EQ(seen, (std::vector<std::string>{"m2"}));
        else
            EXPECT_EQ(seen, (std::vector<std::string>{"bad", "m2"}));
        EXPECT_EQ(capture.Count(test.logged), 1u);
        EXPECT_EQ(Request::cureentAvailableGraphqlUrl, m_service.Url("m2"));
        // Both the failed mirror and its replacement have left the list, which leaves m3 as the
        // one candidate for another failover.
        EXPECT_EQ(Request::urls, (std::vector<std::string>{m_service.Url("m3")}));
    }
}

TEST_F(AccountClientTest, EachMirrorIsTriedOnceThenTheLastOneFailsAtOnce)
{
    for (const std::string& mirror : Mirrors)
        m_service.Fail(mirror, {503, ""});
    // The indexes address a shrinking list: 4 takes m5 from five, 0 takes m1 from the remaining
    // four, 2 takes m4 from m2, m3, m4, then 1 takes m3 and 0 takes m2.
    m_picks = {4, 0, 2, 1, 0};
    Platform::ConsoleCapture capture;
    EXPECT_EQ(Failure(Request::FirebaseSendPasswordResetEmail("a@b.co", "en")), "HTTP/1.1 503");
    EXPECT_EQ(m_service.Mirrors(), (std::vector<std::string>{"m5", "m1", "m4", "m3", "m2"}));
    // A pick is made even when one mirror is left, and no pick follows once the list is empty. The
    // failure of that last mirror is what the task reports.
    EXPECT_EQ(m_pickCounts, (std::vector<size_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(capture.Count("HTTP/1.1 503, URL:"), 5u);
    EXPECT_TRUE(Request::urls.empty());
    EXPECT_EQ(Request::cureentAvailableGraphqlUrl, m_service.Url("m2"));

    // The last mirror stays in use: the next failure fails its request at once, and a store
    // configuration request gives an empty object instead of failing.
    EXPECT_EQ(Failure(Request::FirebaseSendPasswordResetEmail("a@b.co", "en")), "HTTP/1.1 503");
    EXPECT_EQ(Run(Request::GetStoreConfig(1, "render")), Json::object());
    // Five requests from the first call plus one for each of the two later calls make seven. A
    // client that started the round again would have sent more.
    EXPECT_EQ(m_service.Mirrors().size(), 7u);
    EXPECT_EQ(m_service.Mirrors().back(), "m2");
}

TEST_F(AccountClientTest, AStatusOf400IsNoTransportFailureTheEnvelopeDecides)
{
    // Unlike 401, 403, 404 and the 5xx statuses tested above, 400 does not cause a failover. The
    // body is still read, so the failure is the service's own message and not the status line,
    // though the status is logged.
    m_service.Answer("firebaseSendPasswordResetEmail", WithStatus(Refusal("1", "EMAIL_NOT_FOUND"), 400));
    Platform::ConsoleCapture capture;
    EXPECT_EQ(Failure(Request::FirebaseSendPasswordResetEmail("a@b.co", "en")), "EMAIL_NOT_FOUND");
    EXPECT_TRUE(capture.Contains("HTTP/1.1 400, URL:" + m_service.Url("m1")));

    m_service.Answer("firebaseSendPasswordResetEmail",
                     WithStatus(Data("firebaseSendPasswordResetEmail", {{"sent", true}}), 400));
    // With the same status but a success code in the envelope, the call succeeds and returns the
    // data. Both requests stay on m1.
    EXPECT_EQ(Run(Request::FirebaseSendPasswordResetEmail("a@b.co", "en")), (Json{{"sent", true}}));
    EXPECT_EQ(m_service.Mirrors(), (std::vector<std::string>{"m1", "m1"}));
}

// --- envelope ---

TEST_F(AccountClientTest, TheEnvelopeCodeDecidesAndTheFirstErrorMessageIsTheFailure)
{
    struct Case {
        const char* answer;
        bool succeeds;
        std::string message; // of the failure
        std::string logged;  // a fragment of the error line
    };
    // The code may be the string "0" or the number 0. A missing code is a failure even when data
    // is present, and it leaves nothing before ", response" in the log. An empty error list or a
    // body that is an array gives an empty failure message.
    const Case cases[] = {
        {R"({"code":"0","data":{"firebaseSendPasswordResetEmail":{"ok":1}}})", true, "", ""},
        {R"({"code":0,"data":{"firebaseSendPasswordResetEmail":{"ok":1}}})", true, "", ""},
        {R"({"code":"1","errors":[{"message":"EMAIL_NOT_FOUND"},{"message":"second"}]})", false, "EMAIL_NOT_FOUND",
         "1, response {"},
        {R"({"code":500,"errors":[]})", false, "", "500, response {"},
        {R"({"data":{"firebaseSendPasswordResetEmail":{"ok":1}}})", false, "", ", response {"},
        {R"(["code","0"])", false, "", ", response ["},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.answer);
        m_service.Answer("firebaseSendPasswordResetEmail", Reply{200, test.answer});
        Platform::ConsoleCapture capture;
        auto task = Request::FirebaseSendPasswordResetEmail("a@b.co", "en");
        if (test.succeeds) {
            EXPECT_EQ(Run(task), (Json{{"ok", 1}}));
            // Success must be silent, so the console is checked for no lines at all and not just
            // for a missing error text.
            EXPECT_TRUE(capture.Lines().empty());
        } else {
            EXPECT_EQ(Failure(task), test.message);
            EXPECT_TRUE(capture.Contains(test.logged));
        }
    }
    // An answer that is not JSON fails with the parser's error, and a failed answer never moves
    // the run to another mirror.
    m_service.Answer("firebaseSendPasswordResetEmail", Reply{200, "<html>busy</html>"});
    Platform::ConsoleCapture capture;
    auto task = Request::FirebaseSendPasswordResetEmail("a@b.co", "en");
    // Failure() cannot serve here because the exception is a parse error and not a RequestError.
    // The assertion stops the test before Result() is read from an unfinished task.
    ASSERT_TRUE(m_queue.RunUntil([&] { return task.IsDone(); }));
    EXPECT_THROW((void)task.Result(), Json::parse_error);
    EXPECT_TRUE(capture.Contains("not JSON"));
    // Seven requests were sent in this test, six of them in the loop, yet a mirror was picked
    // once. A refused or unreadable envelope therefore keeps the current mirror.
    EXPECT_EQ(m_pickCounts.size(), 1u);
}

TEST_F(AccountClientTest, ResultsThatAreNoObjectsFailOrGiveAnEmptyObject)
{
    // The e-mails yield none when the data is absent and fail on any other value.
    EXPECT_TRUE(Run(Request::FirebaseSendEmailVerification("en")).is_null());
    // The envelope itself succeeds here. What fails is the step after it, which turns the value
    // under the field into an object.
    m_service.Answer("firebaseSendEmailVerification", Data("firebaseSendEmailVerification", true));
    EXPECT_NE(Failure(Request::FirebaseSendEmailVerification("en")).find("invalid cast"), std::string::npos);
    m_service.Answer("firebaseSendPasswordResetEmail", Data("firebaseSendPasswordResetEmail", "sent"));
    EXPECT_NE(Failure(Request::FirebaseSendPasswordResetEmail("a@b.co", "en")).find("invalid cast"), std::string::npos);

    // The store configuration and play time give an empty object instead, with a warning.
    m_service.Answer("getStoreConfig", Data("getStoreConfig", Json::array({1})));
    Platform::ConsoleCapture capture;
    EXPECT_EQ(Run(Request::GetStoreConfig(1, "render")), Json::object());
    EXPECT_TRUE(capture.Contains("GetStoreConfig: invalid cast"));
    m_service.Answer("getStoreConfig", Envelope({{"code", "0"}, {"data", nullptr}}));
    // Absent data gives null even for the store configuration. The empty object is kept for
    // failures and values of the wrong type, so callers can meet either one.
    EXPECT_TRUE(Run(Request::GetStoreConfig(1, "render")).is_null());

    // Without a stored token the play time call would return an empty object before sending
    // anything, and the wrong answer type would never be reached.
    m_protected.values["token"] = "tok";
    m_service.Answer("addStorePlayTime", Data("addStorePlayTime", 7));
    EXPECT_EQ(Run(Request::AddStorePlayTime(3, "pack")), Json::object());
    // The value 7 holds no uuid, so no record may be stored that a later SetStorePlayTime would
    // try to end.
    EXPECT_FALSE(m_preferences.values.contains("StorePlayTimeUUID"));
}

// --- headers, body and stored values ---

TEST_F(AccountClientTest, RequestsCarryJsonHeadersAndTheStoredTokenOnlyWhenThereIsOne)
{
    (void)Run(Request::FirebaseSendPasswordResetEmail("a@b.co", "en"));
    // The store changes between two requests without any new wiring, which shows that the token is
    // looked up for each request and not kept from the first.
    m_protected.values["token"] = "tok-9";
    (void)Run(Request::FirebaseSendPasswordResetEmail("a@b.co", "en"));
    // Not a document of the service: it refuses, but the headers arrived.
    EXPECT_EQ(
        Failure(Request::PostAsync(m_service.Url("m2"), Json{{"query", "x"}}, Json{{"X-Trace", 7}, {"X-Name", "n"}})),
        "unknown document");

    std::vector<Received> requests = m_service.Requests();
    // The checks below index into the list, so a wrong count has to end the test here.
    ASSERT_EQ(requests.size(), 3u);
    for (const Received& request : requests) {
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
        EXPECT_EQ(request.Header("Accept"), "application/json");
    }
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer tok-9");
    // The caller's header was the number 7, so values that are not strings are sent as their JSON
    // text, while strings go without quotes.
    EXPECT_EQ(requests[2].Header("X-Trace"), "7");
    EXPECT_EQ(requests[2].Header("X-Name"), "n");

    // The body: indented JSON of {"query", "variables"} in that order.
    EXPECT_EQ(requests[0].field, "firebaseSendPasswordResetEmail");
    EXPECT_EQ(requests[0].variables, (Json{{"email", "a@b.co"}, {"lang", "en"}}));
    // The body is indented by two spaces. The line break inside the query stays escaped as
    // backslash and n because it is part of a JSON string.
    EXPECT_TRUE(requests[0].body.starts_with("{\n  \"query\": \"mutation (\\n")) << requests[0].body;
    EXPECT_LT(requests[0].body.find("\"query\""), requests[0].body.find("\"variables\""));
}

TEST_F(AccountClientTest, SignInStoresTokenAndUserAndSendsTheVerificationWithTheNewToken)
{
    // The answer is computed from the request, so the second sign-in below gets its own e-mail
    // address back. The false email_verified is what makes the client send the verification
    // e-mail.
    m_service.Answer("firebaseLogin", [](const Received& request) {
        return Data("firebaseLogin", {{"uuid", "u-7"},
                                      {"token", "tok-new"},
                                      {"email", request.variables.value("email", "")},
                                      {"email_verified", false},
                                      {"firebase", nullptr}});
    });
    Json user = Run(Request::FirebaseLogin("a@b.co", "pass-123", "zh-TW"));
    EXPECT_EQ(user.value("uuid", ""), "u-7");
    EXPECT_EQ(m_protected.values["token"], "tok-new");
    EXPECT_EQ(Json::parse(m_protected.values["user"]), user);
    // The user is stored as indented text with the uuid first, in addition to parsing back to the
    // same value.
    EXPECT_NE(m_protected.values["user"].find("\n  \"uuid\": \"u-7\""), std::string::npos);

    // FirebaseLogin finishes without waiting for the verification e-mail, so the test has to pump
    // the queue until that second request has arrived.
    RunUntilRequests(2);
    std::vector<Received> requests = m_service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].field, "firebaseLogin");
    EXPECT_EQ(requests[0].variables, (Json{{"email", "a@b.co"}, {"password", "pass-123"}, {"lang", "zh-TW"}}));
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_EQ(requests[1].field, "firebaseSendEmailVerification");
    EXPECT_EQ(requests[1].variables, (Json{{"lang", "zh-TW"}}));
    // The first request had no token to send. This header shows that the new token was stored
    // before the verification was started.
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer tok-new");

    // A refused verification e-mail does not touch the sign-in.
    m_service.Answer("firebaseSendEmailVerification", Refusal("1", "TOO_MANY_ATTEMPTS_TRY_LATER"));
    EXPECT_EQ(Run(Request::FirebaseLogin("b@b.co", "pass-123", "en")).value("email", ""), "b@b.co");
    // Two requests belong to the first sign-in and two to this one. Waiting for the fourth ensures
    // the refused e-mail was really sent before the stored token is checked.
    RunUntilRequests(4);
    EXPECT_EQ(m_service.Requests().back().field, "firebaseSendEmailVerification");
    EXPECT_EQ(m_protected.values["token"], "tok-new");
}

TEST_F(AccountClientTest, SignUpSendsTheRegisterRecordAndStoresLikeASignIn)
{
    Json user = Run(Request::FirebaseSignin("new@b.co", "pass-123", "ja-JP", 42));
    EXPECT_EQ(user.value("token", ""), "tok-new@b.co");
    EXPECT_EQ(m_protected.values["token"], "tok-new@b.co");
    EXPECT_EQ(Json::parse(m_protected.values["user"]), user);
    std::vector<Received> requests = m_service.Requests();
    ASSERT_EQ(requests.size(), 1u); // verified: no verification e-mail
    EXPECT_EQ(requests[0].field, "firebaseSignin");
    // The register record takes its type from Request::clientKind, set by the fixture. The
    // language appears twice, at the top and in meta, and the last argument, 42, becomes storeId.
    EXPECT_EQ(requests[0].variables,
              (Json{{"email", "new@b.co"},
                    {"password", "pass-123"},
                    {"lang", "ja-JP"},
                    {"register", {{"type", "kind-test"}, {"meta", {{"lang", "ja-JP"}, {"storeId", 42}}}}}}));
}

TEST_F(AccountClientTest, ASignInAnswerWithoutATokenFailsAndKeepsTheStoredValues)
{
    // The cases are no data, a value that is not an object, a missing token, a token of only a
    // space and a null token. Both sign-in and sign-up must reject all five.
    const Json answers[] = {
        nullptr,
        true,
        Json{{"uuid", "u-1"}, {"email_verified", false}},
        Json{{"uuid", "u-1"}, {"token", " "}},
        Json{{"uuid", "u-1"}, {"token", nullptr}},
    };
    for (const Json& data : answers) {
        SCOPED_TRACE(data.dump());
        // The old values are put back for each case, so a write made by one case cannot hide
        // behind or spoil the next.
        m_protected.values = {{"token", "tok-old"}, {"user", "{\"uuid\": \"old\"}"}};
        m_service.Answer("firebaseLogin", Data("firebaseLogin", data));
        m_service.Answer("firebaseSignin", Data("firebaseSignin", data));
        EXPECT_EQ(Failure(Request::FirebaseLogin("a@b.co", "pass-123", "en")), "no token in answer");
        EXPECT_EQ(Failure(Request::FirebaseSignin("a@b.co", "pass-123", "en", 1)), "no token in answer");
        EXPECT_EQ(m_protected.values,
                  (std::map<std::string, std::string>{{"token", "tok-old"}, {"user", "{\"uuid\": \"old\"}"}}));
    }
    // The same when the store cannot keep the token: the failure is not reported as a sign-in.
    m_protected.values.clear();
    // The store's own error text becomes the task's failure. The user is not stored either, so a
    // failed write leaves no half-finished sign-in.
    m_protected.failWrites = true;
    m_service.Answer("firebaseLogin", Data("firebaseLogin", {{"token", "tok"}, {"email_verified", true}}));
    EXPECT_EQ(Failure(Request::FirebaseLogin("a@b.co", "pass-123", "en")), "memory store: writes fail");
    EXPECT_TRUE(m_protected.values.empty());
}

TEST_F(AccountClientTest, NoLogLineHoldsAPasswordATokenOrTheUser)
{
    m_protected.values["token"] = "tok-stored-secret";
    // Failing the first mirror adds the failover log line to the lines under test. The request
    // then goes on to m2 and receives the refusal scripted below.
    m_service.Fail("m1", {502, ""});
    // Tokens sit both in the data and inside an error's extensions, so masking only the top level
    // of the logged answer would not be enough.
    m_service.Answer("firebaseLogin",
                     Envelope({{"code", "7"},
                               {"data", {{"firebaseLogin", {{"token", "tok-answer-secret"}, {"email", "a@b.co"}}}}},
                               {"errors", Json::array({{{"message", "INVALID_PASSWORD"},
                                                        {"extensions", {{"token", "tok-nested-secret"}}}}})}}));
    Platform::ConsoleCapture capture;
    EXPECT_EQ(Failure(Request::FirebaseLogin("a@b.co", "pass-secret", "en")), "INVALID_PASSWORD");
    EXPECT_TRUE(capture.Contains("HTTP/1.1 502, URL:"));
    EXPECT_TRUE(capture.Contains("7, response {"));
    EXPECT_TRUE(capture.Contains("\"token\": \"***\""));
    // Masking is limited to tokens: other fields of a refused answer stay readable in the log.
    EXPECT_TRUE(capture.Contains("\"email\": \"a@b.co\""));

    // An answer cut short in a token: the parser's message would quote it.
    m_service.Answer("getStoreConfig", Reply{200, R"({"code":"0","data":{"token":"tok-cut-secret)"});
    EXPECT_EQ(Run(Request::GetStoreConfig(1, "render")), Json::object());
    // The log gives the position of the error but not the text around it, so the cut token does
    // not appear.
    EXPECT_TRUE(capture.Contains("not JSON (parse error at byte"));

    // A sign-in that succeeds logs nothing of the user it stores.
    m_service.Answer("firebaseLogin",
                     Data("firebaseLogin",
                          {{"token", "tok-fresh-secret"}, {"email", "secret-user@b.co"}, {"email_verified", true}}));
    (void)Run(Request::FirebaseLogin("secret-user@b.co", "pass-secret", "en"));
    // The passwords, tokens and address that must stay hidden all contain the word "secret", so
    // one search covers them. The capture was opened before the first request and spans all three.
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
}

TEST_F(AccountClientTest, MaskedTextHidesTokensAtEveryDepth)
{
    // The key must be exactly "token". The value 1 is masked although it is a number, while the
    // plain string "token" in the list and the key "tokens" stay as they are.
    Json answer = {{"token", "a"}, {"list", Json::array({{{"token", 1}}, "token"})}, {"tokens", "kept"}};
    EXPECT_EQ(Json::parse(Request::MaskedText(answer)),
              (Json{{"token", "***"}, {"list", Json::array({{{"token", "***"}}, "token"})}, {"tokens", "kept"}}));
}

// --- play time ---

TEST_F(AccountClientTest, PlayTimeIsRecordedOnlyWithATokenAndEndedOnlyWithARecord)
{
    // There is neither a token nor a stored record yet. Both calls return an empty object without
    // an error, and the count of zero shows that nothing was sent.
    EXPECT_EQ(Run(Request::AddStorePlayTime(7, "pack")), Json::object());
    EXPECT_EQ(Run(Request::SetStorePlayTime(2)), Json::object());
    EXPECT_EQ(m_service.Count(), 0u);

    m_protected.values["token"] = "tok";
    Request::SetPlatformInfo(nullptr); // the engine's own platform name
    Render::App::platform = "web-store";
    EXPECT_EQ(Run(Request::AddStorePlayTime(7, "pack")), (Json{{"uuid", "play-1"}}));
    // The uuid of the answer goes into the preferences and not beside the token in the protected
    // store. SetStorePlayTime takes it from there, so its caller passes only the status.
    EXPECT_EQ(m_preferences.values["StorePlayTimeUUID"], "play-1");
    EXPECT_EQ(Run(Request::SetStorePlayTime(2)), (Json{{"uuid", "play-1"}}));

    std::vector<Received> requests = m_service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Adding a record sends the same time as start and end, and setting it sends a new end. All
    // three texts are equal here because the clock is fixed.
    const std::string now = "2026-12-27T18:20:37.1234567Z";
    EXPECT_EQ(requests[0].field, "addStorePlayTime");
    EXPECT_EQ(requests[0].variables, (Json{{"store_id", 7},
                                           {"type", "pack"},
                                           {"started_at", now},
                                           {"ended_at", now},
                                           {"client", "app"},
                                           {"device", "Linux"},
                                           {"meta", {{"platform", "web-store"}}}}));
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer tok");
    EXPECT_EQ(requests[1].field, "setStorePlayTime");
    EXPECT_EQ(requests[1].variables, (Json{{"uuid", "play-1"}, {"ended_at", now}, {"status", 2}}));

    // Failures give empty objects and keep the stored record.
    m_service.Answer("addStorePlayTime", Refusal("1", "no"));
    // One call meets a refusal and the other a body that is not complete JSON. Both end as an
    // empty object, and the uuid survives so that the record can still be ended later.
    m_service.Answer("setStorePlayTime", Reply{200, "{"});
    EXPECT_EQ(Run(Request::AddStorePlayTime(7, "pack")), Json::object());
    EXPECT_EQ(Run(Request::SetStorePlayTime(2)), Json::object());
    EXPECT_EQ(m_preferences.values["StorePlayTimeUUID"], "play-1");
}

TEST(AccountClientTime, UtcTextHasSevenFractionalDigitsAndZ)
{
    using namespace std::chrono;
    struct Case {
        Request::TimePoint time;
        const char* text;
    };
    // The fraction is cut and not rounded: 123,456,789 nanoseconds become .1234567. The last case
    // shows why it matters, since rounding .999999999 up would carry from the leap day into 1
    // March.
    const Case cases[] = {
        {Request::TimePoint{}, "1970-01-01T00:00:00.0000000Z"},
        {Request::TimePoint(nanoseconds(1'798'395'637'123'456'789)), "2026-12-27T18:20:37.1234567Z"},
        {Request::TimePoint(sys_days{year{2028} / 2 / 29}.time_since_epoch() + hours(23) + minutes(59) + seconds(59) +
                            nanoseconds(999'999'999)),
         "2028-02-29T23:59:59.9999999Z"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Request::FormatUtc(test.time), test.text);
    // The current time cannot be compared with a fixed text, so only its shape is checked.
    EXPECT_TRUE(std::regex_match(Request::UtcNow(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}Z)")));
}

// --- store configuration and missing settings ---

TEST_F(AccountClientTest, StoreConfigurationIsAskedByIdAndPathAndOfflineGivesAnEmptyObject)
{
    Json config = Run(Request::GetStoreConfig(12, "render"));
    EXPECT_EQ(config.value("sign", Json()).value("android", Json()).value("platform", ""), "android");
    ASSERT_EQ(m_service.Count(), 1u);
    EXPECT_EQ(m_service.Requests()[0].variables, (Json{{"id", 12}, {"path", "render"}}));

    DeadEndpoint dead;
    Request::Reset();
    Request::SetHttpClient(m_client);
    Request::defaultGraphqlUrl = dead.Url();
    // With no mirrors to pick, a platform other than steam falls back to the default endpoint.
    // That one refuses the connection, so nothing is left to try and the call gives an empty
    // object.
    Request::urls.clear();
    Platform::ConsoleCapture capture;
    EXPECT_EQ(Run(Request::GetStoreConfig(12, "render")), Json::object());
    EXPECT_TRUE(capture.Contains("URL:" + dead.Url()));
}

TEST_F(AccountClientTest, EmptyEndpointSettingsFailWithAClearLineAndSendNothing)
{
    Request::defaultGraphqlUrl.clear();
    Request::urls.clear();
    Platform::ConsoleCapture capture;
    // The sign-in reports the missing setting as its failure, while the store configuration call
    // below turns the same failure into an empty object.
    EXPECT_EQ(Failure(Request::FirebaseLogin("a@b.co", "pass-123", "en")), "no account service endpoint");
    EXPECT_TRUE(capture.Contains("STORYPLAYER_ACCOUNT_DEFAULT_URL"));
    EXPECT_EQ(Run(Request::GetStoreConfig(1, "render")), Json::object());
    EXPECT_EQ(m_service.Count(), 0u);
    EXPECT_TRUE(m_protected.values.empty());

    // Once a default endpoint is set, it serves.
    Request::defaultGraphqlUrl = m_service.Url("default");
    (void)Run(Request::GetStoreConfig(1, "render"));
    // The earlier failures leave no lasting state: the next request reads the settings again and,
    // with the mirror list still empty, uses the default endpoint.
    EXPECT_EQ(m_service.Mirrors(), (std::vector<std::string>{"default"}));
}

TEST(AccountClientTls, TalksToTheServiceOverHttpsWithTheTestAuthority)
{
    TestFiles::TempDir folder;
    FakeServers::TestCertificates certificates = FakeServers::MakeTestCertificates(folder.Path());
    FakeGraphql::Service service(certificates);
    service.Start();
    FakeServers::MainQueue queue;
    Platform::Net::ClientOptions options;
    // The service's certificate is signed by an authority made for this test, so the client has to
    // be given that authority before it can accept the connection.
    options.extraCaFile = certificates.caCertificate;
    FakeGraphql::MemoryStore store;
    // Declared after the store and the queue, it is destroyed before them. It also runs when an
    // assertion returns early, so Request never keeps pointers to locals that are gone.
    struct Unwire {
        ~Unwire() { Request::Reset(); }
    } unwire; // before the queue goes, the client goes

    Request::Reset();
    Request::SetHttpClient(std::make_shared<Platform::Net::HttpClient>(queue.Poster(), options));
    // One store serves as both the protected store and the preferences, which is enough because
    // only the token is checked.
    Request::SetStores(&store, &store);
    Request::defaultGraphqlUrl = service.Url("default");
    Request::urls = {service.Url("m1")};
    auto task = Request::FirebaseLogin("a@b.co", "pass-123", "en");
    ASSERT_TRUE(queue.RunUntil([&] { return task.IsDone(); }));
    EXPECT_EQ(task.Result().value("token", ""), "tok-a@b.co");
    EXPECT_EQ(store.values["token"], "tok-a@b.co");
    EXPECT_TRUE(service.Url("m1").starts_with("https://"));
}
