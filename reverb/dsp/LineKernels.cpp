// Inner loops of the line network. The AVX2 functions carry their own target attribute, use no
// library templates and no fused multiply-adds, so they round exactly as the plain loops.
#include "reverb/dsp/LineKernels.h"

#include "platform/ipp/IppCodePath.h"

#include <immintrin.h>

// Enables AVX2 for the marked functions alone, so they must be reached only after the code path
// has been checked. The attribute names avx2 and not fma, in keeping with the separate multiplies
// and adds below.
#define VORN_AVX2 __attribute__((target("avx2")))

namespace vorn::audio::lines
{
namespace
{

bool fastPath()
{
    return vorn::ipp::codePath() == vorn::ipp::CodePath::Avx2Fma;
}

// The two shares add up to 1, so a line whose exchanged and own inputs are the same signal, as
// with one channel, takes that input at full level.
constexpr float ownShare = 0.65f;
constexpr float exchangedShare = 0.35f;

VORN_AVX2 void scaleAvx(const float* src, float gain, float* dst, int n)
{
    const __m256 g = _mm256_set1_ps(gain);
    int t = 0;
    // Whole groups of eight go first, the rest singly: n = 20 takes two vectors and then samples
    // 16 to 19. Loads and stores are the unaligned kind because a ring can be read from any
    // position.
    for (; t + 8 <= n; t += 8)
        _mm256_storeu_ps(dst + t, _mm256_mul_ps(_mm256_loadu_ps(src + t), g));
    for (; t < n; ++t)
        dst[t] = src[t] * gain;
}

// One stage on registers: (a, b) -> (a + b, a - b) for every pair at distance e.
VORN_AVX2 inline void stage(__m256* v, int e)
{
    // b steps over blocks of 2e registers and j over the first half of each: e = 4 pairs 0-4, 1-5,
    // 2-6 and 3-7, then 8-12 to 11-15. e must be 1, 2, 4 or 8 to stay inside the sixteen.
    for (int b = 0; b < 16; b += 2 * e)
        for (int j = b; j < b + e; ++j)
        {
            const __m256 a = v[j];
            const __m256 c = v[j + e];
            v[j] = _mm256_add_ps(a, c);
            v[j + e] = _mm256_sub_ps(a, c);
        }
}

VORN_AVX2 void butterflyAvx(float* const* lanes, int n)
{
    int t = 0;
    for (; t + 8 <= n; t += 8)
    {
        // All four stages run on eight samples of every lane before anything is stored, so each
        // lane is loaded and stored once per group.
        __m256 v[16];
        for (int k = 0; k < 16; ++k)
            v[k] = _mm256_loadu_ps(lanes[k] + t);
        stage(v, 1);
        stage(v, 2);
        stage(v, 4);
        stage(v, 8);
        for (int k = 0; k < 16; ++k)
            _mm256_storeu_ps(lanes[k] + t, v[k]);
    }
    // The remaining samples go through the same stages in the same order, which keeps their
    // rounding equal to that of the vector part.
    for (; t < n; ++t)
    {
        float v[16];
        for (int k = 0; k < 16; ++k)
            v[k] = lanes[k][t];
        for (int e = 1; e < 16; e *= 2)
            for (int b = 0; b < 16; b += 2 * e)
                for (int j = b; j < b + e; ++j)
                {
                    const float a = v[j];
                    const float c = v[j + e];
                    v[j] = a + c;
                    v[j + e] = a - c;
                }
        for (int k = 0; k < 16; ++k)
            lanes[k][t] = v[k];
    }
}

// Shared body of the two feedback kernels below; being inline, it lets the many-lane version avoid
// a call per lane.
VORN_AVX2 inline void feedbackAvxInline(const float* source, const float* line, const float* own,
                                        float* dst, int n)
{
    const __m256 a = _mm256_set1_ps(exchangedShare);
    const __m256 b = _mm256_set1_ps(ownShare);
    int t = 0;
    for (; t + 8 <= n; t += 8)
    {
        // The exchanged input and the line are summed first and the own input is added last. Float
        // addition is not associative, so another grouping could break bit equality with
        // feedbackPlain.
        const __m256 s =
            _mm256_add_ps(_mm256_mul_ps(a, _mm256_loadu_ps(source + t)), _mm256_loadu_ps(line + t));
        _mm256_storeu_ps(dst + t, _mm256_add_ps(s, _mm256_mul_ps(b, _mm256_loadu_ps(own + t))));
    }
    for (; t < n; ++t)
        dst[t] = (exchangedShare * source[t] + line[t]) + ownShare * own[t];
}

VORN_AVX2 void feedbackAvx(const float* source, const float* line, const float* own, float* dst,
                           int n)
{
    feedbackAvxInline(source, line, own, dst, n);
}

VORN_AVX2 void feedbackLanesAvx(const float* const* source, const float* const* line,
                                const float* const* own, float* const* dst, int count, int n)
{
    // Entries from count on are not read; LineNetwork leaves them uninitialised, and count may be
    // 0.
    for (int l = 0; l < count; ++l)
        feedbackAvxInline(source[l], line[l], own[l], dst[l], n);
}

} // namespace

void scalePlain(const float* src, float gain, float* dst, int n)
{
    for (int t = 0; t < n; ++t)
        dst[t] = src[t] * gain;
}

void butterflyPlain(float* const* lanes, int n)
{
    // Here the samples form the innermost loop, unlike in butterflyAvx. Samples do not depend on
    // each other, so each still sees the same sums and differences in the same order.
    for (int e = 1; e < 16; e *= 2)
        for (int b = 0; b < 16; b += 2 * e)
            for (int j = b; j < b + e; ++j)
            {
                float* p = lanes[j];
                float* q = lanes[j + e];
                for (int t = 0; t < n; ++t)
                {
                    // Both old values are needed for both results, so they are read before either
                    // lane is overwritten.
                    const float x = p[t];
                    const float y = q[t];
                    p[t] = x + y;
                    q[t] = x - y;
                }
            }
}

void feedbackPlain(const float* source, const float* line, const float* own, float* dst, int n)
{
    for (int t = 0; t < n; ++t)
        dst[t] = (exchangedShare * source[t] + line[t]) + ownShare * own[t];
}

void feedbackLanesPlain(const float* const* source, const float* const* line,
                        const float* const* own, float* const* dst, int count, int n)
{
    for (int l = 0; l < count; ++l)
        feedbackPlain(source[l], line[l], own[l], dst[l], n);
}

const Kernels& plainKernels()
{
    static const Kernels plain{scalePlain, butterflyPlain, feedbackPlain, feedbackLanesPlain};
    return plain;
}

const Kernels& kernels()
{
    static const Kernels fast{scaleAvx, butterflyAvx, feedbackAvx, feedbackLanesAvx};
    // The table is fixed but the code path is asked on every call. Building the table only takes
    // the AVX2 functions' addresses; none runs unless fastPath() holds.
    return fastPath() ? fast : plainKernels();
}

void scale(const float* src, float gain, float* dst, int n)
{
    // Looks the table up on each call; a loop over many lanes should hold the reference from
    // kernels() instead, as LineNetwork::processLines does.
    kernels().scale(src, gain, dst, n);
}

void butterfly(float* const* lanes, int n)
{
    kernels().butterfly(lanes, n);
}

void feedback(const float* source, const float* line, const float* own, float* dst, int n)
{
    kernels().feedback(source, line, own, dst, n);
}

void feedbackLanes(const float* const* source, const float* const* line, const float* const* own,
                   float* const* dst, int count, int n)
{
    kernels().feedbackLanes(source, line, own, dst, count, n);
}

} // namespace vorn::audio::lines
