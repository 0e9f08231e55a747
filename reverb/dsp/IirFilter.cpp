// One recursive filter run over every channel of a Signal, one kit state per channel.
#include "reverb/dsp/IirFilter.h"

#include "reverb/dsp/IppStartup.h"
#include "reverb/dsp/IppWrappers.h"

#include <stdexcept>

namespace vorn::audio
{

namespace
{

// The kit's entry points by sample type.
template <typename T> struct IirKit;

template <> struct IirKit<float>
{
    static IppStatus stateSize(int order, int* size)
    {
        return ippsIIRGetStateSize_32f(order, size);
    }
    static IppStatus init(IppsIIRState_32f** s, const float* taps, int order, const float* dly,
                          Ipp8u* buf)
    {
        return ippsIIRInit_32f(s, taps, order, dly, buf);
    }
    static IppStatus run(const float* src, float* dst, int n, IppsIIRState_32f* s)
    {
        return ippsIIR_32f(src, dst, n, s);
    }
    static IppStatus getDelay(const IppsIIRState_32f* s, float* dly)
    {
        return ippsIIRGetDlyLine_32f(s, dly);
    }
    static IppStatus setDelay(IppsIIRState_32f* s, const float* dly)
    {
        return ippsIIRSetDlyLine_32f(s, dly);
    }
};

template <> struct IirKit<double>
{
    static IppStatus stateSize(int order, int* size)
    {
        return ippsIIRGetStateSize_64f(order, size);
    }
    static IppStatus init(IppsIIRState_64f** s, const double* taps, int order, const double* dly,
                          Ipp8u* buf)
    {
        return ippsIIRInit_64f(s, taps, order, dly, buf);
    }
    static IppStatus run(const double* src, double* dst, int n, IppsIIRState_64f* s)
    {
        return ippsIIR_64f(src, dst, n, s);
    }
    static IppStatus getDelay(const IppsIIRState_64f* s, double* dly)
    {
        return ippsIIRGetDlyLine_64f(s, dly);
    }
    static IppStatus setDelay(IppsIIRState_64f* s, const double* dly)
    {
        return ippsIIRSetDlyLine_64f(s, dly);
    }
};

// Two values are the least that make a recursion, order 1. A zero a0 is not caught here but by the
// kit when a state is built.
void checkCoefficients(const IirCoefficients& c)
{
    if (c.numerator.size() != c.denominator.size() || c.numerator.size() < 2)
        throw std::invalid_argument(
            "IirFilter: numerator and denominator need one size of at least 2");
}

} // namespace

// For float this is where the double coefficients are rounded, before the kit normalises by a0;
// IirBank rounds in the same order to match.
template <typename T> std::vector<T> IirFilter<T>::taps(const IirCoefficients& c) const
{
    // All numerator coefficients, then all denominator coefficients.
    std::vector<T> result;
    result.reserve(c.numerator.size() * 2);
    for (const double b : c.numerator)
        result.push_back(static_cast<T>(b));
    for (const double a : c.denominator)
        result.push_back(static_cast<T>(a));
    return result;
}

// The kit builds the state inside the channel's buffer, so states[channel] only borrows memory
// that buffers owns. A null-free delay line of filterOrder values must be given.
template <typename T>
void IirFilter<T>::initState(int channel, const std::vector<T>& t, const T* delayLine)
{
    State* made = nullptr;
    ipp::check(IirKit<T>::init(&made, t.data(), filterOrder, delayLine,
                               buffers[static_cast<std::size_t>(channel)].get()));
    states[static_cast<std::size_t>(channel)] = made;
}

template <typename T> void IirFilter<T>::init(int channels, const IirCoefficients& c)
{
    checkCoefficients(c);
    if (channels < 0)
        throw std::invalid_argument("IirFilter::init: negative channel count");
    IppStartup::ensure();
    states.clear();
    buffers.clear();
    // Stays 0 until every state is built: if a kit call raises on the way, process does nothing
    // and the next setCoefficients starts again from here.
    channelCount = 0;
    // Three coefficients make order 2, with two delay values per channel.
    filterOrder = static_cast<int>(c.numerator.size()) - 1;
    history = SignalType(channels, filterOrder, T(0));
    const std::vector<T> t = taps(c);
    int size = 0;
    // The size depends on order and sample type alone, so one query serves every channel, and
    // setCoefficients can rebuild in the same buffers while the order holds.
    ipp::check(IirKit<T>::stateSize(filterOrder, &size));
    states.assign(static_cast<std::size_t>(channels), nullptr);
    for (int k = 0; k < channels; ++k)
        buffers.emplace_back(ippsMalloc_8u(size));
    for (int k = 0; k < channels; ++k)
        initState(k, t, history.channelData(k));
    current = c;
    channelCount = channels;
}

template <typename T> void IirFilter<T>::setCoefficients(int channels, const IirCoefficients& c)
{
    checkCoefficients(c);
    // A count of 0 also covers a filter that was never set up or whose init failed, where there
    // are no delay lines to carry over.
    if (static_cast<int>(c.numerator.size()) - 1 != filterOrder || channels != channelCount ||
        channelCount == 0)
    {
        init(channels, c);
        return;
    }
    const std::vector<T> t = taps(c);
    for (int k = 0; k < channelCount; ++k)
    {
        T* line = history.mutableChannelData(k);
        // The old delay line must be read out before initState, which overwrites the same buffer.
        // In the float filter this passes through float values, so the state is rounded at each
        // coefficient change; IirBank::setCoefficients repeats that rounding.
        ipp::check(IirKit<T>::getDelay(states[static_cast<std::size_t>(k)], line));
        initState(k, t, line);
    }
    current = c;
}

// The kit states keep their delay lines between calls, so a signal fed in consecutive blocks is
// filtered as one run.
template <typename T> void IirFilter<T>::process(const SignalType& in, SignalType& out)
{
    const int length = in.length();
    // Comes before the size check, so an uninitialised filter or an empty input leaves out as it
    // is, whatever its size.
    if (channelCount == 0 || length == 0)
        return;
    if (in.channels() < channelCount || out.channels() < channelCount || out.length() < length)
        throw std::invalid_argument("IirFilter::process: signal smaller than the filter");
    for (int k = 0; k < channelCount; ++k)
    {
        // Taken before in.channelData: when in and out are the same Signal, making it unique may
        // move its samples, and a source pointer fetched earlier would be stale.
        T* dst = out.mutableChannelData(k);
        ipp::check(
            IirKit<T>::run(in.channelData(k), dst, length, states[static_cast<std::size_t>(k)]));
    }
}

// The result has the filter's channel count, not the input's: extra input channels are dropped,
// and too few raise the other overload's error.
template <typename T>
typename IirFilter<T>::SignalType
IirFilter<T>::process(const SignalType& in) requires std::is_same_v<T, double>
{
    SignalType out(channelCount, in.length());
    process(in, out);
    return out;
}

// history serves as the source of zeros here. Its contents need not survive, since setCoefficients
// refills it from the kit before use.
template <typename T> void IirFilter<T>::reset() requires std::is_same_v<T, float>
{
    if (channelCount == 0)
        return;
    history.clear();
    for (int k = 0; k < channelCount; ++k)
        ipp::check(
            IirKit<T>::setDelay(states[static_cast<std::size_t>(k)], history.channelData(k)));
}

// The member templates are defined only in this file and the header declares these two
// instantiations extern, so users link against them. Each leaves out the members whose requires
// clause it fails, such as reset for double.
template class IirFilter<float>;
template class IirFilter<double>;

} // namespace vorn::audio
