// Recursive filters and their designers against analytic responses.
#include "reverb/dsp/IirFilter.h"

#include "reverb/dsp/tests/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace vorn::audio
{
namespace
{

using testing::randomSignal;

// H(e^jw) of unnormalised coefficients.
std::complex<double> response(const IirCoefficients& c, double w)
{
    // Sums both polynomials with one loop bounded by the numerator's size, so the denominator
    // needs at least as many entries. The quotient cancels a common scale, so a design whose
    // denominator[0] is not 1 can be passed as it is.
    std::complex<double> num = 0.0;
    std::complex<double> den = 0.0;
    for (std::size_t k = 0; k < c.numerator.size(); ++k)
    {
        // This is z^-k on the unit circle. At w = 0 it is 1 for every k, so the response there is
        // the sum of the numerator over the sum of the denominator; at w = pi it alternates 1, -1,
        // 1.
        const std::complex<double> z = std::polar(1.0, -w * static_cast<double>(k));
        num += c.numerator[k] * z;
        den += c.denominator[k] * z;
    }
    return num / den;
}

// Half the sample rate maps to pi: 24000 Hz at 48000 gives pi and 12000 Hz gives pi / 2.
double radians(double frequency, double sampleRate)
{
    return 2.0 * std::numbers::pi * frequency / sampleRate;
}

template <typename S> S stepSignal(int channels, int length)
{
    return S(channels, length, typename S::Sample(1));
}

TEST(IirFilterTest, OnePoleLowpassStep)
{
    // With its pole at 0 the lowpass y = (1 - p) x + p y[n-1] reduces to y = x. The output starts
    // at -99, so a sample the filter fails to write shows up.
    IirFilter<float> same;
    same.init(1, onePoleLowpass(0.0));
    const Signal x = randomSignal(1, 64, 1);
    Signal y(1, 64, -99.0f);
    same.process(x, y);
    for (int n = 0; n < 64; ++n)
        EXPECT_FLOAT_EQ(y.channelData(0)[n], x.channelData(0)[n]);

    // With p = 0.5 the step response is 1 - 0.5^(n+1): 0.5, then 0.25 + 0.5 = 0.75 if the input
    // share is 0.5 and half the last output is 0.25. Two channels with the same input must agree,
    // so state leaking from one to the other would show.
    IirFilter<float> half;
    half.init(2, onePoleLowpass(0.5));
    Signal step = stepSignal<Signal>(2, 6);
    Signal out(2, 6, -99.0f);
    half.process(step, out);
    const float expected[] = {0.5f, 0.75f, 0.875f, 0.9375f, 0.96875f, 0.984375f};
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 6; ++n)
            EXPECT_FLOAT_EQ(out.channelData(c)[n], expected[n]) << c << " " << n;
}

TEST(IirFilterTest, DesignsMeetTheirTargets)
{
    const double fs = 48000.0;
    const double pi = std::numbers::pi;
    // High shelf with gain 1 is flat: numerator equals denominator.
    const IirCoefficients flat = highShelf(3000.0, 1.0, fs);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(flat.numerator[k], flat.denominator[k]);

    for (const double gain : {0.25, 0.5, 2.0, 3.98})
    {
        SCOPED_TRACE(gain);
        const IirCoefficients shelf = highShelf(2000.0, gain, fs);
        // Guards the premise of the filter tests below: a shelf with denominator[0] equal to 1
        // could not reveal a filter that forgets to divide by it.
        EXPECT_NE(shelf.denominator[0], 1.0); // unnormalised
        EXPECT_NEAR(std::abs(response(shelf, 0.0)), 1.0, 1e-12);
        EXPECT_NEAR(std::abs(response(shelf, pi)), gain, 1e-12);
        // Midway (in dB) at the corner: sqrt(gain).
        EXPECT_NEAR(std::abs(response(shelf, radians(2000.0, fs))), std::sqrt(gain), 1e-9);
    }
    // The last corner is a quarter of the sample rate, where a bilinear design meets sqrt(0.5)
    // this closely only if its corner is prewarped. The response at pi must vanish, as a bilinear
    // lowpass has its zeros there.
    for (const double corner : {100.0, 1000.0, 12000.0})
    {
        SCOPED_TRACE(corner);
        const IirCoefficients lp = butterworthLowpass(corner, fs);
        EXPECT_NEAR(std::abs(response(lp, 0.0)), 1.0, 1e-12);
        EXPECT_NEAR(std::abs(response(lp, radians(corner, fs))), std::sqrt(0.5), 1e-12);
        EXPECT_NEAR(std::abs(response(lp, pi)), 0.0, 1e-12);
    }
}

// A sine's steady-state output has amplitude |H| and phase arg H of the design, for both
// sample types (catches tap order and normalisation faults).
template <typename S> void expectSteadyStateSine(const IirCoefficients& c, double w)
{
    // The first half of the run lets the start-up transient die out before measuring. For the
    // one-pole case with p = 0.9 the remainder after 3000 samples is 0.9^3000, below 1e-137.
    const int length = 6000;
    const int settle = 3000;
    S x(1, length);
    auto* p = x.mutableChannelData(0);
    for (int n = 0; n < length; ++n)
        p[n] = static_cast<typename S::Sample>(std::sin(w * n));
    IirFilter<typename S::Sample> filter;
    filter.init(1, c);
    S y(1, length);
    filter.process(x, y);
    // Least-squares fit of y = a sin(wn) + b cos(wn) over the settled part.
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    // Accumulates the normal equations a ss + b sc = ys and a sc + b cc = yc. The cross term sc is
    // needed because the window need not hold whole periods: 300 Hz at 48000 fits 18.75 periods
    // into 3000 samples.
    for (int n = settle; n < length; ++n)
    {
        const double s = std::sin(w * n);
        const double co = std::cos(w * n);
        const double v = y.channelData(0)[n];
        ss += s * s;
        cc += co * co;
        sc += s * co;
        ys += v * s;
        yc += v * co;
    }
    // The determinant is zero when the sine vanishes at every sample, as at w = 0 or pi, so w must
    // lie strictly between them.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    const std::complex<double> h = response(c, w);
    // a sin(wn) + b cos(wn) equals hypot(a, b) sin(wn + atan2(b, a)), which gives amplitude and
    // phase directly. The amplitude tolerance is relative for gains above 1 and absolute below, so
    // strongly damped sines are not held to an unreachable precision.
    EXPECT_NEAR(std::hypot(a, b), std::abs(h), 1e-4 * std::max(1.0, std::abs(h)));
    EXPECT_NEAR(std::atan2(b, a), std::arg(h), 1e-3);
}

TEST(IirFilterTest, SineSteadyStateMatchesResponse)
{
    const double fs = 48000.0;
    struct Case
    {
        std::string name;
        IirCoefficients c;
    };
    const Case cases[] = {
        {"one pole 0.9", onePoleLowpass(0.9)},
        {"high shelf x3 at 1 kHz", highShelf(1000.0, 3.0, fs)},
        {"high shelf x0.3 at 5 kHz", highShelf(5000.0, 0.3, fs)},
        {"Butterworth 2 kHz", butterworthLowpass(2000.0, fs)},
    };
    for (const Case& k : cases)
    {
        // The three tones fall on different parts of the curves; 2000 Hz is exactly the
        // Butterworth corner, where the phase changes quickly.
        for (const double f : {300.0, 2000.0, 9000.0})
        {
            SCOPED_TRACE(k.name + " at " + std::to_string(f));
            expectSteadyStateSine<Signal>(k.c, radians(f, fs));
            expectSteadyStateSine<DoubleSignal>(k.c, radians(f, fs));
        }
    }
}

TEST(IirFilterTest, CoefficientUpdatesKeepOrRestartState)
{
    // The 400 samples are later cut into 157 and 243, an odd split that does not line up with a
    // vector width.
    const Signal x = randomSignal(2, 400, 7);
    const IirCoefficients shelf = highShelf(4000.0, 2.0, 48000.0);

    // The same coefficients given again mid-stream: identical to one pass.
    IirFilter<float> whole;
    whole.init(2, shelf);
    Signal expected(2, 400);
    whole.process(x, expected);
    IirFilter<float> split;
    split.init(2, shelf);
    Signal first(2, 157);
    split.process(x.slice(0, 157), first);
    // Must keep the delay state: a restart here would make the second block begin as if silence
    // came before it, and it would leave the single-pass result.
    split.setCoefficients(2, shelf);
    Signal second(2, 243);
    split.process(x.slice(157, 243), second);
    for (int c = 0; c < 2; ++c)
    {
        for (int n = 0; n < 157; ++n)
            EXPECT_FLOAT_EQ(first.channelData(c)[n], expected.channelData(c)[n]);
        for (int n = 0; n < 243; ++n)
            EXPECT_NEAR(second.channelData(c)[n], expected.channelData(c)[157 + n], 1e-6f);
    }

    // A first-order change continues from the settled state of a step: the kit's state after a
    // settled 1 is p_old x 1 = 0.5, so the first new output is (1 - 0.8) + 0.5 = 0.7 (a restart
    // would give 0.2). A change to second order starts from silence (first output b0 x[0]).
    IirFilter<float> moving;
    // Sixty samples bring the step within 0.5^60 of 1, far below float resolution, so the state
    // can be taken as exactly settled.
    moving.init(1, onePoleLowpass(0.5));
    Signal settled(1, 60);
    moving.process(stepSignal<Signal>(1, 60), settled);
    moving.setCoefficients(1, onePoleLowpass(0.8));
    Signal next(1, 4);
    moving.process(stepSignal<Signal>(1, 4), next);
    EXPECT_NEAR(next.channelData(0)[0], 0.7f, 1e-5f);
    // The second output checks that the new pole acts on the first new output: 0.2 + 0.8 x 0.7 =
    // 0.76.
    EXPECT_NEAR(next.channelData(0)[1], 0.2f + 0.8f * 0.7f, 1e-5f);
    const IirCoefficients lp = butterworthLowpass(1000.0, 48000.0);
    moving.setCoefficients(1, lp);
    EXPECT_EQ(moving.order(), 2);
    moving.process(stepSignal<Signal>(1, 4), next);
    // With zero history and x[0] = 1 the other terms drop out, leaving b0 divided by a0; any state
    // carried over from the first-order filter would add to it.
    EXPECT_NEAR(next.channelData(0)[0], lp.numerator[0] / lp.denominator[0], 1e-7);
}

TEST(IirFilterTest, ResetEqualsFreshFilter)
{
    const IirCoefficients lp = butterworthLowpass(500.0, 44100.0);
    const Signal x = randomSignal(3, 300, 9);
    IirFilter<float> used;
    used.init(3, lp);
    Signal scratch(3, 300);
    // Different noise fills the state first, so that reset() has something to clear. No init
    // follows the reset, so the coefficients must survive it.
    used.process(randomSignal(3, 300, 10), scratch);
    used.reset();
    IirFilter<float> fresh;
    fresh.init(3, lp);
    Signal a(3, 300);
    Signal b(3, 300);
    used.process(x, a);
    fresh.process(x, b);
    // Exact equality is fair because both filters run the same code from the same state. ASSERT
    // stops at the first mismatch instead of reporting up to 900.
    for (int c = 0; c < 3; ++c)
        for (int n = 0; n < 300; ++n)
            ASSERT_EQ(a.channelData(c)[n], b.channelData(c)[n]);
}

TEST(IirFilterTest, DoubleProcessReturnsNewSignalAndRejectsBadInput)
{
    IirFilter<double> filter;
    EXPECT_EQ(filter.process(DoubleSignal(1, 8, 1.0)).channels(), 0); // before init: nothing
    filter.init(2, onePoleLowpass(0.5));
    const DoubleSignal out = filter.process(stepSignal<DoubleSignal>(2, 3));
    ASSERT_EQ(out.channels(), 2);
    ASSERT_EQ(out.length(), 3);
    EXPECT_DOUBLE_EQ(out.channelData(1)[2], 0.875);

    // The filter was set up for two channels, so a one-channel input is refused rather than partly
    // processed.
    EXPECT_THROW(filter.process(DoubleSignal(1, 8, 1.0)), std::invalid_argument);
    IirFilter<float> bad;
    // A leading denominator of 0 cannot be normalised and raises runtime_error, while lists of
    // unequal size raise invalid_argument. Neither type derives from the other, so the two checks
    // cannot stand in for each other.
    EXPECT_THROW(bad.init(1, IirCoefficients{{1.0, 0.5}, {0.0, 0.3}}), std::runtime_error);
    EXPECT_THROW(bad.init(1, IirCoefficients{{1.0, 0.5}, {1.0}}), std::invalid_argument);
}

} // namespace
} // namespace vorn::audio
