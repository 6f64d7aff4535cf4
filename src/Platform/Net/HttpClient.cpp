/*
 * Runs HTTP transfers through libcurl's multi interface on a worker thread and hands results back
 * through the poster. Send wraps a request in a TransferJob, queues it under the worker's lock and
 * wakes the worker; Run starts it, and libcurl's callbacks then fill the shared HttpTransfer. A
 * finished, failed or cancelled job leaves through one path in Run, which completes the response
 * and posts the done callback. Counters are atomic and headers have their own lock, so other
 * threads can read them meanwhile. The destructor joins the worker before it touches the remaining
 * jobs.
 */
#include "Platform/Net/HttpClient.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <deque>

namespace Platform::Net {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    // The size test comes first because the three-iterator std::equal would read past the end of a
    // shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, so bytes above 127 must go through
               // unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The back also loses CR and LF because libcurl passes header lines with their line ending: "
    // 42\r\n" becomes "42".
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

void InitialiseCurl() {
    // curl_global_init is process-wide, so clients share one call; a second client created at the
    // same time waits until it has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Adds the PEM authority (ClientOptions::extraCaFile) to the connection's trust store, next to the
// system's; called by libcurl for each new TLS context.
CURLcode AddExtraAuthority(CURL*, void* context, void* file) {
    // This points into the client's m_options, which therefore has to outlive the worker's
    // transfers.
    auto* path = static_cast<const std::filesystem::path*>(file);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    FILE* in = std::fopen(path->c_str(), "rb");
    if (!in)
        return CURLE_SSL_CACERT_BADFILE;
    bool added = false;
    while (X509* certificate = PEM_read_X509(in, nullptr, nullptr, nullptr)) {
        // The add stands left of || so that it runs for each certificate in the file; one that is
        // refused does not undo an earlier success.
        added = X509_STORE_add_cert(store, certificate) == 1 || added;
        // The store takes its own reference, so the one from PEM_read_X509 is released here
        // whether or not the add worked.
        X509_free(certificate);
    }
    std::fclose(in);
    // A file without a usable certificate fails the TLS setup instead of quietly connecting
    // without the extra authority.
    return added ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

} // namespace

std::optional<std::string> FindHeader(const Headers& headers, std::string_view name) {
    // Walks backwards so that the last of several headers with the same name wins.
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (EqualNoCase(it->name, name))
            return it->value;
    return std::nullopt;
}

// A transfer error outranks the status: a 500 whose body was cut short gives the transfer's text,
// a complete 404 gives "HTTP/1.1 404". The version in that text is fixed, whatever protocol was
// spoken.
std::string HttpResponse::ErrorText() const {
    if (!error.empty())
        return error;
    if (status >= 400)
        return "HTTP/1.1 " + std::to_string(status);
    return {};
}

double HttpTransfer::Progress() const {
    if (m_done)
        return 1.0;
    // Read once, because the worker can reset m_total to 0 between the zero test and the division.
    // With 50 of 200 bytes the result is 0.25; the minimum caps a count that exceeds the announced
    // length.
    uint64_t total = m_total;
    return total == 0 ? 0.0 : std::min(1.0, double(m_downloaded) / double(total));
}

Headers HttpTransfer::ResponseHeaders() const {
    // The worker clears and appends to m_headers while data arrives, so the copy has to be made
    // under the lock.
    std::lock_guard guard(m_headerLock);
    return m_headers;
}

std::optional<std::string> HttpTransfer::ResponseHeader(std::string_view name) const {
    std::lock_guard guard(m_headerLock);
    return FindHeader(m_headers, name);
}

// One transfer while the worker owns it.
struct TransferJob {
    std::shared_ptr<HttpTransfer> transfer;
    HttpRequest request;
    HttpClient::DoneCallback done;
    HttpClient::ProgressCallback progress;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    FILE* file = nullptr;
    // Text of a failure inside Write. libcurl itself only learns that the write failed, so finish
    // prefers this text over libcurl's.
    std::string fileError;
    // libcurl writes into this buffer during the transfer, so it must live as long as the easy
    // handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Shared with the posted progress call, which can outlive this job.
    std::shared_ptr<std::atomic<bool>> progressPending = std::make_shared<std::atomic<bool>>(false);
    const Poster* poster = nullptr;

    ~TransferJob() {
        // The easy handle goes first because it still refers to the header list and the error
        // buffer.
        if (easy)
            curl_easy_cleanup(easy);
        if (headers)
            curl_slist_free_all(headers);
        if (file)
            std::fclose(file);
    }

    // Receives body data on the worker thread and sends it to the file, the sink or memory, in
    // that order of preference. Returning anything but the given length makes libcurl end the
    // transfer with a write error, which is how a full disk or a failing sink stops it.
    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto* job = static_cast<TransferJob*>(self);
        size_t length = size * count;
        if (job->file) {
            if (std::fwrite(data, 1, length, job->file) != length) {
                job->fileError = "cannot write " + job->request.saveTo.string();
                return 0;
            }
        } else if (job->request.bodySink) {
            if (Status taken = job->request.bodySink({reinterpret_cast<const uint8_t*>(data), length}); !taken) {
                job->fileError = taken.Error();
                return 0;
            }
        } else {
            auto& body = job->transfer->m_response.body;
            body.insert(body.end(), data, data + length);
        }
        // Counted only after the piece was accepted, so DownloadedBytes excludes data that failed
        // to be written.
        job->transfer->m_downloaded += length;
        job->PostProgress();
        return length;
    }

    // Called once per header line. A status line starts a fresh set, a line with a colon is
    // stored, and the blank line that ends the block matches neither and is skipped.
    static size_t Header(char* data, size_t size, size_t count, void* self) {
        auto* job = static_cast<TransferJob*>(self);
        std::string_view line(data, size * count);
        std::lock_guard guard(job->transfer->m_headerLock);
        if (line.starts_with("HTTP/")) {
            job->transfer->m_headers.clear(); // a new response (after a redirect or a 100 Continue)
            job->transfer->m_total = 0;
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            Net::Header header{std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))};
            if (EqualNoCase(header.name, "Content-Length")) {
                // stoull throws on text without a number or out of range, and an exception must
                // not pass through libcurl's C code.
                try {
                    job->transfer->m_total = std::stoull(header.value);
                } catch (...) {
                    // An unreadable length stays unknown.
                }
            }
            job->transfer->m_headers.push_back(std::move(header));
        }
        return size * count;
    }

    // Lets a cancelled transfer stop from within libcurl: a non-zero result aborts it with
    // CURLE_ABORTED_BY_CALLBACK.
    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* job = static_cast<TransferJob*>(self);
        return job->transfer->m_cancelled ? 1 : 0;
    }

    void PostProgress() {
        // exchange sets the flag and tells whether it was already set, so a burst of data leads to
        // one queued call instead of one per piece.
        if (!progress || progressPending->exchange(true))
            return;
        (*poster)([transfer = transfer, callback = progress, pending = progressPending] {
            // Cleared before the callback, so data that arrives while it runs can queue another
            // call.
            pending->store(false);
            if (!transfer->IsDone())
                callback(*transfer);
        });
    }
};

