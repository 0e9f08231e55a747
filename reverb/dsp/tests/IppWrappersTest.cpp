// Status-checking wrappers: error text, zero lengths, warnings and the tone's zero-fill.
#include "reverb/dsp/IppWrappers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::audio
{
namespace
{

// Turns a thrown runtime_error into its text so tests can compare messages; other exception types
// pass through and fail the test.
std::string errorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "no error";
}

TEST(IppWrappersTest, KitErrorsRaiseWithTheLibraryPrefixAndWarningsPass)
{
    float data[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const std::string nullError = errorOf([&] { ipp::add(data, nullptr, data, 4); });
    EXPECT_EQ(nullError, std::string("IPP exception: ") + ippGetStatusString(ippStsNullPtrErr));
    // A maximum over no elements has no value, so a zero length is an error here, unlike in the
    // wrappers that merely write output.
    EXPECT_EQ(errorOf([&] { (void)ipp::max(data, 0); }),
              std::string("IPP exception: ") + ippGetStatusString(ippStsSizeErr));
    // The lower bound 1 exceeds the upper bound 0. rfind with position 0 returns 0 only when the
    // text starts with the prefix.
    EXPECT_EQ(errorOf([&] { ipp::clamp(data, data, 1.0f, 0.0f, 4); }).rfind("IPP exception: ", 0),
              0u);

    // Division by zero is a warning: no exception, IEEE result.
    const float zeros[4] = {};
    float quotient[4] = {};
    // The divisor comes first, as in the kit: this computes data / zeros, so element 0 is 1 / 0 =
    // +infinity.
    EXPECT_NO_THROW(ipp::div(zeros, data, quotient, 4));
    EXPECT_EQ(quotient[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(ipp::check(ippStsDivByZero), ippStsDivByZero);
    EXPECT_THROW(ipp::check(ippStsFftOrderErr), std::runtime_error);
}

TEST(IppWrappersTest, NonPositiveLengthsDoNothingEvenWithNullPointers)
{
    float* null = nullptr;
    ipp::Complex* nullComplex = nullptr;
    int phase = 0;
    float tonePhase = 0.0f;
    for (int n : {0, -3})
    {
        EXPECT_NO_THROW(ipp::zero(null, n));
        EXPECT_NO_THROW(ipp::set(1.0f, null, n));
        EXPECT_NO_THROW(ipp::copy(null, null, n));
        EXPECT_NO_THROW(ipp::add(null, null, null, n));
        EXPECT_NO_THROW(ipp::mulComplex(nullComplex, nullComplex, nullComplex, n));
        EXPECT_NO_THROW(ipp::tone(1.0f, 0.1f, tonePhase, null, n));
        EXPECT_EQ(ipp::sampleUp(null, n, null, 2, phase), 0);
        // max still throws for these lengths, since it must return a value and has none.
        EXPECT_THROW((void)ipp::max(null, n), std::runtime_error);
    }
}

TEST(IppWrappersTest, ToneWithAMagnitudeNotAboveZeroZeroFills)
{
    // NaN is not above zero either, so it has to take the zero-fill path. The 123 prefill proves
    // the writes, and the phase must stay where it was.
    for (float magnitude : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        std::vector<float> out(9, 123.0f);
        float phase = 0.3f;
        ipp::tone(magnitude, 0.1f, phase, out.data(), 9);
        EXPECT_EQ(out, std::vector<float>(9, 0.0f)) << magnitude;
        EXPECT_EQ(phase, 0.3f);
    }
    std::vector<float> out(2);
    float phase = 0.0f;
    // The tone's relative frequency must stay below 0.5, half the sample rate, so 0.5 itself is
    // refused.
    EXPECT_THROW(ipp::tone(1.0f, 0.5f, phase, out.data(), 2), std::runtime_error);
}

TEST(IppWrappersTest, FftOrderAcceptsOnlyPowersOfTwo)
{
    EXPECT_EQ(ipp::fftOrder(1), 0);
    EXPECT_EQ(ipp::fftOrder(2), 1);
    EXPECT_EQ(ipp::fftOrder(4096), 12);
    EXPECT_EQ(ipp::fftOrder(1 << 20), 20);
    // 1 << 21 is a power of two but still fails: 20 is the highest order accepted here.
    for (int n : {0, -4, 3, 96, 1000, 1 << 21})
    {
        EXPECT_EQ(errorOf([n] { (void)ipp::fftOrder(n); }),
                  std::string("IPP exception: ") + ippGetStatusString(ippStsFftOrderErr))
            << n;
    }
}

TEST(IppWrappersTest, CopiesCountElementsOfTheirType)
{
    const double wide[3] = {1.0, 2.0, 3.0};
    // The last element is a guard against writing too far. A copy that counted floats instead of
    // doubles would leave wideOut[2] at 0.
    double wideOut[4] = {0.0, 0.0, 0.0, -1.0};
    ipp::copyDouble(wide, wideOut, 3);
    EXPECT_EQ(wideOut[2], 3.0);
    EXPECT_EQ(wideOut[3], -1.0);
    const ipp::Complex complex[2] = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    ipp::Complex complexOut[3] = {{}, {}, {-1.0f, -1.0f}};
    ipp::copyComplex(complex, complexOut, 2);
    EXPECT_EQ(complexOut[1], ipp::Complex(3.0f, 4.0f));
    EXPECT_EQ(complexOut[2], ipp::Complex(-1.0f, -1.0f));
    double set[3] = {};
    ipp::setDouble(0.25, set, 3);
    EXPECT_EQ(set[2], 0.25);
}

} // namespace
} // namespace vorn::audio
