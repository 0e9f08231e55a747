// Filter banks against one IirFilter<float> per lane, bit for bit, on both code paths; banks
// with double taps.
#include "reverb/dsp/IirBank.h"

#include "platform/ipp/IppCodePath.h"
#include "reverb/dsp/IirFilter.h"
#include "reverb/dsp/tests/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vorn::audio
{
namespace
{

using testing::randomSignal;
using testing::TestRandom;

// Kinds: 0 one-pole lowpasses (b1 = 0, their own fast kernel), 1 general first-order
// sections, 2 second-order shelves.
IirCoefficients design(int kind, TestRandom& random)
{
    if (kind == 0)
        return onePoleLowpass(0.5 + 0.49 * random.next());
    // The coefficients are {b0, b1} and {a0, a1} with a0 = 1, so the pole lies at -a1. A nonzero
    // b1 keeps these sections off the one-pole kernel.
    if (kind == 1)
        return IirCoefficients{{0.3 + 0.2 * random.next(), -0.25 + 0.2 * random.next()},
                               {1.0, -0.6 - 0.3 * random.next()}};
    return highShelf(200.0 + 4000.0 * (random.next() + 1.0), 0.2 + 0.7 * (random.next() + 1.0),
                     48000.0);
}

// Restores the kit's code path when a test ends.
struct CodePathScope
{
    // A destructor runs even when an ASSERT leaves the test early, so a failure cannot leave later
    // tests on the wrong code path.
    ~CodePathScope() { vorn::ipp::setCodePath(vorn::ipp::bestCodePath()); }
};

// Lanes of random filters, run in blocks of several lengths with a coefficient change and a
// reset on the way: the fast path, the plain path and one IirFilter<float> per lane agree to
// the last bit.
TEST(IirBankTest, LanesEqualFloatFiltersBitForBit)
{
    CodePathScope restore;
    for (const auto path : {vorn::ipp::CodePath::Avx2Fma, vorn::ipp::CodePath::Reference})
        for (const int kind : {0, 1, 2})
            for (const int lanes : {1, 5, 16, 32, 37})
            {
                // A bank has one order for its lanes; shelves need two delayed samples, the other
                // kinds one.
                const int order = kind == 2 ? 2 : 1;
                SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(lanes) +
                             " lanes, path " + std::to_string(static_cast<int>(path)));
                // The path is global to the process, so it is set before the banks are configured
                // and run.
                vorn::ipp::setCodePath(path);
                TestRandom random(static_cast<std::uint64_t>(100 * kind + lanes));
                IirBank fast;
                IirBank plain;
                fast.configure(lanes, order);
                plain.configure(lanes, order);
                std::vector<IirFilter<float>> filters(static_cast<std::size_t>(lanes));
                auto setAll = [&]
                {
                    for (int k = 0; k < lanes; ++k)
                    {
                        // Drawn once per lane and handed to all three. Calling design() for each
                        // of them would advance the generator and give them different filters.
                        const IirCoefficients c = design(kind, random);
                        fast.setCoefficients(k, c);
                        plain.setCoefficients(k, c);
                        filters[static_cast<std::size_t>(k)].setCoefficients(1, c);
                    }
                };
                setAll();
                Signal a = randomSignal(lanes, 3000, 7);
                Signal b = a;
                Signal reference = a;
                int position = 0;
                int step = 0;
                // The lengths add up to 2900 of the 3000 samples. Setting new coefficients falls
                // before the block of 700 at sample 576, the reset before the block of 1000 at
                // sample 1313.
                for (const int n : {1, 511, 64, 700, 37, 1000, 587})
                {
                    if (step == 3)
                        setAll(); // mid-stream: the state carries on
                    if (step == 5)
                    {
                        fast.reset();
                        plain.reset();
                        for (auto& f : filters)
                            f.reset();
                    }
                    ++step;
                    std::vector<float*> pa, pb;
                    for (int k = 0; k < lanes; ++k)
                    {
                        // The banks work in place on one pointer per lane, so the pointers are
                        // taken again for each block at the new position.
                        pa.push_back(a.mutableChannelData(k) + position);
                        pb.push_back(b.mutableChannelData(k) + position);
                        Signal lane = reference.channel(k).slice(position, n);
                        // The reference filter sees the same block boundaries, coefficient change
                        // and reset as the banks; otherwise equal bits could not be expected.
                        filters[static_cast<std::size_t>(k)].process(lane, lane);
                        std::copy(lane.channelData(0), lane.channelData(0) + n,
                                  reference.mutableChannelData(k) + position);
                    }
                    fast.process(pa.data(), 0, lanes, n);
                    plain.processPlain(pb.data(), 0, lanes, n);
                    position += n;
                }
                // The comparison is exact, with no tolerance, and stops at `position`, since the
                // last 100 samples were not filtered.
                for (int k = 0; k < lanes; ++k)
                    for (int t = 0; t < position; ++t)
                    {
                        ASSERT_EQ(a.channelData(k)[t], reference.channelData(k)[t])
                            << k << " " << t;
                        ASSERT_EQ(b.channelData(k)[t], reference.channelData(k)[t])
                            << k << " " << t;
                    }
            }
}

// Input scaled on the way in (out of place): equal to scaling each lane first and then
// filtering it, on both paths and for every kind of filter, over block lengths.
TEST(IirBankTest, ScaledInputEqualsScalingFirst)
{
    CodePathScope restore;
    for (const auto path : {vorn::ipp::CodePath::Avx2Fma, vorn::ipp::CodePath::Reference})
        for (const int kind : {0, 1, 2})
        {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", path " +
                         std::to_string(static_cast<int>(path)));
            vorn::ipp::setCodePath(path);
            const int lanes = 37;
            const int order = kind == 2 ? 2 : 1;
            TestRandom random(static_cast<std::uint64_t>(500 + kind));
            IirBank fast;
            IirBank plain;
            fast.configure(lanes, order);
            plain.configure(lanes, order);
            std::vector<IirFilter<float>> filters(static_cast<std::size_t>(lanes));
            std::vector<float> gains;
            for (int k = 0; k < lanes; ++k)
            {
                // As above, one draw serves both banks and the single filter.
                const IirCoefficients c = design(kind, random);
                fast.setCoefficients(k, c);
                plain.setCoefficients(k, c);
                filters[static_cast<std::size_t>(k)].setCoefficients(1, c);
                gains.push_back(static_cast<float>(0.9 * random.next()));
            }
            const Signal x = randomSignal(lanes, 1200, 8);
            // Separate outputs keep x unscaled, so the reference below can start from the same
            // input.
            Signal a(lanes, 1200);
            Signal b(lanes, 1200);
            int position = 0;
            // The lengths add up to exactly 1200, the length of x, a and b.
            for (const int n : {64, 1, 37, 512, 586})
            {
                std::vector<const float*> in;
                std::vector<float*> pa, pb;
                for (int k = 0; k < lanes; ++k)
                {
                    in.push_back(x.channelData(k) + position);
                    pa.push_back(a.mutableChannelData(k) + position);
                    pb.push_back(b.mutableChannelData(k) + position);
                }
                fast.processScaled(in.data(), gains.data(), pa.data(), 0, lanes, n);
                plain.processScaledPlain(in.data(), gains.data(), pb.data(), 0, lanes, n);
                position += n;
            }
            for (int k = 0; k < lanes; ++k)
            {
                Signal lane = x.channel(k);
                float* v = lane.mutableChannelData(0);
                // The product is rounded to float before the filter sees it. Equal bits mean the
                // banks must do the same: a gain folded into the taps, or a product fused into the
                // filter's sum, would round differently. The filter then runs over 1200 samples at
                // once, so the result must not depend on block lengths either.
                for (int t = 0; t < position; ++t)
                    v[t] *= gains[static_cast<std::size_t>(k)];
                filters[static_cast<std::size_t>(k)].process(lane, lane);
                for (int t = 0; t < position; ++t)
                {
                    ASSERT_EQ(a.channelData(k)[t], lane.channelData(0)[t]) << k << " " << t;
                    ASSERT_EQ(b.channelData(k)[t], lane.channelData(0)[t]) << k << " " << t;
                }
            }
        }
}

