// Banks of independent recursive filters of one order, one per lane, stepped together sample by
// sample so that the lanes' recurrences overlap instead of waiting on each other.
#pragma once

#include "reverb/dsp/IirCoefficients.h"

#include <vector>

namespace vorn::audio
{

// With float taps every lane computes what an IirFilter<float> with the same coefficients
// computes, bit for bit: taps rounded to float, then divided by a0 and run in double (transposed
// direct form II), the state rounded to float when the coefficients change. With double taps
// only the samples are rounded: for filters whose poles sit so close to the unit circle that
// float taps would move them onto or past it. Not safe for concurrent use.
class IirBank
{
public:
    enum class Taps
    {
        Float,
        Double
    };

    // `lanes` filters of order 1 or 2 (std::invalid_argument otherwise), each passing its input
    // with zero state until it gets coefficients. Allocates.
    void configure(int lanes, int order, Taps taps = Taps::Float);

    // Coefficients of one lane, of the bank's order (std::invalid_argument otherwise; a0 = 0
    // raises the kit's division error). The lane's state carries on.
    void setCoefficients(int lane, const IirCoefficients& c);

    // Every lane's state to zero; the coefficients stay.
    void reset();

    // Filters `count` lanes from `first` in place, n samples each: data[k] holds the samples of
    // lane first + k. Allocates nothing.
    void process(float* const* data, int first, int count, int n);

    // The same with plain loops, one lane after another within each sample: the reference the
    // fast path is compared with.
    void processPlain(float* const* data, int first, int count, int n);

    // The same from in[k] times gains[k] (the product in float, as a separate pass would round
    // it) into out[k]; in[k] may be out[k]. Allocates nothing.
    void processScaled(const float* const* in, const float* gains, float* const* out, int first,
                       int count, int n);
    void processScaledPlain(const float* const* in, const float* gains, float* const* out,
                            int first, int count, int n);

    int lanes() const { return laneCount; }
    int order() const { return filterOrder; }

private:
    void run(const float* const* in, const float* gains, float* const* out, int first, int count,
             int n, bool fast);

    int laneCount = 0;
    int filterOrder = 1;
    Taps precision = Taps::Float;
    // Per lane, normalised by a0: b0, b1, b2, a1, a2; state z0, z1.
    std::vector<double> b0, b1, b2, a1, a2, z0, z1;
};

} // namespace vorn::audio
