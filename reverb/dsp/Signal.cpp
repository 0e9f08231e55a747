// Signal storage, copy on write and the Signal operations, all through the status-checking
// wrappers.
#include "reverb/dsp/Signal.h"

#include "platform/ipp/Ipp.h"
#include "reverb/dsp/IppWrappers.h"

#include <climits>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace vorn::audio
{
namespace
{

using Complex = std::complex<float>;

// Allocates per-channel sample buffers and runs element-wise arithmetic, conversions, tones and
// ramps over whole Signals, one channel at a time. The copySamples, fillSamples and zeroSamples
// overloads pick the primitive for the element type, so the storage and Signal templates are
// written once for float, double and complex samples. Writes to a Signal go through
// mutableChannelData, which splits shared storage first, so other holders keep their samples.
// Shape checks come before the first write, and a failed one ends here as std::invalid_argument.
[[noreturn]] void shapeError(const char* operation, const char* what)
{
    throw std::invalid_argument(std::string(operation) + ": " + what);
}

// Per-type primitives.
void copySamples(const float* src, float* dst, int n)
{
    ipp::copy(src, dst, n);
}
void copySamples(const Complex* src, Complex* dst, int n)
{
    ipp::copyComplex(src, dst, n);
}
void copySamples(const double* src, double* dst, int n)
{
    ipp::copyDouble(src, dst, n);
}

void fillSamples(float value, float* dst, int n)
{
    ipp::set(value, dst, n);
}
void fillSamples(double value, double* dst, int n)
{
    ipp::setDouble(value, dst, n);
}
// Complex values have no set primitive here: zero is written as plain floats and other values by a
// loop.
void fillSamples(Complex value, Complex* dst, int n)
{
    if (n <= 0)
    {
        return;
    }
    // std::complex<float> is laid out as two adjacent floats, so a zero fill can treat the buffer
    // as a float array. The comparison takes -0.0 as equal to 0, so negative zeros also go this
    // way.
    if (value == Complex{})
    {
        // n complex values are 2n floats; n is below 2^28 for any allocatable Signal.
        ipp::zero(reinterpret_cast<float*>(dst), 2 * n);
        return;
    }
    // The loop below writes without a wrapper, so the null buffer of a failed allocation has to be
    // turned into the kit's null-pointer status here instead of being dereferenced.
    if (dst == nullptr)
    {
        ipp::check(ippStsNullPtrErr);
    }
    for (int i = 0; i < n; ++i)
    {
        dst[i] = value;
    }
}

void zeroSamples(float* dst, int n)
{
    ipp::zero(dst, n);
}
void zeroSamples(double* dst, int n)
{
    ipp::setDouble(0.0, dst, n);
}
// Relies on the zero branch of fillSamples, including its early return for n <= 0.
void zeroSamples(Complex* dst, int n)
{
    fillSamples(Complex{}, dst, n);
}

} // namespace

// ---- SignalData

template <typename T> SignalData<T>::SignalData(int channels, int length) : samples(length)
{
    if (channels < 0 || length < 0)
    {
        shapeError("Signal", "negative channel count or length");
    }
    // ippMalloc takes an int byte count, so the product is formed in 64 bits before the cast
    // below. For 8-byte complex samples, 268435455 elements give 2147483640 bytes and pass; one
    // more gives 2147483648 and raises.
    if (static_cast<long long>(length) * static_cast<long long>(sizeof(T)) > INT_MAX)
    {
        shapeError("Signal", "channel longer than 2^31 - 1 bytes");
    }
    buffers.assign(static_cast<std::size_t>(channels), nullptr);
    const int bytes = length * static_cast<int>(sizeof(T));
    for (T*& buffer : buffers)
    {
        buffer = static_cast<T*>(ippMalloc(bytes));
    }
}

// Delegating matters for cleanup: once the shape constructor has finished, the object counts as
// constructed, so if copySamples raises, the destructor still frees the new buffers.
template <typename T>
SignalData<T>::SignalData(const SignalData& other) : SignalData(other.channels(), other.length())
{
    for (int c = 0; c < channels(); ++c)
    {
        copySamples(other.channel(c), channel(c), samples);
    }
}

template <typename T> SignalData<T>::~SignalData()
{
    // The buffers come from ippMalloc, so they must go back through ippFree, not delete or free.
    for (T* buffer : buffers)
    {
        ippFree(buffer);
    }
}

// ---- BasicSignal

template <typename T>
BasicSignal<T>::BasicSignal(int channels, int length)
    : channelCount(channels), sampleCount(length),
      data(std::make_shared<SignalData<T>>(channels, length))
{
}

template <typename T>
BasicSignal<T>::BasicSignal(int channels, int length, T value) : BasicSignal(channels, length)
{
    fill(value);
}

// Defined out of line because shapeError is local to this file and the inline accessors in the
// header cannot reach it.
template <typename T> void BasicSignal<T>::indexError(const char* operation)
{
    shapeError(operation, "channel index out of range");
}

// Copies the whole storage, not just the current shape: after reserve shrinks a Signal from 1000
// to 100 samples, all 1000 per channel are still copied. The new block is complete before data is
// replaced, so an exception leaves this Signal on its old storage.
template <typename T> void BasicSignal<T>::copyData()
{
    data = std::make_shared<SignalData<T>>(*data);
}

// Keeps the shape and the storage size; samples stored beyond length() are not touched.
template <typename T> void BasicSignal<T>::clear()
{
    for (int c = 0; c < channelCount && sampleCount > 0; ++c)
    {
        zeroSamples(mutableChannelData(c), sampleCount);
    }
}

template <typename T> void BasicSignal<T>::fill(T value, int begin, int end)
{
    // Resolved before the empty-range test, so a default fill of a zero-length Signal becomes [0,
    // 0) and returns.
    if (end == -1)
    {
        end = sampleCount;
    }
    // An empty or reversed range is accepted wherever it lies: fill(v, 5, 5) on a 3-sample Signal
    // does nothing, while fill(v, 2, 5) raises.
    if (end <= begin)
    {
        return;
    }
    if (begin < 0 || end > sampleCount)
    {
        shapeError("Signal::fill", "range outside the Signal");
    }
    for (int c = 0; c < channelCount; ++c)
    {
        fillSamples(value, mutableChannelData(c) + begin, end - begin);
    }
}

template <typename T> void BasicSignal<T>::reserve(int channels, int length)
{
    if (channels < 0 || length < 0)
    {
        shapeError("Signal::reserve", "negative channel count or length");
    }
    // Both dimensions must fit. With 2 x 1024 storage, reserve(1, 512) only changes the shape, but
    // reserve(4, 512) allocates exactly 4 x 512 and drops the old samples. Storage that is kept
    // may still be shared; the next write splits it.
    if (data == nullptr || data->channels() < channels || data->length() < length)
    {
        data = std::shared_ptr<SignalData<T>>(new SignalData<T>(channels, length));
    }
    // The shape is set only after any allocation has succeeded, so it never claims more than the
    // storage holds.
    channelCount = channels;
    sampleCount = length;
}

template <typename T>
void BasicSignal<T>::checkSource(const BasicSignal& source, const char* operation) const
{
    if (source.channelCount < channelCount || source.sampleCount < sampleCount)
    {
        shapeError(operation, "argument smaller than the Signal");
    }
}

template <typename T> void BasicSignal<T>::copyFrom(const BasicSignal& source)
{
    // Tested before checkSource, so a zero-length Signal accepts a source of any shape.
    if (sampleCount == 0)
    {
        return;
    }
    checkSource(source, "Signal::copyFrom");
    for (int c = 0; c < channelCount; ++c)
    {
        // The source pointer is taken before this Signal is made unique. If the two share storage,
        // this Signal moves to a copy while source keeps the old block alive, so src stays valid.
        const T* src = source.channelData(c);
        copySamples(src, mutableChannelData(c), sampleCount);
    }
}

template <typename T>
void BasicSignal<T>::write(int destOffset, const BasicSignal& source, int sourceBegin,
                           int sourceEnd)
{
    // Subtracted in 64 bits, since the difference of two ints can overflow an int.
    const long long n = static_cast<long long>(sourceEnd) - sourceBegin;
    // Nothing to copy is never an error, even with offsets out of range, because this comes before
    // the bounds checks.
    if (n <= 0 || channelCount == 0)
    {
        return;
    }
    if (sourceBegin < 0 || sourceEnd > source.sampleCount)
    {
        shapeError("Signal::write", "source range outside the source");
    }
    // n is 64-bit, so the sum cannot wrap. At offset 90, 20 samples into a length of 100 reach 110
    // and raise. Passing this test also makes the narrowing of n below lossless.
    if (destOffset < 0 || destOffset + n > sampleCount)
    {
        shapeError("Signal::write", "destination range outside the Signal");
    }
    if (source.channelCount < channelCount)
    {
        shapeError("Signal::write", "source has fewer channels");
    }
    for (int c = 0; c < channelCount; ++c)
    {
        const T* src = source.channelData(c);
        copySamples(src + sourceBegin, mutableChannelData(c) + destOffset, static_cast<int>(n));
    }
}

template <typename T> void BasicSignal<T>::write(int destOffset, const BasicSignal& source)
{
    write(destOffset, source, 0, source.sampleCount);
}

template <typename T> BasicSignal<T> BasicSignal<T>::slice(int begin, int length) const
{
    // A zero length is accepted at any begin and yields a Signal with the same channel count and
    // no samples. Otherwise the 64-bit sum guarantees that begin + length below fits an int.
    if (length < 0 ||
        (length > 0 && (begin < 0 || static_cast<long long>(begin) + length > sampleCount)))
    {
        shapeError("Signal::slice", "range outside the Signal");
    }
    BasicSignal result(channelCount, length);
    result.write(0, *this, begin, begin + length);
    return result;
}

template <typename T> BasicSignal<T> BasicSignal<T>::channel(int index) const
{
    if (index < 0 || index >= channelCount)
    {
        shapeError("Signal::channel", "channel index out of range");
    }
    // The result gets storage of its own, so later writes to either Signal cost no copy of the
    // other.
    BasicSignal result(1, sampleCount);
    if (sampleCount > 0)
    {
        copySamples(channelData(index), result.mutableChannelData(0), sampleCount);
    }
    return result;
}

template <typename T> BasicSignal<T> BasicSignal<T>::replicate(int n) const
{
    if (n < 0)
    {
        shapeError("Signal::replicate", "negative channel count");
    }
    BasicSignal result(n, sampleCount);
    if (sampleCount > 0 && n > 0)
    {
        // A missing channel 0 matters only when there are samples to copy; replicate(0), or a
        // zero-length source, succeeds without one.
        if (channelCount < 1)
        {
            shapeError("Signal::replicate", "no channel 0");
        }
        for (int c = 0; c < n; ++c)
        {
            copySamples(channelData(0), result.mutableChannelData(c), sampleCount);
        }
    }
    return result;
}

template <> float BasicSignal<float>::max() const
{
    if (channelCount < 1)
    {
        shapeError("Signal::max", "no channels");
    }
    // Starting from channel 0's maximum rather than from 0 keeps all-negative signals right:
    // channel maxima of -0.5 and -0.2 give -0.2.
    float result = ipp::max(data->channel(0), sampleCount);
    for (int c = 1; c < channelCount; ++c)
    {
        const float m = ipp::max(data->channel(c), sampleCount);
        result = m > result ? m : result;
    }
    return result;
}

template <typename T> BasicSignal<T> concatenate(const BasicSignal<T>& a, const BasicSignal<T>& b)
{
    // Extra channels in b are ignored, and a zero-length b may have any channel count. The
    // result's channel count comes from a alone.
    if (b.channels() < a.channels() && b.length() > 0)
    {
        shapeError("concatenate", "second Signal has fewer channels");
    }
    const long long total = static_cast<long long>(a.length()) + b.length();
    if (total > INT_MAX)
    {
        shapeError("concatenate", "result too long");
    }
    BasicSignal<T> result(a.channels(), static_cast<int>(total));
    result.write(0, a);
    result.write(a.length(), b);
    return result;
}

// The template bodies live in this file, so each sample type must be instantiated here, matching
// the extern declarations in the header. A new type also needs its own copySamples, fillSamples
// and zeroSamples overloads. max has no generic body, so only float gets one.
template class SignalData<float>;
template class SignalData<Complex>;
template class SignalData<double>;
template class BasicSignal<float>;
template class BasicSignal<Complex>;
template class BasicSignal<double>;
template Signal concatenate(const Signal&, const Signal&);
template ComplexSignal concatenate(const ComplexSignal&, const ComplexSignal&);
template DoubleSignal concatenate(const DoubleSignal&, const DoubleSignal&);

// ---- Float operations

namespace
{

template <typename U, typename V>
void requireCovers(const BasicSignal<U>& argument, const BasicSignal<V>& driver,
                   const char* operation)
{
    if (argument.channels() < driver.channels() || argument.length() < driver.length())
    {
        shapeError(operation, "argument smaller than the first Signal");
    }
}

// dst = op(b, a) with the wrapper's operand order: wrapper(x, y) = y (op) x.
template <typename Wrapper>
Signal binary(const Signal& a, const Signal& b, Wrapper wrapper, const char* operation)
{
    // a sets the shape; b may be larger and its excess is ignored.
    requireCovers(b, a, operation);
    Signal result(a.channels(), a.length());
    for (int c = 0; c < a.channels() && a.length() > 0; ++c)
    {
        // b goes first because the wrapper computes second minus first: for a = 5 and b = 2,
        // sub(2, 5) gives 3.
        wrapper(b.channelData(c), a.channelData(c), result.mutableChannelData(c), a.length());
    }
    return result;
}

template <typename Wrapper>
Signal& binaryInPlace(Signal& a, const Signal& b, Wrapper wrapper, const char* operation)
{
    requireCovers(b, a, operation);
    for (int c = 0; c < a.channels() && a.length() > 0; ++c)
    {
        // Read before a is made unique. If a and b share storage, a moves to a copy and b still
        // holds the block this pointer refers to.
        const float* other = b.channelData(c);
        float* target = a.mutableChannelData(c);
        wrapper(other, target, target, a.length());
    }
    return a;
}

} // namespace

Signal operator+(const Signal& a, const Signal& b)
{
    return binary(a, b, ipp::add, "Signal +");
}

Signal operator-(const Signal& a, const Signal& b)
{
    return binary(a, b, ipp::sub, "Signal -");
}

Signal operator*(const Signal& a, const Signal& b)
{
    return binary(a, b, ipp::mul, "Signal *");
}

Signal operator/(const Signal& a, const Signal& b)
{
    return binary(a, b, ipp::div, "Signal /");
}

Signal operator*(const Signal& a, float value)
{
    Signal result(a.channels(), a.length());
    for (int c = 0; c < a.channels() && a.length() > 0; ++c)
    {
        ipp::mulScalar(a.channelData(c), value, result.mutableChannelData(c), a.length());
    }
    return result;
}

Signal operator*(float value, const Signal& a)
{
    return a * value;
}

Signal& operator+=(Signal& a, const Signal& b)
{
    return binaryInPlace(a, b, ipp::add, "Signal +=");
}

Signal& operator-=(Signal& a, const Signal& b)
{
    return binaryInPlace(a, b, ipp::sub, "Signal -=");
}

Signal& operator*=(Signal& a, const Signal& b)
{
    return binaryInPlace(a, b, ipp::mul, "Signal *=");
}

Signal& operator*=(Signal& a, float value)
{
    for (int c = 0; c < a.channels() && a.length() > 0; ++c)
    {
        // Only the first channel's call can trigger the deep copy; after it the storage has one
        // owner.
        float* target = a.mutableChannelData(c);
        ipp::mulScalar(target, value, target, a.length());
    }
    return a;
}

Signal clamp(const Signal& a, float low, float high)
{
    Signal result(a.channels(), a.length());
    for (int c = 0; c < a.channels() && a.length() > 0; ++c)
    {
        ipp::clamp(a.channelData(c), result.mutableChannelData(c), low, high, a.length());
    }
    return result;
}

ComplexSignal polarToComplex(const Signal& magnitude, const Signal& phaseSignal)
{
    // magnitude sets the shape, so only the phases need checking.
    requireCovers(phaseSignal, magnitude, "polarToComplex");
    ComplexSignal result(magnitude.channels(), magnitude.length());
    for (int c = 0; c < magnitude.channels() && magnitude.length() > 0; ++c)
    {
        ipp::polarToCart(magnitude.channelData(c), phaseSignal.channelData(c),
                         result.mutableChannelData(c), magnitude.length());
    }
    return result;
}

Signal phase(const ComplexSignal& spectrum)
{
    Signal result(spectrum.channels(), spectrum.length());
    for (int c = 0; c < spectrum.channels() && spectrum.length() > 0; ++c)
    {
        ipp::phase(spectrum.channelData(c), result.mutableChannelData(c), spectrum.length());
    }
    return result;
}

ComplexSignal toComplex(const Signal& a)
{
    ComplexSignal result(a.channels(), a.length());
    for (int c = 0; c < a.channels() && a.length() > 0; ++c)
    {
        ipp::realToComplex(a.channelData(c), result.mutableChannelData(c), a.length());
    }
    return result;
}

DoubleSignal toDouble(const Signal& a)
{
    DoubleSignal result(a.channels(), a.length());
    for (int c = 0; c < a.channels() && a.length() > 0; ++c)
    {
        ipp::toDouble(a.channelData(c), result.mutableChannelData(c), a.length());
    }
    return result;
}

Signal toFloat(const DoubleSignal& a)
{
    Signal result(a.channels(), a.length());
    for (int c = 0; c < a.channels() && a.length() > 0; ++c)
    {
        ipp::toFloat(a.channelData(c), result.mutableChannelData(c), a.length());
    }
    return result;
}

Signal toneSignal(int channels, int length, double sampleRate, float magnitude, float frequency,
                  float& phaseValue)
{
    Signal result(channels, length);
    // Returns before the generator runs, leaving phaseValue unchanged.
    if (channels < 1 || length < 1)
    {
        return result;
    }
    float* first = result.mutableChannelData(0);
    // The generator takes cycles per sample, divided in double and then narrowed: 1000 Hz at 48000
    // Hz gives about 0.02083. It runs once, so phaseValue advances by one block however many
    // channels there are.
    ipp::tone(magnitude, static_cast<float>(frequency / sampleRate), phaseValue, first, length);
    for (int c = 1; c < channels; ++c)
    {
        // first stays valid across these calls because result is the storage's only owner and is
        // never moved to a copy.
        ipp::copy(first, result.mutableChannelData(c), length);
    }
    return result;
}

void raisedCosineRampInto(float* dst, int length, float from, float to)
{
    if (length <= 0)
        return;
    // Signed half of the step: positive for a rising ramp, negative for a falling one.
    const float c = (to - from) * 0.5f;
    float startPhase = std::numbers::pi_v<float>;
    // 0.5 / length cycles per sample spans half a period over the block, and starting at pi turns
    // the cosine into -cos(pi n / length). The magnitude must not be negative, hence fabs; the
    // direction is restored below. The phase is a local because the generator updates it.
    ipp::tone(std::fabs(c), 0.5f / static_cast<float>(length), startPhase, dst, length);
    const float offset = c + from;
    // From 0 to 1 over 4 samples, the tone is -0.5, -0.354, 0, 0.354 and the offset 0.5, giving 0,
    // 0.146, 0.5, 0.854. From 1 to 0 the tone and offset are the same, and subtracting gives 1,
    // 0.854, 0.5, 0.146. Equal ends take the else branch with a zero tone, leaving a constant.
    if (c > 0.0f)
    {
        for (int n = 0; n < length; ++n)
            dst[n] = offset + dst[n];
    }
    else
    {
        for (int n = 0; n < length; ++n)
            dst[n] = offset - dst[n];
    }
}

Signal raisedCosineRamp(int channels, int length, float from, float to)
{
    Signal ramp(channels, length);
    if (channels > 0 && length > 0)
    {
        float* first = ramp.mutableChannelData(0);
        raisedCosineRampInto(first, length, from, to);
        for (int k = 1; k < channels; ++k)
            ipp::copy(first, ramp.mutableChannelData(k), length);
    }
    return ramp;
}

} // namespace vorn::audio
