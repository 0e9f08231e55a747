// One recursive filter run over every channel of a Signal, one kit state per channel; takes new
// coefficients without losing its state when the order is unchanged.
#pragma once

#include "reverb/dsp/IirCoefficients.h"
#include "reverb/dsp/Signal.h"

#include "platform/ipp/Ipp.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace vorn::audio
{

// T is float or double (the sample type of the Signals filtered; the float filter computes in
// double inside the kit). Not safe for concurrent use.
template <typename T> class IirFilter
{
public:
    using SignalType = BasicSignal<T>;

    IirFilter() = default;
    IirFilter(const IirFilter&) = delete;
    IirFilter& operator=(const IirFilter&) = delete;
    IirFilter(IirFilter&&) noexcept = default;
    IirFilter& operator=(IirFilter&&) noexcept = default;
    ~IirFilter() = default;

    // (Re)builds every channel's state with a zero delay line. The coefficient vectors must have
    // one size of at least 2 (std::invalid_argument otherwise); a0 = 0 raises the kit's error.
    void init(int channels, const IirCoefficients& c);

    // New coefficients. With the same order and channel count the delay lines carry on, so a
    // moving cut-off or gain keeps ringing smoothly; otherwise as init (from silence).
    void setCoefficients(int channels, const IirCoefficients& c);

    // Filters channel k of `in` into channel k of `out` for every channel of the filter,
    // in.length() samples; `out` is made unique first. Both must have at least channels()
    // channels and `out` at least in.length() samples (std::invalid_argument otherwise). Does
    // nothing before init. `in` and `out` may be the same Signal.
    void process(const SignalType& in, SignalType& out);

    // A new Signal of channels() x in.length().
    SignalType process(const SignalType& in) requires std::is_same_v<T, double>;

    // Every delay line set to zero; the coefficients stay.
    void reset() requires std::is_same_v<T, float>;

    int channels() const { return channelCount; }
    int order() const { return filterOrder; }
    const IirCoefficients& coefficients() const { return current; }

private:
    struct KitFree
    {
        void operator()(Ipp8u* p) const { ippsFree(p); }
    };
    using KitBuffer = std::unique_ptr<Ipp8u, KitFree>;
    using State = std::conditional_t<std::is_same_v<T, float>, IppsIIRState_32f, IppsIIRState_64f>;

    std::vector<T> taps(const IirCoefficients& c) const;
    void initState(int channel, const std::vector<T>& taps, const T* delayLine);

    IirCoefficients current;
    std::vector<State*> states;
    std::vector<KitBuffer> buffers;
    int filterOrder = 0;
    int channelCount = 0;
    // Delay lines while they are saved or set: channels x order.
    SignalType history;
};

extern template class IirFilter<float>;
extern template class IirFilter<double>;

} // namespace vorn::audio
