// Target magnitude curves over a vector of frequencies, for equaliser and response design.
#pragma once

#include "reverb/dsp/Signal.h"

#include <vector>

namespace vorn::audio
{

// Every designer returns a mono Signal with one linear magnitude per entry of `frequencies`
// (Hz), computed in float. Bandwidths are in octaves. A skirt `slope` is an order: the skirt
// falls by 6 x slope dB per octave; the `order` of the bell and band shapes makes their skirts
// fall by 3 x order dB per octave far from the centre.

// Bell of gainDb at `centre`; a cut is the exact inverse of the boost of the same size.
Signal peakMagnitude(const std::vector<float>& frequencies, float gainDb, float centre,
                     float bandwidth, float order);

// 1 at `centre`, falling away on both sides.
Signal bandPassMagnitude(const std::vector<float>& frequencies, float centre, float bandwidth,
                         float order);

// 1 - bandPassMagnitude.
Signal bandStopMagnitude(const std::vector<float>& frequencies, float centre, float bandwidth,
                         float order);

// High-pass of the given slope; resonanceDb 0 is Butterworth-like (0.7071 at the corner);
// frequencies <= 0 give 0.
Signal highPassMagnitude(const std::vector<float>& frequencies, float corner, float slope,
                         float resonanceDb);

// Low-pass counterpart of highPassMagnitude.
Signal lowPassMagnitude(const std::vector<float>& frequencies, float corner, float slope,
                        float resonanceDb);

// Shelf from 1 below the corner to 10^(gainDb/20) above it; extraDb >= 0 lifts the overshoot
// near the corner by up to that many dB.
Signal highShelfMagnitude(const std::vector<float>& frequencies, float gainDb, float corner,
                          float slope, float extraDb);

// Shelf from 10^(gainDb/20) below the corner to 1 above it.
Signal lowShelfMagnitude(const std::vector<float>& frequencies, float gainDb, float corner,
                         float slope, float extraDb);

} // namespace vorn::audio
