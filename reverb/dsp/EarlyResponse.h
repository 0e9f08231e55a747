// Synthesis of the reverb's early response (noise bursts placed by a room pattern, shaped by the
// equaliser) and of the equaliser's magnitude curve and linear-phase kernel.
#pragma once

#include "reverb/dsp/NoiseGenerator.h"
#include "reverb/dsp/Signal.h"
#include "reverb/dsp/SignalFormat.h"

#include <span>
#include <vector>

namespace vorn::audio
{

// One reflection of a room pattern.
struct RoomReflection
{
    float time;   // ms after the direct sound (before the room-size factor)
    float level;  // dB
    float side;   // -1 opposite side of the source channel, 0 both, +1 same side
    float spread; // length factor of the reflection's noise burst
};

// Built-in patterns 0 .. roomPatternCount - 1.
inline constexpr int roomPatternCount = 11;

// The records of a pattern in table order; empty outside 0 .. roomPatternCount - 1.
std::span<const RoomReflection> roomPatternRecords(int pattern);

// The equaliser's ten parameters (frequencies in Hz, gains in dB, slopes in dB per octave).
struct EqualizerSettings
{
    float highPassFrequency = 10.0f;
    float highPassSlope = 24.0f;
    float lowShelfFrequency = 200.0f;
    float lowShelfGain = 0.0f;
    float lowShelfSlope = 12.0f;
    float highShelfFrequency = 2000.0f;
    float highShelfGain = 0.0f;
    float highShelfSlope = 12.0f;
    float lowPassFrequency = 8000.0f;
    float lowPassSlope = 6.0f;
};

// What the early response depends on besides the formats.
struct EarlyResponseSettings
{
    float roomSize = 30.0f;  // %, 0 .. 100
    float decayTime = 2.0f;  // s
    float earlyLevel = 0.0f; // dB
    int roomPattern = 2;
    EqualizerSettings equalizer;
};

// Mono Signal of `bins` linear magnitudes of the equaliser at j x sampleRate / (2 bins - 2),
// j = 0 .. bins - 1 (bins >= 2).
Signal equalizerMagnitudes(const EqualizerSettings& eq, double sampleRate, int bins);

// Linear-phase FIR of `length` taps (a power of two) with the equaliser's magnitudes sampled at
// length / 2 + 1 frequencies, centred at sample length / 2; one identical channel per `channels`.
Signal makeEqualizerKernel(const EqualizerSettings& eq, double sampleRate, int length,
                           int channels);

// Kernel length of the early response: the power of two nearest to sampleRate / 25 (2048 at
// 44.1 and 48 kHz).
int earlyKernelLength(double sampleRate);

// `signal` filtered by `kernel` (same channel count) with the kernel's centre delay removed, as
// (K - 1) / 2 samples for a kernel of K taps: for an even K the result is one sample late.
Signal filterWithKernel(const Signal& signal, const Signal& kernel);

// Samples of the early response for a room size (%) and pattern at a sample rate (0 for a
// pattern outside the table), and the longest over every pattern and room size.
int earlyResponseLength(double sampleRate, float roomSize, int pattern);
int maxEarlyResponseLength(double sampleRate);

// One noise burst for input channel `inputChannel`, output.channels x (trunc(attack x fs) +
// trunc(decay x fs)) samples (attack and decay in seconds, fs the input rate): rising from
// -24 dB to 0 dB over the attack, then falling towards -24 dB, and weighted per output by the
// distance between the two descriptors and `side`. Draws the generator's next samples.
Signal makeReflection(const SignalFormat& input, const SignalFormat& output, int inputChannel,
                      float attack, float decay, float side, NoiseGenerator& noise);

// The placed reflections before equalisation: one Signal per output channel, each with one
// channel per input channel (the response from that input to this output). Low-frequency and
// unset channels get nothing. Empty for a pattern outside the table.
std::vector<Signal> earlyReflections(const SignalFormat& input, const SignalFormat& output,
                                     const EarlyResponseSettings& settings);

// earlyReflections filtered by the equaliser kernel and scaled by earlyLevel: the responses the
// engine convolves its input with. Empty for a pattern outside the table.
std::vector<Signal> earlyResponse(const SignalFormat& input, const SignalFormat& output,
                                  const EarlyResponseSettings& settings);

} // namespace vorn::audio
