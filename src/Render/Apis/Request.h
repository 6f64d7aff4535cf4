#pragma once
// The client of the account and store service, a GraphQL service reached by HTTPS POST: sign-in
// and sign-up by e-mail and password, the verification and password-reset e-mails, the store
// configuration and the play-time records. Process-wide and static; main thread only.
//
// Endpoints: the default endpoint serves the platform "steam" (and any platform once no mirror is
// configured); elsewhere the first request picks one of the mirrors at random and the run keeps
// it. A transport failure whose HTTP status is outside 200..400 moves the run to a mirror not
// tried yet; a mirror is tried at most once per run. An answer continues on the main thread as
// soon as its transfer ends.
//
// Stored values: "token" and "user" in the protected store, "StorePlayTimeUUID" in the
// preferences. Neither a password, nor a token, nor the "user" text is ever written to the log:
// request bodies are not logged, and an answer shown in an error line has its tokens masked.
//
// Sections: errors; state; wiring; operations; building blocks.
#include "Platform/Core/Task.h"
#include "Platform/Device/PlatformInfo.h"
#include "Platform/Net/HttpClient.h"
#include "Platform/Storage/TextStore.h"
#include "Render/Apis/Settings.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Render::Apis {

// --- errors ---

// How an operation fails: what() is the service's own message ("INVALID_PASSWORD", possibly
// empty), the transport's error text, or the client's ("no token in answer"). An answer that is
// not JSON fails with the JSON parser's exception instead.
class RequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Request {
public:
    using Json = nlohmann::ordered_json;
    using TimePoint = std::chrono::system_clock::time_point;
    // An index in [0, count) for a count of at least 1.
    using RandomIndex = std::function<size_t(size_t count)>;

    // --- state (tests may set these; Reset restores the build's settings) ---
    static inline std::string defaultGraphqlUrl = Settings::DefaultGraphqlUrl();
    // The mirrors not used yet: a mirror leaves the list when it is picked.
    static inline std::vector<std::string> urls = Settings::MirrorGraphqlUrls();
    // The endpoint in use: chosen at the first request, changed only by failover.
    static inline std::string cureentAvailableGraphqlUrl;
    // The register type a sign-up sends.
    static inline std::string clientKind = Settings::ClientKind();
    // The whole transfer of one attempt.
    static inline double timeoutSeconds = 5;

    static constexpr std::string_view TokenKey = "token";
    static constexpr std::string_view UserKey = "user";
    static constexpr std::string_view StorePlayTimeUUIDKey = "StorePlayTimeUUID";

    // --- wiring ---
    // The client requests go through, shared with the caller (the asset loader's, as a rule); none:
    // every request fails with an error line.
    static void SetHttpClient(std::shared_ptr<Platform::Net::HttpClient> client);
    // "token" and "user" live in the protected store, "StorePlayTimeUUID" in the preferences. None:
    // reads are empty and writes fail.
    static void SetStores(Platform::Storage::TextStore* protectedStore, Platform::Storage::TextStore* preferences);
    [[nodiscard]] static Platform::Storage::TextStore* ProtectedStore();
    [[nodiscard]] static Platform::Storage::TextStore* Preferences();
    // The device name a play-time record carries; none: the system's.
    static void SetPlatformInfo(const Platform::Device::PlatformInfo* info);
    // How a mirror is picked; none: uniformly from a randomly seeded engine.
    static void SetRandomIndex(RandomIndex pick);
    // The time of play-time records; none: the system clock.
    static void SetClock(std::function<TimePoint()> now);
    // The build's endpoints and client kind, no endpoint in use, the default wiring.
    static void Reset();

    // --- operations (each task completes on the main thread) ---
    // The object at "data.firebaseLogin" {uuid, token, email, email_verified, firebase}. Stores
    // "token" and "user" only when the answer holds an object with a token; otherwise it fails with
    // "no token in answer" and the stored values stay. An unverified address gets its
    // verification e-mail, sent with the new token and not waited for.
    [[nodiscard]] static Platform::Task<Json> FirebaseLogin(std::string email, std::string password, std::string lang);
    // The same for a sign-up, at "data.firebaseSignin".
    [[nodiscard]] static Platform::Task<Json> FirebaseSignin(std::string email, std::string password, std::string lang,
                                                             int32_t storeId);
    // The object at "data.firebaseSendEmailVerification" / "data.firebaseSendPasswordResetEmail",
    // null when absent; any other value fails the task as an invalid cast.
    [[nodiscard]] static Platform::Task<Json> FirebaseSendEmailVerification(std::string lang);
    [[nodiscard]] static Platform::Task<Json> FirebaseSendPasswordResetEmail(std::string email, std::string lang);
    // The object at "data.getStoreConfig", null when absent; any failure gives an empty object
    // (with a warning line).
    [[nodiscard]] static Platform::Task<Json> GetStoreConfig(int32_t id, std::string path);
    // The object at "data.addStorePlayTime" {uuid}, whose uuid is kept as "StorePlayTimeUUID".
    // Without a stored token nothing is sent; that and any failure give an empty object.
    [[nodiscard]] static Platform::Task<Json> AddStorePlayTime(int32_t storeId, std::string type);
    // Ends the record of "StorePlayTimeUUID": the object at "data.setStorePlayTime". Without a
    // stored uuid nothing is sent; that and any failure give an empty object.
    [[nodiscard]] static Platform::Task<Json> SetStorePlayTime(int32_t status);

    // --- building blocks ---
    // Posts the body to the endpoint in use (picked first when there is none) with PostAsync.
    [[nodiscard]] static Platform::Task<Json> GraphqlApiAsync(Json body, Json headers = nullptr);
    // One POST of the body as indented JSON with the stored token; fails over to the next mirror
    // on a transport failure outside 200..400; yields the answer whose "code" reads "0", and fails
    // with "errors[0].message" otherwise. Null body or headers count as empty objects.
    [[nodiscard]] static Platform::Task<Json> PostAsync(std::string address, Json body, Json headers);
    // The default endpoint on "steam" or without mirrors left; otherwise a mirror drawn at random,
    // which leaves `urls`.
    [[nodiscard]] static std::string PickOneGraphqlUrl();
    // UTC in ISO 8601 with seven fractional digits and "Z": "2026-12-27T18:20:37.1234567Z".
    [[nodiscard]] static std::string FormatUtc(TimePoint time);
    [[nodiscard]] static std::string UtcNow();
    // The JSON text of the value with every member named "token", at any depth, shown as "***".
    [[nodiscard]] static std::string MaskedText(const Json& value);

private:
    [[nodiscard]] static Platform::Task<Json> SignInWith(std::string_view document, Json variables,
                                                         std::string_view dataPath, std::string lang);
};

} // namespace Render::Apis
