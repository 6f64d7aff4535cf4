/*
 * Drives the HTTP client against local fake servers and checks what arrives in the response. The
 * client does its work off the test's thread and posts callbacks to a MainQueue, so nothing is
 * seen until the test drains that queue with RunUntil. In each test the routes are set before
 * Start, and the queue is declared before the client because the client's poster points into it.
 * Covered are plain requests, failures, timeouts and cancelling, progress, bodies sent to files or
 * sinks, and TLS trust.
 */
#include "Platform/Net/HttpClient.h"

#include "Platform/Archive/TestFiles.h"
#include "Platform/Net/FakeServers.h"

#include <gtest/gtest.h>

using namespace Platform::Net;
using FakeServers::MainQueue;
using FakeServers::Server;

namespace {

// Sends one request and runs the main queue until it is done.
HttpResponse Fetch(MainQueue& queue, HttpClient& client, HttpRequest request) {
    // The callback writes to these locals by reference, so the function has to stay in RunUntil
    // until the callback has run.
    HttpResponse response;
    bool done = false;
    auto mainThread = std::this_thread::get_id();
    client.Send(std::move(request), [&](HttpTransfer& transfer) {
        // The queue is drained by the calling thread, so a callback run straight from a network
        // thread would show up here.
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        EXPECT_TRUE(transfer.IsDone());
        // The response is moved out of the transfer, so it has to be read from the return value
        // afterwards.
        response = std::move(transfer.Response());
        done = true;
    });
    EXPECT_TRUE(queue.RunUntil([&] { return done; }));
    return response;
}

HttpRequest Get(std::string url, double timeout = 0) {
    HttpRequest request;
    request.url = std::move(url);
    request.timeoutSeconds = timeout;
    return request;
}

} // namespace

TEST(HttpClient, GetAndPostCarryHeadersBodyAndStatus) {
    Server server;
    server.Routes().Get("/hello", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("X-Echo", request.get_header_value("X-Test"));
        response.set_content("hello " + request.get_header_value("X-Test"), "text/plain");
    });
    server.Routes().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.status = 201;
        response.set_content(request.get_header_value("Content-Type") + "|" + request.body, "text/plain");
    });
    server.Start();
    MainQueue queue;
    HttpClient client(queue.Poster());

    auto get = Get(server.Url("/hello"));
    get.headers = {{"X-Test", "abc"}};
    auto response = Fetch(queue, client, get);
    EXPECT_TRUE(response.Succeeded()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.Text(), "hello abc");
    // Header names are looked up without regard to case: the server sent "X-Echo".
    EXPECT_EQ(response.Header("x-echo"), "abc");
    EXPECT_EQ(response.Header("Content-Type"), "text/plain");

    HttpRequest post;
    post.method = Method::Post;
    post.url = server.Url("/echo");
    post.headers = {{"Content-Type", "application/json"}};
    // The explicit length keeps what follows the zero byte: 7 bytes of JSON, the zero and 4 bytes
    // of "tail" make 12. Without it the string would end at the zero.
    post.body = std::string("{\"a\":1}\0tail", 12); // a body is bytes, not a C string
    response = Fetch(queue, client, post);
    EXPECT_EQ(response.status, 201);
    // The request was passed by copy, so post.body is still whole and can be compared with the
    // echo.
    EXPECT_EQ(response.Text(), "application/json|" + post.body);
}

