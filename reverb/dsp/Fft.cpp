// Real FFT over the channels of a Signal, spectra in CCS packing (N/2 + 1 bins), unscaled.
#include "reverb/dsp/Fft.h"

#include "reverb/dsp/IppStartup.h"
#include "reverb/dsp/IppWrappers.h"

#include <stdexcept>
#include <utility>

namespace vorn::audio
{

namespace
{

// Turns a failed shape check into std::invalid_argument, so a mismatch raises before the kit reads
// or writes a channel.
void requireShape(bool ok, const char* what)
{
    if (!ok)
        throw std::invalid_argument(what);
}

} // namespace

// Takes over the buffers and leaves `other` with null pointers and zero sizes, so its destructor
// frees nothing and a later init can prepare it again.
Fft::Fft(Fft&& other) noexcept
    : spec(std::exchange(other.spec, nullptr)),
      specMemory(std::exchange(other.specMemory, nullptr)),
      initBuffer(std::exchange(other.initBuffer, nullptr)),
      workBuffer(std::exchange(other.workBuffer, nullptr)), points(std::exchange(other.points, 0)),
      log2Points(std::exchange(other.log2Points, 0))
{
}

Fft& Fft::operator=(Fft&& other) noexcept
{
    // On self-assignment release() would free the very buffers about to be taken.
    if (this != &other)
    {
        release();
        spec = std::exchange(other.spec, nullptr);
        specMemory = std::exchange(other.specMemory, nullptr);
        initBuffer = std::exchange(other.initBuffer, nullptr);
        workBuffer = std::exchange(other.workBuffer, nullptr);
        points = std::exchange(other.points, 0);
        log2Points = std::exchange(other.log2Points, 0);
    }
    return *this;
}

Fft::~Fft()
{
    release();
}

void Fft::init(int n)
{
    // Runs before anything that can raise, so a rejected size leaves an empty object and not the
    // previous transform.
    release();
    IppStartup::ensure();
    // A size that is not a power of two raises instead of transforming a prefix.
    const int o = ipp::fftOrder(n);
    int specSize = 0;
    int initSize = 0;
    int workSize = 0;
    ipp::check(ippsFFTGetSize_R_32f(o, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &specSize, &initSize,
                                    &workSize));
    // The spec is built inside this block, so `spec` is never freed on its own.
    specMemory = static_cast<Ipp8u*>(ippMalloc(specSize));
    initBuffer = initSize > 0 ? static_cast<Ipp8u*>(ippMalloc(initSize)) : nullptr;
    workBuffer = workSize > 0 ? static_cast<Ipp8u*>(ippMalloc(workSize)) : nullptr;
    IppsFFTSpec_R_32f* made = nullptr;
    const IppStatus status =
        ippsFFTInit_R_32f(&made, o, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, specMemory, initBuffer);
    // The buffers go before the error is raised; negative statuses are errors, positive ones only
    // warnings.
    if (status < 0)
    {
        release();
        ipp::check(status);
    }
    // Set only once initialisation has succeeded, because a non-null `spec` is what marks the
    // object as ready.
    spec = made;
    points = n;
    log2Points = o;
}

void Fft::ensureSize(int n)
{
    if (spec == nullptr || points != n)
        init(n);
}

void Fft::forward(const Signal& real, ComplexSignal& spectrum)
{
    const int n = real.length();
    ensureSize(n);
    // Checked after ensureSize, so a shape error still leaves the object prepared for n points.
    requireShape(spectrum.channels() >= real.channels() && spectrum.length() == n / 2 + 1,
                 "Fft::forward: spectrum shape does not match the input");
    for (int c = 0; c < real.channels(); ++c)
    {
        // CCS stores re, im pairs just as std::complex<float> does: 8 samples give 5 bins, or 10
        // floats.
        float* dst = reinterpret_cast<float*>(spectrum.mutableChannelData(c));
        ipp::check(ippsFFTFwd_RToCCS_32f(real.channelData(c), dst, spec, workBuffer));
    }
}

void Fft::inverse(const ComplexSignal& spectrum, Signal& real)
{
    // Undoes N/2 + 1: 5 bins give 2 x (5 - 1) = 8 samples.
    const int n = 2 * (spectrum.length() - 1);
    ensureSize(n);
    requireShape(real.channels() >= spectrum.channels() && real.length() == n,
                 "Fft::inverse: output shape does not match the spectrum");
    for (int c = 0; c < spectrum.channels(); ++c)
    {
        const float* src = reinterpret_cast<const float*>(spectrum.channelData(c));
        ipp::check(ippsFFTInv_CCSToR_32f(src, real.mutableChannelData(c), spec, workBuffer));
    }
}

Signal Fft::inverse(const ComplexSignal& spectrum)
{
    Signal real(spectrum.channels(), 2 * (spectrum.length() - 1));
    inverse(spectrum, real);
    return real;
}

void Fft::forward(const float* real, std::complex<float>* spectrum)
{
    // Raw pointers carry no length, so the size cannot be derived here; the caller's arrays must
    // match size().
    if (spec == nullptr)
        throw std::logic_error("Fft::forward: not initialised");
    ipp::check(ippsFFTFwd_RToCCS_32f(real, reinterpret_cast<float*>(spectrum), spec, workBuffer));
}

void Fft::inverse(const std::complex<float>* spectrum, float* real)
{
    if (spec == nullptr)
        throw std::logic_error("Fft::inverse: not initialised");
    ipp::check(
        ippsFFTInv_CCSToR_32f(reinterpret_cast<const float*>(spectrum), real, spec, workBuffer));
}

void Fft::release()
{
    // ippFree accepts null, so releasing an empty or moved-from object is harmless.
    ippFree(specMemory);
    ippFree(initBuffer);
    ippFree(workBuffer);
    spec = nullptr;
    specMemory = nullptr;
    initBuffer = nullptr;
    workBuffer = nullptr;
    points = 0;
    log2Points = 0;
}

} // namespace vorn::audio
