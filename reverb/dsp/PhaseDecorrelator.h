// Flat-magnitude phase spectra whose impulse responses are concentrated in a short, decaying
// window: they give each output channel of the reverb's equaliser its own phases.
#pragma once

#include "reverb/dsp/Fft.h"
#include "reverb/dsp/Signal.h"
#include "reverb/dsp/SignalFormat.h"

namespace vorn::audio
{

// Not safe for concurrent use (the transforms share one Fft); the engine serialises its users.
class PhaseDecorrelator
{
public:
    // Iterations of the alternating projection between flat magnitude and the time window.
    static constexpr int iterations = 128;

    // One phase spectrum per channel of `format`, for responses of duration x sampleRate samples
    // (seconds). The envelope falls linearly from 1 + 2 slope to 1 across the window. The
    // transform size is the smallest power of two not below twice the response length.
    void prepare(const SignalFormat& format, float duration, float slope);

    // One response of length() samples per stored channel: `magnitudes` (mono, binCount()
    // linear values from 0 Hz to Nyquist) with each channel's phases. The empty Signal before
    // prepare.
    Signal impulseResponse(const Signal& magnitudes);

    // Bins of each phase spectrum (transform size / 2 + 1); 0 before prepare.
    int binCount() const { return phases.length(); }
    // Samples of each response.
    int length() const { return responseLength; }
    // Transform size.
    int transformSize() const { return points; }
    // channels x binCount() phases in radians.
    const Signal& phaseSpectra() const { return phases; }

    // Every bin replaced by the unit-magnitude value of the same phase (1 for a zero bin): the
    // projection step, equal to polarToComplex(1, phase(spectrum)) without the trigonometry.
    static void normalizeMagnitudes(ComplexSignal& spectrum);

private:
    int responseLength = 0;
    int points = 0;
    Fft fft;
    Signal phases;
    // Every channel holds the same phases (computed once).
    bool samePhases = false;
};

} // namespace vorn::audio