TEST(HttpClient, FailuresCarryTheTransferErrorText) {
    Server failing;
    failing.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("no such thing", "text/plain");
    });
    failing.Routes().Get("/half", [](const httplib::Request&, httplib::Response& response) {
        // Promises 100000 bytes, sends half, then drops the connection.
        response.set_content_provider(100000, "application/octet-stream",
                                      [](size_t offset, size_t, httplib::DataSink& sink) {
                                          // The first call has offset 0 and writes 50000 bytes;
                                          // the second has offset 50000 and returns false, which
                                          // makes httplib give up the response.
                                          if (offset >= 50000)
                                              return false;
                                          std::string chunk(50000, 'x');
                                          sink.write(chunk.data(), chunk.size());
                                          return true;
                                      });
    });
    failing.Start();
    // Starting a server and stopping it again yields a port that was free a moment ago and where
    // nobody listens now, so connecting is refused.
    Server closed;
    closed.Start();
    std::string closedUrl = closed.Url("/");
    closed.Stop();

    MainQueue queue;
    HttpClient client(queue.Poster());
    auto missing = Fetch(queue, client, Get(failing.Url("/missing")));
    // A 404 is a complete answer: it counts as an HTTP error, not a connection error, and its body
    // is kept.
    EXPECT_TRUE(missing.IsHttpError());
    EXPECT_FALSE(missing.IsConnectionError());
    EXPECT_EQ(missing.Text(), "no such thing");
    EXPECT_EQ(missing.ErrorText(), "HTTP/1.1 404");

    auto half = Fetch(queue, client, Get(failing.Url("/half")));
    EXPECT_TRUE(half.IsConnectionError());
    EXPECT_FALSE(half.Succeeded());
    // The headers and half of the body did arrive, but a body shorter than promised must not pass
    // for a success.
    EXPECT_NE(half.error.find("bytes remaining"), std::string::npos) << half.error;

    auto refused = Fetch(queue, client, Get(closedUrl));
    EXPECT_TRUE(refused.IsConnectionError());
    EXPECT_NE(refused.error.find("127.0.0.1"), std::string::npos) << refused.error;

    // Other schemes have to be refused, or a URL could read local files through the client.
    auto unsupported = Fetch(queue, client, Get("file:///etc/hostname"));
    EXPECT_TRUE(unsupported.IsConnectionError());
    EXPECT_TRUE(unsupported.body.empty());
}

TEST(HttpClient, StalledServerTimesOutAndCancelEndsATransfer) {
    // Declared before the server so that it outlives it: the handlers hold a reference to the gate
    // and may still be waiting in it.
    FakeServers::Gate gate;
    Server stalling;
    stalling.Routes().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        gate.Wait();
        response.set_content("late", "text/plain");
    });
    stalling.Start();
    MainQueue queue;
    {
        // The client lives in a scope of its own, so both transfers are over and the client is
        // gone before the gate opens; no late answer can reach the checks.
        HttpClient client(queue.Poster());
        // The handler is stuck in the gate, so only the limit of 0.2 seconds can end this request.
        auto response = Fetch(queue, client, Get(stalling.Url("/slow"), 0.2));
        EXPECT_TRUE(response.IsConnectionError());
        EXPECT_NE(response.error.find("timed out"), std::string::npos) << response.error;

        bool done = false;
        std::string error;
        auto transfer = client.Get(stalling.Url("/slow"), [&](HttpTransfer& finished) {
            error = finished.Response().error;
            done = true;
        });
        // Cancelling does not skip the completion callback. It still comes through the queue, with
        // "cancelled" as the error, so the test has to drain the queue to see it.
        transfer->Cancel();
        ASSERT_TRUE(queue.RunUntil([&] { return done; }));
        EXPECT_EQ(error, "cancelled");
    }
    // Stopping the server waits for its handlers, so they must be let go before its destructor
    // runs at the end of the test.
    gate.Release();
}

