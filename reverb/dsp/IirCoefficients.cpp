// Recursive-filter coefficients and the designers of the shapes the library uses.
#include "reverb/dsp/IirCoefficients.h"

#include <cmath>

namespace vorn::audio
{

namespace
{

struct CookbookTerms
{
    double c;
    // The cookbook's sin(w0) / (2 Q) at Q = 1/sqrt 2; a shelf slope of 1 gives the same value, so
    // both second-order designers share it.
    double alpha;
};

// Robert Bristow-Johnson, "Cookbook formulae for audio EQ biquad filter coefficients".
CookbookTerms cookbookTerms(double frequency, double sampleRate)
{
    const double w0 = 6.283185307179586 * frequency / sampleRate;
    const double s = std::sin(w0);
    return {std::cos(w0), s * std::sqrt(2.0) * 0.5};
}

} // namespace

IirCoefficients onePoleLowpass(double p)
{
    // The zero keeps both vectors at two values, the one size that order 1 needs. The pole is
    // stored negated because the recursion subtracts a1 y: p = 0.25 gives {0.75, 0} over {1,
    // -0.25}.
    return {{1.0 - p, 0.0}, {1.0, -p}};
}

IirCoefficients highShelf(double frequency, double gain, double sampleRate)
{
    const auto [c, alpha] = cookbookTerms(frequency, sampleRate);
    // The response is 1 at DC and a * a at half the sample rate, hence the root: gain 4 gives a =
    // 2.
    const double a = std::sqrt(gain);
    const double twoRootAAlpha = 2.0 * std::sqrt(a) * alpha;
    IirCoefficients k;
    k.numerator = {a * ((a + 1.0) + (a - 1.0) * c + twoRootAAlpha),
                   -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
                   a * ((a + 1.0) + (a - 1.0) * c - twoRootAAlpha)};
    k.denominator = {(a + 1.0) - (a - 1.0) * c + twoRootAAlpha, 2.0 * ((a - 1.0) - (a + 1.0) * c),
                     (a + 1.0) - (a - 1.0) * c - twoRootAAlpha};
    return k;
}

IirCoefficients butterworthLowpass(double frequency, double sampleRate)
{
    const auto [c, alpha] = cookbookTerms(frequency, sampleRate);
    const double b = (1.0 - c) * 0.5;
    return {{b, 1.0 - c, b}, {1.0 + alpha, -2.0 * c, 1.0 - alpha}};
}

} // namespace vorn::audio
