// The limiter's gain envelope against curves worked out by hand from its algorithm: an isolated
// peak (attack over the look-ahead, hold until the hot count runs out, release towards the
// threshold), a sustained loud tone (the adaptive threshold) and a quiet passage after loud
// material (the peak floor). Each case runs through the block path and the per-frame reference.
#include "limiter/LimiterEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using vorn::limiter::LimiterEngine;

namespace
{

constexpr float toInternal = 31.999996f;
constexpr float holdStep = 1.0009765625f; // hold levels sit this factor above their level
constexpr int rate = 48000;

enum class Path
{
    block,
    reference
};

// The engine's state after one frame.
struct Snapshot
{
    float envelope;
    float target;
    float adaptiveThreshold;
    float adaptiveFloor;
    float slowEnvelope;
    float peakLevel;
    float outL;
};

// Runs `left` (right silent) through the engine frame by frame and records every frame.
std::vector<Snapshot> runFrames(LimiterEngine& e, Path path, const std::vector<float>& left)
{
    std::vector<Snapshot> s(left.size());
    float peaks[2] = {0.0f, 0.0f};
    float gainMeter = 0.0f;
    std::uint16_t countdown = 75;
    const float silence = 0.0f;
    for (std::size_t f = 0; f < left.size(); ++f)
    {
        const float* in[2] = {&left[f], &silence};
        float outR = 0.0f;
        float* out[2] = {&s[f].outL, &outR};
        if (path == Path::block)
        {
            e.process(in, out, peaks, gainMeter, countdown, 1);
        }
        else
        {
            e.processReference(in, out, peaks, gainMeter, countdown, 1);
        }
        s[f] = {e.gainEnvelope(),  e.targetLevel(),  e.adaptiveThreshold(),
                e.adaptiveFloor(), e.slowEnvelope(), e.peakLevel(),
                s[f].outL};
    }
    return s;
}

LimiterEngine engineAt(float thresholdDb)
{
    LimiterEngine e;
    e.setSampleRate(static_cast<float>(rate));
    e.setThreshold(thresholdDb);
    e.setOutputLevel(0.0f);
    e.resetState();
    return e;
}

// One period of a 1 kHz sine at 48 kHz; sample 12 is exactly the crest.
float sine(std::size_t f)
{
    return static_cast<float>(std::sin(2.0 * M_PI * static_cast<double>(f % 48) / 48.0));
}

// Frames of the isolated peak at t0 worked out from the target choice and the block step:
// the peak's last-peak trigger at t0 + 1 restarts the count, so target choices fall at
// t0 + 1 + k (N + 1); the long window lets go of the peak at t0 + 6M, the first choice after
// that starts the release count, 19 block steps later it reaches 20, and the next choice lowers
// the target to the threshold's hold level.
struct PeakTimeline
{
    std::size_t targetLowered;
    std::size_t gateOpens; // first frame after the hot count has run out

    PeakTimeline(std::size_t t0, std::size_t n, std::size_t m)
    {
        const auto nextChoice = [&](std::size_t after)
        {
            std::size_t c = t0 + 1;
            while (c <= after)
            {
                c += n + 1;
            }
            return c;
        };
        const auto isBlockStep = [&](std::size_t f) { return (f + 1) % n == 0; };
        const std::size_t countStarts = nextChoice(t0 + 6 * m);
        std::size_t b = countStarts;
        for (int steps = 0;; ++b)
        {
            if (isBlockStep(b) && ++steps == 19)
            {
                break;
            }
        }
        targetLowered = nextChoice(b);
        std::size_t lastHot = t0 + m - 1;
        while (!isBlockStep(lastHot))
        {
            --lastHot;
        }
        gateOpens = lastHot + 79 * n + 1;
    }
};

class EnvelopeTest : public ::testing::TestWithParam<Path>
{
};

std::string pathName(const ::testing::TestParamInfo<Path>& info)
{
    return info.param == Path::block ? "Block" : "Reference";
}

} // namespace

