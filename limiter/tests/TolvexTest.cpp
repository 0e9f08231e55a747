// Tests of the Tolvex effect called directly: parameters, program, resume, real-time safety.
#include "limiter/Tolvex.h"
#include "tools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace
{

// A host that answers the version and sample-rate questions and records every callback.
struct TestHost
{
    static inline float rate = 48000.0f;
    static inline std::vector<VstInt32> opcodes;
    static inline std::vector<std::pair<VstInt32, float>> automated;

    static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                              float opt)
    {
        opcodes.push_back(opcode);
        switch (opcode)
        {
        case audioMasterVersion:
            return 2400;
        case audioMasterGetSampleRate:
            return static_cast<VstIntPtr>(rate);
        case audioMasterAutomate:
            automated.emplace_back(index, opt);
            return 1;
        default:
            return 0;
        }
    }
    static void clear()
    {
        opcodes.clear();
        automated.clear();
    }
    static std::size_t count(VstInt32 opcode)
    {
        return static_cast<std::size_t>(std::count(opcodes.begin(), opcodes.end(), opcode));
    }
};

class TolvexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHost::rate = 48000.0f;
        TestHost::clear();
        fx = std::make_unique<Tolvex>(&TestHost::callback);
    }

    // Runs a stereo signal (the same on both channels) through processReplacing in blocks.
    std::vector<float> run(const std::vector<float>& in, int block = 256)
    {
        std::vector<float> l = in, r = in, outL(in.size(), 1e9f), outR(in.size(), 1e9f);
        for (std::size_t pos = 0; pos < in.size(); pos += static_cast<std::size_t>(block))
        {
            const int n = static_cast<int>(std::min<std::size_t>(block, in.size() - pos));
            float* ins[2] = {l.data() + pos, r.data() + pos};
            float* outs[2] = {outL.data() + pos, outR.data() + pos};
            fx->processReplacing(ins, outs, n);
        }
        return outL;
    }

    std::string text(void (Tolvex::*get)(VstInt32, char*), VstInt32 index, const char* initial = "")
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", initial);
        (fx.get()->*get)(index, buffer);
        return buffer;
    }

    std::unique_ptr<Tolvex> fx;
};

std::vector<float> sine(std::size_t frames, float amplitude, float freq = 997.0f)
{
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        s[i] = amplitude * std::sin(2.0f * 3.14159265f * freq * float(i) / 48000.0f);
    }
    return s;
}

