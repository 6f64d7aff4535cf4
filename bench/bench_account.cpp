// One account service request through the client (Render::Apis::Request::PostAsync: the body
// written as indented JSON, headers with the stored token, the transfer on the HTTP client's
// worker, the answer handed to the main thread, parsed and checked) against a bare libcurl POST of
// the same body and headers to the same local fake service. Both keep their connection open
// between requests. Prints the ratio (target: at most 1.5).
#include "Platform/Net/HttpClient.h"
#include "Render/Apis/Documents.h"
#include "Render/Apis/Request.h"
#include "Render/Utils/JSON.h"

#include "BenchRatio.h"
#include "Render/Apis/FakeGraphql.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using Render::Apis::Request;
using Json = Request::Json;

FakeGraphql::Service* g_service = nullptr;
Json g_body;
const std::string Token = "tok-bench-0123456789abcdef";

void ClientPostAsync(benchmark::State& state)
{
    FakeServers::MainQueue queue;
    FakeGraphql::MemoryStore store;
    store.values["token"] = Token;
    Request::Reset();
    Request::SetHttpClient(std::make_shared<Platform::Net::HttpClient>(queue.Poster()));
    Request::SetStores(&store, &store);
    const std::string url = g_service->Url("default");
    for (auto _ : state) {
        auto task = Request::PostAsync(url, g_body, nullptr);
        if (!queue.RunUntil([&] { return task.IsDone(); }) || task.IsFailed()) {
            state.SkipWithError("the request failed");
            break;
        }
        benchmark::DoNotOptimize(task.Result());
    }
    Request::Reset();
}

size_t Collect(char* data, size_t size, size_t count, void* text)
{
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

void BareCurlPost(benchmark::State& state)
{
    const std::string url = g_service->Url("default");
    const std::string body = Render::Utils::JSON::Stringify(g_body);
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Accept: application/json");
    headers = curl_slist_append(headers, ("Authorization: Bearer " + Token).c_str());
    std::string answer;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""); // as the client asks, so both get the same bytes
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    for (auto _ : state) {
        answer.clear();
        long status = 0;
        if (curl_easy_perform(easy) != CURLE_OK ||
            (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status), status != 200)) {
            state.SkipWithError("the request failed");
            break;
        }
        benchmark::DoNotOptimize(answer.data());
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
}

} // namespace

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    FakeGraphql::Service service;
    service.KeepConnections();
    service.StopRecording();
    service.Start();
    g_service = &service;
    g_body = Json{{"query", Render::Apis::Documents::GetStoreConfigDocument},
                  {"variables", {{"id", 12}, {"path", "render"}}}};

    benchmark::RegisterBenchmark("ClientPostAsync", ClientPostAsync)->Unit(benchmark::kMicrosecond)->Repetitions(5);
    benchmark::RegisterBenchmark("BareCurlPost", BareCurlPost)->Unit(benchmark::kMicrosecond)->Repetitions(5);
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    reporter.PrintRatio("client PostAsync / bare libcurl POST", "ClientPostAsync", "BareCurlPost", 1.5);
    return 0;
}
