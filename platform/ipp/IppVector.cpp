// Vector arithmetic and conversions: argument checks, then the kernels of the current code
// path; the reference kernels are plain loops.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppInternal.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vorn::ipp::detail
{
namespace
{

// Element-wise loops may run in place (dst equal to a source), so they carry no __restrict.
void refAdd(const float* a, const float* b, float* dst, int n)
{
    for (int i = 0; i < n; ++i)
    {
        dst[i] = b[i] + a[i];
    }
}

void refSub(const float* a, const float* b, float* dst, int n)
{
    for (int i = 0; i < n; ++i)
    {
        dst[i] = b[i] - a[i];
    }
}

void refMul(const float* a, const float* b, float* dst, int n)
{
    for (int i = 0; i < n; ++i)
    {
        dst[i] = b[i] * a[i];
    }
}

void refMulC(const float* src, float value, float* dst, int n)
{
    for (int i = 0; i < n; ++i)
    {
        dst[i] = src[i] * value;
    }
}

// Fills every quotient even when a divisor is zero, and reports the zero through the result
// instead of stopping.
bool refDiv(const float* a, const float* b, float* dst, int n)
{
    bool zero = false;
    for (int i = 0; i < n; ++i)
    {
        // Tested before the store, because dst may be the same array as a. Negative zero counts as
        // zero too.
        zero |= a[i] == 0.0f;
        dst[i] = b[i] / a[i];
    }
    return zero;
}

// A NaN fails the comparison and leaves m alone, so input made up only of NaN returns minus
// infinity.
float refMax(const float* src, int n)
{
    float m = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < n; ++i)
    {
        m = src[i] > m ? src[i] : m;
    }
    return m;
}

void refThreshold(const float* src, float* dst, int n, float lowLevel, float lowValue,
                  float highLevel, float highValue)
{
    for (int i = 0; i < n; ++i)
    {
        const float v = src[i];
        // Both comparisons are strict, so a value equal to a level is kept, and a NaN passes
        // through unchanged.
        dst[i] = v < lowLevel ? lowValue : (v > highLevel ? highValue : v);
    }
}

void refMulComplex(const Ipp32fc* a, const Ipp32fc* b, Ipp32fc* dst, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // Both parts are computed before either is stored, since dst may be a or b and the
        // imaginary part still needs the old real parts. (1 + 2i)(3 + 4i) gives -5 + 10i.
        const float re = a[i].re * b[i].re - a[i].im * b[i].im;
        const float im = a[i].re * b[i].im + a[i].im * b[i].re;
        dst[i].re = re;
        dst[i].im = im;
    }
}

// Adds to what acc already holds, with no conjugation of either factor.
void refAddProductComplex(const Ipp32fc* a, const Ipp32fc* b, Ipp32fc* acc, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float re = a[i].re * b[i].re - a[i].im * b[i].im;
        const float im = a[i].re * b[i].im + a[i].im * b[i].re;
        acc[i].re += re;
        acc[i].im += im;
    }
}

// The __restrict qualifiers rule out overlap here: a double is twice as wide as a float, so
// writing in place would overwrite inputs not yet read.
void refToDouble(const float* __restrict src, double* __restrict dst, int n)
{
    for (int i = 0; i < n; ++i)
    {
        dst[i] = static_cast<double>(src[i]);
    }
}

void refToFloat(const double* __restrict src, float* __restrict dst, int n)
{
    for (int i = 0; i < n; ++i)
    {
        dst[i] = static_cast<float>(src[i]);
    }
}

// Reads n + taps - 1 samples of x: 3 taps and 4 outputs use x[0] to x[5]. The output must not
// overlap x or the taps; ippsFIRSR_32f can still filter in place because it copies its input to
// the work buffer first.
void refFir(const float* __restrict x, const float* __restrict reversed, int taps,
            float* __restrict y, int n)
{
    // Tap by tap over all outputs: each output still adds its products in the order of m
    // (so the result equals the output-by-output loop), and the inner loop vectorises.
    for (int i = 0; i < n; ++i)
    {
        y[i] = 0.0f;
    }
    for (int m = 0; m < taps; ++m)
    {
        const float h = reversed[m];
        const float* xm = x + m;
        for (int i = 0; i < n; ++i)
        {
            y[i] += h * xm[i];
        }
    }
}

} // namespace