float peakOf(const std::vector<float>& v, std::size_t from = 0)
{
    float p = 0.0f;
    for (std::size_t i = from; i < v.size(); ++i)
    {
        p = std::max(p, std::fabs(v[i]));
    }
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameter texts

struct TextCase
{
    VstInt32 index;
    float value;
    const char* name;
    const char* label;
    const char* display;
};

class TolvexTextTest : public TolvexTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(TolvexTextTest, NameLabelDisplay)
{
    const TextCase c = GetParam();
    fx->setParameter(c.index, c.value);
    EXPECT_EQ(text(&Tolvex::getParameterName, c.index), c.name);
    EXPECT_EQ(text(&Tolvex::getParameterLabel, c.index, "junk"), c.label);
    EXPECT_EQ(text(&Tolvex::getParameterDisplay, c.index, "junk"), c.display);
}

INSTANTIATE_TEST_SUITE_P(Parameters, TolvexTextTest,
                         ::testing::Values(TextCase{0, 0.5f, "Thresh", "dB", "-15.0"},
                                           TextCase{0, 1.0f, "Thresh", "dB", "0.0"},
                                           TextCase{0, 0.0f, "Thresh", "dB", "-30.0"},
                                           TextCase{1, 0.25f, "Output", "dB", "-22.5"},
                                           TextCase{1, 1.0f, "Output", "dB", "0.0"},
                                           TextCase{2, 0.5f, "Fader Link", "", "ON"},
                                           TextCase{2, 0.49f, "Fader Link", "", "OFF"},
                                           TextCase{3, 1.0f, "ISP Detection", "", "ON"},
                                           TextCase{3, 0.0f, "ISP Detection", "", "OFF"}));

TEST_F(TolvexTest, UnknownIndexLeavesNameAndLabelEmptiesDisplay)
{
    EXPECT_EQ(text(&Tolvex::getParameterName, 4, "host"), "host");
    EXPECT_EQ(text(&Tolvex::getParameterLabel, 4, "host"), "host");
    EXPECT_EQ(text(&Tolvex::getParameterDisplay, 4, "host"), "");
    EXPECT_EQ(fx->getParameter(4), 0.0f);
    EXPECT_EQ(fx->getParameter(-1), 0.0f);
}

TEST_F(TolvexTest, DefaultsAndPositions)
{
    EXPECT_EQ(fx->getParameter(Tolvex::kThresh), 1.0f);
    EXPECT_EQ(fx->getParameter(Tolvex::kOutput), 1.0f);
    EXPECT_EQ(fx->getParameter(Tolvex::kFaderLink), 0.0f);
    EXPECT_EQ(fx->getParameter(Tolvex::kIspDetection), 0.0f);
    EXPECT_EQ(fx->inputPeak(0), 1.0f / 1024.0f);
    EXPECT_EQ(fx->gainMeterValue(), 0.03125f);
    EXPECT_EQ(fx->meterCountdownValue(), 75);
    fx->setParameter(Tolvex::kThresh, 0.5f);
    fx->setParameter(Tolvex::kOutput, 0.9f);
    EXPECT_EQ(fx->thresholdPosition(), 150); // tenths of a dB below 0 dB
    EXPECT_EQ(fx->outputPosition(), 30);
}

// ---------------------------------------------------------------------------------------------
// Host values: clamping and NaN

struct ClampCase
{
    float in;
    float stored; // NaN: keeps the previous value 0.7
};

class TolvexClampTest : public TolvexTest, public ::testing::WithParamInterface<ClampCase>
{
};

TEST_P(TolvexClampTest, ValuesClampedNanIgnored)
{
    const ClampCase c = GetParam();
    for (VstInt32 index = 0; index < Tolvex::kNumParams; ++index)
    {
        fx->setParameter(index, 0.7f);
        fx->setParameter(index, c.in);
        const float expected = std::isnan(c.stored) ? 0.7f : c.stored;
        EXPECT_EQ(fx->getParameter(index), expected) << "index " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, TolvexClampTest,
                         ::testing::Values(ClampCase{1.5f, 1.0f}, ClampCase{-0.2f, 0.0f},
                                           ClampCase{std::numeric_limits<float>::infinity(), 1.0f},
                                           ClampCase{-std::numeric_limits<float>::infinity(), 0.0f},
                                           ClampCase{std::numeric_limits<float>::quiet_NaN(),
                                                     std::numeric_limits<float>::quiet_NaN()},
                                           ClampCase{0.25f, 0.25f}));

TEST_F(TolvexTest, OutputAboveRangeKeepsCeilingInsteadOfWrapping)
{
    // Unclamped, 1.3 would ask the engine for +9 dB, whose 16-bit gain wraps.
    fx->setParameter(Tolvex::kOutput, 1.3f);
    fx->resume();
    const auto out = run(sine(24000, 1.5f));
    EXPECT_NEAR(peakOf(out, 4800), 31.90625f / 32.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Fader Link

struct LinkCase
{
    float thresh, output, newThresh, expectThresh, expectOutput;
};

class TolvexLinkTest : public TolvexTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(TolvexLinkTest, OutputFollowsWithinRange)
{
    const LinkCase c = GetParam();
    fx->setParameter(Tolvex::kThresh, c.thresh);
    fx->setParameter(Tolvex::kOutput, c.output);
    fx->setParameter(Tolvex::kFaderLink, 1.0f);
    TestHost::clear();
    fx->setParameter(Tolvex::kThresh, c.newThresh);
    EXPECT_FLOAT_EQ(fx->getParameter(Tolvex::kThresh), c.expectThresh);
    EXPECT_FLOAT_EQ(fx->getParameter(Tolvex::kOutput), c.expectOutput);
    ASSERT_EQ(TestHost::automated.size(), 1u);
    EXPECT_EQ(TestHost::automated[0].first, Tolvex::kOutput);
    EXPECT_FLOAT_EQ(TestHost::automated[0].second, c.expectOutput);
    EXPECT_EQ(TestHost::count(audioMasterUpdateDisplay), 1u); // no editor is open
}

INSTANTIATE_TEST_SUITE_P(Cases, TolvexLinkTest,
                         ::testing::Values(LinkCase{0.6f, 0.95f, 0.9f, 0.65f, 1.0f},
                                           LinkCase{0.5f, 0.3f, 0.1f, 0.2f, 0.0f},
                                           LinkCase{0.5f, 0.5f, 0.7f, 0.7f, 0.7f}));

TEST_F(TolvexTest, UnlinkedThreshLeavesOutput)
{
    fx->setParameter(Tolvex::kOutput, 0.4f);
    TestHost::clear();
    fx->setParameter(Tolvex::kThresh, 0.2f);
    EXPECT_FLOAT_EQ(fx->getParameter(Tolvex::kThresh), 0.2f);
    EXPECT_FLOAT_EQ(fx->getParameter(Tolvex::kOutput), 0.4f);
    EXPECT_TRUE(TestHost::automated.empty());
}

// ---------------------------------------------------------------------------------------------
// Program name

TEST_F(TolvexTest, ProgramNameCutTo24)
{
    char name[64];
    fx->getProgramName(name);
    EXPECT_STREQ(name, "Default");

    char longName[] = "abcdefghijklmnopqrstuvwxyz0123"; // 30 characters
    fx->setProgramName(longName);
    std::memset(name, 'x', sizeof name);
    fx->getProgramName(name);
    EXPECT_STREQ(name, "abcdefghijklmnopqrstuvwx");

    char shortName[] = "Loud";
    fx->setProgramName(shortName);
    fx->getProgramName(name);
    EXPECT_STREQ(name, "Loud");
}

// ---------------------------------------------------------------------------------------------
// Audio path

TEST_F(TolvexTest, ResumeReinitialisesEngine)
{
    const auto loud = sine(48000, 1.5f, 60.0f);
    const auto probe = sine(9600, 0.3f, 440.0f);

    auto fresh = std::make_unique<Tolvex>(&TestHost::callback);
    std::swap(fx, fresh);
    fx->resume();
    const auto expected = run(probe);
    std::swap(fx, fresh);

    run(loud);
    const auto withoutResume = run(probe);
    EXPECT_NE(withoutResume, expected) << "the loud passage leaves envelope state behind";

    run(loud);
    fx->resume();
    EXPECT_EQ(run(probe), expected);
}

TEST_F(TolvexTest, IspSwitchReachesAudioPathAtNextBlock)
{
    std::vector<float> impulse(400, 0.0f);
    impulse[100] = 0.5f;
    fx->setParameter(Tolvex::kIspDetection, 1.0f);
    auto out = run(impulse, 64);
    EXPECT_GT(std::fabs(out[100 + 66]), 0.0f);
    EXPECT_EQ(out[100 + 60], 0.0f);

    fx->setParameter(Tolvex::kIspDetection, 0.0f);
    fx->resume();
    out = run(impulse, 64);
    EXPECT_GT(std::fabs(out[100 + 60]), 0.0f);
}

TEST_F(TolvexTest, ProcessReplacingAllocatesNothing)
{
    std::vector<float> l(4096), r(4096), outL(4096), outR(4096);
    for (std::size_t i = 0; i < l.size(); ++i)
    {
        l[i] = 1.4f * std::sin(0.01f * float(i)) + 0.3f * std::sin(1.9f * float(i));
        r[i] = -l[i];
    }
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {outL.data(), outR.data()};

    std::size_t allocations = 0;
    const float rates[] = {44100.0f, 384000.0f, 2000.0f, 96000.0f};
    for (float rate : rates)
    {
        fx->setSampleRate(rate);
        fx->resume();
        for (int block : {1, 64, 511, 4096})
        {
            fx->setParameter(Tolvex::kIspDetection, block % 2 ? 1.0f : 0.0f);
            fx->setParameter(Tolvex::kThresh, 0.3f + 0.0001f * float(block));
            fx->setParameter(Tolvex::kOutput, 0.9f);
            vorn::testing::AllocationCounter counter;
            for (int k = 0; k < 8; ++k)
            {
                fx->processReplacing(ins, outs, block);
            }
            allocations += counter.count();
        }
    }
    EXPECT_EQ(allocations, 0u);
}

#if defined(__x86_64__)
TEST_F(TolvexTest, ProcessingRestoresCallersFloatingPointState)
{
    std::vector<float> l(512, 1e-39f), r(512, 0.5f), outL(512), outR(512);
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {outL.data(), outR.data()};
    const unsigned original = _mm_getcsr();
    for (unsigned mode : {original & ~0x8040u, original | 0x8040u})
    {
        _mm_setcsr(mode);
        fx->processReplacing(ins, outs, 512);
        EXPECT_EQ(_mm_getcsr(), mode);
    }
    _mm_setcsr(original);
    for (float v : outL)
    {
        ASSERT_TRUE(std::isfinite(v));
    }
}
#endif
