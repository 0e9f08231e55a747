// Default launcher: posix_spawnp with an argument vector, no shell involved.
#include "reverb/plugin/HelpLauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace halvane
{
namespace
{
// Children started earlier; reaped without blocking at the next launch, so the message
// thread never waits for a viewer.
std::vector<pid_t>& children()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapFinished()
{
    auto& pids = children();
    for (auto it = pids.begin(); it != pids.end();)
    {
        int status = 0;
        if (waitpid(*it, &status, WNOHANG) != 0)
            it = pids.erase(it);
        else
            ++it;
    }
}

void spawnDetached(const juce::String& program, const juce::StringArray& arguments)
{
    reapFinished();
    std::vector<std::string> storage;
    storage.push_back(program.toStdString());
    for (const auto& a : arguments)
        storage.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0)
        children().push_back(pid);
}

LaunchFunction& currentLauncher()
{
    static LaunchFunction launcher;
    return launcher;
}
} // namespace

void setLaunchFunction(LaunchFunction function)
{
    currentLauncher() = std::move(function);
}

void launch(const juce::String& program, const juce::StringArray& arguments)
{
    if (auto& launcher = currentLauncher())
        launcher(program, arguments);
    else
        spawnDetached(program, arguments);
}
} // namespace halvane
