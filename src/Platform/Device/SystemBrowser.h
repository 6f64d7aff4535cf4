#pragma once
// Opening a web link in the desktop's browser.
//
// DesktopBrowser starts the desktop's opener program ("xdg-open" by default) with the link as its
// one argument: an argument vector handed to the program directly, never a shell command line, so
// no character of the link is read as shell syntax. Finished openers are reaped on the next open
// and when the object goes. RecordingBrowser keeps the links for tests and opens nothing.
#include "Platform/Core/Result.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace Platform::Device {

class SystemBrowser {
public:
    virtual ~SystemBrowser() = default;
    virtual Status OpenUrl(const std::string& url) = 0;
};

class DesktopBrowser final : public SystemBrowser {
public:
    explicit DesktopBrowser(std::string opener = "xdg-open") : m_opener(std::move(opener)) {}
    ~DesktopBrowser() override;
    DesktopBrowser(const DesktopBrowser&) = delete;
    DesktopBrowser& operator=(const DesktopBrowser&) = delete;

    // Starts the opener (looked up on PATH when it has no "/"); an error when it cannot be started.
    Status OpenUrl(const std::string& url) override;
    // Waits for every opener started so far (tests that read what an opener did).
    void WaitForOpeners();

private:
    void ReapFinished();

    std::string m_opener;
    std::vector<pid_t> m_running;
};

class RecordingBrowser final : public SystemBrowser {
public:
    Status OpenUrl(const std::string& url) override
    {
        opened.push_back(url);
        return {};
    }
    std::vector<std::string> opened;
};

} // namespace Platform::Device
