// Inner loops of the reverb's line network: line gain, the 16-point butterfly across the
// lines and the feedback sum, each with a plain path and an AVX2 path of identical arithmetic.
#pragma once

namespace vorn::audio::lines
{

// dst[t] = src[t] x gain, t < n.
void scale(const float* src, float gain, float* dst, int n);

// The unnormalised 16-point Walsh-Hadamard transform across lanes[0 .. 15], in place, n
// samples: for e = 1, 2, 4, 8 every pair (j, j + e) of each block of 2e lines becomes
// (L[j] + L[j + e], L[j] - L[j + e]).
void butterfly(float* const* lanes, int n);

// dst[t] = (0.35 source[t] + line[t]) + 0.65 own[t], t < n: a line's input from the butterfly's
// output and the network's input.
void feedback(const float* source, const float* line, const float* own, float* dst, int n);

// feedback over `count` lanes at once: lane l reads source[l], line[l] and own[l] and writes
// dst[l].
void feedbackLanes(const float* const* source, const float* const* line, const float* const* own,
                   float* const* dst, int count, int n);

// The kernels of the kit's present code path, chosen once (for loops over many lines).
struct Kernels
{
    void (*scale)(const float* src, float gain, float* dst, int n);
    void (*butterfly)(float* const* lanes, int n);
    void (*feedback)(const float* source, const float* line, const float* own, float* dst, int n);
    void (*feedbackLanes)(const float* const* source, const float* const* line,
                          const float* const* own, float* const* dst, int count, int n);
};
const Kernels& kernels();
// The plain loops'.
const Kernels& plainKernels();

// The same with plain loops, whatever the code path (the reference of the tests).
void scalePlain(const float* src, float gain, float* dst, int n);
void butterflyPlain(float* const* lanes, int n);
void feedbackPlain(const float* source, const float* line, const float* own, float* dst, int n);
void feedbackLanesPlain(const float* const* source, const float* const* line,
                        const float* const* own, float* const* dst, int count, int n);

} // namespace vorn::audio::lines
