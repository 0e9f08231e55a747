// Real FFT over FFTW single precision. The plans of each size (both directions, aligned and
// unaligned arrays) are made when the first set-up of that size is initialised, under a mutex;
// transforms only execute plans through FFTW's new-array interface, which is thread-safe.
// FFTW is linked into the kit privately (static, its symbols hidden), so its planner state
// belongs to this copy alone and is released with the plans when the library unloads.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppInternal.h"

#include <cstring>
#include <fftw3.h>

#include <initializer_list>
#include <mutex>
#include <new>

struct IppsFFTSpec_R_32f
{
    std::uint32_t tag;
    int order;
    int size;
};

namespace vorn::ipp::detail
{
namespace
{

struct PlanSet
{
    fftwf_plan forward = nullptr; // arrays with FFTW's SIMD alignment
    fftwf_plan inverse = nullptr;
    fftwf_plan forwardUnaligned = nullptr; // any alignment
    fftwf_plan inverseUnaligned = nullptr;
};

// Index = order; order 0 (one point) needs no plan. Written only under planMutex; a set-up of
// an order exists only after its plans were made, so transforms read them without the lock.
PlanSet plans[ippMaxFftOrder + 1];
std::mutex planMutex;

void destroyPlans(PlanSet& p)
{
    for (fftwf_plan* plan : {&p.forward, &p.inverse, &p.forwardUnaligned, &p.inverseUnaligned})
    {
        if (*plan != nullptr)
        {
            fftwf_destroy_plan(*plan);
            *plan = nullptr;
        }
    }
}

// Destroys the plans and FFTW's planner state when the library is unloaded (a host may load
// and unload a plug-in many times); the state is this library's own copy.
struct PlanOwner
{
    PlanOwner() = default;
    PlanOwner(const PlanOwner&) = delete;
    PlanOwner& operator=(const PlanOwner&) = delete;
    ~PlanOwner()
    {
        std::lock_guard<std::mutex> lock(planMutex);
        for (auto& p : plans)
        {
            destroyPlans(p);
        }
        fftwf_cleanup();
    }
};
PlanOwner planOwner;

bool complete(const PlanSet& p)
{
    return p.forward != nullptr && p.inverse != nullptr && p.forwardUnaligned != nullptr &&
           p.inverseUnaligned != nullptr;
}

// Makes the plans of one order unless they exist. False when FFTW could not make one.
bool ensurePlans(int order)
{
    std::lock_guard<std::mutex> lock(planMutex);
    PlanSet& p = plans[order];
    if (complete(p))
    {
        return true;
    }
    destroyPlans(p);
    const int n = 1 << order;
    float* real = fftwf_alloc_real(static_cast<std::size_t>(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    if (real != nullptr && spectrum != nullptr)
    {
        // The inverse may overwrite its input: it always runs on a copy in the work buffer, so
        // FFTW needs no buffer of its own (preserving plans allocate and copy on every call).
        constexpr unsigned flags = FFTW_ESTIMATE;
        p.forward = fftwf_plan_dft_r2c_1d(n, real, spectrum, flags);
        p.inverse = fftwf_plan_dft_c2r_1d(n, spectrum, real, flags);
        p.forwardUnaligned = fftwf_plan_dft_r2c_1d(n, real, spectrum, flags | FFTW_UNALIGNED);
        p.inverseUnaligned = fftwf_plan_dft_c2r_1d(n, spectrum, real, flags | FFTW_UNALIGNED);
    }
    fftwf_free(real);
    fftwf_free(spectrum);
    if (!complete(p))
    {
        destroyPlans(p);
        return false;
    }
    return true;
}

const IppsFFTSpec_R_32f* validSpec(const IppsFFTSpec_R_32f* spec)
{
    if (spec == nullptr || spec != alignSpec(spec) || spec->tag != tagFft || spec->order < 0 ||
        spec->order > ippMaxFftOrder)
    {
        return nullptr;
    }
    return spec;
}

bool aligned(const void* a, const void* b)
{
    return fftwf_alignment_of(const_cast<float*>(static_cast<const float*>(a))) == 0 &&
           fftwf_alignment_of(const_cast<float*>(static_cast<const float*>(b))) == 0;
}

} // namespace

} // namespace vorn::ipp::detail

using namespace vorn::ipp::detail;

IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm /*hint*/, int* pSpecSize,
                               int* pSpecBufferSize, int* pBufferSize)
{
    if (pSpecSize == nullptr || pSpecBufferSize == nullptr || pBufferSize == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (order < 0 || order > ippMaxFftOrder)
    {
        return ippStsFftOrderErr;
    }
    if (flag != IPP_FFT_NODIV_BY_ANY && flag != IPP_FFT_DIV_FWD_BY_N &&
        flag != IPP_FFT_DIV_INV_BY_N && flag != IPP_FFT_DIV_BY_SQRTN)
    {
        return ippStsFftFlagErr;
    }
    *pSpecSize = static_cast<int>(sizeof(IppsFFTSpec_R_32f) + specAlignment);
    // Not used; non-zero so that a caller's allocation of it succeeds.
    *pSpecBufferSize = static_cast<int>(specAlignment);
    // Work buffer: a copy of the input for in-place transforms.
    *pBufferSize = static_cast<int>(((1 << order) + 2) * sizeof(float) + specAlignment);
    return ippStsNoErr;
}

IppStatus ippsFFTInit_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag,
                            IppHintAlgorithm /*hint*/, Ipp8u* pSpec, Ipp8u* /*pSpecBuffer*/)
{
    if (ppFFTSpec == nullptr || pSpec == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (order < 0 || order > ippMaxFftOrder)
    {
        return ippStsFftOrderErr;
    }
    // Scaling flags other than none are refused: the library scales by itself.
    if (flag != IPP_FFT_NODIV_BY_ANY)
    {
        return ippStsFftFlagErr;
    }
    ensureInit();
    if (order > 0 && !ensurePlans(order))
    {
        return ippStsMemAllocErr;
    }
    auto* spec = new (alignSpec(pSpec)) IppsFFTSpec_R_32f{tagFft, order, 1 << order};
    *ppFFTSpec = spec;
    return ippStsNoErr;
}

IppStatus ippsFFTFwd_RToCCS_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pSpec,
                                Ipp8u* pBuffer)
{
    if (pSrc == nullptr || pDst == nullptr || pSpec == nullptr)
    {
        return ippStsNullPtrErr;
    }
    const IppsFFTSpec_R_32f* spec = validSpec(pSpec);
    if (spec == nullptr)
    {
        return ippStsAlignErr;
    }
    const int n = spec->size;
    if (n == 1)
    {
        const float x = pSrc[0];
        pDst[0] = x;
        pDst[1] = 0.0f;
        return ippStsNoErr;
    }
    const float* src = pSrc;
    // The plans are out of place: an input that overlaps the output is copied first.
    const bool overlap = pDst < pSrc + n && pSrc < pDst + n + 2;
    if (overlap)
    {
        if (pBuffer == nullptr)
        {
            return ippStsNullPtrErr;
        }
        auto* copy = static_cast<float*>(alignSpec(pBuffer));
        std::memcpy(copy, pSrc, static_cast<std::size_t>(n) * sizeof(float));
        src = copy;
    }
    const PlanSet& p = plans[spec->order];
    auto* in = const_cast<float*>(src);
    auto* out = reinterpret_cast<fftwf_complex*>(pDst);
    fftwf_execute_dft_r2c(aligned(in, out) ? p.forward : p.forwardUnaligned, in, out);
    return ippStsNoErr;
}

IppStatus ippsFFTInv_CCSToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pSpec,
                                Ipp8u* pBuffer)
{
    if (pSrc == nullptr || pDst == nullptr || pSpec == nullptr || pBuffer == nullptr)
    {
        return ippStsNullPtrErr;
    }
    const IppsFFTSpec_R_32f* spec = validSpec(pSpec);
    if (spec == nullptr)
    {
        return ippStsAlignErr;
    }
    const int n = spec->size;
    if (n == 1)
    {
        pDst[0] = pSrc[0];
        return ippStsNoErr;
    }
    // The plan may overwrite its input: it runs on a copy, which also makes in-place use safe.
    auto* copy = static_cast<float*>(alignSpec(pBuffer));
    std::memcpy(copy, pSrc, static_cast<std::size_t>(n + 2) * sizeof(float));
    const PlanSet& p = plans[spec->order];
    auto* in = reinterpret_cast<fftwf_complex*>(copy);
    fftwf_execute_dft_c2r(aligned(in, pDst) ? p.inverse : p.inverseUnaligned, in, pDst);
    return ippStsNoErr;
}
