// Single-rate FIR filter in direct form. The work buffer holds the delay line followed by a
// chunk of input, so the inner kernel is a plain dot product over contiguous samples and any
// aliasing of source, destination and delay lines is harmless.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppInternal.h"

#include <cstring>
#include <new>

namespace
{

// Filters a float stream through memory that the caller supplies. Two byte counts come first, then
// initialisation lays out the spec, which filtering only reads, so a stream's past lives in the
// caller's delay arrays between calls. Each pass loads up to 256 new samples behind the last taps
// - 1 inputs, runs the current code path's kernel and slides the newest inputs to the front.
// Handing one call's pDlyDst to the next as pDlySrc lets a stream be filtered block by block.
constexpr int chunk = 256;

} // namespace

struct IppsFIRSpec_32f
{
    std::uint32_t tag;
    int taps;
    // taps floats follow: the taps in reverse order.
    float* reversed() { return reinterpret_cast<float*>(this + 1); }
};

using namespace vorn::ipp::detail;

IppStatus ippsFIRSRGetSize(int tapsLen, IppDataType tapsType, int* pSpecSize, int* pBufSize)
{
    if (pSpecSize == nullptr || pBufSize == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (tapsLen < 1)
    {
        return ippStsFIRLenErr;
    }
    if (tapsType != ipp32f)
    {
        return ippStsBadArgErr;
    }
    const long long spec = static_cast<long long>(sizeof(IppsFIRSpec_32f)) +
                           static_cast<long long>(tapsLen) * 4 + specAlignment;
    // 64-bit arithmetic lets the check below catch sizes beyond int. Five taps need (4 + 256) x 4
    // + 64 = 1104 bytes.
    const long long buffer = (static_cast<long long>(tapsLen) - 1 + chunk) * 4 + specAlignment;
    if (spec > 0x7fffffff || buffer > 0x7fffffff)
    {
        return ippStsFIRLenErr;
    }
    *pSpecSize = static_cast<int>(spec);
    *pBufSize = static_cast<int>(buffer);
    return ippStsNoErr;
}

IppStatus ippsFIRSRInit_32f(const Ipp32f* pTaps, int tapsLen, IppAlgType /*algType*/,
                            IppsFIRSpec_32f* pSpec)
{
    if (pTaps == nullptr || pSpec == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (tapsLen < 1)
    {
        return ippStsFIRLenErr;
    }
    auto* spec = new (alignSpec(pSpec)) IppsFIRSpec_32f{tagFir, tapsLen};
    float* reversed = spec->reversed();
    // The kernel multiplies reversed[m] by x[i + m], so the last slot, holding pTaps[0], meets the
    // newest input.
    for (int k = 0; k < tapsLen; ++k)
    {
        reversed[k] = pTaps[tapsLen - 1 - k];
    }
    return ippStsNoErr;
}

IppStatus ippsFIRSR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int numIters, IppsFIRSpec_32f* pSpec,
                        const Ipp32f* pDlySrc, Ipp32f* pDlyDst, Ipp8u* pBuf)
{
    if (pSrc == nullptr || pDst == nullptr || pSpec == nullptr || pBuf == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (numIters < 1)
    {
        return ippStsSizeErr;
    }
    auto* spec = static_cast<IppsFIRSpec_32f*>(alignSpec(pSpec));
    if (spec->tag != tagFir || spec->taps < 1)
    {
        return ippStsAlignErr;
    }
    const int taps = spec->taps;
    const int history = taps - 1;
    const float* reversed = spec->reversed();
    auto* work = static_cast<float*>(alignSpec(pBuf));
    const auto bytes = [](int n) { return static_cast<std::size_t>(n) * sizeof(float); };

    if (history > 0)
    {
        if (pDlySrc != nullptr)
        {
            std::memmove(work, pDlySrc, bytes(history));
        }
        else
        {
            std::memset(work, 0, bytes(history));
        }
    }
    const auto fir = kernels().fir;
    for (int done = 0; done < numIters;)
    {
        // 600 samples run as passes of 256, 256 and 88.
        const int n = numIters - done < chunk ? numIters - done : chunk;
        std::memmove(work + history, pSrc + done, bytes(n));
        fir(work, reversed, taps, pDst + done, n);
        if (history > 0)
        {
            // The ranges overlap when n is below history, hence memmove; some older samples then
            // stay in the delay line.
            std::memmove(work, work + n, bytes(history));
        }
        done += n;
    }
    if (pDlyDst != nullptr && history > 0)
    {
        std::memmove(pDlyDst, work, bytes(history));
    }
    return ippStsNoErr;
}
