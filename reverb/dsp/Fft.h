// Real FFT over the channels of a Signal, spectra in CCS packing (N/2 + 1 bins), unscaled.
#pragma once

#include "reverb/dsp/Signal.h"

#include "platform/ipp/Ipp.h"

namespace vorn::audio
{

// Not copyable (it owns kit buffers); movable. Not safe for concurrent use.
class Fft
{
public:
    Fft() = default;
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;
    Fft(Fft&& other) noexcept;
    Fft& operator=(Fft&& other) noexcept;
    ~Fft();

    // Prepares a transform of n points (a power of two from 1 to 2^17). Any other n raises the
    // kit's FFT-order error and leaves the object without a prepared transform.
    void init(int n);

    // Every channel of `real` (N samples) into the matching channel of `spectrum`, which must
    // hold N/2 + 1 bins and at least as many channels. Re-initialises when N differs from
    // size().
    void forward(const Signal& real, ComplexSignal& spectrum);

    // Every channel of `spectrum` (B bins) into `real`, which must hold 2 (B - 1) samples and at
    // least as many channels. Re-initialises when 2 (B - 1) differs from size(). Unscaled:
    // forward then inverse multiplies by N.
    void inverse(const ComplexSignal& spectrum, Signal& real);
    // New Signal of the spectrum's channels x 2 (bins - 1).
    Signal inverse(const ComplexSignal& spectrum);

    // One channel at the present size(): N reals into N/2 + 1 bins, and back. The object must be
    // initialised (std::logic_error otherwise).
    void forward(const float* real, std::complex<float>* spectrum);
    void inverse(const std::complex<float>* spectrum, float* real);

    // Frees the buffers and clears every field.
    void release();

    int size() const { return points; }
    int order() const { return log2Points; }
    bool isInitialised() const { return spec != nullptr; }

private:
    void ensureSize(int n);

    IppsFFTSpec_R_32f* spec = nullptr;
    Ipp8u* specMemory = nullptr;
    Ipp8u* initBuffer = nullptr;
    Ipp8u* workBuffer = nullptr;
    int points = 0;
    int log2Points = 0;
};

} // namespace vorn::audio
