/*
 * Checks the download panel: its progress line, the bar's width, its failure text and its
 * background. Display takes the fraction for the bar and the byte counts for the line as separate
 * values, and SetText replaces the line with a looked-up text. Most tests call the panel directly.
 * The last one feeds it from a real download through the archive cache, served by a local server
 * that stops partway until it is released, so the numbers and the reference picture can be checked
 * at a fixed point.
 */
#include "OverlayFixture.h"

#include "Render/View/Popup/PopupLoadingPanel.h"

#include "Platform/Archive/ArchiveCache.h"
#include "Platform/Archive/ArchivePacker.h"
#include "Platform/Net/FakeServers.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace OverlayTesting;
using Render::View::Popup::PopupLoadingPanel;

constexpr std::int64_t MiB = 1048576;

class PopupLoadingPanelTest : public OverlayTest {
protected:
    PopupLoadingPanel& Panel()
    {
        PopupLoadingPanel* panel = PopupLoadingPanel::Singleton();
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    Node& Part(const std::string& path) { return *Node::FindByPath("Popup/PopupLoadingPanel/" + path); }
    std::string Line() { return Part("Progress/Text").GetComponent<Platform::Widgets::Text>()->GetText(); }
    // Gives the name of the sprite on the panel's own image, or "(none)" when there is no sprite,
    // so that a missing background fails the comparison instead of dereferencing null.
    [[nodiscard]] std::string Background() const
    {
        const auto* image = Node::FindByPath("Popup/PopupLoadingPanel")->GetComponent<Platform::Widgets::Image>();
        return image->GetSprite() ? image->GetSprite()->name : "(none)";
    }
};

TEST_F(PopupLoadingPanelTest, ShowsTheDownloadedAndTotalMegabytesAndABarOfTheProgress)
{
    Panel().Display(true, "default");
    EXPECT_FALSE(Part("Progress").IsActiveInTree()); // nothing to show before the first progress
    // Both placeholders are filled with nothing until a call brings byte counts, which leaves only
    // the spaces around the slash.
    EXPECT_EQ(Line(), "資源下載中...  /  MB");

    Panel().Display(true, 0.5f, 5 * MiB, 10 * MiB, "default");
    EXPECT_EQ(Line(), "資源下載中... 5 / 10 MB");
    EXPECT_TRUE(Part("Progress").IsActiveInTree());
    EXPECT_TRUE(Panel().isActive);
    // The full bar is 302 wide, so a progress of 0.5 gives 151.
    EXPECT_FLOAT_EQ(Part("Progress/ProgressBar").Transform().Size().x, 151);
    EXPECT_FLOAT_EQ(Part("Progress/ProgressBar").Transform().Size().y, 12); // its height is kept

    // 1024 MiB is shown as 1,024 MB, with the separator and not as a larger unit.
    Panel().Display(true, 1.0f, 1024 * MiB, 1024 * MiB, "en-US"); // no table: the Default text
    EXPECT_EQ(Line(), "資源下載中... 1,024 / 1,024 MB");
    EXPECT_FLOAT_EQ(Part("Progress/ProgressBar").Transform().Size().x, 302);

    // Showing without progress hides the part again but keeps the sizes for the line.
    Panel().Display(true, "ko-KR");
    EXPECT_FALSE(Part("Progress").IsActiveInTree());
    EXPECT_EQ(Line(), "資源下載中... 1,024 / 1,024 MB");

    Panel().Close();
    EXPECT_FALSE(Panel().isActive);
    EXPECT_FALSE(Part("").IsActiveInTree());
    // The last Display asked for ko-KR, so Close has put the language back to the default. The
    // problem report popup differs here and keeps its language when closed.
    EXPECT_EQ(Panel()._lang, "default");
}

TEST_F(PopupLoadingPanelTest, EveryLocaleShowsTheProgressLineWithEveryGlyph)
{
    for (const std::string& language : LanguageCodes) {
        Panel().Display(true, 0.25f, 3 * MiB, 12 * MiB, language);
        // The expected line is the same for every language code, so giving a locale its own
        // progress text means changing this check too.
        EXPECT_EQ(Line(), "資源下載中... 3 / 12 MB") << language;
        ExpectEveryGlyphShows(*Part("Progress/Text").GetComponent<Platform::Widgets::Text>(), language);
    }
}

TEST_F(PopupLoadingPanelTest, ADownloadFailureIsShownEvenBeforeAnyProgress)
{
    Panel().Display(true, "default");
    Panel().SetText("error/resources-download-fail");
    EXPECT_EQ(Line(), "資源下載失敗，請重啟遊戲再次嘗試！");
    // Display without progress had hidden the progress part, so SetText must have made it visible
    // again for the message to be seen.
    EXPECT_TRUE(Part("Progress/Text").IsActiveInTree());
    ExpectEveryGlyphShows(*Part("Progress/Text").GetComponent<Platform::Widgets::Text>(), "failure");

    // Only Default holds the failure text; a key nobody holds shows itself.
    Panel().Display(true, "zh-TW");
    Panel().SetText("error/resources-download-fail");
    EXPECT_EQ(Line(), "資源下載失敗，請重啟遊戲再次嘗試！");
    Panel().SetText("error/unknown");
    EXPECT_EQ(Line(), "error/unknown");

    // Puts the failure text back after the unknown key, because the picture below must show the
    // failure.
    Panel().SetText("error/resources-download-fail");
    ShowOnly("PopupLoadingPanel");
    Screen::SetSize(960, 540);
    Frames(2);
    const auto picture = Screenshot();
    ASSERT_TRUE(picture);
    ExpectMatchesReference(*picture, "panel_failure");
}

TEST_F(PopupLoadingPanelTest, ThePartnerPlatformHasItsOwnBackground)
{
    // The calls build on each other: each check sees the background left by the calls before it,
    // so their order matters.
    Panel().Display(true, "default");
    EXPECT_EQ(Background(), PopupLoadingPanel::DefaultBackground);
    Panel().SetPlatform("android");
    EXPECT_EQ(Background(), PopupLoadingPanel::DefaultBackground);
    Panel().SetPlatform("velkan");
    EXPECT_EQ(Background(), PopupLoadingPanel::VelkanBackground);
    Panel().SetPlatform("");
    EXPECT_EQ(Background(), PopupLoadingPanel::VelkanBackground);
}

// An archive served in two parts: the first `firstPart` bytes, then the rest once released.
struct StallingArchiveServer {
    // Packs one generated entry into an archive in the given folder, which must exist, and reads
    // the file into memory before the server starts. The routes capture this object, so it must
    // stay where it was built while the server runs.
    StallingArchiveServer(const std::filesystem::path& folder, std::size_t firstPart)
    {
        std::vector<std::uint8_t> filler(8 * MiB + 300 * 1024);
        // The bytes come from a fixed-seed generator, so every run gets the same content. They
        // look random, which keeps compression from shrinking the archive much below the 8 MiB the
        // test relies on. The unsigned arithmetic wraps around by definition.
        std::uint32_t state = 12345;
        for (auto& byte : filler) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        const auto path = folder / "extra.ab";
        const auto packed = Platform::Archive::PackEntries(
            {{"Assets/AssetBundleResources/img/filler.png", std::move(filler)}}, path);
        EXPECT_TRUE(packed.Ok()) << packed.Error();
        std::ifstream in(path, std::ios::binary);
        body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        server.Routes().Get("/extra.ab", [this, firstPart](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(body.size(), "application/octet-stream",
                                          [this, firstPart](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0) {
                                                  sink.write(body.data(), firstPart);
                                                  return true;
                                              }
                                              gate.Wait();
                                              sink.write(body.data() + offset, body.size() - offset);
                                              return true;
                                          });
        });
        server.Start();
    }
    // Opens the gate before the members are destroyed, so a content provider still waiting there
    // can finish even when the test ends early. The server is declared last and therefore goes
    // first, while the gate and the body it uses still exist.
    ~StallingArchiveServer() { gate.Release(); }

