/*
 * Turns account and store operations into GraphQL POSTs and their answers into JSON objects or
 * exceptions. An operation builds its variables, Body wraps them with a document, GraphqlApiAsync
 * settles the endpoint, and PostAsync sends, fails over and checks the answer's code. Sign-in
 * writes the token to the protected store, and later requests read it from there, so no operation
 * passes it along. The sign-in and e-mail operations let failures reach the caller, while the
 * store configuration and play-time ones turn them into an empty object. The wiring below is
 * shared by all requests of the process.
 */
#include "Render/Apis/Request.h"

#include "Platform/Core/Console.h"
#include "Render/Apis/Documents.h"
#include "Render/App/App.h"
#include "Render/Database/JsonValue.h"
#include "Render/LogLog.h"
#include "Render/Structs/Game/Types.h"
#include "Render/Utils/JSON.h"

#include <fmt/format.h>

#include <random>

namespace Render::Apis {

using Json = Request::Json;
using Render::Database::ValueText;
using Render::Structs::Game::IsBlank;
using Render::Utils::JSON;

namespace {

// Sections: wiring; answers; transfers and background work.

// --- wiring ---

std::shared_ptr<Platform::Net::HttpClient> g_client;
// Not owned: whoever calls SetStores must keep the store alive until it is replaced or Reset is
// called.
Platform::Storage::TextStore* g_protectedStore = nullptr;
// Not owned either; it holds the uuid that links AddStorePlayTime to a later SetStorePlayTime.
Platform::Storage::TextStore* g_preferences = nullptr;
// Not owned; while null, PlatformInfo() falls back to the system's own.
const Platform::Device::PlatformInfo* g_platformInfo = nullptr;
// Empty unless a caller sets one; PickIndex then uses its own engine.
Request::RandomIndex g_randomIndex;
// Empty means the system clock, see UtcNow.
std::function<Request::TimePoint()> g_clock;

const Platform::Device::PlatformInfo& PlatformInfo()
{
    static const Platform::Device::SystemPlatformInfo system;
    return g_platformInfo ? *g_platformInfo : system;
}

// Needs a count of at least 1: zero would divide by zero in the first branch and wrap count - 1 in
// the second. PickOneGraphqlUrl checks for an empty list first.
size_t PickIndex(size_t count)
{
    // The remainder keeps a careless picker in range: an answer of 5 for 3 mirrors becomes index
    // 2.
    if (g_randomIndex)
        return g_randomIndex(count) % count;
    // Seeded once and kept, so successive picks continue one random sequence.
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<size_t>(0, count - 1)(engine);
}

std::string Stored(Platform::Storage::TextStore* store, std::string_view key)
{
    return store ? store->GetString(key) : std::string();
}

// Writes a stored value; a failure is an error line and fails the operation.
void Store(Platform::Storage::TextStore* store, std::string_view key, std::string_view value)
{
    // A missing store is turned into a failed status, so it takes the same path as a write that
    // failed.
    Platform::Status written =
        store ? store->SetString(key, value) : Platform::Status(Platform::Failure("no store is set up"));
    if (!written) {
        LogLog::Error(fmt::format("account service: cannot store \"{0}\": {1}", key, written.Error()));
        throw RequestError(written.Error());
    }
}

// --- answers ---

// The object at the path; null when nothing (or null) is there; any other value is an invalid cast.
Json ObjectAt(const Json& answer, std::string_view path)
{
    // A missing path and an explicit null both end as null, which callers can tell from the empty
    // object that stands for a failure.
    const Json* value = JSON::Get(answer, path);
    if (!value || value->is_null())
        return nullptr;
    // For example, a plain true at the path fails with a message that names the path and the type
    // boolean.
    if (!value->is_object())
        throw RequestError(fmt::format("invalid cast: {0} is {1}, not an object", path, value->type_name()));
    return *value;
}

// The login or sign-up result: an object with a token that is not blank.
Json AccountAt(const Json& answer, std::string_view path)
{
    // The order of the tests matters: value() throws on anything but an object, so the type is
    // checked first. A missing token reads as null and is rejected as blank.
    const Json* value = JSON::Get(answer, path);
    if (!value || !value->is_object() || IsBlank(ValueText(value->value("token", Json())))) {
        LogLog::Error(fmt::format("account service: no token in the answer at {0}", path));
        throw RequestError("no token in answer");
    }
    return *value;
}

// Builds a masked copy by recursion and leaves the original untouched. A matching member is
// replaced whole, whatever its type: {"data":{"token":"abc","uuid":"u"}} becomes
// {"data":{"token":"***","uuid":"u"}}.
Json Masked(const Json& value)
{
    // Arrays are walked too, since an object with a token may sit inside a list.
    if (value.is_array()) {
        Json copy = Json::array();
        for (const Json& item : value)
            copy.push_back(Masked(item));
        return copy;
    }
    if (!value.is_object())
        return value;
    Json copy = Json::object();
    for (const auto& [key, member] : value.items())
        copy[key] = key == Request::TokenKey ? Json("***") : Masked(member);
    return copy;
}

// The usual GraphQL envelope: the document under "query", its values under "variables".
Json Body(std::string_view document, Json variables)
{
    Json body = Json::object();
    body["query"] = document;
    body["variables"] = std::move(variables);
    return body;
}

// A task of the transfer's response. Only the transfer holds the promise: when the client drops
// the transfer unfinished, the waiting coroutines are released with it.
Platform::Task<Platform::Net::HttpResponse> Send(Platform::Net::HttpClient& client, Platform::Net::HttpRequest request)
{
    Platform::Promise<Platform::Net::HttpResponse> finished;
    // The callback owns a copy of the promise and is mutable so that it can complete it. The
    // response is moved out, so the transfer no longer has it afterwards.
    client.Send(std::move(request), [finished](Platform::Net::HttpTransfer& transfer) mutable {
        finished.SetResult(std::move(transfer.Response()));
    });
    return finished.GetTask();
}

// --- background work ---

// The verification e-mail after a sign-in of an unverified address: nobody waits for it, and its
// failure (already logged by the request) is dropped.
Platform::Task<void> SendVerificationQuietly(std::string lang)
{
    // The task is detached, so an exception leaving it would have no caller to reach. The language
    // is taken by value because the coroutine may outlive the sign-in that started it.
    try {
        (void)co_await Request::FirebaseSendEmailVerification(std::move(lang));
    } catch (const std::exception&) {
    }
}

// A failure as a log line may show it: the parser's message quotes what it read last, which may be
// part of a token, so it is reduced to where the answer broke off.
std::string LoggedError(const std::exception& error)
{
    // Other exceptions keep their own text; only the parser's is replaced, by the byte position it
    // stopped at.
    if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&error))
        return fmt::format("the answer is not JSON (parse error at byte {0})", parse->byte);
    return error.what();
}

