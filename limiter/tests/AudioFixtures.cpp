// Runs ffmpeg through posix_spawnp (argument vectors, never a shell) on files in a temp dir.
#include "limiter/tests/AudioFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

// Gives the limiter tests audio made and measured by ffmpeg. Signals pass between the tests and
// ffmpeg as raw interleaved 32-bit float files inside a TempDir, which deletes the folder when it
// goes. renderLavfi turns a filter graph into a StereoSignal, and measureTruePeak writes a signal
// out and reads the peak from the text that ffmpeg prints; both start ffmpeg through runProgram
// and depend on its exit code.
extern char** environ;

namespace vorn::limiter::testing
{

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string. On failure
    // dir stays empty, and the destructor then removes nothing.
    std::string tmpl = (std::filesystem::temp_directory_path() / "limiter-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) != nullptr)
    {
        dir = tmpl;
    }
}

TempDir::~TempDir()
{
    if (!dir.empty())
    {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters in a destructor.
        std::filesystem::remove_all(dir, ec);
    }
}

// Returns the program's exit code, or -1 if it could not be started or did not exit normally, such
// as when a signal ended it. argv needs at least the program name.
int runProgram(const std::vector<std::string>& argv, const std::string& stdoutFile)
{
    std::vector<char*> args;
    for (const auto& a : argv)
    {
        // The pointers refer to argv's own strings, which outlive the call. The cast only
        // satisfies the signature of posix_spawnp.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // The argument list must end with a null pointer.
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* out = stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str();
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself and searches PATH for the program.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
    {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    {
        return -1;
    }
    return WEXITSTATUS(status);
}

bool writeRawStereo(const std::string& path, const StereoSignal& s)
{
    std::ofstream f(path, std::ios::binary);
    std::vector<float> inter(2 * s.frames());
    for (std::size_t i = 0; i < s.frames(); ++i)
    {
        // Left and right alternate: L0, R0, L1, R1. The floats are written in the machine's byte
        // order, so the f32le reading in measureTruePeak expects a little-endian machine.
        inter[2 * i] = s.left[i];
        inter[2 * i + 1] = s.right[i];
    }
    f.write(reinterpret_cast<const char*>(inter.data()),
            static_cast<std::streamsize>(inter.size() * sizeof(float)));
    return static_cast<bool>(f);
}

bool renderLavfi(const TempDir& dir, const std::string& graph, int rate, double seconds,
                 StereoSignal& out)
{
    // The name is fixed, so a second render in the same folder overwrites the first; -y stops
    // ffmpeg from refusing.
    const std::string raw = dir.file("render.f32");
    const int rc = runProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                               "-f", "lavfi", "-i", graph, "-t", std::to_string(seconds), "-ar",
                               std::to_string(rate), "-ac", "2", "-f", "f32le", raw});
    if (rc != 0)
    {
        return false;
    }
    std::ifstream f(raw, std::ios::binary | std::ios::ate);
    // The file was opened at its end, so the position is its size. One second at 48000 Hz is
    // 384000 bytes, 96000 floats and 48000 frames.
    const auto bytes = static_cast<std::size_t>(f.tellg());
    f.seekg(0);
    std::vector<float> inter(bytes / sizeof(float));
    f.read(reinterpret_cast<char*>(inter.data()), static_cast<std::streamsize>(bytes));
    out.sampleRate = rate;
    out.left.resize(inter.size() / 2);
    out.right.resize(inter.size() / 2);
    for (std::size_t i = 0; i < out.left.size(); ++i)
    {
        out.left[i] = inter[2 * i];
        out.right[i] = inter[2 * i + 1];
    }
    // A run that succeeds but yields no frames counts as a failure.
    return !out.left.empty();
}

double measureTruePeak(const TempDir& dir, const StereoSignal& s)
{
    const std::string raw = dir.file("measure.f32");
    const std::string meta = dir.file("truepeak.txt");
    if (!writeRawStereo(raw, s))
    {
        return -1.0;
    }
    // The metadata path is part of the filter string, where a colon separates options, so the temp
    // path must not contain one.
    const int rc = runProgram(
        {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "f32le", "-ar",
         std::to_string(s.sampleRate), "-ac", "2", "-i", raw, "-af",
         "ebur128=peak=true:metadata=1,ametadata=mode=print:key=lavfi.r128.true_peak:file=" + meta,
         "-f", "null", "-"});
    if (rc != 0)
    {
        return -1.0;
    }
    std::ifstream f(meta);
    std::string line;
    // The equals sign keeps longer key names that start the same way from matching.
    const std::string key = "lavfi.r128.true_peak=";
    double peak = -1.0;
    while (std::getline(f, line))
    {
        const auto at = line.find(key);
        if (at != std::string::npos)
        {
            // The filter reports repeatedly over the signal, so the largest value is kept. If no
            // line matches, the result stays -1.0, the same as for a failed run.
            peak = std::max(peak, std::strtod(line.c_str() + at + key.size(), nullptr));
        }
    }
    return peak;
}

} // namespace vorn::limiter::testing
