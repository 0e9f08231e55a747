// ShellExecuteA through xdg-open (posix_spawnp, never a shell).
#include "platform/win32/src/Internal.h"

#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vorn::win32
{

namespace
{
std::function<void(LPCSTR, LPCSTR)> gRecorder;

HINSTANCE result(uintptr_t code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size())
    {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
} // namespace

namespace headless
{
void setShellExecuteRecorder(std::function<void(LPCSTR, LPCSTR)> recorder)
{
    gRecorder = std::move(recorder);
}
} // namespace headless

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int)
{
    if (verb != nullptr && verb[0] != 0 && strcasecmp(verb, "open") != 0)
        return result(31); // no association for other verbs
    // An empty name or one that would read as an option of xdg-open is refused.
    if (file == nullptr || file[0] == 0 || file[0] == '-')
        return result(2);
    if (gRecorder)
    {
        gRecorder(verb, file);
        return result(42);
    }
    if (!onPath("xdg-open"))
        return result(31);
    char opener[] = "xdg-open";
    char detach[] = "setsid";
    char fork[] = "-f";
    std::string target = file;
    pid_t pid = 0;
    if (onPath("setsid"))
    {
        // setsid -f forks and returns at once, so the opener is never our child to reap.
        char* argv[] = {detach, fork, opener, target.data(), nullptr};
        if (posix_spawnp(&pid, detach, nullptr, nullptr, argv, environ) != 0)
            return result(31);
        int status = 0;
        waitpid(pid, &status, 0);
        return result(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 42 : 31);
    }
    char* argv[] = {opener, target.data(), nullptr};
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0)
        return result(31);
    // Reap the child without blocking the GUI thread.
    std::thread(
        [pid]
        {
            int status = 0;
            waitpid(pid, &status, 0);
        })
        .detach();
    return result(42);
}

} // namespace vorn::win32