// What an operation that "gives an empty object on any failure" gives, with a warning line.
Json EmptyAfter(std::string_view operation, const std::exception& error)
{
    Platform::Console::Warning(fmt::format("{0}: {1}; going on with an empty answer", operation, LoggedError(error)));
    return Json::object();
}

} // namespace

// --- wiring ---

void Request::SetHttpClient(std::shared_ptr<Platform::Net::HttpClient> client) { g_client = std::move(client); }

void Request::SetStores(Platform::Storage::TextStore* protectedStore, Platform::Storage::TextStore* preferences)
{
    g_protectedStore = protectedStore;
    g_preferences = preferences;
}

Platform::Storage::TextStore* Request::ProtectedStore() { return g_protectedStore; }
Platform::Storage::TextStore* Request::Preferences() { return g_preferences; }

void Request::SetPlatformInfo(const Platform::Device::PlatformInfo* info) { g_platformInfo = info; }
void Request::SetRandomIndex(RandomIndex pick) { g_randomIndex = std::move(pick); }
void Request::SetClock(std::function<TimePoint()> now) { g_clock = std::move(now); }

// Puts back the full mirror list as well, so mirrors used up by failover can be picked again. The
// client is only released here: it lives on if the caller still shares it.
void Request::Reset()
{
    defaultGraphqlUrl = Settings::DefaultGraphqlUrl();
    urls = Settings::MirrorGraphqlUrls();
    cureentAvailableGraphqlUrl.clear();
    clientKind = Settings::ClientKind();
    timeoutSeconds = 5;
    g_client.reset();
    g_protectedStore = nullptr;
    g_preferences = nullptr;
    g_platformInfo = nullptr;
    g_randomIndex = nullptr;
    g_clock = nullptr;
}

