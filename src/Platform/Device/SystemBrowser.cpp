/*
 * Starts an opener process per link and keeps its pid until the process has been reaped. `OpenUrl`
 * does not wait for the opener, so success means only that it was started.
 */
#include "Platform/Device/SystemBrowser.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Platform::Device {

DesktopBrowser::~DesktopBrowser() { ReapFinished(); }

Status DesktopBrowser::OpenUrl(const std::string& url)
{
    ReapFinished();
    // The argument vector needs writable strings, hence the local copies.
    std::string program = m_opener;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // `posix_spawnp` returns the error number itself, so `errno` is not consulted.
    if (failed != 0)
        return Failure("the browser opener " + m_opener + " cannot be started: " + std::strerror(failed));
    m_running.push_back(pid);
    return {};
}

void DesktopBrowser::ReapFinished()
{
    std::erase_if(m_running, [](pid_t pid) {
        int status = 0;
        // `WNOHANG` gives 0 for an opener still running, which stays listed. `ECHILD` means there
        // is no such child left to wait for, so its pid is dropped.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

void DesktopBrowser::WaitForOpeners()
{
    for (pid_t pid : m_running) {
        int status = 0;
        // A signal can interrupt the wait, which is then repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    m_running.clear();
}

} // namespace Platform::Device
