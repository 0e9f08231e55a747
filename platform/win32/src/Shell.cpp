// ShellExecuteA through xdg-open (posix_spawnp, never a shell).
#include "platform/win32/src/Internal.h"

#include <functional>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <thread>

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
    char program[] = "xdg-open";
    std::string target = file;
    char* argv[] = {program, target.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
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