// After silence, one sample of 0.9 at frame t0 (threshold -12 dB, ISP off).
// - Silence: the envelope rests at the threshold's hold level, T x 1.0009765625.
// - Attack: the next frame sees the peak as the last peak, takes it as target and climbs by
//   (P - E) x attackRate per frame, linearly, until the peak leaves the delay line at t0 + N,
//   where the envelope becomes the peak itself: the sample leaves at the ceiling.
// - Hold: with the target lowered again (after 20 block steps of the release count) the envelope
//   stays at P as long as the peaks leaving are below the release gate, 1.023 % of P; the gate
//   opens at the block step where the hot count, set to 79 by every block step whose short
//   maximum was the peak, reaches 0.
// - Release: from the next frame E = (E - m) x fastRelease + m, m the hold level of silence.
TEST_P(EnvelopeTest, IsolatedPeakAttacksHoldsAndReleases)
{
    LimiterEngine e = engineAt(-12.0f);
    const std::size_t n = static_cast<std::size_t>(e.lookahead());
    const std::size_t m = static_cast<std::size_t>(e.shortWindow());
    ASSERT_EQ(n, 60u);
    const std::size_t t0 = 2 * rate + 17;
    std::vector<float> in(t0 + 10000, 0.0f);
    in[t0] = 0.9f;

    const float settle = e.adaptiveThreshold() * holdStep;
    const float peak = 0.9f * toInternal;
    // Block steps come at frames f with (f + 1) % N == 0; the last one that still sees the peak
    // as the short maximum is at or before t0 + M - 1.
    std::size_t lastHot = t0 + m - 1;
    while ((lastHot + 1) % n != 0)
    {
        --lastHot;
    }
    const std::size_t releaseStart = lastHot + 79 * n + 1;

    // The expected curve (NaN where it is not worked out).
    std::vector<float> expected(in.size(), std::numeric_limits<float>::quiet_NaN());
    for (std::size_t f = t0 - 2000; f <= t0; ++f)
    {
        expected[f] = settle;
    }
    const float step = (peak - settle) * e.attackRate();
    for (std::size_t j = 1; j < n; ++j)
    {
        expected[t0 + j] = expected[t0 + j - 1] + step;
    }
    for (std::size_t f = t0 + n; f < releaseStart; ++f)
    {
        expected[f] = peak;
    }
    for (std::size_t f = releaseStart; f < releaseStart + 3000; ++f)
    {
        expected[f] = (expected[f - 1] - settle) * e.fastRelease() + settle;
    }

    const std::vector<Snapshot> s = runFrames(e, GetParam(), in);
    for (std::size_t f = 0; f < in.size(); ++f)
    {
        if (!std::isnan(expected[f]))
        {
            ASSERT_EQ(s[f].envelope, expected[f]) << "frame t0 " << static_cast<long>(f - t0);
        }
    }
    // The release goes to the threshold's hold level because the slow envelope stays below the
    // adaptive threshold, and the target was lowered well before the gate opened.
    EXPECT_LT(s[releaseStart].slowEnvelope, s[releaseStart].adaptiveThreshold);
    const PeakTimeline when(t0, n, m);
    EXPECT_EQ(when.gateOpens, releaseStart);
    EXPECT_EQ(s[when.targetLowered - 1].target, peak);
    EXPECT_EQ(s[when.targetLowered].target, settle);
    // The peak leaves exactly at the ceiling; everything else is silence.
    for (std::size_t f = 0; f < in.size(); ++f)
    {
        const float want =
            f == t0 + n ? static_cast<float>(static_cast<double>(0.9f) *
                                             (e.outputGain() * static_cast<double>(1.0f / peak)))
                        : 0.0f;
        ASSERT_EQ(s[f].outL, want) << "frame t0 " << static_cast<long>(f - t0);
    }

    // The block path in host blocks of 64 ends each block on the same curve.
    if (GetParam() == Path::block)
    {
        LimiterEngine b = engineAt(-12.0f);
        std::vector<float> outL(in.size()), outR(in.size());
        const std::vector<float> silence(in.size(), 0.0f);
        float peaks[2] = {0.0f, 0.0f};
        float gainMeter = 0.0f;
        std::uint16_t countdown = 75;
        for (std::size_t pos = 0; pos < in.size(); pos += 64)
        {
            const int count = static_cast<int>(std::min<std::size_t>(64, in.size() - pos));
            const float* ins[2] = {in.data() + pos, silence.data() + pos};
            float* outs[2] = {outL.data() + pos, outR.data() + pos};
            b.process(ins, outs, peaks, gainMeter, countdown, count);
            const std::size_t last = pos + static_cast<std::size_t>(count) - 1;
            if (!std::isnan(expected[last]))
            {
                ASSERT_EQ(b.gainEnvelope(), expected[last])
                    << "block ending at t0 " << static_cast<long>(last - t0);
            }
        }
    }
}

