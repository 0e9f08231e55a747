// Small level and size conversions shared across the signal-processing library.
#pragma once

namespace vorn::audio
{

// Smallest power of two >= n; 1 for n <= 1. n must not exceed 2^30.
int nextPowerOfTwo(int n);

// The power of two closest to n; a tie gives the lower one (96 -> 64).
int nearestPowerOfTwo(int n);

// floor(log2 n) for n >= 1; 0 for n <= 0.
int integerLog2(int n);

// 20 log10(gain).
float gainToDb(float gain);

// 10^(dB / 20).
float dbToGain(float dB);

// Gain after time t of a decay that falls by 60 dB in time T (same units): 1000^(-t / T).
float decayGain(float T, float t);

} // namespace vorn::audio
