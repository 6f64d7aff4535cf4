/*
 * Runs the archive cache over HTTP against a fake server and checks what a request returns, how
 * many requests reached the server and which files stay on disk. The end of a download arrives
 * through a MainQueue, so Wait runs that queue until the download is done; a cache hit needs no
 * such wait. The scratch folder is declared before everything that writes into it, and the queue
 * before the client that posts to it, so both outlive their users.
 */
#include "Platform/Archive/ArchiveCache.h"

#include "Platform/Archive/TestFiles.h"
#include "Platform/Net/FakeServers.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace Platform::Archive;
using FakeServers::MainQueue;
using FakeServers::Server;
using TestFiles::Root;
using TestFiles::TempDir;

namespace {

// Serves the packed game archive whole, cut half way, as HTML, or not at all.
struct ArchiveServer {
    // The handlers capture their own copy of the body, so they do not depend on this object while
    // they answer.
    explicit ArchiveServer(const TempDir& dir) : bytes(TestFiles::ReadFile(TestFiles::PackGame(dir))) {
        std::string body(bytes.begin(), bytes.end());
        server.Routes().Get("/game.ab", [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/octet-stream");
        });
        // The same bytes under a second address, so that two versions of one name can come from
        // different URLs.
        server.Routes().Get("/other.ab", [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/octet-stream");
        });
        server.Routes().Get("/half.ab", [body](const httplib::Request&, httplib::Response& response) {
            // The full size is announced, but the first call writes only half. For 1000 bytes the
            // provider is called again with offset 500 and returns false, which ends the
            // connection 500 bytes short.
            response.set_content_provider(body.size(), "application/octet-stream",
                                          [body](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset > 0)
                                                  return false;
                                              sink.write(body.data(), body.size() / 2);
                                              return true;
                                          });
        });
        // The transfer itself succeeds here, so only a look at the content can reject it.
        server.Routes().Get("/page.ab", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html>maintenance</html>", "text/html");
        });
        server.Start();
    }
    std::vector<uint8_t> bytes;
    Server server;
};

// Returns the download even when the queue gives up before it is done; the test is then marked
// failed but goes on.
std::shared_ptr<ArchiveDownload> Wait(MainQueue& queue, std::shared_ptr<ArchiveDownload> download) {
    EXPECT_TRUE(queue.RunUntil([&] { return download->IsDone(); }));
    return download;
}

