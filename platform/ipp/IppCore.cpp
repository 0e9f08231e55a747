// Allocation, status texts, start-up and the choice of code path.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppCodePath.h"
#include "platform/ipp/IppInternal.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <xmmintrin.h>

namespace vorn::ipp
{
namespace
{

// Selects the table of kernels that the kit runs on and supplies its allocation, status texts and
// processor modes. The choice lives in one atomic pointer, set on first use: kernels() and the
// code-path functions go through ensureInit, which calls ippInit, and that picks the table under
// the mutex. Later reads take no lock. The SSE mode functions stand apart from this and change
// only the calling thread.
std::mutex initMutex;
std::atomic<bool> initialised{false};
std::atomic<const detail::Kernels*> current{&detail::referenceKernels};

// Both features are required because the kernels are compiled for AVX2 and FMA together.
bool cpuHasAvx2Fma()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

void* alignedAllocate(int length)
{
    if (length < 1)
    {
        return nullptr;
    }
    constexpr std::size_t alignment = 64;
    // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes become (100 +
    // 63) / 64 x 64 = 128. Casting to size_t first keeps a length near the int maximum from
    // overflowing.
    const std::size_t rounded =
        (static_cast<std::size_t>(length) + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded);
}

} // namespace

CodePath bestCodePath()
{
    return detail::avx2Kernels != nullptr && cpuHasAvx2Fma() ? CodePath::Avx2Fma
                                                             : CodePath::Reference;
}

CodePath codePath()
{
    detail::ensureInit();
    return current.load(std::memory_order_acquire) == &detail::referenceKernels
               ? CodePath::Reference
               : CodePath::Avx2Fma;
}

void setCodePath(CodePath path)
{
    // Initialising first matters: otherwise the first kernel call afterwards would run ippInit and
    // overwrite the path chosen here.
    detail::ensureInit();
    const bool avx = path == CodePath::Avx2Fma && bestCodePath() == CodePath::Avx2Fma;
    current.store(avx ? detail::avx2Kernels : &detail::referenceKernels, std::memory_order_release);
}

namespace detail
{

void ensureInit()
{
    if (!initialised.load(std::memory_order_acquire))
    {
        ippInit();
    }
}

// The reference stays tied to the table current at this moment; a later setCodePath affects only
// new calls.
const Kernels& kernels()
{
    ensureInit();
    return *current.load(std::memory_order_acquire);
}

} // namespace detail
} // namespace vorn::ipp

using vorn::ipp::CodePath;

void* ippMalloc(int length)
{
    return vorn::ipp::alignedAllocate(length);
}

void ippFree(void* ptr)
{
    std::free(ptr);
}

Ipp8u* ippsMalloc_8u(int length)
{
    return static_cast<Ipp8u*>(vorn::ipp::alignedAllocate(length));
}

void ippsFree(void* ptr)
{
    std::free(ptr);
}

const char* ippGetStatusString(IppStatus status)
{
    switch (status)
    {
    case ippStsNoErr:
        return "No error";
    case ippStsDivByZero:
        return "Warning: division by zero";
    case ippStsSizeErr:
        return "Length or size below its minimum";
    case ippStsNullPtrErr:
        return "Null pointer argument";
    case ippStsMemAllocErr:
        return "Not enough memory, or no FFT plan for this size";
    case ippStsBadArgErr:
        return "Argument out of range";
    case ippStsFftOrderErr:
        return "FFT order out of range (size not a power of two from 1 to 1048576)";
    case ippStsFftFlagErr:
        return "Unknown FFT normalisation flag";
    case ippStsDivByZeroErr:
        return "Division by zero (IIR a0 is 0)";
    case ippStsThresholdErr:
        return "Lower threshold above upper threshold";
    case ippStsIIROrderErr:
        return "IIR order below 1";
    case ippStsFIRLenErr:
        return "FIR tap count below 1";
    case ippStsToneMagnErr:
        return "Tone magnitude not above 0";
    case ippStsToneFreqErr:
        return "Tone relative frequency outside [0, 0.5)";
    case ippStsTonePhaseErr:
        return "Tone phase outside [0, 2 pi)";
    case ippStsSampleFactorErr:
        return "Resampling factor below 1";
    case ippStsSamplePhaseErr:
        return "Resampling phase outside [0, factor)";
    case ippStsAlignErr:
        return "Filter, transform or generator state not laid out by this kit";
    default:
        return "Unknown status";
    }
}

IppStatus ippInit()
{
    std::lock_guard<std::mutex> lock(vorn::ipp::initMutex);
    // Checked again under the lock, since several threads can pass ensureInit's test together. A
    // repeated call leaves a path set by setCodePath alone.
    if (!vorn::ipp::initialised.load(std::memory_order_relaxed))
    {
        // bestCodePath does not call ensureInit. Using codePath() here would lock the same
        // non-recursive mutex again.
        const bool avx = vorn::ipp::bestCodePath() == CodePath::Avx2Fma;
        vorn::ipp::current.store(avx ? vorn::ipp::detail::avx2Kernels
                                     : &vorn::ipp::detail::referenceKernels,
                                 std::memory_order_release);
        // Set last, so a thread that sees true also sees the chosen table.
        vorn::ipp::initialised.store(true, std::memory_order_release);
    }
    return ippStsNoErr;
}

IppStatus ippSetFlushToZero(int value, unsigned int* pUMask)
{
    unsigned int csr = _mm_getcsr();
    if (pUMask != nullptr)
    {
        // Underflow exception mask bit.
        *pUMask = (csr >> 11) & 1u;
    }
    constexpr unsigned int ftz = 0x8000u;
    // From the usual 0x1F80, turning the mode on gives 0x9F80; other bits are kept.
    csr = value != 0 ? (csr | ftz) : (csr & ~ftz);
    _mm_setcsr(csr);
    return ippStsNoErr;
}

IppStatus ippSetDenormAreZeros(int value)
{
    // Denormal inputs are read as zero, whereas flush-to-zero acts on results.
    constexpr unsigned int daz = 0x0040u;
    unsigned int csr = _mm_getcsr();
    csr = value != 0 ? (csr | daz) : (csr & ~daz);
    _mm_setcsr(csr);
    return ippStsNoErr;
}

IppStatus ippSetNumThreads(int numThr)
{
    // The count is only validated, not stored.
    return numThr < 1 ? ippStsBadArgErr : ippStsNoErr;
}
