// Runs a WAV file through a loaded plug-in in host-sized blocks and writes the result.
#pragma once

#include "tools/host/Plugin.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::host
{

// A MIDI message to send at an absolute frame of the input.
struct TimedMidi
{
    std::int64_t frame = 0;
    std::uint8_t bytes[3] = {0, 0, 0};
};

struct ProcessOptions
{
    VstInt32 blockSize = 512;
    std::int64_t tailFrames = 0; // silence appended to the input, so the latency tail comes out
    std::vector<TimedMidi> midi;
    bool resumeAndSuspend = true; // effMainsChanged around the run
    // When > 0: effSetSpeakerArrangement with this many channels each way before the run, as a
    // host does for a track of that width; only that many outputs go to the file.
    int speakers = 0;
    // Read the whole input first and write the output afterwards, and take the thread CPU time
    // once around the loop of blocks instead of around each block (whose clock calls, a system
    // call each, cost a sizeable share of a small block). No MIDI.
    bool timeWholeRun = false;
};

struct ProcessStats
{
    std::int64_t frames = 0;
    std::int64_t blocks = 0;
    int inputChannels = 0;
    int outputChannels = 0;
    double sampleRate = 0.0;
    double cpuSeconds = 0.0;           // thread CPU time spent inside processBlock
    double timerSeconds = 0.0;         // the part of cpuSeconds the clock calls cost (estimate)
    float samplePeak = 0.0f;           // largest absolute output sample
    std::int64_t unwrittenSamples = 0; // output samples the plug-in left as the NaN poison
};

// Basic facts about a sound file; false with *error set when it cannot be opened.
bool soundFileInfo(const std::string& path, double* sampleRate, int* channels, std::int64_t* frames,
                   std::string* error);

// Reads `inputPath`, sets the plug-in's sample rate to the file's, resumes it, hands it blocks of
// options.blockSize frames (the last one shorter) through processBlock and writes a 32-bit float
// WAV with the plug-in's output channels. A mono file feeds every input; extra file channels are
// dropped and missing ones are silent. Output buffers are filled with NaN before each block so
// unwritten samples are counted. Returns false with *error on a file error.
bool processFile(Plugin& plugin, const std::string& inputPath, const std::string& outputPath,
                 const ProcessOptions& options, ProcessStats* stats, std::string* error);

} // namespace vorn::host