// The release gate: after the attack the envelope releases only while the peaks leaving the
// delay line are above 1.023 % of the attack target. With a steady tail just below that the
// envelope holds at the peak until the hot count opens the gate, as in silence; just above it
// the release starts on the frame the target comes down.
TEST_P(EnvelopeTest, ReleaseGateHoldsTheEnvelopeWhileLeavingPeaksAreBelowIt)
{
    for (const float tail : {0.0063f, 0.0135f})
    {
        LimiterEngine e = engineAt(-12.0f);
        const std::size_t n = static_cast<std::size_t>(e.lookahead());
        const std::size_t t0 = 2 * rate + 17;
        const PeakTimeline when(t0, n, static_cast<std::size_t>(e.shortWindow()));
        std::vector<float> in(t0 + 6000, 0.0f);
        in[t0] = 0.9f;
        std::fill(in.begin() + static_cast<long>(t0) + 1, in.end(), tail);
        const float peak = 0.9f * toInternal;
        const float settle = e.adaptiveThreshold() * holdStep;
        const bool open = tail * toInternal > peak * 0.01023293f;
        const std::size_t releaseStart = open ? when.targetLowered : when.gateOpens;

        const std::vector<Snapshot> s = runFrames(e, GetParam(), in);
        for (std::size_t f = t0 + n; f < releaseStart; ++f)
        {
            ASSERT_EQ(s[f].envelope, peak) << "tail " << tail << ", frame t0 " << f - t0;
            ASSERT_EQ(s[f].target, f < when.targetLowered ? peak : settle)
                << "tail " << tail << ", frame t0 " << f - t0;
        }
        float want = peak;
        for (std::size_t f = releaseStart; f < releaseStart + 500; ++f)
        {
            want = (want - settle) * e.fastRelease() + settle;
            ASSERT_EQ(s[f].envelope, want) << "tail " << tail << ", frame t0 " << f - t0;
        }
    }
}

namespace
{

// 1 s of silence, 2 s of a 0.9 sine at 1 kHz, then 4 s of the same sine at `quiet`
// (threshold -20 dB).
struct LoudThenQuiet
{
    static constexpr std::size_t toneStart = rate;
    static constexpr std::size_t toneEnd = 3 * rate;
    std::vector<Snapshot> frames;
    float threshold = 0.0f;
    float slowFall = 0.0f;
    float slowRise = 0.0f;
    float quietPeak = 0.0f;
    std::size_t lookahead = 0;

    LoudThenQuiet(Path path, float quiet)
    {
        LimiterEngine e = engineAt(-20.0f);
        threshold = e.threshold();
        slowFall = e.slowFall();
        slowRise = e.slowRise();
        lookahead = static_cast<std::size_t>(e.lookahead());
        quietPeak = quiet * toInternal;
        std::vector<float> in(7 * rate, 0.0f);
        for (std::size_t f = toneStart; f < in.size(); ++f)
        {
            in[f] = (f < toneEnd ? 0.9f : quiet) * sine(f);
        }
        frames = runFrames(e, path, in);
    }
};

} // namespace

// A sustained tone whose peaks P are far above the threshold: every block step sees P as the
// short maximum, so the slow maximum is P and the slow fraction 0.36 P; once the slow envelope
// has risen past that, the adaptive threshold becomes 0.36 P and its floor 0.4556 of that.
// After the tone it decays by (S - x) x 0.996826171875 + x per block step, x the larger of the
// threshold floor (0.953125 T) and the peak level, never below T, and the envelope never falls
// below its hold level; at the end the envelope is back at the threshold's hold level.
TEST_P(EnvelopeTest, SustainedLoudToneRaisesTheAdaptiveThreshold)
{
    const LoudThenQuiet run(GetParam(), 0.0f);
    const auto& s = run.frames;
    const float t = run.threshold;
    const float peak = 0.9f * toInternal;
    const float adapted = peak * 0.36000001430511475f;

    EXPECT_EQ(s[LoudThenQuiet::toneStart - 1].adaptiveThreshold, t);
    EXPECT_EQ(s[LoudThenQuiet::toneStart - 1].envelope, t * holdStep);
    EXPECT_EQ(s[LoudThenQuiet::toneEnd - 1].adaptiveThreshold, adapted);
    EXPECT_EQ(s[LoudThenQuiet::toneEnd - 1].adaptiveFloor, adapted * 0.45562533289194107f);
    int decaySteps = 0;
    for (std::size_t f = LoudThenQuiet::toneEnd; f < s.size(); ++f)
    {
        const float before = s[f - 1].adaptiveThreshold;
        if (s[f].adaptiveThreshold != before)
        {
            ASSERT_EQ((f + 1) % run.lookahead, 0u) << "changed off a block step, frame " << f;
            const float x = std::max(0.953125f * t, s[f].peakLevel);
            const float want = std::max(t, (before - x) * 0.996826171875f + x);
            ASSERT_EQ(s[f].adaptiveThreshold, want) << "frame " << f;
            ++decaySteps;
        }
        ASSERT_GE(s[f].envelope, s[f].adaptiveThreshold * holdStep) << "frame " << f;
    }
    EXPECT_GT(decaySteps, 100);
    const Snapshot& last = s.back();
    EXPECT_EQ(last.adaptiveThreshold, t);
    EXPECT_GE(last.envelope, t * holdStep);
    EXPECT_LT(last.envelope, t * holdStep * (1.0f + 1.0f / 32768.0f));
}

