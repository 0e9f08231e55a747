// Status-checking wrappers over the vector kit: every call with a positive length runs the kit
// function and turns an error status into std::runtime_error("IPP exception: " + status text);
// warnings (such as division by zero) pass silently. Lengths are in elements.
#pragma once

#include "platform/ipp/Ipp.h"

#include <complex>

namespace vorn::audio::ipp
{

using Complex = std::complex<float>;

// Raises the library's error for a negative status; returns the status otherwise. For callers
// that use the kit directly (FFT, FIR, IIR, noise).
IppStatus check(IppStatus status);

// Kit views of complex samples (same layout).
inline Ipp32fc* kit(Complex* p)
{
    return reinterpret_cast<Ipp32fc*>(p);
}
inline const Ipp32fc* kit(const Complex* p)
{
    return reinterpret_cast<const Ipp32fc*>(p);
}

// For n <= 0 these do nothing.
void zero(float* dst, int n);                                     // dst = 0
void set(float value, float* dst, int n);                         // dst = value
void setDouble(double value, double* dst, int n);                 // dst = value
void copy(const float* src, float* dst, int n);                   // n floats
void copyComplex(const Complex* src, Complex* dst, int n);        // n complex values
void copyDouble(const double* src, double* dst, int n);           // n doubles
void add(const float* a, const float* b, float* dst, int n);      // dst = b + a
void sub(const float* a, const float* b, float* dst, int n);      // dst = b - a
void mul(const float* a, const float* b, float* dst, int n);      // dst = b x a
void mulScalar(const float* src, float value, float* dst, int n); // dst = src x value
void div(const float* a, const float* b, float* dst, int n);      // dst = b / a
void clamp(const float* src, float* dst, float low, float high, int n);
void mulComplex(const Complex* a, const Complex* b, Complex* dst, int n);        // dst = a x b
void addProductComplex(const Complex* a, const Complex* b, Complex* acc, int n); // acc += a x b
void phase(const Complex* src, float* dst, int n); // atan2(imaginary, real)
void polarToCart(const float* magnitude, const float* phase, Complex* dst, int n);
void realToComplex(const float* src, Complex* dst, int n); // imaginary 0
void toDouble(const float* src, double* dst, int n);
void toFloat(const double* src, float* dst, int n);

// Largest value (signed). Calls the kit even for n <= 0, so a length of 0 raises the size error.
float max(const float* src, int n);

// Cosine tone magnitude x cos(2 pi relativeFrequency k + phase); phase is carried on. A
// magnitude not above 0 (0, negative or NaN) zero-fills dst instead. relativeFrequency must be
// in [0, 0.5) and phase in [0, 2 pi), otherwise the kit's error is raised.
void tone(float magnitude, float relativeFrequency, float& phase, float* dst, int n);

// Order of an FFT of n points: log2 n for a power of two from 1 to 2^17. Any other n raises
// the kit's FFT-order error (a size that is not a power of two is never cut to a prefix).
int fftOrder(int n);

// Zero insertion and decimation; return the output length (0 for n <= 0).
int sampleUp(const float* src, int n, float* dst, int factor, int& phase);
int sampleDown(const float* src, int n, float* dst, int factor, int& phase);

} // namespace vorn::audio::ipp