    std::string body;
    FakeServers::Gate gate;
    FakeServers::Server server;
};

TEST_F(PopupLoadingPanelTest, FollowsADownloadThroughTheArchiveCache)
{
    const auto folder = std::filesystem::temp_directory_path() / ("storyplayer-panel-" + std::to_string(::getpid()));
    // The folder name holds the process id, so parallel runs stay apart; anything left by an
    // earlier process with the same id is removed first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        StallingArchiveServer fake(folder, 5 * MiB);
        Platform::MainQueue& queue = engine.GetMainQueue();
        // Callbacks of the client are posted to the engine's main queue, so they run on the test's
        // thread during a frame.
        Platform::Net::HttpClient client([&queue](std::function<void()> callback) { queue.Post(std::move(callback)); });
        Platform::Archive::ArchiveCache cache(folder / "cache", client);
        const std::string url = fake.server.Url("/extra.ab");
        const auto download = cache.Request(url, url, Platform::Archive::Hash128::Of(url));

        // What the start-up does while it waits: the panel follows the download.
        auto show = [&] {
            // The total comes from the response header and is 0 while that header is absent.
            const std::int64_t total = std::stoll(download->ResponseHeader("Content-Length").value_or("0"));
            Panel().Display(true, static_cast<float>(download->Progress()),
                            static_cast<std::int64_t>(download->DownloadedBytes()), total, "default");
        };
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Waits without running frames until the first part has arrived. The deadline, shared with
        // the second wait below, keeps a stuck download from hanging the test.
        while (download->DownloadedBytes() < static_cast<std::uint64_t>(5 * MiB) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_EQ(download->DownloadedBytes(), static_cast<std::uint64_t>(5 * MiB));
        show();
        // The archive is a little over 8 MiB, about 8 MiB plus 300 KiB, and the line cuts that
        // down to 8.
        EXPECT_EQ(Line(), "資源下載中... 5 / 8 MB");
        // Uses the real archive size, because the bar follows the exact ratio and not the rounded
        // 5 / 8: about 0.60 of 302, or roughly 182.
        const float half = 5.0f * MiB / static_cast<float>(fake.body.size());
        EXPECT_NEAR(Part("Progress/ProgressBar").Transform().Size().x, half * 302, 0.01);

        ShowOnly("PopupLoadingPanel");
        Screen::SetSize(960, 540);
        Frames(2);
        const auto picture = Screenshot();
        ASSERT_TRUE(picture);
        ExpectMatchesReference(*picture, "panel_download");

        fake.gate.Release();
        // Frames have to run here, unlike in the first wait, so that callbacks on the main queue
        // are handled and the download can finish.
        while (!download->IsDone() && std::chrono::steady_clock::now() < limit)
            engine.RunFrame();
        ASSERT_TRUE(download->GetArchive()) << download->Error();
        show();
        EXPECT_EQ(Line(), "資源下載中... 8 / 8 MB");
        EXPECT_FLOAT_EQ(Part("Progress/ProgressBar").Transform().Size().x, 302);
    }
    // The inner block has ended by now, so the cache, the client and the server are gone before
    // their folder is deleted.
    std::filesystem::remove_all(folder);
}

} // namespace