// --- operations ---

Platform::Task<Json> Request::SignInWith(std::string_view document, Json variables, std::string_view dataPath,
                                         std::string lang)
{
    // `document` and `dataPath` name constants of this file.
    Json answer = co_await GraphqlApiAsync(Body(document, std::move(variables)));
    // Throws before anything is stored, so a refused sign-in leaves the previous token and user in
    // place.
    Json result = AccountAt(answer, dataPath);
    // Must come before the verification e-mail, because PostAsync reads the token from the store
    // and would otherwise send the old one or none.
    Store(g_protectedStore, TokenKey, ValueText(result["token"]));
    // Only an explicit false starts the e-mail; a missing, null or non-boolean value does not.
    const Json* verified = JSON::Get(result, "email_verified");
    if (verified && verified->is_boolean() && !verified->get<bool>())
        SendVerificationQuietly(lang).Detach();
    Store(g_protectedStore, UserKey, JSON::Stringify(result));
    co_return result;
}

Platform::Task<Json> Request::FirebaseLogin(std::string email, std::string password, std::string lang)
{
    // The language is copied here, not moved, because SignInWith still needs it for the
    // verification e-mail.
    Json variables = {{"email", std::move(email)}, {"password", std::move(password)}, {"lang", lang}};
    co_return co_await SignInWith(Documents::LoginDocument, std::move(variables), "data.firebaseLogin",
                                  std::move(lang));
}

Platform::Task<Json> Request::FirebaseSignin(std::string email, std::string password, std::string lang, int32_t storeId)
{
    // The language goes out twice, as its own variable and inside the register input. With "en"
    // and store 7, "meta" becomes {"lang":"en","storeId":7}.
    Json variables = {{"email", std::move(email)},
                      {"password", std::move(password)},
                      {"lang", lang},
                      {"register", {{"type", clientKind}, {"meta", {{"lang", lang}, {"storeId", storeId}}}}}};
    co_return co_await SignInWith(Documents::SigninDocument, std::move(variables), "data.firebaseSignin",
                                  std::move(lang));
}

Platform::Task<Json> Request::FirebaseSendEmailVerification(std::string lang)
{
    Json variables = {{"lang", std::move(lang)}};
    Json answer = co_await GraphqlApiAsync(Body(Documents::SendEmailVerificationDocument, std::move(variables)));
    co_return ObjectAt(answer, "data.firebaseSendEmailVerification");
}

Platform::Task<Json> Request::FirebaseSendPasswordResetEmail(std::string email, std::string lang)
{
    Json variables = {{"email", std::move(email)}, {"lang", std::move(lang)}};
    Json answer = co_await GraphqlApiAsync(Body(Documents::SendPasswordResetEmailDocument, std::move(variables)));
    co_return ObjectAt(answer, "data.firebaseSendPasswordResetEmail");
}

Platform::Task<Json> Request::GetStoreConfig(int32_t id, std::string path)
{
    // The cast check sits inside the try as well, so a value of the wrong type also gives the
    // empty object, not an exception.
    try {
        Json variables = {{"id", id}, {"path", std::move(path)}};
        Json answer = co_await GraphqlApiAsync(Body(Documents::GetStoreConfigDocument, std::move(variables)));
        co_return ObjectAt(answer, "data.getStoreConfig");
    } catch (const std::exception& error) {
        co_return EmptyAfter("GetStoreConfig", error);
    }
}

