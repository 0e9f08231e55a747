// Multichannel blocks of samples with shared, copy-on-write storage, and the operations on them.
#pragma once

#include <complex>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorn::audio
{

// Sample storage: one 64-byte aligned buffer of `length` elements per channel. A buffer that
// could not be allocated is a null pointer; the first operation on it raises the kit's
// null-pointer error. T is float, std::complex<float> or double.
template <typename T> class SignalData
{
public:
    // Allocates without initialising. Raises std::invalid_argument for a negative shape or a
    // channel buffer above 2^31 - 1 bytes.
    SignalData(int channels, int length);
    // Same shape, every channel copied.
    SignalData(const SignalData& other);
    SignalData& operator=(const SignalData&) = delete;
    ~SignalData();

    int channels() const { return static_cast<int>(buffers.size()); }
    int length() const { return samples; }
    // Channel c's buffer (0 <= c < channels(); may be null after an allocation failure).
    T* channel(int c) const { return buffers[static_cast<std::size_t>(c)]; }

private:
    int samples = 0;
    std::vector<T*> buffers;
};

// A multichannel block with value semantics. Copies share the data; every writing operation
// first calls makeUnique, which gives this Signal a deep copy when the data is shared. Not
// safe for concurrent use; Signals sharing data may live on different threads as long as each
// writes only after makeUnique.
//
// Shapes: an operation loops over the channels and length of the Signal named first (or this
// Signal); every other argument must have at least as many channels and samples, otherwise
// std::invalid_argument is raised before anything is written. Zero-length operations do
// nothing (except max, which raises the kit's size error). Kit failures raise
// std::runtime_error("IPP exception: ...").
template <typename T> class BasicSignal
{
public:
    using Sample = T;

    // The empty Signal: 0 channels, length 0, no data.
    BasicSignal() = default;
    // Allocated, contents undefined.
    BasicSignal(int channels, int length);
    // Allocated and filled with value.
    BasicSignal(int channels, int length, T value);

    // Copies share the data. A moved-from Signal is the empty Signal.
    BasicSignal(const BasicSignal&) = default;
    BasicSignal& operator=(const BasicSignal&) = default;
    BasicSignal(BasicSignal&& other) noexcept
        : channelCount(std::exchange(other.channelCount, 0)),
          sampleCount(std::exchange(other.sampleCount, 0)), data(std::move(other.data))
    {
    }
    BasicSignal& operator=(BasicSignal&& other) noexcept
    {
        if (this != &other)
        {
            channelCount = std::exchange(other.channelCount, 0);
            sampleCount = std::exchange(other.sampleCount, 0);
            data = std::move(other.data);
        }
        return *this;
    }
    ~BasicSignal() = default;

    int channels() const { return channelCount; }
    int length() const { return sampleCount; }
    // True when there is no data or the length is 0.
    bool isEmpty() const { return data == nullptr || sampleCount == 0; }

    // Read access to channel c (0 <= c < channels()).
    const T* channelData(int c) const
    {
        if (c < 0 || c >= channelCount) [[unlikely]]
            indexError("Signal::channelData");
        return data->channel(c);
    }
    // Write access to channel c: makes the data unique first.
    T* mutableChannelData(int c)
    {
        if (c < 0 || c >= channelCount) [[unlikely]]
            indexError("Signal::mutableChannelData");
        makeUnique();
        return data->channel(c);
    }

    // Gives this Signal its own copy of the data when it is shared.
    void makeUnique()
    {
        if (data != nullptr && data.use_count() > 1) [[unlikely]]
            copyData();
    }
    // True when both Signals use the same storage.
    bool sharesDataWith(const BasicSignal& other) const
    {
        return data != nullptr && data == other.data;
    }
    // Storage of this Signal (null for the empty Signal); its length may exceed length().
    const SignalData<T>* storage() const { return data.get(); }

    // Every channel zeroed.
    void clear();
    // Samples [begin, end) of every channel set to value; end -1 means length().
    void fill(T value, int begin = 0, int end = -1);
    // Keeps the storage when it has at least that many channels and samples (its contents
    // survive), else allocates new uninitialised storage; then sets the shape.
    void reserve(int channels, int length);
    // This Signal's samples (its own shape) replaced by source's.
    void copyFrom(const BasicSignal& source);
    // For every channel of this Signal, source samples [sourceBegin, sourceEnd) copied to
    // destOffset. Raises std::invalid_argument when either range leaves its Signal.
    void write(int destOffset, const BasicSignal& source, int sourceBegin, int sourceEnd);
    // The whole of source copied to destOffset.
    void write(int destOffset, const BasicSignal& source);

    // New Signal, same channels, `length` samples from begin.
    BasicSignal slice(int begin, int length) const;
    // New mono Signal holding channel index.
    BasicSignal channel(int index) const;
    // New Signal of n channels, each a copy of channel 0.
    BasicSignal replicate(int n) const;

    // Largest sample over all channels, signed. Raises the kit's size error for length 0 and
    // std::invalid_argument for 0 channels. Defined for float Signals only.
    T max() const;

private:
    void checkSource(const BasicSignal& source, const char* operation) const;
    [[noreturn]] static void indexError(const char* operation);
    void copyData();

    int channelCount = 0;
    int sampleCount = 0;
    std::shared_ptr<SignalData<T>> data;
};

template <> float BasicSignal<float>::max() const;

using Signal = BasicSignal<float>;
using ComplexSignal = BasicSignal<std::complex<float>>;
using DoubleSignal = BasicSignal<double>;

extern template class SignalData<float>;
extern template class SignalData<std::complex<float>>;
extern template class SignalData<double>;
extern template class BasicSignal<float>;
extern template class BasicSignal<std::complex<float>>;
extern template class BasicSignal<double>;

// New Signal of a's channels and a.length() + b.length() samples: a, then b.
template <typename T> BasicSignal<T> concatenate(const BasicSignal<T>& a, const BasicSignal<T>& b);

// Element-wise, new Signals of a's shape.
Signal operator+(const Signal& a, const Signal& b);
Signal operator-(const Signal& a, const Signal& b);
Signal operator*(const Signal& a, const Signal& b);
Signal operator/(const Signal& a, const Signal& b); // a zero divisor gives IEEE results
Signal operator*(const Signal& a, float value);
Signal operator*(float value, const Signal& a);
Signal& operator+=(Signal& a, const Signal& b);
Signal& operator-=(Signal& a, const Signal& b);
Signal& operator*=(Signal& a, const Signal& b);
Signal& operator*=(Signal& a, float value);

// New Signal limited to [low, high] (low <= high).
Signal clamp(const Signal& a, float low, float high);
// New complex Signal of magnitude's shape from magnitudes and phases (radians).
ComplexSignal polarToComplex(const Signal& magnitude, const Signal& phase);
// New Signal of the phases atan2(imaginary, real).
Signal phase(const ComplexSignal& spectrum);
// New complex Signal, imaginary part 0.
ComplexSignal toComplex(const Signal& a);
DoubleSignal toDouble(const Signal& a);
Signal toFloat(const DoubleSignal& a);

// New Signal: channel 0 = magnitude x cos(2 pi (frequency / sampleRate) n + phase), copied to
// the other channels; phase (radians, [0, 2 pi)) is carried on. A magnitude not above 0 gives
// zeros.
Signal toneSignal(int channels, int length, double sampleRate, float magnitude, float frequency,
                  float& phase);

// New Signal whose every channel is (from + to)/2 - ((to - from)/2) cos(pi n / length) for
// n = 0 .. length - 1: `from` at n = 0, approaching `to` at the end. A one-sample ramp with
// from != to raises the kit's tone-frequency error; callers switch straight to the new value
// for blocks shorter than 2 samples.
Signal raisedCosineRamp(int channels, int length, float from, float to);
// One channel of that ramp into dst (length samples), allocating nothing.
void raisedCosineRampInto(float* dst, int length, float from, float to);

} // namespace vorn::audio
