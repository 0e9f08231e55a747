// Reverb engine on the audio thread: after prepare and reset, blocks of any length up to the
// prepared maximum allocate nothing (operator new and the C allocation functions counted).
#include "reverb/dsp/Reverberation.h"

#include "reverb/dsp/tests/ConvolutionReference.h"
#include "tools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::audio
{
namespace
{

using R = Reverberation;

struct RealtimeCase
{
    const char* name;
    int inputs;
    int outputs;
    float modulationDepth;
};

class ReverberationRealtimeTest : public ::testing::TestWithParam<RealtimeCase>
{
};

// Blocks of 1 to 4096 samples (the prepared maximum), in a sequence that crosses every
// convolution level's block boundaries, wraps every line and ring, glides gains and cross-fades
// the pre-delay; and bypassed and silent (gated) blocks.
TEST_P(ReverberationRealtimeTest, BlocksAllocateNothing)
{
    const RealtimeCase c = GetParam();
    constexpr int maxBlock = 4096;
    R engine;
    engine.maxBlockSize = maxBlock;
    ASSERT_TRUE(engine.prepare(SignalFormat(c.inputs, 48000.0), SignalFormat(c.outputs, 48000.0)));
    engine.setParameter(R::modulationDepth, c.modulationDepth, true);
    engine.setParameter(R::decayTime, 0.3f, true);
    engine.reset();

    const Signal x = testing::randomSignal(c.inputs, maxBlock, 3);
    const Signal silence(c.inputs, maxBlock, 0.0f);
    std::vector<Signal> blocks;
    testing::TestRandom random(4);
    for (int i = 0; i < 120; ++i)
    {
        const int n =
            i < 6 ? std::vector<int>{1, 37, 64, 512, 4095, maxBlock}[static_cast<std::size_t>(i)]
                  : 1 + random.below(maxBlock);
        blocks.push_back(x.slice(0, n));
    }
    std::size_t total = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        // Parameter changes come from another thread and may allocate; the blocks after them
        // must not.
        if (i % 10 == 5)
        {
            engine.setParameter(R::wetLevel, -15.0f + static_cast<float>(i % 7), false);
            engine.setParameter(R::preDelay, static_cast<float>(i % 13), false);
        }
        vorn::testing::AllocationCounter counter;
        const Signal y = engine.process(blocks[i], i % 17 == 3);
        total += counter.count();
        ASSERT_EQ(y.length(), blocks[i].length());
    }
    // Past the silence limit (0.6 s at a 0.3 s decay, plus the pre-delay): gated blocks.
    for (int i = 0; i < 12; ++i)
    {
        vorn::testing::AllocationCounter counter;
        const Signal y = engine.process(silence, false);
        total += counter.count();
    }
    EXPECT_GT(engine.getSilenceTime(), 0.7f);
    EXPECT_EQ(total, 0u);
}

INSTANTIATE_TEST_SUITE_P(Engine, ReverberationRealtimeTest,
                         ::testing::Values(RealtimeCase{"stereo", 2, 2, 20.0f},
                                           RealtimeCase{"stereoWithoutModulation", 2, 2, 0.0f},
                                           RealtimeCase{"surround", 6, 6, 20.0f},
                                           RealtimeCase{"surroundWithoutModulation", 6, 6, 0.0f},
                                           RealtimeCase{"stereoToSurround", 2, 6, 20.0f},
                                           RealtimeCase{"mono", 1, 1, 20.0f}),
                         [](const ::testing::TestParamInfo<RealtimeCase>& p)
                         { return std::string(p.param.name); });

} // namespace
} // namespace vorn::audio
