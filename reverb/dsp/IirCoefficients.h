// Recursive-filter coefficients and the designers of the shapes the library uses.
#pragma once

#include <vector>

namespace vorn::audio
{

// H(z) = (b0 + b1 z^-1 + ... + bN z^-N) / (a0 + a1 z^-1 + ... + aN z^-N), unnormalised
// (a0 need not be 1). Both vectors hold N + 1 values.
struct IirCoefficients
{
    std::vector<double> numerator;
    std::vector<double> denominator;
};

// y[n] = (1 - p) x[n] + p y[n - 1]: unity gain at DC; p = 0 passes the input unchanged.
IirCoefficients onePoleLowpass(double p);

// Second-order high shelf (audio-EQ cookbook, shelf slope 1). `gain` is the linear gain above
// `frequency` (Hz); 1 below it.
IirCoefficients highShelf(double frequency, double gain, double sampleRate);

// Second-order Butterworth lowpass (cookbook, Q = 1/sqrt 2) with its -3 dB point at `frequency`.
IirCoefficients butterworthLowpass(double frequency, double sampleRate);

} // namespace vorn::audio