// The entries are matched to the fields of Kernels by position. add, sub and mul share one
// signature, so swapping them would compile without complaint and give wrong results.
const Kernels referenceKernels = {
    refAdd,       refSub,        refMul,
    refMulC,      refDiv,        refMax,
    refThreshold, refMulComplex, refAddProductComplex,
    refToDouble,  refToFloat,    refFir,
};

} // namespace vorn::ipp::detail

using vorn::ipp::detail::kernels;

IppStatus ippsZero_32f(Ipp32f* pDst, int len)
{
    if (pDst == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (len < 1)
    {
        return ippStsSizeErr;
    }
    // All-zero bytes are 0.0f in IEEE format, so a byte fill is enough.
    std::memset(pDst, 0, static_cast<std::size_t>(len) * sizeof(Ipp32f));
    return ippStsNoErr;
}

IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len)
{
    if (pDst == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (len < 1)
    {
        return ippStsSizeErr;
    }
    for (int i = 0; i < len; ++i)
    {
        pDst[i] = val;
    }
    return ippStsNoErr;
}

IppStatus ippsSet_64f(Ipp64f val, Ipp64f* pDst, int len)
{
    if (pDst == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (len < 1)
    {
        return ippStsSizeErr;
    }
    for (int i = 0; i < len; ++i)
    {
        pDst[i] = val;
    }
    return ippStsNoErr;
}

IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len)
{
    if (pSrc == nullptr || pDst == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (len < 1)
    {
        return ippStsSizeErr;
    }
    // memmove keeps the copy correct when source and destination overlap.
    std::memmove(pDst, pSrc, static_cast<std::size_t>(len));
    return ippStsNoErr;
}

namespace
{

// A null pointer takes precedence over a bad length, and a length of zero is an error, not an
// empty success. Passing this check meets the kernels' demand for at least one element.
IppStatus check3(const void* a, const void* b, const void* c, int len)
{
    if (a == nullptr || b == nullptr || c == nullptr)
    {
        return ippStsNullPtrErr;
    }
    return len < 1 ? ippStsSizeErr : ippStsNoErr;
}

IppStatus check2(const void* a, const void* b, int len)
{
    // Repeating b fills the third slot without affecting the outcome.
    return check3(a, b, b, len);
}

} // namespace

IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    const IppStatus s = check3(pSrc1, pSrc2, pDst, len);
    if (s == ippStsNoErr)
    {
        kernels().add(pSrc1, pSrc2, pDst, len);
    }
    return s;
}

// The first source is the one subtracted: 3 in pSrc1 and 10 in pSrc2 give 7.
IppStatus ippsSub_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    const IppStatus s = check3(pSrc1, pSrc2, pDst, len);
    if (s == ippStsNoErr)
    {
        kernels().sub(pSrc1, pSrc2, pDst, len);
    }
    return s;
}

IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    const IppStatus s = check3(pSrc1, pSrc2, pDst, len);
    if (s == ippStsNoErr)
    {
        kernels().mul(pSrc1, pSrc2, pDst, len);
    }
    return s;
}

IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
{
    const IppStatus s = check2(pSrc, pDst, len);
    if (s == ippStsNoErr)
    {
        kernels().mulC(pSrc, val, pDst, len);
    }
    return s;
}

// The first source is the divisor: 2 in pSrc1 and 10 in pSrc2 give 5.
IppStatus ippsDiv_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    const IppStatus s = check3(pSrc1, pSrc2, pDst, len);
    if (s != ippStsNoErr)
    {
        return s;
    }
    // By the time ippStsDivByZero is returned the whole destination has been written, so it
    // describes the data and does not mean the call was abandoned.
    return kernels().div(pSrc1, pSrc2, pDst, len) ? ippStsDivByZero : ippStsNoErr;
}

IppStatus ippsMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax)
{
    const IppStatus s = check2(pSrc, pMax, len);
    if (s == ippStsNoErr)
    {
        *pMax = kernels().max(pSrc, len);
    }
    return s;
}