TEST(HttpClient, ProgressAndHeadersArriveBeforeTheEndAndBodiesCanGoToFiles) {
    const std::string payload(300000, 'p');
    Server server;
    server.Routes().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(payload, "application/octet-stream");
    });
    server.Start();
    MainQueue queue;
    HttpClient client(queue.Poster());

    std::vector<uint64_t> seen;
    bool done = false;
    HttpRequest request = Get(server.Url("/big"));
    // The request is passed by copy and used again below with other destinations for the body.
    auto transfer = client.Send(
        request, [&](HttpTransfer&) { done = true; },
        [&](const HttpTransfer& running) {
            // By the time progress is first reported the headers are already there, so the total
            // size is known from the start.
            EXPECT_EQ(running.ResponseHeader("content-length"), std::to_string(payload.size()));
            EXPECT_EQ(running.TotalBytes(), payload.size());
            seen.push_back(running.DownloadedBytes());
        });
    ASSERT_TRUE(queue.RunUntil([&] { return done; }));
    ASSERT_FALSE(seen.empty());
    // How many reports come, and at which sizes, is left open; they just may not go backwards.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(transfer->DownloadedBytes(), payload.size());
    EXPECT_EQ(transfer->Progress(), 1.0);
    // The completion callback here leaves the response in place, so the body can still be read
    // through the transfer handle.
    EXPECT_EQ(transfer->Response().body.size(), payload.size());

    TestFiles::TempDir dir;
    request.saveTo = dir / "big.bin";
    auto saved = Fetch(queue, client, request);
    EXPECT_TRUE(saved.Succeeded());
    // With saveTo set the body goes to the file and is not kept in memory as well.
    EXPECT_TRUE(saved.body.empty());
    EXPECT_EQ(TestFiles::ReadFile(dir / "big.bin").size(), payload.size());

    // Missing folders are not created; the failure comes back as the response's error text.
    request.saveTo = dir / "no/such/folder/big.bin";
    auto unwritable = Fetch(queue, client, request);
    EXPECT_NE(unwritable.error.find("cannot write"), std::string::npos) << unwritable.error;

    // A sink takes the body piece by piece; its failure ends the transfer with its text.
    request.saveTo.clear();
    size_t sunk = 0;
    request.bodySink = [&sunk](std::span<const uint8_t> piece) {
        sunk += piece.size();
        return Platform::Status();
    };
    auto streamed = Fetch(queue, client, request);
    EXPECT_TRUE(streamed.Succeeded());
    EXPECT_TRUE(streamed.body.empty());
    // The pieces may have any size, so only their sum is compared with the payload.
    EXPECT_EQ(sunk, payload.size());
    request.bodySink = [](std::span<const uint8_t>) -> Platform::Status { return Platform::Failure("disk full"); };
    auto refused = Fetch(queue, client, request);
    EXPECT_FALSE(refused.Succeeded());
    // The sink's own text arrives unchanged, with nothing put before it.
    EXPECT_EQ(refused.error, "disk full");
}

TEST(HttpClient, TlsIsRefusedUnlessTheTestAuthorityIsTrusted) {
    TestFiles::TempDir dir;
    auto certificates = FakeServers::MakeTestCertificates(dir.Path());
    Server tls(certificates.serverCertificate, certificates.serverKey);
    tls.Routes().Get("/secret", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("over tls", "text/plain");
    });
    tls.Start();
    MainQueue queue;

    // This client gets no extra authority, and the one made above is unknown to the system, so the
    // handshake has to fail before a body can arrive.
    HttpClient plain(queue.Poster());
    auto refused = Fetch(queue, plain, Get(tls.Url("/secret", "https")));
    EXPECT_TRUE(refused.IsConnectionError());
    EXPECT_NE(refused.error.find("certificate"), std::string::npos) << refused.error;
    EXPECT_TRUE(refused.body.empty());

    // Same server and same URL as before; the added authority file is the only difference, so it
    // alone accounts for the success.
    HttpClient trusting(queue.Poster(), ClientOptions{certificates.caCertificate});
    auto accepted = Fetch(queue, trusting, Get(tls.Url("/secret", "https")));
    EXPECT_TRUE(accepted.Succeeded()) << accepted.error;
    EXPECT_EQ(accepted.Text(), "over tls");

    // Trusting the authority does not trust a name it did not sign: "localhost" is not in the
    // certificate.
    auto wrongName = Fetch(queue, trusting, Get("https://localhost:" + std::to_string(tls.Port()) + "/secret"));
    EXPECT_TRUE(wrongName.IsConnectionError());
}
