// Internals shared by the kit's source files: the kernel table of each code path, start-up and
// the layout of filter and transform state buffers.
#pragma once

#include "platform/ipp/Ipp.h"

#include <cstddef>
#include <cstdint>

namespace vorn::ipp::detail
{

// Inner loops that have a reference and an AVX2/FMA version. Lengths are at least 1 and the
// pointers are valid; destinations may equal sources for the element-wise kernels.
struct Kernels
{
    void (*add)(const float* a, const float* b, float* dst, int n); // dst = b + a
    void (*sub)(const float* a, const float* b, float* dst, int n); // dst = b - a
    void (*mul)(const float* a, const float* b, float* dst, int n); // dst = b x a
    void (*mulC)(const float* src, float value, float* dst, int n); // dst = src x value
    bool (*div)(const float* a, const float* b, float* dst, int n); // dst = b / a
    float (*max)(const float* src, int n);                          // NaN passed over
    void (*threshold)(const float* src, float* dst, int n, float lowLevel, float lowValue,
                      float highLevel, float highValue);
    void (*mulComplex)(const Ipp32fc* a, const Ipp32fc* b, Ipp32fc* dst, int n);
    void (*addProductComplex)(const Ipp32fc* a, const Ipp32fc* b, Ipp32fc* acc, int n);
    void (*toDouble)(const float* src, double* dst, int n);
    void (*toFloat)(const double* src, float* dst, int n);
    // y[i] = sum over m < taps of reversed[m] x x[i + m], i < n; the products are added in the
    // order of m, so every output has the same value whatever its position.
    void (*fir)(const float* x, const float* reversed, int taps, float* y, int n);
};

extern const Kernels referenceKernels;
// Null when the build has no AVX2 kernels.
extern const Kernels* const avx2Kernels;

// The kernels of the current code path (runs ippInit on first use).
const Kernels& kernels();

// Runs ippInit once; cheap after the first call.
void ensureInit();

// Filter, transform and generator states are placed at the first 64-byte boundary of the caller's
// buffer; every size the kit reports includes this slack.
constexpr std::size_t specAlignment = 64;

inline void* alignSpec(void* p)
{
    auto address = reinterpret_cast<std::uintptr_t>(p);
    address = (address + specAlignment - 1) & ~(std::uintptr_t(specAlignment) - 1);
    return reinterpret_cast<void*>(address);
}

inline const void* alignSpec(const void* p)
{
    return alignSpec(const_cast<void*>(p));
}

// Tag stored first in every filter, transform and generator state, so that a pointer the kit did
// not lay out is refused instead of read.
enum : std::uint32_t
{
    tagFft = 0x46465431u,
    tagFir = 0x46495231u,
    tagIir32 = 0x49493332u,
    tagIir64 = 0x49493634u,
    tagGauss = 0x47415531u,
};

} // namespace vorn::ipp::detail