struct HttpClient::Worker {
    CURLM* multi = nullptr;
    std::mutex lock;
    std::deque<std::unique_ptr<TransferJob>> inbox; // guarded by lock
    bool stopping = false;                          // guarded by lock
    // Used by the worker thread alone until it has been joined, so it needs no lock.
    std::vector<std::unique_ptr<TransferJob>> running;
};

HttpClient::HttpClient(Poster poster, ClientOptions options)
    : m_poster(std::move(poster)), m_options(std::move(options)), m_worker(std::make_unique<Worker>()) {
    InitialiseCurl();
    m_worker->multi = curl_multi_init();
    // Started last, since Run uses the worker and its multi handle at once.
    m_thread = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard guard(m_worker->lock);
        m_worker->stopping = true;
    }
    curl_multi_wakeup(m_worker->multi);
    m_thread.join();
    // Easy handles must leave the multi handle before the jobs' destructors clean them up, and the
    // multi handle goes last. This is possible without the lock because the thread has ended.
    for (auto& job : m_worker->running)
        curl_multi_remove_handle(m_worker->multi, job->easy);
    m_worker->running.clear();
    m_worker->inbox.clear();
    curl_multi_cleanup(m_worker->multi);
}

std::shared_ptr<HttpTransfer> HttpClient::Get(std::string url, DoneCallback done) {
    HttpRequest request;
    request.url = std::move(url);
    return Send(std::move(request), std::move(done));
}

std::shared_ptr<HttpTransfer> HttpClient::Send(HttpRequest request, DoneCallback done, ProgressCallback progress) {
    auto job = std::make_unique<TransferJob>();
    // The URL is copied before the next line moves the request away.
    job->transfer = std::make_shared<HttpTransfer>(request.url);
    job->request = std::move(request);
    job->done = std::move(done);
    job->progress = std::move(progress);
    job->poster = &m_poster;
    // Taken before the job enters the inbox; from then on the worker may finish and release it at
    // any moment.
    auto transfer = job->transfer;
    {
        std::lock_guard guard(m_worker->lock);
        m_worker->inbox.push_back(std::move(job));
    }
    // A wakeup sent while the worker is not polling makes its next poll return at once, so a new
    // job does not wait out the 250 ms.
    curl_multi_wakeup(m_worker->multi);
    return transfer;
}