IppStatus ippsThreshold_LTValGTVal_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f levelLT,
                                       Ipp32f valueLT, Ipp32f levelGT, Ipp32f valueGT)
{
    const IppStatus s = check2(pSrc, pDst, len);
    if (s != ippStsNoErr)
    {
        return s;
    }
    // Written as a negation so that a NaN level is refused as well; equal levels are allowed.
    // Ordered levels ensure that no sample lies both below the lower and above the upper one. With
    // levels and values 0 and 1, the samples -0.5, 0.5 and 3 become 0, 0.5 and 1.
    if (!(levelLT <= levelGT))
    {
        return ippStsThresholdErr;
    }
    kernels().threshold(pSrc, pDst, len, levelLT, valueLT, levelGT, valueGT);
    return ippStsNoErr;
}

IppStatus ippsMul_32fc(const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pDst, int len)
{
    const IppStatus s = check3(pSrc1, pSrc2, pDst, len);
    if (s == ippStsNoErr)
    {
        kernels().mulComplex(pSrc1, pSrc2, pDst, len);
    }
    return s;
}

// pSrcDst is read as well as written, so it must hold valid values, such as zeros, before the
// first call.
IppStatus ippsAddProduct_32fc(const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pSrcDst, int len)
{
    const IppStatus s = check3(pSrc1, pSrc2, pSrcDst, len);
    if (s == ippStsNoErr)
    {
        kernels().addProductComplex(pSrc1, pSrc2, pSrcDst, len);
    }
    return s;
}

IppStatus ippsPhase_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len)
{
    const IppStatus s = check2(pSrc, pDst, len);
    if (s == ippStsNoErr)
    {
        for (int i = 0; i < len; ++i)
        {
            // Taking the parts separately preserves the quadrant, giving radians from -pi to pi:
            // -1 + 0i yields pi, where a plain quotient would yield 0.
            pDst[i] = std::atan2(pSrc[i].im, pSrc[i].re);
        }
    }
    return s;
}

IppStatus ippsPolarToCart_32fc(const Ipp32f* pSrcMagn, const Ipp32f* pSrcPhase, Ipp32fc* pDst,
                               int len)
{
    const IppStatus s = check3(pSrcMagn, pSrcPhase, pDst, len);
    if (s == ippStsNoErr)
    {
        for (int i = 0; i < len; ++i)
        {
            // Phases are in radians, so magnitude 2 at phase 0 gives 2 + 0i. The magnitude's sign
            // is not checked; a negative one turns the result by half a circle.
            const float m = pSrcMagn[i];
            const float p = pSrcPhase[i];
            pDst[i].re = m * std::cos(p);
            pDst[i].im = m * std::sin(p);
        }
    }
    return s;
}

IppStatus ippsRealToCplx_32f(const Ipp32f* pSrcRe, const Ipp32f* pSrcIm, Ipp32fc* pDst, int len)
{
    // pSrcIm is left out of the check because null is a valid argument there and stands for an
    // imaginary part of zero.
    const IppStatus s = check2(pSrcRe, pDst, len);
    if (s == ippStsNoErr)
    {
        for (int i = 0; i < len; ++i)
        {
            pDst[i].re = pSrcRe[i];
            pDst[i].im = pSrcIm != nullptr ? pSrcIm[i] : 0.0f;
        }
    }
    return s;
}

// Every float is exactly representable as a double, so this direction loses nothing. The arrays
// must not overlap, as the reference kernel assumes.
IppStatus ippsConvert_32f64f(const Ipp32f* pSrc, Ipp64f* pDst, int len)
{
    const IppStatus s = check2(pSrc, pDst, len);
    if (s == ippStsNoErr)
    {
        kernels().toDouble(pSrc, pDst, len);
    }
    return s;
}

// Narrowing rounds, so a trip from double to float and back need not restore the value: 0.1 comes
// back slightly changed, 0.5 exactly.
IppStatus ippsConvert_64f32f(const Ipp64f* pSrc, Ipp32f* pDst, int len)
{
    const IppStatus s = check2(pSrc, pDst, len);
    if (s == ippStsNoErr)
    {
        kernels().toFloat(pSrc, pDst, len);
    }
    return s;
}
