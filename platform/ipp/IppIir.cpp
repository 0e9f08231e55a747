// IIR filter of any order in transposed direct form II. Coefficients and state are double for
// both sample types, so the float filter differs from the double one only by the rounding of
// its input and output.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppInternal.h"

#include <new>

namespace
{

// Runs recursive filters whose whole state sits in a buffer the caller owns. After the size query,
// initialisation normalises the coefficients, fills the delay line and hands back an aligned
// pointer into that buffer; filtering then updates the delay line in place, so successive calls
// continue one stream. The delay line can be read out or replaced between calls. The float and
// double entry points share the same templates and differ in sample type and tag, so a state made
// for one is refused by the other.
struct IirState
{
    std::uint32_t tag;
    int order;
    // 3 x order + 2 doubles follow: b0 .. bN, a1 .. aN (both divided by a0; a0 itself is
    // dropped, leaving one spare slot), then the delay line z0 .. zN-1.
    double* values() { return reinterpret_cast<double*>(this + 1); }
    const double* values() const { return reinterpret_cast<const double*>(this + 1); }
    double* b() { return values(); }
    double* a() { return values() + order + 1; } // a[0] unused
    // For order 2, b takes slots 0 to 2, a slots 3 to 5 and z slots 6 and 7, the 3 x 2 + 2 = 8
    // doubles in all.
    double* z() { return values() + 2 * (order + 1); }
    const double* z() const { return values() + 2 * (order + 1); }
};

// The doubles start right behind the header, so its size must be a multiple of theirs to keep them
// aligned.
static_assert(sizeof(IirState) % sizeof(double) == 0);

// Order 2 takes 8 bytes of header, 64 of doubles and 64 of alignment slack, 136 in total. The 3LL
// keeps the product from overflowing int for large orders.
long long stateBytes(int order)
{
    return static_cast<long long>(sizeof(IirState)) +
           (3LL * order + 2) * static_cast<long long>(sizeof(double)) +
           static_cast<long long>(vorn::ipp::detail::specAlignment);
}

IppStatus stateSize(int order, int* size)
{
    if (size == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (order < 1)
    {
        return ippStsIIROrderErr;
    }
    const long long bytes = stateBytes(order);
    if (bytes > 0x7fffffff)
    {
        return ippStsIIROrderErr;
    }
    *size = static_cast<int>(bytes);
    return ippStsNoErr;
}

// Accepts only the aligned pointer that init stored, not the raw buffer it was carved from. The
// order of the tests matters: null and alignment are settled before the tag is read through the
// pointer.
IirState* checked(void* state, std::uint32_t tag)
{
    auto* s = static_cast<IirState*>(state);
    if (s == nullptr || s != vorn::ipp::detail::alignSpec(s) || s->tag != tag || s->order < 1)
    {
        return nullptr;
    }
    return s;
}

// Expects 2 x (order + 1) taps, b0 .. bN followed by a0 .. aN. The state lives inside buffer,
// which must therefore outlast every use of *ppState.
template <typename T>
IppStatus init(void** ppState, const T* taps, int order, const T* delay, Ipp8u* buffer,
               std::uint32_t tag)
{
    if (ppState == nullptr || taps == nullptr || buffer == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (order < 1)
    {
        return ippStsIIROrderErr;
    }
    const double a0 = static_cast<double>(taps[order + 1]);
    if (a0 == 0.0)
    {
        return ippStsDivByZeroErr;
    }
    auto* s = new (vorn::ipp::detail::alignSpec(buffer)) IirState{tag, order};
    // Dividing by a0 here spares run a division per sample. For order 1, taps 2, 4, 2, 1 become b
    // = 1, 2 and a1 = 0.5.
    for (int k = 0; k <= order; ++k)
    {
        s->b()[k] = static_cast<double>(taps[k]) / a0;
        s->a()[k] = static_cast<double>(taps[order + 1 + k]) / a0;
    }
    for (int k = 0; k < order; ++k)
    {
        s->z()[k] = delay != nullptr ? static_cast<double>(delay[k]) : 0.0;
    }
    *ppState = s;
    return ippStsNoErr;
}

// Each input is read before its output is stored, so src and dst may be the same array. The
// specialised orders 1 and 2 give the same recurrence as the general loop, with the delay line
// held in locals and written back at the end.
template <typename T> IppStatus run(const T* src, T* dst, int len, void* state, std::uint32_t tag)
{
    if (src == nullptr || dst == nullptr || state == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (len < 1)
    {
        return ippStsSizeErr;
    }
    IirState* s = checked(state, tag);
    if (s == nullptr)
    {
        return ippStsAlignErr;
    }
    const int order = s->order;
    const double* b = s->b();
    const double* a = s->a();
    double* z = s->z();
    if (order == 1)
    {
        double z0 = z[0];
        for (int n = 0; n < len; ++n)
        {
            const double x = static_cast<double>(src[n]);
            const double y = b[0] * x + z0;
            // The feedback uses y in double, before the cast to T, so output rounding never enters
            // the state. With b = 1, 0 and a1 = -0.5, an impulse of 1 yields 1, 0.5, 0.25.
            z0 = b[1] * x - a[1] * y;
            dst[n] = static_cast<T>(y);
        }
        z[0] = z0;
    }
    else if (order == 2)
    {
        double z0 = z[0];
        double z1 = z[1];
        for (int n = 0; n < len; ++n)
        {
            const double x = static_cast<double>(src[n]);
            const double y = b[0] * x + z0;
            // Needs the previous z1, so it must come before z1 is updated.
            z0 = b[1] * x - a[1] * y + z1;
            z1 = b[2] * x - a[2] * y;
            dst[n] = static_cast<T>(y);
        }
        z[0] = z0;
        z[1] = z1;
    }
    else
    {
        for (int n = 0; n < len; ++n)
        {
            const double x = static_cast<double>(src[n]);
            const double y = b[0] * x + z[0];
            // Ascending k reads z[k + 1] before the next step overwrites it; the last element has
            // no successor and is set after the loop.
            for (int k = 0; k < order - 1; ++k)
            {
                z[k] = b[k + 1] * x - a[k + 1] * y + z[k + 1];
            }
            z[order - 1] = b[order] * x - a[order] * y;
            dst[n] = static_cast<T>(y);
        }
    }
    return ippStsNoErr;
}

// Writes order values. For float they are rounded from the double state, so saving and restoring a
// delay line can change later output slightly.
template <typename T> IppStatus getDelay(const void* state, T* delay, std::uint32_t tag)
{
    if (state == nullptr || delay == nullptr)
    {
        return ippStsNullPtrErr;
    }
    const IirState* s = checked(const_cast<void*>(state), tag);
    if (s == nullptr)
    {
        return ippStsAlignErr;
    }
    for (int k = 0; k < s->order; ++k)
    {
        delay[k] = static_cast<T>(s->z()[k]);
    }
    return ippStsNoErr;
}

// A null delay clears the line, which restarts the filter from rest without another init.
template <typename T> IppStatus setDelay(void* state, const T* delay, std::uint32_t tag)
{
    if (state == nullptr)
    {
        return ippStsNullPtrErr;
    }
    IirState* s = checked(state, tag);
    if (s == nullptr)
    {
        return ippStsAlignErr;
    }
    for (int k = 0; k < s->order; ++k)
    {
        s->z()[k] = delay != nullptr ? static_cast<double>(delay[k]) : 0.0;
    }
    return ippStsNoErr;
}

} // namespace

using vorn::ipp::detail::tagIir32;
using vorn::ipp::detail::tagIir64;

IppStatus ippsIIRGetStateSize_32f(int order, int* pBufferSize)
{
    return stateSize(order, pBufferSize);
}

IppStatus ippsIIRInit_32f(IppsIIRState_32f** ppState, const Ipp32f* pTaps, int order,
                          const Ipp32f* pDlyLine, Ipp8u* pBuf)
{
    return init(reinterpret_cast<void**>(ppState), pTaps, order, pDlyLine, pBuf, tagIir32);
}

IppStatus ippsIIR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState_32f* pState)
{
    return run(pSrc, pDst, len, pState, tagIir32);
}

IppStatus ippsIIRGetDlyLine_32f(const IppsIIRState_32f* pState, Ipp32f* pDlyLine)
{
    return getDelay(pState, pDlyLine, tagIir32);
}

IppStatus ippsIIRSetDlyLine_32f(IppsIIRState_32f* pState, const Ipp32f* pDlyLine)
{
    return setDelay(pState, pDlyLine, tagIir32);
}

// Same size as for the float filter, since both keep their state in double.
IppStatus ippsIIRGetStateSize_64f(int order, int* pBufferSize)
{
    return stateSize(order, pBufferSize);
}

IppStatus ippsIIRInit_64f(IppsIIRState_64f** ppState, const Ipp64f* pTaps, int order,
                          const Ipp64f* pDlyLine, Ipp8u* pBuf)
{
    return init(reinterpret_cast<void**>(ppState), pTaps, order, pDlyLine, pBuf, tagIir64);
}

IppStatus ippsIIR_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len, IppsIIRState_64f* pState)
{
    return run(pSrc, pDst, len, pState, tagIir64);
}

IppStatus ippsIIRGetDlyLine_64f(const IppsIIRState_64f* pState, Ipp64f* pDlyLine)
{
    return getDelay(pState, pDlyLine, tagIir64);
}

IppStatus ippsIIRSetDlyLine_64f(IppsIIRState_64f* pState, const Ipp64f* pDlyLine)
{
    return setDelay(pState, pDlyLine, tagIir64);
}