// A quiet tone after loud material. The slow envelope follows the peak level, and in the quiet
// passage the peak level is the peak floor rather than the quiet peaks: from the last loud peak
// level it steps down at block steps by 0.9786, 0.917, 0.8409 or 0.7071 (by how far the slow
// envelope is below the decaying maximum), and once that would pass the adaptive floor it is
// the adaptive floor or 0.9576 of the old floor. The slow envelope falls towards it by
// slowFall per frame (or creeps up by 1.0000001 when neither sustained nor loud); the envelope
// rests on whichever is higher of the slow envelope and the adaptive threshold, times
// 1.0009765625, so the quiet tone is not raised to full gain until both have come down.
TEST_P(EnvelopeTest, QuietPassageAfterLoudMaterialFollowsThePeakFloor)
{
    const float quiet = 0.006f;
    const LoudThenQuiet run(GetParam(), quiet);
    const auto& s = run.frames;
    const double floorSteps[] = {0.9785720620877001, 0.9170040432046712, 0.8408964152537145,
                                 0.7071067811865476, 0.9576032806985737};
    int levelSteps = 0;
    for (std::size_t f = LoudThenQuiet::toneEnd; f < s.size(); ++f)
    {
        const Snapshot& was = s[f - 1];
        const Snapshot& now = s[f];
        ASSERT_GE(now.peakLevel, now.adaptiveFloor) << "frame " << f;
        ASSERT_GT(now.peakLevel, run.quietPeak) << "frame " << f;
        if (now.peakLevel != was.peakLevel)
        {
            bool stepped = now.peakLevel == now.adaptiveFloor;
            for (double c : floorSteps)
            {
                stepped = stepped || now.peakLevel == static_cast<float>(was.peakLevel * c);
            }
            ASSERT_TRUE(stepped) << "frame " << f << ": " << was.peakLevel << " -> "
                                 << now.peakLevel;
            ++levelSteps;
        }
        const float w = was.slowEnvelope;
        const float v = now.peakLevel;
        const bool moved = now.slowEnvelope == (w - v) * run.slowFall + v ||
                           now.slowEnvelope == w * 1.0000001f ||
                           (v > w && now.slowEnvelope == (w - v) * run.slowRise + v);
        ASSERT_TRUE(moved) << "frame " << f << ": slow envelope " << w << " -> "
                           << now.slowEnvelope;
    }
    EXPECT_GT(levelSteps, 20);

    // Half a second into the quiet passage the slow envelope is still far above the threshold
    // and the envelope follows it down from just above (its target is the slow envelope of a
    // look-ahead earlier, times 1.0009765625); the quiet tone is held back accordingly.
    const Snapshot& half = s[LoudThenQuiet::toneEnd + rate / 2];
    EXPECT_GT(half.slowEnvelope, 3.0f * run.threshold);
    EXPECT_GT(half.envelope, half.slowEnvelope * holdStep);
    EXPECT_LT(half.envelope, half.slowEnvelope * 1.03f);
    // By the end both have come down and the quiet tone gets the full gain of U / (T x 1.00098).
    EXPECT_EQ(s.back().adaptiveThreshold, run.threshold);
    EXPECT_LT(s.back().envelope, run.threshold * holdStep * (1.0f + 1.0f / 32768.0f));
}

INSTANTIATE_TEST_SUITE_P(Paths, EnvelopeTest, ::testing::Values(Path::block, Path::reference),
                         pathName);