// Files in the cache other than the name labels.
std::vector<std::string> CacheFiles(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    // The iterator throws when the folder does not exist, so call this only once the cache has
    // created it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "name.txt")
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Three requests for one version: from the server, from disk, and from the server again after the
// file was damaged. The request count goes 1, 1, 2.
TEST(ArchiveCache, DownloadsOnceThenOpensTheCachedVersionWithoutARequest) {
    TempDir dir;
    ArchiveServer fake(dir);
    MainQueue queue;
    Platform::Net::HttpClient client(queue.Poster());
    ArchiveCache cache(dir / "cache", client);
    const auto url = fake.server.Url("/game.ab");
    const auto version = Hash128::Of(url);

    bool called = false;
    auto first = Wait(queue, cache.Request(url, url, version, [&](ArchiveDownload&) { called = true; }));
    EXPECT_TRUE(called);
    ASSERT_TRUE(first->GetArchive()) << first->Error();
    EXPECT_FALSE(first->FromCache());
    EXPECT_EQ(first->DownloadedBytes(), fake.bytes.size());
    EXPECT_EQ(first->ResponseHeader("Content-Length"), std::to_string(fake.bytes.size()));
    EXPECT_EQ(first->GetArchive()->LoadText(Root + "game.json")->Text(), "{\"name\":\"demo\"}");
    EXPECT_EQ(fake.server.Requests(), 1);
    // Comparing the whole list also proves that no temporary file stayed behind.
    EXPECT_EQ(CacheFiles(dir / "cache"), std::vector<std::string>{version.ToString() + ".ab"});

    called = false;
    // No Wait here: a hit has to be complete, callback included, when Request returns.
    auto second = cache.Request(url, url, version, [&](ArchiveDownload&) { called = true; });
    EXPECT_TRUE(second->IsDone());
    EXPECT_TRUE(called); // before Request returned
    EXPECT_TRUE(second->FromCache());
    ASSERT_TRUE(second->GetArchive());
    EXPECT_EQ(second->GetArchive()->LoadText(Root + "game.json")->Text(), "{\"name\":\"demo\"}");
    // Runs whatever may still be queued before the count is read, so a late effect of the hit
    // would show.
    queue.RunPending();
    EXPECT_EQ(fake.server.Requests(), 1);

    // A damaged cache file is fetched again rather than trusted.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "cache"))
        if (entry.path().extension() == ".ab")
            TestFiles::WriteFile(entry.path(), "garbage");
    auto third = Wait(queue, cache.Request(url, url, version));
    EXPECT_TRUE(third->GetArchive()) << third->Error();
    EXPECT_FALSE(third->FromCache());
    EXPECT_EQ(fake.server.Requests(), 2);
}

// Entries are told apart by name and version, not by URL: "one" and "unrelated" come from the same
// address but belong to different names.
TEST(ArchiveCache, OtherVersionsOfTheNameAreRemoved) {
    TempDir dir;
    ArchiveServer fake(dir);
    MainQueue queue;
    Platform::Net::HttpClient client(queue.Poster());
    ArchiveCache cache(dir / "cache", client);
    const auto one = Hash128::Of("one");
    const auto two = Hash128::Of("two");
    const auto unrelated = Hash128::Of("unrelated");
    Wait(queue, cache.Request(fake.server.Url("/game.ab"), "extra", one));
    Wait(queue, cache.Request(fake.server.Url("/other.ab"), "extra", two));
    Wait(queue, cache.Request(fake.server.Url("/game.ab"), "another", unrelated));
    ASSERT_TRUE(cache.IsVersionCached("extra", one) && cache.IsVersionCached("extra", two));

    // The version passed in is the one to keep. Of the two under "extra" one goes, so the result
    // is 1, and the entry of the other name is not touched.
    EXPECT_EQ(cache.ClearOtherCachedVersions("extra", two), 1u);
    EXPECT_FALSE(cache.IsVersionCached("extra", one));
    EXPECT_TRUE(cache.IsVersionCached("extra", two));
    EXPECT_TRUE(cache.IsVersionCached("another", unrelated));
    EXPECT_EQ(cache.ClearOtherCachedVersions("never seen", one), 0u);
}

// Fails at three stages: during the transfer, on a complete body that is not an archive, and on
// the HTTP status. The expected error text tells them apart.
TEST(ArchiveCache, FailedCutOrBrokenDownloadsLeaveNoEntry) {
    TempDir dir;
    ArchiveServer fake(dir);
    MainQueue queue;
    Platform::Net::HttpClient client(queue.Poster());
    ArchiveCache cache(dir / "cache", client);
    struct Case {
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"/half.ab", "bytes remaining"},
        {"/page.ab", "no asset archive"},
        {"/missing.ab", "HTTP/1.1 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The URL serves as name and as source of the version, so the cases cannot share an entry.
        auto url = fake.server.Url(c.path);
        auto download = Wait(queue, cache.Request(url, url, Hash128::Of(url)));
        EXPECT_FALSE(download->GetArchive());
        EXPECT_NE(download->Error().find(c.error), std::string::npos) << download->Error();
        EXPECT_FALSE(cache.IsVersionCached(url, Hash128::Of(url)));
    }
    EXPECT_TRUE(CacheFiles(dir / "cache").empty());
}

TEST(ArchiveCache, ADownloadDroppedWithItsClientLeavesNoTemporaryFile) {
    TempDir dir;
    const auto bytes = TestFiles::ReadFile(TestFiles::PackGame(dir));
    // Sends half the archive, then holds the connection until the test lets it go.
    std::promise<void> release;
    // A shared future can be copied, which the content provider needs because httplib keeps it in
    // a std::function; a plain future can only be moved.
    std::shared_future<void> released = release.get_future().share();
    Server server;
    server.Routes().Get("/stall.ab", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(bytes.size(), "application/octet-stream",
                                      [&, released](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0) {
                                              // Blocks the second call, so the transfer is neither
                                              // finished nor failed while the client is taken
                                              // away.
                                              released.wait();
                                              return false;
                                          }
                                          sink.write(reinterpret_cast<const char*>(bytes.data()), bytes.size() / 2);
                                          return true;
                                      });
    });
    server.Start();
    MainQueue queue;
    // Held by pointer so that the test can destroy the client while the cache and the download
    // still exist.
    auto client = std::make_unique<Platform::Net::HttpClient>(queue.Poster());
    {
        ArchiveCache cache(dir / "cache", *client);
        const auto url = server.Url("/stall.ab");
        auto download = cache.Request(url, url, Hash128::Of(url));
        // Without this wait the check below could run before any byte had arrived and find no
        // file.
        while (download->DownloadedBytes() == 0)
            std::this_thread::yield(); // the worker's counter; nothing is posted before the end
        EXPECT_EQ(CacheFiles(dir / "cache").size(), 1u); // the temporary file, half written
        client.reset(); // abandons the transfer; its callbacks never run
        EXPECT_FALSE(download->IsDone());
    }
    // Must come before the server is destroyed, because its handler is still blocked on this
    // promise.
    release.set_value();
    EXPECT_TRUE(CacheFiles(dir / "cache").empty());
}

TEST(ArchiveCache, UncachedDownloadOpensFromMemory) {
    TempDir dir;
    ArchiveServer fake(dir);
    MainQueue queue;
    Platform::Net::HttpClient client(queue.Poster());
    auto download = Wait(queue, ArchiveCache::DownloadUncached(client, fake.server.Url("/game.ab")));
    ASSERT_TRUE(download->GetArchive()) << download->Error();
    EXPECT_EQ(download->GetArchive()->Name(), fake.server.Url("/game.ab"));
    EXPECT_TRUE(download->GetArchive()->Contains(Root + "Img/Hero.png"));
    // A cut transfer has to be an error without a cache too, not a shorter archive.
    auto cut = Wait(queue, ArchiveCache::DownloadUncached(client, fake.server.Url("/half.ab")));
    EXPECT_FALSE(cut->GetArchive());
    EXPECT_FALSE(cut->Error().empty());
}

TEST(ArchiveCache, VersionsAreTheDigestOfTheirTextAndReadBack) {
    // Cache files are named after this text, so a different digest or spelling would no longer
    // find entries already on disk.
    EXPECT_EQ(Hash128::Of("abc").ToString(), "900150983cd24fb0d6963f7d28e17f72");
    auto hash = Hash128::Of("https://127.0.0.1/a.ab");
    EXPECT_EQ(Hash128::Parse(hash.ToString()), hash);
    EXPECT_NE(Hash128::Of("https://127.0.0.1/b.ab"), hash);
    // Exactly 32 hexadecimal digits are accepted: the others have 31 digits, a "g" in the last
    // place, or 33 digits.
    for (const char* bad : {"", "900150983cd24fb0d6963f7d28e17f7", "900150983cd24fb0d6963f7d28e17f7g",
                            "900150983cd24fb0d6963f7d28e17f722"})
        EXPECT_FALSE(Hash128::Parse(bad)) << bad;
}