Platform::Task<Json> Request::AddStorePlayTime(int32_t storeId, std::string type)
{
    // PostAsync would send the request without an Authorization header, so the signed-out case has
    // to be stopped here.
    if (IsBlank(Stored(g_protectedStore, TokenKey)))
        co_return Json::object();
    try {
        // The clock is read once so that start and end are equal: the record begins with zero
        // length and SetStorePlayTime moves its end.
        std::string now = UtcNow();
        Json variables = {{"store_id", storeId},
                          {"type", std::move(type)},
                          {"started_at", now},
                          {"ended_at", now},
                          {"client", "app"},
                          {"device", PlatformInfo().PlatformName()},
                          {"meta", {{"platform", App::platform}}}};
        Json answer = co_await GraphqlApiAsync(Body(Documents::AddStorePlayTimeDocument, std::move(variables)));
        Json result = ObjectAt(answer, "data.addStorePlayTime");
        // A null result leaves the previously stored uuid alone. If the write itself fails, Store
        // throws and the caller gets the empty object, although the service has answered with a
        // record.
        if (!result.is_null())
            Store(g_preferences, StorePlayTimeUUIDKey, ValueText(result.value("uuid", Json())));
        co_return result;
    } catch (const std::exception& error) {
        co_return EmptyAfter("AddStorePlayTime", error);
    }
}

Platform::Task<Json> Request::SetStorePlayTime(int32_t status)
{
    // The uuid stays stored after use, so repeated calls keep moving the end of the same record
    // until AddStorePlayTime stores another.
    std::string uuid = Stored(g_preferences, StorePlayTimeUUIDKey);
    if (IsBlank(uuid))
        co_return Json::object();
    try {
        Json variables = {{"uuid", std::move(uuid)}, {"ended_at", UtcNow()}, {"status", status}};
        Json answer = co_await GraphqlApiAsync(Body(Documents::SetStorePlayTimeDocument, std::move(variables)));
        co_return ObjectAt(answer, "data.setStorePlayTime");
    } catch (const std::exception& error) {
        co_return EmptyAfter("SetStorePlayTime", error);
    }
}

// --- building blocks ---

Platform::Task<Json> Request::GraphqlApiAsync(Json body, Json headers)
{
    // Picking removes a mirror from the list, so it is done only while no endpoint is in use. If
    // nothing is configured the address stays blank and PostAsync refuses it.
    if (IsBlank(cureentAvailableGraphqlUrl))
        cureentAvailableGraphqlUrl = PickOneGraphqlUrl();
    co_return co_await PostAsync(cureentAvailableGraphqlUrl, std::move(body), std::move(headers));
}

