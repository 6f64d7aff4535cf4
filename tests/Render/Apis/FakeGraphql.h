#pragma once
// A fake of the account and store service for the client's tests: one httplib server on
// 127.0.0.1 (plain, or TLS with the test authority) that serves the default endpoint at
// "/graphql" and any number of mirrors at "/<mirror>/graphql". It knows the seven documents by
// their exact text, routes by the operation's field name, records every request (mirror, field,
// headers, body), answers envelopes, and fails requests per mirror as scripted. Also an endpoint
// nobody answers (connection refused) and a text store in memory.
#include "Platform/Net/FakeServers.h"
#include "Platform/Storage/TextStore.h"

#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace FakeGraphql {

using Json = nlohmann::ordered_json;

// The service's documents, by the field they ask for; a request whose query is not one of these,
// byte for byte, is refused.
inline const std::map<std::string, std::string>& Documents()
{
    static const std::map<std::string, std::string> documents = {
        {"firebaseLogin", R"(mutation($email: String!,$password: String!, $lang: String) {
                    firebaseLogin(email: $email,password: $password,lang: $lang){
                        uuid, token, email, email_verified, firebase
                    }
                })"},
        {"firebaseSignin", R"(mutation($email: String!,$password: String!,$lang: String, $register: UserRegisterInput) {
                    firebaseSignin(email: $email,password: $password,lang: $lang,register:$register){
                        uuid, token, email, email_verified, firebase
                    }
                })"},
        {"firebaseSendEmailVerification", R"(mutation($lang: String) {
                    firebaseSendEmailVerification(lang: $lang)
                })"},
        {"firebaseSendPasswordResetEmail", R"(mutation (
                                $email: String!
                                $lang: String
                            ) {
                                firebaseSendPasswordResetEmail(
                                email: $email,
                                lang: $lang
                                )
                            })"},
        {"getStoreConfig", R"(query (
                              $id: UInt!
                              $path: String
                            ) {
                              getStoreConfig(
                                id: $id
                                path: $path
                              )
                            })"},
        {"addStorePlayTime", R"(mutation (
                                  $store_id: UInt!
                                  $type: String!
                                  $started_at: DateTime!
                                  $ended_at: DateTime!
                                  $client: String
                                  $device: String
                                  $meta: JSON
                                ) {
                                  addStorePlayTime (
                                    store_id: $store_id
                                    type: $type
                                    started_at: $started_at
                                    ended_at: $ended_at
                                    client: $client
                                    device: $device
                                    meta: $meta
                                  ) {
                                    uuid
                                  }
                                })"},
        {"setStorePlayTime", R"(mutation (
                                  $uuid: UUID!
                                  $ended_at: DateTime!
                                  $status: UInt
                                ) {
                                  setStorePlayTime (
                                    uuid: $uuid
                                    ended_at: $ended_at
                                    status: $status
                                  ) {
                                    uuid
                                  }
                                })"},
    };
    return documents;
}

struct Reply {
    int status = 200;
    std::string body;
};

inline Reply Envelope(const Json& envelope, int status = 200) { return {status, envelope.dump()}; }

inline Reply WithStatus(Reply reply, int status)
{
    reply.status = status;
    return reply;
}

// {"code": "0", "data": {field: data}}.
inline Reply Data(const std::string& field, Json data)
{
    return Envelope({{"code", "0"}, {"data", {{field, std::move(data)}}}});
}

// {"code": code, "errors": [{"message": message}]}.
inline Reply Refusal(const std::string& code, const std::string& message)
{
    return Envelope({{"code", code}, {"errors", Json::array({{{"message", message}}})}});
}

struct Received {
    std::string mirror; // "default" for "/graphql"
    std::string field;  // empty when the document was not one of the service's
    httplib::Headers headers;
    std::string body;
    Json variables;

    [[nodiscard]] std::string Header(const std::string& name) const
    {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
    [[nodiscard]] bool HasHeader(const std::string& name) const { return headers.count(name) > 0; }
};

class Service {
public:
    using Handler = std::function<Reply(const Received&)>;

    Service() : m_server(std::make_unique<FakeServers::Server>()) { Install(); }
    Service(const FakeServers::TestCertificates& certificates)
        : m_server(std::make_unique<FakeServers::Server>(certificates.serverCertificate, certificates.serverKey))
        , m_scheme("https")
    {
        Install();
    }

    void Start() { m_server->Start(); }

    // The endpoint of a mirror ("default": the default endpoint).
    [[nodiscard]] std::string Url(const std::string& mirror) const
    {
        return m_server->Url(mirror == "default" ? "/graphql" : "/" + mirror + "/graphql", m_scheme.c_str());
    }

