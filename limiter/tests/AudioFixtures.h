// Test fixtures made by ffmpeg at run time, and ffmpeg's true-peak measurement.
#pragma once

#include <string>
#include <vector>

namespace vorn::limiter::testing
{

// A temporary folder removed with its contents on destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

// Runs a program found on PATH with the given arguments (no shell); stdout goes to
// `stdoutFile` when given, else to /dev/null. Returns the exit status, -1 if it could not run.
int runProgram(const std::vector<std::string>& argv, const std::string& stdoutFile = {});

// Interleaved stereo float samples.
struct StereoSignal
{
    std::vector<float> left;
    std::vector<float> right;
    int sampleRate = 44100;
    std::size_t frames() const { return left.size(); }
};

// Renders an ffmpeg lavfi filter graph (stereo, float) of `seconds` at `rate` into memory.
// Returns false if ffmpeg failed.
bool renderLavfi(const TempDir& dir, const std::string& graph, int rate, double seconds,
                 StereoSignal& out);

// Writes raw interleaved float32 little-endian stereo.
bool writeRawStereo(const std::string& path, const StereoSignal& s);

// The largest per-frame true peak (linear, full scale 1.0) that ffmpeg's ebur128 filter
// reports for a stereo signal, or a negative value if the measurement failed.
double measureTruePeak(const TempDir& dir, const StereoSignal& s);

} // namespace vorn::limiter::testing
