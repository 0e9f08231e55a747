// Helpers for the audio-source tests: fixture files, whole-stream decoding, level-matched SNR.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "decoder/AudioSource.h"

namespace testsupport
{
// Path of a fixture made by make_fixtures.sh (made on first use when missing).
std::string fixture(const std::string& name);
std::vector<uint8_t> readFile(const std::string& path);
std::vector<int16_t> readS16(const std::string& path);

// What one Decode call produced.
struct Output
{
    std::vector<int16_t> samples; // the bytes written, as 16-bit words
    bool formatChanged = false;
    int channels = 0;  // the source's output channels after the call
    uint32_t tag = 0;  // wave format tag of the output type after the call
    uint32_t mask = 0; // channel mask (0 without the extension)
};

// Feeds the whole stream in pieces of `chunk` bytes (0: all at once), then a zero-length call
// to flush a pending frame; returns every non-empty output in order.
std::vector<Output> decodeAll(CAudioSource& source, const std::vector<uint8_t>& stream,
                              const DecoderSettings& settings, size_t chunk = 0, bool flush = true);

// Interleaved concatenation of all outputs.
std::vector<int16_t> concat(const std::vector<Output>& outputs);
std::vector<uint8_t> concatBytes(const std::vector<Output>& outputs);

struct Match
{
    double snrDb = 0;       // after scaling the reference to the best-fitting level
    double correlation = 0; // normalised cross-correlation at lag 0
    double scale = 0;       // the fitted level of ours relative to the reference
};

// Channel `c` of interleaved `ours` (oursChannels) against channel `rc` of `ref`, over the
// frames both hold.
Match compareChannel(const std::vector<int16_t>& ours, int oursChannels, int c,
                     const std::vector<int16_t>& ref, int refChannels, int rc);
// One stream decoded in one speaker mode and compared with a reference decode.
struct DecodeCase
{
    const char* name;
    const char* stream;
    int speakerMode;
    int row;      // expected channel-map row of the output
    int channels; // expected output channels
    int tag;      // expected wave format tag
    uint32_t mask;
    const char* reference;
    int refChannels;
    int refOf[6]; // reference channel compared with each output channel
    double level; // expected level against the reference at 0 dB, 0 when not checked
};
void PrintTo(const DecodeCase& c, std::ostream* os);

// Decodes c.stream at 0 dB and checks the output type of every frame and, per channel, a
// level-matched SNR of at least 50 dB against the reference.
void checkDecode(CAudioSource& source, const DecodeCase& c, int framesPerOutput);
} // namespace testsupport
