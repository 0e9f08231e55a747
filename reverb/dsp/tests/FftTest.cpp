// Real FFT over Signals against a naive DFT.
#include "reverb/dsp/Fft.h"

#include "reverb/dsp/tests/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vorn::audio
{
namespace
{

using testing::randomSignal;

TEST(FftTest, ForwardMatchesDftAndInverseScalesByN)
{
    Fft fft;
    for (const int n : {2, 8, 256, 4096})
    {
        SCOPED_TRACE(n);
        const Signal x = randomSignal(2, n, static_cast<std::uint64_t>(n));
        // A real input of n samples has n / 2 + 1 independent bins, from DC to half the sample
        // rate: 2 samples give 2 bins, 4096 give 2049.
        ComplexSignal spectrum(2, n / 2 + 1);
        fft.forward(x, spectrum); // re-initialises for each new size
        EXPECT_EQ(fft.size(), n);
        for (int c = 0; c < 2; ++c)
        {
            const float* xs = x.channelData(c);
            // The stride keeps the quadratic DFT affordable: sizes 2 and 8 check every bin, 4096
            // checks 33 bins, 64 apart. The stride divides n / 2, so the last bin is included.
            for (int k = 0; k <= n / 2; k += std::max(1, n / 64))
            {
                std::complex<double> sum = 0.0;
                for (int t = 0; t < n; ++t)
                    sum += static_cast<double>(xs[t]) *
                           std::polar(1.0, -2.0 * std::numbers::pi * k * t / n);
                const std::complex<float> got = spectrum.channelData(c)[k];
                EXPECT_NEAR(got.real(), sum.real(), 1e-4 * std::sqrt(n)) << c << " " << k;
                EXPECT_NEAR(got.imag(), sum.imag(), 1e-4 * std::sqrt(n)) << c << " " << k;
            }
            EXPECT_EQ(spectrum.channelData(c)[0].imag(), 0.0f);
            EXPECT_EQ(spectrum.channelData(c)[n / 2].imag(), 0.0f);
        }
        const Signal back = fft.inverse(spectrum);
        ASSERT_EQ(back.channels(), 2);
        ASSERT_EQ(back.length(), n);
        // Neither direction divides by n, so the round trip returns n * x and the tolerance grows
        // with n.
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < n; ++t)
                ASSERT_NEAR(back.channelData(c)[t], n * x.channelData(c)[t], 1e-4 * n);
    }
}

TEST(FftTest, RejectsSizesThatAreNotPowersOfTwo)
{
    Fft fft;
    EXPECT_THROW(fft.init(1000), std::runtime_error);
    EXPECT_FALSE(fft.isInitialised());
    // 51 bins is the right shape for 100 samples, so the size alone causes the throw; below, 64 is
    // a valid size and the 10 bins (33 needed) are at fault.
    ComplexSignal spectrum(1, 51);
    EXPECT_THROW(fft.forward(Signal(1, 100, 1.0f), spectrum), std::runtime_error);
    ComplexSignal wrong(1, 10);
    EXPECT_THROW(fft.forward(Signal(1, 64, 1.0f), wrong), std::invalid_argument);
    fft.init(64);
    EXPECT_EQ(fft.order(), 6);
    fft.release();
    EXPECT_FALSE(fft.isInitialised());
    EXPECT_EQ(fft.size(), 0);
}

} // namespace
} // namespace vorn::audio
