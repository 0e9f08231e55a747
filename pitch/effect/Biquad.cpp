// Biquad low pass.
#include "pitch/effect/Biquad.h"

#include <cmath>
#include <numbers>

void Biquad::setRate(double newRate)
{
    rate = newRate;
}

void Biquad::lowPass(double f)
{
    const double lowest = 1.0;
    const double highest = 0.45 * rate;
    if (!(f > lowest))
        f = lowest; // also NaN
    if (f > highest)
        f = highest;
    const double w = 2.0 * std::numbers::pi * f / rate;
    const double c = std::cos(w);
    const double d = 0.7062687723113772 * std::sin(w);
    const double e = 1.0 / (1.0 + d);
    // The three b terms add up to 1 + a1 + a2, so the gain at 0 Hz is 1. The filter's state is
    // left alone.
    b0 = b2 = (1.0 - c) * e / 2.0;
    b1 = (1.0 - c) * e;
    a1 = -2.0 * c * e;
    a2 = (1.0 - d) * e;
}
