// Small level and size conversions shared across the signal-processing library.
#include "reverb/dsp/LevelHelpers.h"

#include <cmath>
#include <cstdlib>

namespace vorn::audio
{

int nextPowerOfTwo(int n)
{
    int b = 1;
    while (b < n)
        b *= 2;
    return b;
}

int nearestPowerOfTwo(int n)
{
    const int b = nextPowerOfTwo(n);
    const int half = b / 2;
    // For n = 100 the candidates are 128 and 64, at distances 28 and 36, so 128 wins. The strict
    // comparison sends ties to half.
    if (std::abs(b - n) < std::abs(half - n))
        return b;
    return half;
}

int integerLog2(int n)
{
    int order = 0;
    while (n > 1)
    {
        n /= 2;
        ++order;
    }
    return order;
}

float gainToDb(float gain)
{
    return 20.0f * std::log10(gain);
}

float dbToGain(float dB)
{
    return std::pow(10.0f, dB / 20.0f);
}

float decayGain(float T, float t)
{
    // 1000 is 60 dB as a gain, so t = T / 2 gives about 0.0316, or -30 dB.
    return std::pow(1000.0f, -t / T);
}

} // namespace vorn::audio