void HttpClient::Run() {
    Worker& worker = *m_worker;
    // Single exit for a job. The easy handle must already be out of the multi handle, or never
    // have been in it, because the job and its handle are destroyed once the posted call is
    // released.
    auto finish = [&](std::unique_ptr<TransferJob> job, CURLcode code) {
        HttpResponse& response = job->transfer->m_response;
        if (job->easy)
            curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &response.status);
        if (job->file) {
            // Buffered data may reach the disk only at the close, so its result counts too. An
            // earlier error text is kept, and the null pointer stops the destructor from closing
            // again.
            if (std::fclose(job->file) != 0 && job->fileError.empty())
                job->fileError = "cannot write " + job->request.saveTo.string();
            job->file = nullptr;
        }
        // A transfer that completed before the cancel was noticed has CURLE_OK and stays a
        // success.
        if (job->transfer->m_cancelled && code != CURLE_OK)
            response.error = "cancelled";
        else if (!job->fileError.empty())
            response.error = job->fileError;
        else if (code != CURLE_OK)
            response.error = job->errorBuffer[0] ? job->errorBuffer : curl_easy_strerror(code);
        response.headers = job->transfer->ResponseHeaders();
        // std::function needs a copyable callable, which a lambda holding a unique_ptr is not.
        std::shared_ptr<TransferJob> shared(std::move(job));
        m_poster([shared] {
            shared->transfer->m_done = true;
            if (shared->done)
                shared->done(*shared->transfer);
        });
    };

    auto start = [&](std::unique_ptr<TransferJob> job) {
        const HttpRequest& request = job->request;
        CURL* easy = job->easy = curl_easy_init();
        if (!easy)
            return finish(std::move(job), CURLE_FAILED_INIT);
        if (!request.saveTo.empty()) {
            // Opened before any connection is made, so an existing file is emptied even when the
            // transfer then fails.
            job->file = std::fopen(request.saveTo.c_str(), "wb");
            if (!job->file) {
                job->fileError = "cannot write " + request.saveTo.string();
                return finish(std::move(job), CURLE_WRITE_ERROR);
            }
        }
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        // The raw job pointers given to libcurl stay valid while the unique_ptr moves between
        // containers, because the job object itself does not move.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, job.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job->errorBuffer);
        // Keeps libcurl from using signals for time-outs, which is unsuitable in a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, m_options.userAgent.c_str());
        if (!m_options.extraCaFile.empty()) {
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &AddExtraAuthority);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &m_options.extraCaFile);
        }
        // Zero means no limit to libcurl, so a tiny time-out such as 0.0004 s is raised to 1 ms
        // instead of being cut to 0.
        if (request.timeoutSeconds > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(std::max(1.0, request.timeoutSeconds * 1000.0)));
        if (request.method == Method::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // libcurl does not copy this data; the body stays alive in job->request.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        }
        for (const auto& header : request.headers) {
            // A header without a value is sent as "Name;" so curl does not drop it.
            std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
            job->headers = curl_slist_append(job->headers, line.c_str());
        }
        if (job->headers)
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job->headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferJob::Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TransferJob::Header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, job.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferJob::Progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, job.get());
        if (curl_multi_add_handle(worker.multi, easy) != CURLM_OK)
            return finish(std::move(job), CURLE_FAILED_INIT);
        worker.running.push_back(std::move(job));
    };

    for (;;) {
        std::deque<std::unique_ptr<TransferJob>> incoming;
        {
            std::lock_guard guard(worker.lock);
            if (worker.stopping)
                return;
            // Swapping keeps the lock short, so Send is not held up while jobs are being started.
            incoming.swap(worker.inbox);
        }
        for (auto& job : incoming)
            start(std::move(job));

        int active = 0;
        curl_multi_perform(worker.multi, &active);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(worker.multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // Both values are copied out first, because removing the handle invalidates the
            // message.
            CURL* easy = message->easy_handle;
            CURLcode code = message->data.result;
            curl_multi_remove_handle(worker.multi, easy);
            auto found = std::find_if(worker.running.begin(), worker.running.end(),
                                      [easy](const auto& job) { return job->easy == easy; });
            if (found == worker.running.end())
                continue;
            auto job = std::move(*found);
            worker.running.erase(found);
            finish(std::move(job), code);
        }
        // Cancelled transfers end here; the poll wakes at least every 250 ms to look.
        for (auto it = worker.running.begin(); it != worker.running.end();) {
            if (!(*it)->transfer->m_cancelled) {
                ++it;
                continue;
            }
            // Moved out before the erase, which would otherwise destroy the job while its handle
            // is still attached.
            auto job = std::move(*it);
            it = worker.running.erase(it);
            curl_multi_remove_handle(worker.multi, job->easy);
            finish(std::move(job), CURLE_ABORTED_BY_CALLBACK);
        }
        curl_multi_poll(worker.multi, nullptr, 0, 250, nullptr);
    }
}

} // namespace Platform::Net