    // The answer to every request for that field (replacing the built-in one).
    void Answer(const std::string& field, Handler handler)
    {
        std::lock_guard guard(m_lock);
        m_handlers[field] = std::move(handler);
    }
    void Answer(const std::string& field, Reply reply)
    {
        Answer(field, [reply](const Received&) { return reply; });
    }
    // Every request to the mirror gets this reply, whatever it asks.
    void Fail(const std::string& mirror, Reply reply)
    {
        std::lock_guard guard(m_lock);
        m_failures[mirror] = std::move(reply);
    }

    // For the benchmark: connections stay open between requests, and requests are not kept.
    void KeepConnections()
    {
        m_server->Routes().set_keep_alive_max_count(1'000'000);
        m_server->Routes().set_keep_alive_timeout(1);
        // Headers and body go out in separate writes: without this, delayed acknowledgements make
        // every answer on a kept connection wait ~40 ms.
        m_server->Routes().set_tcp_nodelay(true);
    }
    void StopRecording()
    {
        std::lock_guard guard(m_lock);
        m_recording = false;
    }

    [[nodiscard]] std::vector<Received> Requests() const
    {
        std::lock_guard guard(m_lock);
        return m_received;
    }
    [[nodiscard]] std::vector<std::string> Mirrors() const
    {
        std::vector<std::string> mirrors;
        for (const Received& received : Requests())
            mirrors.push_back(received.mirror);
        return mirrors;
    }
    [[nodiscard]] size_t Count() const
    {
        std::lock_guard guard(m_lock);
        return m_received.size();
    }

private:
    void Install()
    {
        auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            Reply reply = Handle(request);
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        };
        m_server->Routes().Post("/graphql", handle);
        m_server->Routes().Post(R"(/([A-Za-z0-9_-]+)/graphql)", handle);
    }

    Reply Handle(const httplib::Request& request)
    {
        Received received;
        received.mirror = request.matches.size() > 1 ? std::string(request.matches[1]) : "default";
        received.headers = request.headers;
        received.body = request.body;
        Json body = Json::parse(request.body, nullptr, false);
        if (body.is_object()) {
            std::string query = body.value("query", "");
            for (const auto& [field, document] : Documents())
                if (query == document)
                    received.field = field;
            received.variables = body.value("variables", Json());
        }
        std::lock_guard guard(m_lock);
        if (m_recording)
            m_received.push_back(received);
        if (auto failure = m_failures.find(received.mirror); failure != m_failures.end())
            return failure->second;
        if (received.field.empty())
            return Refusal("400", "unknown document");
        if (auto handler = m_handlers.find(received.field); handler != m_handlers.end())
            return handler->second(received);
        return Standard(received);
    }

    // What the service answers when the test scripted nothing.
    static Reply Standard(const Received& received)
    {
        const Json& variables = received.variables;
        const std::string& field = received.field;
        if (field == "firebaseLogin" || field == "firebaseSignin") {
            std::string email = variables.value("email", "");
            return Data(field, {{"uuid", "user-1"},
                                {"token", "tok-" + email},
                                {"email", email},
                                {"email_verified", true},
                                {"firebase", {{"sign_in_provider", "password"}}}});
        }
        if (field == "getStoreConfig")
            return Data(field, {{"sign", {{"android", {{"platform", "android"}, {"supportLanguages", {"en"}}}}}}});
        if (field == "addStorePlayTime")
            return Data(field, {{"uuid", "play-1"}});
        if (field == "setStorePlayTime")
            return Data(field, {{"uuid", variables.value("uuid", "")}});
        return Data(field, nullptr); // the two e-mails
    }

    std::unique_ptr<FakeServers::Server> m_server;
    std::string m_scheme = "http";
    mutable std::mutex m_lock;
    std::map<std::string, Handler> m_handlers;
    std::map<std::string, Reply> m_failures;
    std::vector<Received> m_received;
    bool m_recording = true;
};

// A TCP port on 127.0.0.1 that is bound but never listens: connecting is refused, and no other
// program can take the port while this lives.
class DeadEndpoint {
public:
    DeadEndpoint()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~DeadEndpoint() { ::close(m_socket); }
    DeadEndpoint(const DeadEndpoint&) = delete;
    DeadEndpoint& operator=(const DeadEndpoint&) = delete;

    [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/graphql"; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// Stored values in memory; writes fail while `failWrites` is set.
class MemoryStore final : public Platform::Storage::TextStore {
public:
    [[nodiscard]] std::string GetString(std::string_view key) const override
    {
        auto found = values.find(std::string(key));
        return found == values.end() ? std::string() : found->second;
    }
    [[nodiscard]] Platform::Status SetString(std::string_view key, std::string_view value) override
    {
        if (failWrites)
            return Platform::Failure("memory store: writes fail");
        values[std::string(key)] = std::string(value);
        return {};
    }

    std::map<std::string, std::string> values;
    bool failWrites = false;
};

} // namespace FakeGraphql
