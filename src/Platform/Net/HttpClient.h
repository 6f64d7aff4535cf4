#pragma once
// HTTP client over libcurl. Transfers run on one worker thread of the client; their progress can be
// read at any time from any thread, and their results are handed to the main thread through the
// poster given to the client (the engine's main-queue post): the done and progress callbacks only
// ever run inside a posted call.
//
// Supported: GET and POST, request headers, a body, a time-out for the whole transfer, redirects
// (http and https only), the body in memory or written to a file, response status, headers and
// body. Certificates are always verified (peer and host name) against the system's authorities;
// ClientOptions::extraCaFile adds one more trusted authority (tests trust their own this way).
// Not supported: other protocols, proxies set by the caller, cookies, uploads from files.
#include "Platform/Core/Result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Platform::Net {

// Runs a callable on the main thread, later (MainQueue::Post).
using Poster = std::function<void(std::function<void()>)>;

struct Header {
    std::string name;
    std::string value;
};
using Headers = std::vector<Header>;

// The last header of that name, compared without letter case.
[[nodiscard]] std::optional<std::string> FindHeader(const Headers& headers, std::string_view name);

enum class Method { Get, Post };

struct HttpRequest {
    Method method = Method::Get;
    std::string url;
    Headers headers;
    std::string body;               // sent with Post
    double timeoutSeconds = 0;      // the whole transfer; 0 or less: no limit
    std::filesystem::path saveTo;   // when set, the body is written to this file instead of memory
    // When set (and saveTo is not), each piece of the body goes to it on the worker thread as it
    // arrives, instead of into memory; a failure ends the transfer with the sink's error text.
    std::function<Status(std::span<const uint8_t>)> bodySink;
};

struct HttpResponse {
    long status = 0;                // 0 when no response arrived
    Headers headers;                // of the final response (after redirects)
    std::vector<uint8_t> body;      // empty when saved to a file
    std::string error;              // the transfer's error text; empty when it completed

    // No response, or one cut short: a connection error in the engine's terms.
    [[nodiscard]] bool IsConnectionError() const { return !error.empty(); }
    // A complete response with a status of 400 or more.
    [[nodiscard]] bool IsHttpError() const { return error.empty() && status >= 400; }
    [[nodiscard]] bool Succeeded() const { return error.empty() && status >= 200 && status < 400; }
    // The error text, or "HTTP/1.1 <status>" for an HTTP error; empty on success.
    [[nodiscard]] std::string ErrorText() const;
    [[nodiscard]] std::string Text() const { return {body.begin(), body.end()}; }
    [[nodiscard]] std::optional<std::string> Header(std::string_view name) const { return FindHeader(headers, name); }
};

// A transfer's shared state. The counters and headers are updated by the worker as data arrives;
// IsDone turns true on the main thread just before the done callback runs, and Response is valid
// from then on.
class HttpTransfer {
public:
    [[nodiscard]] const std::string& Url() const { return m_url; }
    [[nodiscard]] bool IsDone() const { return m_done.load(); }
    [[nodiscard]] uint64_t DownloadedBytes() const { return m_downloaded.load(); }
    // From the response's Content-Length; 0 when not known (yet).
    [[nodiscard]] uint64_t TotalBytes() const { return m_total.load(); }
    // 0..1; 0 while the total is unknown, 1 once done.
    [[nodiscard]] double Progress() const;
    // The headers received so far (of the latest response, when redirected).
    [[nodiscard]] Headers ResponseHeaders() const;
    [[nodiscard]] std::optional<std::string> ResponseHeader(std::string_view name) const;
    [[nodiscard]] HttpResponse& Response() { return m_response; }
    [[nodiscard]] const HttpResponse& Response() const { return m_response; }
    // Ends the transfer soon with the error "cancelled"; the done callback still runs.
    void Cancel() { m_cancelled = true; }

    explicit HttpTransfer(std::string url) : m_url(std::move(url)) {}

private:
    friend class HttpClient;
    friend struct TransferJob;

    std::string m_url;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<uint64_t> m_downloaded{0};
    std::atomic<uint64_t> m_total{0};
    mutable std::mutex m_headerLock;
    Headers m_headers;
    HttpResponse m_response;
};

struct ClientOptions {
    // A PEM file of one more certificate authority to trust, besides the system's.
    std::filesystem::path extraCaFile;
    std::string userAgent = "storyplayer";
};

class HttpClient {
public:
    // Runs on the main thread with the finished transfer; the response may be moved out.
    using DoneCallback = std::function<void(HttpTransfer&)>;
    // Runs on the main thread after more data arrived (at most one call pending at a time).
    using ProgressCallback = std::function<void(const HttpTransfer&)>;

    explicit HttpClient(Poster poster, ClientOptions options = {});
    // Stops the worker: unfinished transfers are abandoned and their callbacks never run.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::shared_ptr<HttpTransfer> Send(HttpRequest request, DoneCallback done, ProgressCallback progress = {});
    std::shared_ptr<HttpTransfer> Get(std::string url, DoneCallback done);

private:
    struct Worker;
    void Run();

    Poster m_poster;
    ClientOptions m_options;
    std::unique_ptr<Worker> m_worker;
    std::thread m_thread;
};

} // namespace Platform::Net