// Shelves whose poles sit within 1e-4 of z = 1 (a deep cut of the highs from a low corner at a
// high rate): with double taps they pass DC at unit gain, as designed, on both paths alike;
// float taps move the poles onto the circle and a step grows without end.
TEST(IirBankTest, DoubleTapsKeepPolesNearTheCircle)
{
    CodePathScope restore;
    const double rate = 384000.0;
    const IirCoefficients shelves[] = {highShelf(50.0, 1.2e-5, rate), highShelf(50.0, 1e-6, rate),
                                       highShelf(60.0, 3e-6, rate), highShelf(80.0, 1e-4, rate)};
    const int lanes = 4;
    // Two seconds, 768000 samples, because poles this close to the circle settle very slowly.
    const int n = static_cast<int>(2 * rate);
    auto stepResponse = [&](IirBank::Taps taps, vorn::ipp::CodePath path)
    {
        vorn::ipp::setCodePath(path);
        IirBank bank;
        // The precision of the taps is chosen here, before any coefficients are set, and both
        // precisions receive the same double-precision design.
        bank.configure(lanes, 2, taps);
        for (int k = 0; k < lanes; ++k)
            bank.setCoefficients(k, shelves[k]);
        // The buffer starts as the step itself, all ones, and is overwritten in place by the
        // response.
        Signal y(lanes, n, 1.0f);
        // Blocks of 4096 with the state carried across; the last one has 2048 samples, as 187 *
        // 4096 = 765952.
        for (int t = 0; t < n; t += 4096)
        {
            std::vector<float*> p;
            for (int k = 0; k < lanes; ++k)
                p.push_back(y.mutableChannelData(k) + t);
            const int length = std::min(4096, n - t);
            path == vorn::ipp::CodePath::Reference ? bank.processPlain(p.data(), 0, lanes, length)
                                                   : bank.process(p.data(), 0, lanes, length);
        }
        return y;
    };
    const Signal fast = stepResponse(IirBank::Taps::Double, vorn::ipp::CodePath::Avx2Fma);
    const Signal plain = stepResponse(IirBank::Taps::Double, vorn::ipp::CodePath::Reference);
    const Signal rounded = stepResponse(IirBank::Taps::Float, vorn::ipp::CodePath::Reference);
    double roundedWorst = 0.0;
    for (int k = 0; k < lanes; ++k)
    {
        SCOPED_TRACE(k);
        for (int t = 0; t < n; ++t)
            ASSERT_EQ(fast.channelData(k)[t], plain.channelData(k)[t]) << t;
        // After two seconds the step response should rest at the DC gain, which is 1 for a high
        // shelf.
        EXPECT_NEAR(plain.channelData(k)[n - 1], 1.0, 1e-3);
        roundedWorst = std::max(roundedWorst, std::fabs(rounded.channelData(k)[n - 1] - 1.0));
    }
    // This checks that the shelves are hard enough: with float taps at least one lane must end
    // more than 1.0 away from unit gain. Milder shelves would let the test pass without showing
    // why double taps are needed.
    EXPECT_GT(roundedWorst, 1.0);
}

TEST(IirBankTest, BadArgumentsRaise)
{
    IirBank bank;
    EXPECT_THROW(bank.configure(4, 3), std::invalid_argument);
    bank.configure(4, 1);
    // Four lanes are numbered 0 to 3, so 4 is the first index out of range.
    EXPECT_THROW(bank.setCoefficients(4, onePoleLowpass(0.5)), std::invalid_argument);
    // A shelf is second order and does not fit a bank configured for first-order sections.
    EXPECT_THROW(bank.setCoefficients(0, highShelf(1000.0, 2.0, 48000.0)), std::invalid_argument);
    // Here a0 is 0, so the coefficients cannot be normalised by it.
    EXPECT_THROW(bank.setCoefficients(0, IirCoefficients{{1.0, 0.0}, {0.0, 0.5}}),
                 std::runtime_error);
    float x[4] = {1, 2, 3, 4};
    float* p[1] = {x};
    // Lanes 3 and 4 are asked for and lane 4 does not exist. The array holds a single pointer, so
    // the range has to be refused before any pointer is read.
    EXPECT_THROW(bank.process(p, 3, 2, 4), std::invalid_argument);
}

} // namespace
} // namespace vorn::audio
