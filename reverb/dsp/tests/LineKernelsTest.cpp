// The line network's kernels: the AVX2 path equals the plain loops bit for bit, and the
// butterfly is the Walsh-Hadamard transform.
#include "reverb/dsp/LineKernels.h"

#include "platform/ipp/IppCodePath.h"
#include "reverb/dsp/tests/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::audio
{
namespace
{

using testing::randomSignal;

std::vector<float*> lanesOf(Signal& s)
{
    std::vector<float*> lanes;
    for (int k = 0; k < s.channels(); ++k)
        lanes.push_back(s.mutableChannelData(k));
    return lanes;
}

TEST(LineKernelsTest, FastPathEqualsPlainLoops)
{
    if (vorn::ipp::codePath() != vorn::ipp::CodePath::Avx2Fma)
        GTEST_SKIP() << "no AVX2 on this processor";
    for (const int n : {1, 7, 8, 37, 256})
    {
        SCOPED_TRACE(n);
        const Signal x = randomSignal(3, n, 5);
        Signal a(1, n, 0.0f);
        Signal b(1, n, 0.0f);
        lines::scale(x.channelData(0), 0.2137f, a.mutableChannelData(0), n);
        lines::scalePlain(x.channelData(0), 0.2137f, b.mutableChannelData(0), n);
        for (int t = 0; t < n; ++t)
            ASSERT_EQ(a.channelData(0)[t], b.channelData(0)[t]);
        lines::feedback(x.channelData(0), x.channelData(1), x.channelData(2),
                        a.mutableChannelData(0), n);
        lines::feedbackPlain(x.channelData(0), x.channelData(1), x.channelData(2),
                             b.mutableChannelData(0), n);
        for (int t = 0; t < n; ++t)
            ASSERT_EQ(a.channelData(0)[t], b.channelData(0)[t]);

        // The lane form: lane l of the fast call equals the plain loop on lane l.
        const float* src[3] = {x.channelData(0), x.channelData(1), x.channelData(2)};
        const float* rotated[3] = {src[1], src[2], src[0]};
        Signal lanesFast(3, n, 0.0f);
        Signal lanesPlain(3, n, 0.0f);
        std::vector<float*> f = lanesOf(lanesFast);
        std::vector<float*> p = lanesOf(lanesPlain);
        lines::feedbackLanes(src, rotated, src, f.data(), 3, n);
        for (int l = 0; l < 3; ++l)
            lines::feedbackPlain(src[l], rotated[l], src[l], p[static_cast<std::size_t>(l)], n);
        for (int l = 0; l < 3; ++l)
            for (int t = 0; t < n; ++t)
                ASSERT_EQ(lanesFast.channelData(l)[t], lanesPlain.channelData(l)[t])
                    << l << " " << t;

        Signal fast = randomSignal(16, n, 6);
        Signal plain = fast;
        plain.makeUnique();
        lines::butterfly(lanesOf(fast).data(), n);
        lines::butterflyPlain(lanesOf(plain).data(), n);
        for (int k = 0; k < 16; ++k)
            for (int t = 0; t < n; ++t)
                ASSERT_EQ(fast.channelData(k)[t], plain.channelData(k)[t]) << k << " " << t;
    }
}

// Line k after the butterfly is sum over j of (-1)^popcount(j & k) L[j]: a unit impulse on line
// j comes out as +-1 on every line with the Hadamard matrix's signs.
TEST(LineKernelsTest, ButterflyIsTheHadamardTransform)
{
    for (int j = 0; j < 16; ++j)
    {
        Signal s(16, 1, 0.0f);
        s.mutableChannelData(j)[0] = 1.0f;
        lines::butterfly(lanesOf(s).data(), 1);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(s.channelData(k)[0], __builtin_popcount(j & k) % 2 == 0 ? 1.0f : -1.0f)
                << j << " " << k;
    }
}

} // namespace
} // namespace vorn::audio
