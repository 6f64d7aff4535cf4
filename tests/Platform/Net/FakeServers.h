#pragma once
// Fake HTTP servers for the network tests: each binds 127.0.0.1 on a free port, is started by the
// test and stopped when it goes out of scope. Also a stand-in for the main queue (the poster of
// the HTTP client) and a test certificate authority made with OpenSSL at test time.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace FakeServers {

// The main thread's queue as the client sees it: Post from any thread, RunUntil drains on the
// test's thread. RunUntil waits for posts, not for time; the limit only ends a hung test.
class MainQueue {
public:
    void Post(std::function<void()> callback) {
        {
            std::lock_guard guard(m_lock);
            m_items.push_back(std::move(callback));
        }
        m_wake.notify_all();
    }

    auto Poster() {
        return [this](std::function<void()> callback) { Post(std::move(callback)); };
    }

    // Runs posted callbacks until `done` holds; false if it never did within the safety limit.
    bool RunUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            std::unique_lock guard(m_lock);
            if (!m_wake.wait_until(guard, limit, [&] { return !m_items.empty(); }))
                return false;
            auto callback = std::move(m_items.front());
            m_items.pop_front();
            guard.unlock();
            callback();
        }
        return true;
    }

    // Runs what is queued now, without waiting.
    void RunPending() {
        for (;;) {
            std::unique_lock guard(m_lock);
            if (m_items.empty())
                return;
            auto callback = std::move(m_items.front());
            m_items.pop_front();
            guard.unlock();
            callback();
        }
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_items;
};

// Runs an httplib server (plain or TLS) on 127.0.0.1 and a free port.
class Server {
public:
    Server() : m_server(std::make_unique<httplib::Server>()) { Count(); }
    Server(const std::filesystem::path& certificate, const std::filesystem::path& key)
        : m_server(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str())) {
        Count();
    }
    ~Server() { Stop(); }

    httplib::Server& Routes() { return *m_server; }

    void Start() {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // The socket already listens; wait until the accept loop runs so Stop can end it.
        while (!m_server->is_running())
            std::this_thread::yield();
    }

    void Stop() {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }

    [[nodiscard]] int Port() const { return m_port; }
    [[nodiscard]] std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // Requests received so far. Counted when a request arrives, before it is answered, so a client
    // that has its answer always sees its own request counted.
    [[nodiscard]] int Requests() const { return m_requests.load(); }

private:
    void Count() {
        // One request per connection: a client's idle kept-alive connection must not hold Stop up.
        m_server->set_keep_alive_max_count(1);
        m_server->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++m_requests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_requests{0};
};

// A handler gate: requests wait in the handler until Release (the stalling server).
class Gate {
public:
    void Wait() {
        std::unique_lock guard(m_lock);
        m_wake.wait(guard, [&] { return m_open; });
    }
    void Release() {
        {
            std::lock_guard guard(m_lock);
            m_open = true;
        }
        m_wake.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_open = false;
};

// A certificate authority and a server certificate for 127.0.0.1 signed by it, as PEM files.
struct TestCertificates {
    std::filesystem::path caCertificate;
    std::filesystem::path serverCertificate;
    std::filesystem::path serverKey;
};

namespace Detail {

inline EVP_PKEY* NewKey() { return EVP_RSA_gen(2048); }

inline X509* NewCertificate(EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, const char* commonName, bool authority,
                            long serial) {
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
    auto extend = [&](int nid, const char* value) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    };
    if (authority) {
        extend(NID_basic_constraints, "critical,CA:TRUE");
        extend(NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        extend(NID_basic_constraints, "CA:FALSE");
        extend(NID_subject_alt_name, "IP:127.0.0.1");
        extend(NID_ext_key_usage, "serverAuth");
    }
    X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256());
    return certificate;
}

inline void WritePem(const std::filesystem::path& path, X509* certificate, EVP_PKEY* key) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (certificate)
        PEM_write_X509(out, certificate);
    if (key)
        PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
}

} // namespace Detail

inline TestCertificates MakeTestCertificates(const std::filesystem::path& folder) {
    EVP_PKEY* caKey = Detail::NewKey();
    X509* ca = Detail::NewCertificate(caKey, nullptr, nullptr, "storyplayer test authority", true, 1);
    EVP_PKEY* serverKey = Detail::NewKey();
    X509* server = Detail::NewCertificate(serverKey, ca, caKey, "127.0.0.1", false, 2);
    TestCertificates files{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
    Detail::WritePem(files.caCertificate, ca, nullptr);
    Detail::WritePem(files.serverCertificate, server, nullptr);
    Detail::WritePem(files.serverKey, nullptr, serverKey);
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
    return files;
}

} // namespace FakeServers
