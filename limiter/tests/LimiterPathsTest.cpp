// The limiter engine's block path against its per-frame reference: the same output samples,
// meters and engine state bit for bit, on ffmpeg-made material and recordings, at four rates,
// ISP on and off, over host block sizes, mid-run changes and samples the guard must catch; and
// the SSE2 and AVX2 kernels against each other.
#include "limiter/LimiterEngine.h"
#include "limiter/LimiterKernels.h"
#include "limiter/tests/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using vorn::limiter::LimiterEngine;
namespace fx = vorn::limiter::testing;
namespace detail = vorn::limiter::detail;

namespace
{

// Output buffers are filled with this before a run, so a frame that one path writes and the other
// leaves out shows up as a mismatch. The kernel test also uses it as a marker behind the last
// frame of a chunk.
constexpr float poison = 12345.0f;

// Compares the stored bytes, because == is both too loose and too strict here: it takes -0.0f and
// 0.0f for equal, and it calls a NaN different from an identical NaN.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Meters as the effect hands them to the engine.
struct Meters
{
    // Both runs have to start from the same meter values, since the engine carries them on from
    // call to call. A different start in one of them would fail the meter comparison even with
    // identical engines.
    float peaks[2] = {1.0f / 1024.0f, 1.0f / 1024.0f};
    float gain = 0.03125f;
    std::uint16_t countdown = 75;
};

// The reference, run frame by frame: its output and its meters after every frame (a per-frame
// path does not care where the host's blocks end).
struct ReferenceRun
{
    std::vector<float> outL;
    std::vector<float> outR;
    std::vector<Meters> meters;
};

using Setup = std::function<void(LimiterEngine&)>;

// Expects an engine that is already set up, and leaves it in the state after the last frame. The
// caller keeps that engine and compares every block run's final state with it.
ReferenceRun runReference(LimiterEngine& e, const fx::StereoSignal& in)
{
    ReferenceRun r;
    const std::size_t n = in.frames();
    r.outL.assign(n, poison);
    r.outR.assign(n, poison);
    r.meters.resize(n);
    Meters m;
    for (std::size_t f = 0; f < n; ++f)
    {
        const float* ins[2] = {&in.left[f], &in.right[f]};
        float* outs[2] = {&r.outL[f], &r.outR[f]};
        // A count of 1 gives the reference no block structure at all, so one recorded run serves
        // for every host block size.
        e.processReference(ins, outs, m.peaks, m.gain, m.countdown, 1);
        r.meters[f] = m;
    }
    return r;
}

// Runs the block path in host blocks of `block` frames and stops at the first frame or meter
// that differs from the reference run.
void expectBlockPathMatches(LimiterEngine& e, const fx::StereoSignal& in, const ReferenceRun& ref,
                            int block, const std::string& what)
{
    const std::size_t n = in.frames();
    std::vector<float> outL(n, poison), outR(n, poison);
    Meters m;
    for (std::size_t pos = 0; pos < n; pos += static_cast<std::size_t>(block))
    {
        // The last block is cut to what is left. With 1000 frames and blocks of 64, fifteen full
        // blocks end at frame 960 and the last call gets 40. The block size must be positive, or
        // the loop would not move on.
        const int count = static_cast<int>(std::min<std::size_t>(block, n - pos));
        const float* ins[2] = {in.left.data() + pos, in.right.data() + pos};
        float* outs[2] = {outL.data() + pos, outR.data() + pos};
        e.process(ins, outs, m.peaks, m.gain, m.countdown, count);
        for (std::size_t f = pos; f < pos + static_cast<std::size_t>(count); ++f)
        {
            // A failed ASSERT leaves this helper but not the test that called it, so the caller
            // still goes on to its own state comparison.
            ASSERT_TRUE(sameBits(outL[f], ref.outL[f]) && sameBits(outR[f], ref.outR[f]))
                << what << ", block " << block << ": frame " << f << " gives " << outL[f] << ", "
                << outR[f] << " for " << ref.outL[f] << ", " << ref.outR[f];
        }
        // Meters can be compared only where a block ends, as the block path reports them once per
        // call. A block at 960 with 40 frames is held against the reference's entry 999, its state
        // after the same frame.
        const Meters& r = ref.meters[pos + static_cast<std::size_t>(count) - 1];
        ASSERT_TRUE(sameBits(m.peaks[0], r.peaks[0]) && sameBits(m.peaks[1], r.peaks[1]) &&
                    sameBits(m.gain, r.gain) && m.countdown == r.countdown)
            << what << ", block " << block << ": meters after frame " << pos + count - 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Material

struct Material
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    // lavfi graph for a rate; empty when the material cannot be made here
    std::function<std::string(int rate, const fx::TempDir& dir)> graph;
};

std::string rateText(int rate)
{
    return std::to_string(rate);
}

// Loud for 0.7 s, then 0.5 s at -34 dB: the envelope releases, holds and adapts.
constexpr const char* loudThenQuiet = "volume='if(lt(mod(t\\,1.2)\\,0.7)\\,1\\,0.02)':eval=frame";

const char* kSpeechLeft = "/usr/share/sounds/alsa/Front_Left.wav";
const char* kSpeechRight = "/usr/share/sounds/alsa/Front_Right.wav";

// A file already present in the directory is reused; otherwise the script has to make it. A script
// that fails, or that leaves no file behind, gives an empty string, which the test turns into a
// skip.
std::string sungLine(const fx::TempDir& dir)
{
    const std::string wav = dir.file("sung.wav");
    if (!std::filesystem::exists(wav) &&
        fx::runProgram(
            {"bash", std::string(LIMITER_SOURCE_DIR) + "/scripts/tonrak-sung-line.sh", wav}) != 0)
    {
        return {};
    }
    return std::filesystem::exists(wav) ? wav : std::string();
}

const std::vector<Material>& materials()
{
    // Built on the first call and kept for the whole run, so references to its entries stay valid.
    // Test cases refer to these entries by index.
    static const std::vector<Material> list = {
        {"Pink",
         [](int rate, const fx::TempDir&)
         {
             // The fixed seed asks for the same noise on each rendering. The commas inside the
             // volume expression are escaped because a bare comma would end the filter in an
             // ffmpeg graph.
             return "anoisesrc=color=pink:seed=11:amplitude=1:r=" + rateText(rate) +
                    ",volume=6dB," + loudThenQuiet + ",aformat=channel_layouts=stereo";
         }},
        {"HighpassWhite",
         [](int rate, const fx::TempDir&)
         {
             // Two highpass stages at 9 kHz leave mostly fast-moving content, whose waveform can
             // rise between the samples well above the samples themselves.
             return "anoisesrc=color=white:seed=5:amplitude=0.9:r=" + rateText(rate) +
                    ",highpass=f=9000:poles=2,highpass=f=9000,volume=9dB," + loudThenQuiet +
                    ",aformat=channel_layouts=stereo";
         }},
        {"Tones",
         [](int rate, const fx::TempDir&)
         {
             // The bar separates the left and right expressions. At 44100 Hz the 11025 Hz tone
             // advances exactly a quarter turn per sample, so with a phase of 0.7 its samples
             // reach only 0.6 * cos(0.7), about 0.46, although its amplitude is 0.6. Together the
             // two left tones can reach 1.2, beyond full scale.
             return std::string("aevalsrc=0.6*sin(2*PI*11025*t+0.7)+0.6*sin(2*PI*17000*t)|"
                                "0.6*sin(2*PI*11025*t+0.2)+0.5*sin(2*PI*17000*t+1):s=") +
                    rateText(rate);
         }},
        {"Speech",
         [](int, const fx::TempDir&)
         {
             // Both recordings are needed, one for each channel. If either is absent the empty
             // graph makes the test skip, not fail.
             if (!std::filesystem::exists(kSpeechLeft) || !std::filesystem::exists(kSpeechRight))
             {
                 return std::string();
             }
             // The padding adds silence after the speech, so a recording shorter than the
             // requested length can still fill it. The rate is not in this graph; it is handed to
             // renderLavfi separately.
             return std::string("amovie=") + kSpeechLeft + "[a];amovie=" + kSpeechRight +
                    "[b];[a][b]amerge=inputs=2,volume=15dB,apad";
         }},
        {"SungLine",
         [](int, const fx::TempDir& dir)
         {
             const std::string wav = sungLine(dir);
             // Trimming keeps the original timestamps, so asetpts counts them again from zero
             // after the first half second is cut off.
             return wav.empty() ? wav
                                : "amovie=" + wav + ",atrim=start=0.5,asetpts=N/SR/TB,volume=14dB";
         }},
    };
    return list;
}

// Threshold and ceiling pairs (dB).
struct Levels
{
    float threshold;
    float output;
};
constexpr Levels levels[] = {{0.0f, 0.0f}, {-6.0f, -0.5f}, {-20.0f, -12.0f}};
// Size 1 gives the block path the same calls as the reference. Size 7 shares no factor with a
// power of two, so its block ends fall at shifting offsets against any power-of-two grid inside
// the engine.
constexpr int blocks[] = {1, 7, 64, 512, 4096};

struct PathCase
{
    // Index into materials(), so adding or moving an entry there changes which material a given
    // number means.
    int material;
    int rate;
    bool isp;
};

// Gives names such as Pink_44100 and Pink_44100_Isp. Without the suffix the two ISP cases of one
// material and rate would share a name, which GoogleTest does not accept.
std::string caseName(const ::testing::TestParamInfo<PathCase>& info)
{
    return std::string(materials()[static_cast<std::size_t>(info.param.material)].name) + "_" +
           std::to_string(info.param.rate) + (info.param.isp ? "_Isp" : "");
}

// Five materials, four rates and ISP off and on make 40 cases. Materials that cannot be made on
// this machine are listed too and skip when they run, so their absence stays visible in the
// results.
std::vector<PathCase> allCases()
{
    std::vector<PathCase> cases;
    for (int m = 0; m < static_cast<int>(materials().size()); ++m)
    {
        for (int rate : {44100, 48000, 96000, 192000})
        {
            for (bool isp : {false, true})
            {
                cases.push_back({m, rate, isp});
            }
        }
    }
    return cases;
}

class BlockPathTest : public ::testing::TestWithParam<PathCase>
{
};

} // namespace

TEST_P(BlockPathTest, MatchesReferenceBitForBit)
{
    const PathCase c = GetParam();
    fx::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const Material& material = materials()[static_cast<std::size_t>(c.material)];
    const std::string graph = material.graph(c.rate, dir);
    if (graph.empty())
    {
        GTEST_SKIP() << material.name << " cannot be made here";
    }
    fx::StereoSignal in;
    // Past this point a failure is an error: a graph was available, so ffmpeg has to render it.
    // The 2.5 s hold two full 1.2 s cycles of the loud and quiet envelope.
    ASSERT_TRUE(fx::renderLavfi(dir, graph, c.rate, 2.5, in)) << "ffmpeg failed: " << graph;

    for (const Levels& l : levels)
    {
        // Used for the reference and for each block-path engine, so they cannot differ in their
        // settings. The reset comes last, after the rate, the levels and the ISP flag are in
        // place.
        const auto setup = [&](LimiterEngine& e)
        {
            e.setSampleRate(static_cast<float>(c.rate));
            e.setThreshold(l.threshold);
            e.setOutputLevel(l.output);
            e.ispEnabled = c.isp;
            e.resetState();
        };
        LimiterEngine reference;
        setup(reference);
        // Run once per level pair and shared by the five block sizes, as its result does not
        // depend on them.
        const ReferenceRun ref = runReference(reference, in);
        const std::string what = "threshold " + std::to_string(l.threshold) + " dB, output " +
                                 std::to_string(l.output) + " dB";
        for (int block : blocks)
        {
            // A fresh engine for each block size, so nothing left from the previous run can hide
            // or cause a difference.
            LimiterEngine e;
            setup(e);
            expectBlockPathMatches(e, in, ref, block, what);
            // Matching output is not enough: a difference held inside the engine at the last frame
            // might only be heard in later frames. The comparison of the whole state finds it.
            ASSERT_TRUE(e == reference) << what << ", block " << block << ": engine state";
        }
    }
}

// The full test names read like Material/BlockPathTest.MatchesReferenceBitForBit/Pink_44100_Isp,
// which is the form a test filter has to match.
INSTANTIATE_TEST_SUITE_P(Material, BlockPathTest, ::testing::ValuesIn(allCases()), caseName);

// ---------------------------------------------------------------------------------------------
// Mid-run changes: the same calls between blocks on both engines.

namespace
{

// A change made between blocks at a given frame.
struct Change
{
    // The change takes effect before this frame is processed. Lists are kept in ascending order,
    // because only the next entry is looked at; one at or past the end of the input is not
    // applied.
    std::size_t frame;
    Setup apply;
};

// The effect's ISP switch: the oversampler is cleared when it goes on.
void ispOn(LimiterEngine& e)
{
    // The history is cleared only on the step from off to on. A call while ISP is already on
    // leaves the running oversampler alone.
    if (!e.ispEnabled)
    {
        e.clearOversampler();
    }
    e.ispEnabled = true;
}

// Runs both engines over `in` with the changes applied at their frames; the block path in blocks
// of `block` frames cut at the change frames, the reference frame by frame. The engine states are
// compared after every block, or only at the end where the oversampler history may hold a NaN
// input on the way (a NaN compares unequal to itself).
void expectSameWithChanges(const fx::StereoSignal& in, const std::vector<Change>& changes,
                           int block, const std::string& what, bool stateEveryBlock = true)
{
    // Both engines start as constructed; the callers bring in their settings as a change at frame
    // 0.
    LimiterEngine ref;
    LimiterEngine fast;
    Meters mr;
    Meters mf;
    const std::size_t n = in.frames();
    // The reference buffers start at zero and the others at the poison value, so even a frame that
    // neither path writes is reported.
    std::vector<float> refL(n), refR(n), outL(n, poison), outR(n, poison);
    std::size_t next = 0;
    std::size_t pos = 0;
    while (pos < n)
    {
        // A loop, so that several changes at one frame are all applied, in list order. Afterwards
        // the next change lies strictly beyond pos, which makes every block at least one frame
        // long and keeps the outer loop moving.
        while (next < changes.size() && changes[next].frame <= pos)
        {
            changes[next].apply(ref);
            changes[next].apply(fast);
            ++next;
        }
        std::size_t end = std::min(n, pos + static_cast<std::size_t>(block));
        if (next < changes.size())
        {
            // Cuts the block at the next change. With blocks of 4096 and a change at 20011, the
            // block from 16384 would run to 20480 but stops at 20011; the change is applied, and
            // the next block runs from there to 24107 unless another change comes first.
            end = std::min(end, changes[next].frame);
        }
        for (std::size_t f = pos; f < end; ++f)
        {
            const float* ins[2] = {&in.left[f], &in.right[f]};
            float* outs[2] = {&refL[f], &refR[f]};
            ref.processReference(ins, outs, mr.peaks, mr.gain, mr.countdown, 1);
        }
        const float* ins[2] = {in.left.data() + pos, in.right.data() + pos};
        float* outs[2] = {outL.data() + pos, outR.data() + pos};
        // Covers in one call the same frames the reference has just taken singly, so both engines
        // stand at the same frame when they are compared.
        fast.process(ins, outs, mf.peaks, mf.gain, mf.countdown, static_cast<int>(end - pos));
        for (std::size_t f = pos; f < end; ++f)
        {
            ASSERT_TRUE(sameBits(outL[f], refL[f]) && sameBits(outR[f], refR[f]))
                << what << ", block " << block << ": frame " << f;
        }
        ASSERT_TRUE(sameBits(mf.peaks[0], mr.peaks[0]) && sameBits(mf.peaks[1], mr.peaks[1]) &&
                    sameBits(mf.gain, mr.gain) && mf.countdown == mr.countdown)
            << what << ", block " << block << ": meters after frame " << end - 1;
        if (stateEveryBlock || end == n)
        {
            ASSERT_TRUE(fast == ref)
                << what << ", block " << block << ": state after frame " << end - 1;
        }
        pos = end;
    }
}

fx::StereoSignal pinkNoise(const fx::TempDir& dir, int rate, double seconds)
{
    fx::StereoSignal in;
    const std::string graph = "anoisesrc=color=pink:seed=3:amplitude=1:r=" + rateText(rate) +
                              ",volume=4dB," + loudThenQuiet + ",aformat=channel_layouts=stereo";
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. Callers check the frame count before they go on.
    EXPECT_TRUE(fx::renderLavfi(dir, graph, rate, seconds, in)) << "ffmpeg failed: " << graph;
    return in;
}

} // namespace

TEST(BlockPathChangeTest, RateChangesIspTogglesAndSettingsMidRun)
{
    fx::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const fx::StereoSignal in = pinkNoise(dir, 48000, 3.0);
    ASSERT_GT(in.frames(), 0u);
    // The input stays the 48 kHz rendering throughout; the rate changes reach only the engines. No
    // resetState call goes with them, so they meet an engine in the middle of its run, down to
    // 2000 Hz and up to 384000 Hz. Many of the frames are not multiples of the block sizes, so the
    // change also shifts where the following blocks start.
    const std::vector<Change> changes = {
        {0,
         [](LimiterEngine& e)
         {
             e.setSampleRate(48000.0f);
             e.setThreshold(-9.0f);
             e.setOutputLevel(-1.0f);
             e.resetState();
         }},
        {20011, ispOn},
        {40000, [](LimiterEngine& e) { e.setSampleRate(96000.0f); }},
        {52001, [](LimiterEngine& e) { e.setThreshold(-18.0f); }},
        {60007, [](LimiterEngine& e) { e.ispEnabled = false; }},
        {70000, [](LimiterEngine& e) { e.setOutputLevel(-7.0f); }},
        {80003, [](LimiterEngine& e) { e.setSampleRate(44100.0f); }},
        {90001, ispOn},
        {100000, [](LimiterEngine& e) { e.setThreshold(-2.5f); }},
        {110005, [](LimiterEngine& e) { e.resetState(); }},
        {120000, [](LimiterEngine& e) { e.setSampleRate(192000.0f); }},
        {126000, [](LimiterEngine& e) { e.setSampleRate(2000.0f); }},
        {127500, [](LimiterEngine& e) { e.setSampleRate(384000.0f); }},
    };
    for (int block : blocks)
    {
        expectSameWithChanges(in, changes, block, "changes");
    }
}

// NaN, infinities, huge and tiny values, negative zero: alone, in runs longer than a chunk, in
// one channel and in both, and a whole block of them.
TEST(BlockPathChangeTest, SamplesTheGuardCatches)
{
    fx::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    fx::StereoSignal in = pinkNoise(dir, 48000, 1.5);
    // The fixed runs below write up to frame 35511, so a shorter rendering must stop the test
    // here.
    ASSERT_GT(in.frames(), 40000u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Several values lie closely on both sides of 1e37. Those of 1e-40 and below, apart from the
    // zeros, are subnormal and would turn into zero in code that flushes them.
    const float odd[] = {
        nan,     -nan,  inf,           -inf,    1e38f,    -3e38f,
        3.4e38f, 1e37f, 1.0000001e37f, 3.2e37f, 1e-40f,   -1e-42f,
        -0.0f,   0.0f,  1e-30f,        0.5e37f, -0.9e37f, std::numeric_limits<float>::denorm_min()};
    std::mt19937 rng(21);
    // The upper bound leaves room for the write at f + 1. With 72000 frames the last one touched
    // is 71801, so 198 ordinary frames follow before the engine states are compared at the end.
    std::uniform_int_distribution<std::size_t> at(100, in.frames() - 200);
    for (float v : odd)
    {
        // Each value is placed six times: k = 0 and 3 put it in the left channel alone, 1 and 4 in
        // the right alone, and 2 and 5 in the right and then in both channels one frame later.
        for (int k = 0; k < 6; ++k)
        {
            const std::size_t f = at(rng);
            (k % 3 == 0 ? in.left : in.right)[f] = v;
            if (k % 3 == 2)
            {
                in.left[f + 1] = v;
                in.right[f + 1] = v;
            }
        }
    }
    for (std::size_t f = 30000; f < 30150; ++f) // a run across chunks
    {
        in.left[f] = nan;
    }
    // The values are finite, but adding two from the same channel gives 4e38, more than a float
    // can hold.
    for (std::size_t f = 35000; f < 35512; ++f) // a whole host block of huge values
    {
        in.left[f] = -2e38f;
        in.right[f] = 2e38f;
    }
    for (bool isp : {false, true})
    {
        const std::vector<Change> changes = {{0, [isp](LimiterEngine& e)
                                              {
                                                  e.setSampleRate(48000.0f);
                                                  e.setThreshold(-6.0f);
                                                  e.ispEnabled = isp;
                                                  e.resetState();
                                              }}};
        for (int block : blocks)
        {
            expectSameWithChanges(in, changes, block, isp ? "guard, ISP" : "guard", false);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The two kernel widths. The engine calls the AVX2 kernels where the processor has them, so the
// block-path tests above run those; these show the SSE2 kernels give the same on any chunk.

namespace
{

// Fills the inputs and the start of the chunk's sample history; the chunk's other fields are not
// touched here.
void fillChunkInput(std::mt19937& rng, std::vector<float>& left, std::vector<float>& right,
                    detail::Chunk& c, bool special)
{
    std::normal_distribution<float> noise(0.0f, 0.7f);
    std::uniform_int_distribution<int> pick(0, 15);
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         3e38f,
                         -1e38f,
                         1.0000001e37f,
                         1e-40f,
                         -0.0f};
    auto sample = [&]
    {
        const int k = pick(rng);
        // With special set, 8 of the 16 equally likely picks give an odd value, so about half the
        // samples are odd. The limit of 8 is the length of the array and has to change with it.
        return special && k < 8 ? odd[k] : noise(rng);
    };
    for (auto& v : left)
    {
        v = sample();
    }
    for (auto& v : right)
    {
        v = sample();
    }
    // The history gets ordinary noise in special rounds as well, so the odd values enter through
    // the input alone.
    for (auto& history : c.samples)
    {
        for (int j = 0; j < detail::historyLength; ++j)
        {
            history[j] = noise(rng);
        }
    }
}

} // namespace

TEST(KernelWidthTest, Avx2AndSse2KernelsAgree)
{
    // Running AVX2 instructions on a processor without them would end the program, so this check
    // must come before any of those kernels is called.
    if (!detail::haveAvx2())
    {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> level(0.5f, 40.0f);
    for (int round = 0; round < 40; ++round)
    {
        // Every length is tried because the leftovers differ by width: 5 frames are one full SSE
        // register of four floats and one more, but do not fill an AVX register of eight.
        for (int count = 1; count <= detail::chunkFrames; ++count)
        {
            for (bool interpolate : {false, true})
            {
                // Rounds 3, 7, 11 and so on up to 39 use the odd values, ten of the forty.
                const bool special = round % 4 == 3;
                std::vector<float> left(static_cast<std::size_t>(count));
                std::vector<float> right(static_cast<std::size_t>(count));
                detail::Chunk a;
                fillChunkInput(rng, left, right, a, special);
                // Copied before either kernel runs, so both begin with the same history. Each then
                // works on its own chunk, and the results can be compared field by field.
                detail::Chunk b = a;
                const float* in[2] = {left.data(), right.data()};
                const float threshold = level(rng);
                const detail::Detection da =
                    detail::detectPeaksSse2(a, in, count, interpolate, threshold);
                const detail::Detection db =
                    detail::detectPeaksAvx2(b, in, count, interpolate, threshold);
                ASSERT_EQ(da.guarded, db.guarded) << "count " << count;
                ASSERT_TRUE(sameBits(da.meter[0], db.meter[0]) &&
                            sameBits(da.meter[1], db.meter[1]))
                    << "count " << count;
                for (int k = 0; k < count; ++k)
                {
                    ASSERT_TRUE(sameBits(a.peak[k], b.peak[k]))
                        << "count " << count << " frame " << k;
                    ASSERT_TRUE(sameBits(a.entering[0][k], b.entering[0][k]) &&
                                sameBits(a.entering[1][k], b.entering[1][k]))
                        << "count " << count << " frame " << k;
                }

                // The output gain on the same chunk: envelopes at or above the threshold.
                for (int k = 0; k < count; ++k)
                {
                    // One draw goes to both chunks; two separate draws would give the kernels
                    // different envelopes.
                    a.envelope[k] = b.envelope[k] = level(rng);
                }
                std::vector<float> lineA[2], lineB[2], outA[2], outB[2];
                for (int ch = 0; ch < 2; ++ch)
                {
                    // The eight extra floats are one AVX register's worth. A full-width store that
                    // begins inside the chunk can run at most seven floats past it, so it lands in
                    // this room, where the comparison below can see it.
                    lineA[ch].resize(static_cast<std::size_t>(count) + 8);
                    for (auto& v : lineA[ch])
                    {
                        // Shifts the range of 0.5 to 40 down to -19.5 to 20, so the line holds
                        // samples of both signs.
                        v = level(rng) - 20.0f;
                    }
                    lineB[ch] = lineA[ch];
                    outA[ch].assign(static_cast<std::size_t>(count) + 8, poison);
                    outB[ch] = outA[ch];
                }
                float* la[2] = {lineA[0].data(), lineA[1].data()};
                float* lb[2] = {lineB[0].data(), lineB[1].data()};
                float* oa[2] = {outA[0].data(), outA[1].data()};
                float* ob[2] = {outB[0].data(), outB[1].data()};
                detail::applyGainSse2(a, count, 31.90625, la, oa);
                detail::applyGainAvx2(b, count, 31.90625, lb, ob);
                for (int ch = 0; ch < 2; ++ch)
                {
                    // The lines are compared as well as the outputs, since the kernels get
                    // writable pointers to them. The sizes include the extra floats, so a write
                    // past the chunk by one width alone is caught.
                    ASSERT_EQ(0, std::memcmp(lineA[ch].data(), lineB[ch].data(),
                                             lineA[ch].size() * sizeof(float)))
                        << "count " << count;
                    ASSERT_EQ(0, std::memcmp(outA[ch].data(), outB[ch].data(),
                                             outA[ch].size() * sizeof(float)))
                        << "count " << count;
                    // Nothing past the chunk is written.
                    ASSERT_EQ(outA[ch][static_cast<std::size_t>(count)], poison);
                }
            }
        }
    }
}
