// Status-checking wrappers over the vector kit.
#include "reverb/dsp/IppWrappers.h"

#include <climits>
#include <stdexcept>
#include <string>

namespace vorn::audio::ipp
{
namespace
{

// Byte count for ippsCopy_8u; a length whose byte count does not fit the kit's int is refused.
int byteCount(int n, int elementSize)
{
    // Dividing INT_MAX keeps the test itself free of overflow. With 4-byte elements the largest n
    // accepted is 536870911; one more would need 2^31 bytes, one above INT_MAX.
    if (n > INT_MAX / elementSize)
    {
        check(ippStsSizeErr);
    }
    return n * elementSize;
}

} // namespace

IppStatus check(IppStatus status)
{
    // Zero and positive statuses go back to the caller, so code that uses the kit directly can
    // still look at a warning.
    if (status < 0)
    {
        throw std::runtime_error(std::string("IPP exception: ") + ippGetStatusString(status));
    }
    return status;
}

void zero(float* dst, int n)
{
    if (n > 0)
    {
        check(ippsZero_32f(dst, n));
    }
}

void set(float value, float* dst, int n)
{
    if (n > 0)
    {
        check(ippsSet_32f(value, dst, n));
    }
}

void setDouble(double value, double* dst, int n)
{
    if (n > 0)
    {
        check(ippsSet_64f(value, dst, n));
    }
}

void copy(const float* src, float* dst, int n)
{
    if (n > 0)
    {
        // The copy works on raw bytes, hence the length conversion. src and dst must not overlap.
        check(ippsCopy_8u(reinterpret_cast<const Ipp8u*>(src), reinterpret_cast<Ipp8u*>(dst),
                          byteCount(n, 4)));
    }
}

void copyComplex(const Complex* src, Complex* dst, int n)
{
    if (n > 0)
    {
        check(ippsCopy_8u(reinterpret_cast<const Ipp8u*>(src), reinterpret_cast<Ipp8u*>(dst),
                          byteCount(n, 8)));
    }
}

void copyDouble(const double* src, double* dst, int n)
{
    if (n > 0)
    {
        check(ippsCopy_8u(reinterpret_cast<const Ipp8u*>(src), reinterpret_cast<Ipp8u*>(dst),
                          byteCount(n, 8)));
    }
}

void add(const float* a, const float* b, float* dst, int n)
{
    if (n > 0)
    {
        check(ippsAdd_32f(a, b, dst, n));
    }
}

void sub(const float* a, const float* b, float* dst, int n)
{
    if (n > 0)
    {
        // The kit subtracts its first operand from its second: a = 3 and b = 10 give 7.
        check(ippsSub_32f(a, b, dst, n));
    }
}

void mul(const float* a, const float* b, float* dst, int n)
{
    if (n > 0)
    {
        check(ippsMul_32f(a, b, dst, n));
    }
}

void mulScalar(const float* src, float value, float* dst, int n)
{
    if (n > 0)
    {
        check(ippsMulC_32f(src, value, dst, n));
    }
}

void div(const float* a, const float* b, float* dst, int n)
{
    if (n > 0)
    {
        // As in sub, the first operand is the one taken away from the natural order: a is the
        // divisor, so a = 2 and b = 8 give 4.
        check(ippsDiv_32f(a, b, dst, n));
    }
}

void clamp(const float* src, float* dst, float low, float high, int n)
{
    if (n > 0)
    {
        // Each bound goes in twice, as the threshold and as the value that replaces what lies
        // beyond it: with -1 and 1, -3 becomes -1 and 0.5 stays.
        check(ippsThreshold_LTValGTVal_32f(src, dst, n, low, low, high, high));
    }
}

void mulComplex(const Complex* a, const Complex* b, Complex* dst, int n)
{
    if (n > 0)
    {
        check(ippsMul_32fc(kit(a), kit(b), kit(dst), n));
    }
}

void addProductComplex(const Complex* a, const Complex* b, Complex* acc, int n)
{
    if (n > 0)
    {
        // acc is read as well as written, so it needs valid contents, such as zeros, before the
        // first product is added.
        check(ippsAddProduct_32fc(kit(a), kit(b), kit(acc), n));
    }
}

void phase(const Complex* src, float* dst, int n)
{
    if (n > 0)
    {
        check(ippsPhase_32fc(kit(src), dst, n));
    }
}

void polarToCart(const float* magnitude, const float* phaseValues, Complex* dst, int n)
{
    if (n > 0)
    {
        check(ippsPolarToCart_32fc(magnitude, phaseValues, kit(dst), n));
    }
}

void realToComplex(const float* src, Complex* dst, int n)
{
    if (n > 0)
    {
        check(ippsRealToCplx_32f(src, nullptr, kit(dst), n));
    }
}

void toDouble(const float* src, double* dst, int n)
{
    if (n > 0)
    {
        check(ippsConvert_32f64f(src, dst, n));
    }
}

void toFloat(const double* src, float* dst, int n)
{
    if (n > 0)
    {
        check(ippsConvert_64f32f(src, dst, n));
    }
}

float max(const float* src, int n)
{
    float result = 0.0f;
    // A failed status throws here, before the initial 0 could be returned as a maximum.
    check(ippsMax_32f(src, n, &result));
    return result;
}

void tone(float magnitude, float relativeFrequency, float& phaseValue, float* dst, int n)
{
    if (n <= 0)
    {
        return;
    }
    // Written as a negation because comparisons with NaN are false, which sends NaN here too.
    // phaseValue keeps its value on this path.
    if (!(magnitude > 0.0f))
    {
        zero(dst, n);
        return;
    }
    // The kit writes the advanced phase back into phaseValue, so consecutive blocks join without a
    // jump.
    check(ippsTone_32f(dst, n, magnitude, relativeFrequency, &phaseValue, ippAlgHintFast));
}

int fftOrder(int n)
{
    // A power of two has a single bit set: 8 & 7 is 0, but 12 & 11 is 8. The upper bound also
    // keeps the shifts below within int.
    if (n < 1 || n > (1 << ippMaxFftOrder) || (n & (n - 1)) != 0)
    {
        check(ippStsFftOrderErr);
    }
    int order = 0;
    while ((1 << order) < n)
    {
        ++order;
    }
    return order;
}

int sampleUp(const float* src, int n, float* dst, int factor, int& phaseValue)
{
    if (n <= 0)
    {
        return 0;
    }
    int length = 0;
    // Three samples at factor 2 give a length of 6, so dst needs room for n x factor values.
    check(ippsSampleUp_32f(src, n, dst, &length, factor, &phaseValue));
    return length;
}

int sampleDown(const float* src, int n, float* dst, int factor, int& phaseValue)
{
    if (n <= 0)
    {
        return 0;
    }
    int length = 0;
    // Ten samples at factor 4 and phase 0 keep samples 0, 4 and 8, a length of 3.
    check(ippsSampleDown_32f(src, n, dst, &length, factor, &phaseValue));
    return length;
}

} // namespace vorn::audio::ipp
