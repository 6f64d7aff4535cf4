/*
 * Checks that opening a link starts a program with the link as its one argument. The fixture
 * writes a small script that records its arguments in a temporary folder, and the tests hand its
 * path, or a missing one, to the browser object.
 */
#include "Platform/Device/SystemBrowser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using Platform::Device::DesktopBrowser;

class SystemBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("browser-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // An opener that writes each argument it got on a line of its own.
        opener = folder / "opener";
        // The stream is a temporary, so the script is flushed and closed when this statement ends.
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                              << (folder / "args").string() << "\"\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    [[nodiscard]] std::string Arguments() const
    {
        std::ifstream file(folder / "args");
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::filesystem::path opener;
};

TEST_F(SystemBrowserTest, TheLinkReachesTheOpenerAsOneArgumentUnreadByAnyShell)
{
    DesktopBrowser browser(opener.string());
    // A shell would split this link at the space and run the command inside it, which creates the
    // file "ran".
    const std::string link = "https://example.test/a b?x=1&y=$(touch " + (folder / "ran").string() + ");echo `id` 'q'";
    ASSERT_TRUE(browser.OpenUrl(link).Ok());
    // Without this wait the file could be read before the script has written it.
    browser.WaitForOpeners();
    EXPECT_EQ(Arguments(), link + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "ran"));
}

TEST_F(SystemBrowserTest, AMissingOpenerIsAnError)
{
    DesktopBrowser browser((folder / "no-such-opener").string());
    const Platform::Status opened = browser.OpenUrl("https://example.test/");
    EXPECT_FALSE(opened.Ok());
    EXPECT_NE(opened.Error().find("no-such-opener"), std::string::npos);
}

} // namespace
