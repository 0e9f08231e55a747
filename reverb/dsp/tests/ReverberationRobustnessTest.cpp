// Reverb engine under what hosts and files throw at it: very long blocks.
#include "reverb/dsp/Reverberation.h"

#include "reverb/dsp/tests/ConvolutionReference.h"
#include "reverb/dsp/tests/ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace vorn::audio
{
namespace
{

using R = Reverberation;
using testing::randomSignal;
using testing::render;

// Root-mean-square of a - b relative to that of b, in dB.
double relativeDifferenceDb(const Signal& a, const Signal& b)
{
    double difference = 0.0;
    double reference = 0.0;
    for (int c = 0; c < b.channels(); ++c)
        for (int t = 0; t < b.length(); ++t)
        {
            const double d = static_cast<double>(a.channelData(c)[t]) - b.channelData(c)[t];
            difference += d * d;
            reference += static_cast<double>(b.channelData(c)[t]) * b.channelData(c)[t];
        }
    return 10.0 * std::log10(difference / reference);
}

// The factory default sound (decay 2.4 s, wet -12 dB), stereo, prepared for `block`.
std::unique_ptr<R> factoryDefault(double rate, int block)
{
    auto engine = std::make_unique<R>();
    engine->maxBlockSize = block;
    EXPECT_TRUE(engine->prepare(SignalFormat(2, rate), SignalFormat(2, rate)));
    testing::setParameters(*engine, {{R::decayTime, 2.4f}, {R::wetLevel, -12.0f}});
    engine->reset();
    return engine;
}

// Offline renders use long host blocks; the output must not depend on them.
TEST(ReverberationLongBlockTest, LongBlocksEqualShortOnes)
{
    for (const double rate : {48000.0, 96000.0})
    {
        // A second of noise, then the tail.
        Signal x(2, static_cast<int>(3 * rate), 0.0f);
        x.write(0, randomSignal(2, static_cast<int>(rate), 7));
        auto reference = factoryDefault(rate, 512);
        const Signal expected = render(*reference, x, 512);
        for (const int block : {8192, 16384})
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, block " << block);
            auto engine = factoryDefault(rate, block);
            const double db = relativeDifferenceDb(render(*engine, x, block), expected);
            std::printf("rate %.0f block %d vs 512: %.1f dB\n", rate, block, db);
            EXPECT_LT(db, -100.0);
        }
    }
}

} // namespace
} // namespace vorn::audio