// One call is one attempt; failover is a recursive call with the next address. The address is
// taken by value, so the log lines still name the endpoint of this attempt after the shared one
// has moved on.
Platform::Task<Json> Request::PostAsync(std::string address, Json body, Json headers)
{
    // Read anew for every attempt, so a retry uses whatever token is stored by then.
    const std::string token = Stored(g_protectedStore, TokenKey);
    if (body.is_null())
        body = Json::object();
    if (headers.is_null())
        headers = Json::object();
    if (IsBlank(address)) {
        LogLog::Error("account service: no endpoint address is set (the build's STORYPLAYER_ACCOUNT_DEFAULT_URL "
                      "and STORYPLAYER_ACCOUNT_MIRROR_URLS are empty); nothing is sent");
        throw RequestError("no account service endpoint");
    }
    if (!g_client) {
        LogLog::Error("account service: no HTTP client is set up; nothing is sent, URL:" + address);
        throw RequestError("no HTTP client");
    }

    Platform::Net::HttpRequest request;
    request.method = Platform::Net::Method::Post;
    request.url = address;
    // The body is turned into text, not moved, because a failover sends it again.
    request.body = JSON::Stringify(body);
    request.timeoutSeconds = timeoutSeconds;
    // Headers that are neither null nor an object are ignored. The caller's entries come first and
    // names are not merged with the fixed ones below.
    if (headers.is_object())
        for (const auto& [name, value] : headers.items())
            request.headers.push_back({name, ValueText(value)});
    request.headers.push_back({"Content-Type", "application/json"});
    request.headers.push_back({"Accept", "application/json"});
    // Left out when nobody has signed in yet, as on a first login.
    if (!token.empty())
        request.headers.push_back({"Authorization", "Bearer " + token});

    const Platform::Net::HttpResponse response = co_await Send(*g_client, std::move(request));

    if (response.IsConnectionError() || response.IsHttpError())
        LogLog::Error(response.ErrorText() + ", URL:" + address);
    // Both ends are included: a 400 goes on to be parsed, so the service's own error message can
    // reach the caller, while a 401 or 500 counts as a transport failure.
    if (response.status < 200 || response.status > 400) {
        // This ends the recursion. With three mirrors the first request takes one and can fail
        // over twice; the third failure finds the list empty and throws. The endpoint in use stays
        // at the last pick, which later requests then use.
        if (App::platform == "steam" || urls.empty())
            throw RequestError(response.ErrorText());
        cureentAvailableGraphqlUrl = PickOneGraphqlUrl();
        co_return co_await PostAsync(cureentAvailableGraphqlUrl, std::move(body), std::move(headers));
    }

    Json answer;
    try {
        // A parse failure is logged in reduced form and rethrown unchanged, so the caller sees the
        // parser's exception and no other mirror is tried.
        answer = JSON::Parse(response.Text());
    } catch (const std::exception& error) {
        LogLog::Error(fmt::format("account service: {0}, URL:{1}", LoggedError(error), address));
        throw;
    }
    // An answer without a code counts as a failure even if it carries data.
    const Json* code = JSON::Get(answer, "code");
    if (code && ValueText(*code) == "0")
        co_return answer;
    LogLog::Error(fmt::format("{0}, response {1}", code ? ValueText(*code) : std::string(), MaskedText(answer)));
    // The message may be absent, and then the error text is empty.
    const Json* message = JSON::Get(answer, "errors[0].message");
    throw RequestError(message ? ValueText(*message) : std::string());
}

// Not a plain getter: with mirrors A, B, C and index 1 it returns B and leaves A and C.
std::string Request::PickOneGraphqlUrl()
{
    if (App::platform == "steam" || urls.empty())
        return defaultGraphqlUrl;
    size_t index = PickIndex(urls.size());
    // The text is moved out before the erase, which then drops the emptied slot.
    std::string picked = std::move(urls[index]);
    urls.erase(urls.begin() + static_cast<std::ptrdiff_t>(index));
    return picked;
}

// Splits the time into whole days for the date, the rest of the day for the clock, and the part
// below a second for the digits. One tick is 100 nanoseconds, hence seven digits: 50 milliseconds
// are 500000 ticks and print as 0500000.
std::string Request::FormatUtc(TimePoint time)
{
    using namespace std::chrono;
    using Ticks = duration<int64_t, std::ratio<1, 10'000'000>>;
    // Rounding down, not toward zero, keeps the parts positive before 1970: one tick before the
    // epoch gives 1969-12-31T23:59:59.9999999Z.
    const auto ticks = floor<Ticks>(time);
    const auto day = floor<days>(ticks);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<seconds>(ticks - day)};
    const int64_t fraction = (ticks - floor<seconds>(ticks)).count();
    return fmt::format("{0:04}-{1:02}-{2:02}T{3:02}:{4:02}:{5:02}.{6:07}Z", int(date.year()), unsigned(date.month()),
                       unsigned(date.day()), clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                       fraction);
}

std::string Request::UtcNow() { return FormatUtc(g_clock ? g_clock() : std::chrono::system_clock::now()); }

std::string Request::MaskedText(const Json& value) { return JSON::Stringify(Masked(value)); }

} // namespace Render::Apis
