// Banks of first- or second-order recursive filters stepped across lanes; an AVX2 path runs
// four lanes per vector and several vectors per sample, with the plain path's operations in the
// same order (this file is built without floating-point contraction).
#include "reverb/dsp/IirBank.h"

#include "platform/ipp/IppCodePath.h"
#include "reverb/dsp/IppWrappers.h"

#include <immintrin.h>

#include <algorithm>
#include <stdexcept>

#define VORN_AVX2 __attribute__((target("avx2")))

namespace vorn::audio
{
namespace
{

struct Lanes
{
    const double* b0;
    const double* b1;
    const double* b2;
    const double* a1;
    const double* a2;
    double* z0;
    double* z1;
};

// Lane k reads in[k] (times gain[k] in float first, when there are gains) and writes out[k].
struct Io
{
    const float* const* in;
    const float* gain;
    float* const* out;

    Io lanes(int k) const { return {in + k, gain != nullptr ? gain + k : nullptr, out + k}; }
    // The lanes' input, in float, at sample t.
    float at(int k, int t) const { return gain != nullptr ? in[k][t] * gain[k] : in[k][t]; }
};

// The kit's float IIR, lane by lane within each sample.
template <int Order> void runPlain(const Lanes& s, const Io& io, int count, int n)
{
    for (int t = 0; t < n; ++t)
    {
        for (int k = 0; k < count; ++k)
        {
            const double x = static_cast<double>(io.at(k, t));
            const double y = s.b0[k] * x + s.z0[k];
            if constexpr (Order == 1)
            {
                s.z0[k] = s.b1[k] * x - s.a1[k] * y;
            }
            else
            {
                s.z0[k] = s.b1[k] * x - s.a1[k] * y + s.z1[k];
                s.z1[k] = s.b2[k] * x - s.a2[k] * y;
            }
            io.out[k][t] = static_cast<float>(y);
        }
    }
}

// V vectors of four lanes each (4 V lanes), all stepped within one pass over the samples.
template <int Order, int V> VORN_AVX2 void runVectors(const Lanes& s, const Io& io, int n)
{
    __m256d b0[V], b1[V], b2[V], a1[V], a2[V], z0[V], z1[V];
    for (int v = 0; v < V; ++v)
    {
        b0[v] = _mm256_loadu_pd(s.b0 + 4 * v);
        b1[v] = _mm256_loadu_pd(s.b1 + 4 * v);
        a1[v] = _mm256_loadu_pd(s.a1 + 4 * v);
        z0[v] = _mm256_loadu_pd(s.z0 + 4 * v);
        if constexpr (Order == 2)
        {
            b2[v] = _mm256_loadu_pd(s.b2 + 4 * v);
            a2[v] = _mm256_loadu_pd(s.a2 + 4 * v);
            z1[v] = _mm256_loadu_pd(s.z1 + 4 * v);
        }
    }
    for (int t = 0; t < n; ++t)
    {
        for (int v = 0; v < V; ++v)
        {
            const Io q = io.lanes(4 * v);
            const __m256d x =
                _mm256_cvtps_pd(_mm_setr_ps(q.at(0, t), q.at(1, t), q.at(2, t), q.at(3, t)));
            const __m256d y = _mm256_add_pd(_mm256_mul_pd(b0[v], x), z0[v]);
            if constexpr (Order == 1)
            {
                z0[v] = _mm256_sub_pd(_mm256_mul_pd(b1[v], x), _mm256_mul_pd(a1[v], y));
            }
            else
            {
                z0[v] = _mm256_add_pd(
                    _mm256_sub_pd(_mm256_mul_pd(b1[v], x), _mm256_mul_pd(a1[v], y)), z1[v]);
                z1[v] = _mm256_sub_pd(_mm256_mul_pd(b2[v], x), _mm256_mul_pd(a2[v], y));
            }
            const __m128 out = _mm256_cvtpd_ps(y);
            q.out[0][t] = _mm_cvtss_f32(out);
            q.out[1][t] = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));
            q.out[2][t] = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 2));
            q.out[3][t] = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 3));
        }
    }
    for (int v = 0; v < V; ++v)
    {
        _mm256_storeu_pd(s.z0 + 4 * v, z0[v]);
        if constexpr (Order == 2)
            _mm256_storeu_pd(s.z1 + 4 * v, z1[v]);
    }
}

// 8 x 8 transpose of rows r[0..7] (eight floats each) in place.
VORN_AVX2 inline void transpose8(__m256* r)
{
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
    const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
    const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44);
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44);
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44);
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44);
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// G groups of eight lanes, eight samples at a time: each group's block is transposed so that
// one vector holds the eight lanes at one sample, stepped (as two vectors of four doubles),
// and transposed back. The groups' recurrences overlap. The samples past the last whole eight
// are left to the caller.
//
// Pole: every lane's b1 is 0 (a one-pole lowpass), so the state update b1 x - a1 y is -a1 y,
// the same number (up to the sign of a zero) without the product that is always zero.
template <int Order, int G, bool Pole = false, bool Scaled = false>
VORN_AVX2 void runTransposed(const Lanes& s, const Io& io, int n)
{
    static_assert(!Pole || Order == 1);
    constexpr int V = 2 * G; // vectors of four lanes
    __m256d b0[V], b1[V], b2[V], a1[V], a2[V], z0[V], z1[V];
    const __m256d sign = _mm256_set1_pd(-0.0);
    for (int v = 0; v < V; ++v)
    {
        b0[v] = _mm256_loadu_pd(s.b0 + 4 * v);
        b1[v] = _mm256_loadu_pd(s.b1 + 4 * v);
        a1[v] = _mm256_loadu_pd(s.a1 + 4 * v);
        if constexpr (Pole)
            a1[v] = _mm256_xor_pd(a1[v], sign); // -a1, exactly
        z0[v] = _mm256_loadu_pd(s.z0 + 4 * v);
        if constexpr (Order == 2)
        {
            b2[v] = _mm256_loadu_pd(s.b2 + 4 * v);
            a2[v] = _mm256_loadu_pd(s.a2 + 4 * v);
            z1[v] = _mm256_loadu_pd(s.z1 + 4 * v);
        }
    }
    __m256 block[G][8];
    for (int t = 0; t + 8 <= n; t += 8)
    {
        for (int g = 0; g < G; ++g)
        {
            for (int l = 0; l < 8; ++l)
            {
                const int k = 8 * g + l;
                block[g][l] = _mm256_loadu_ps(io.in[k] + t);
                if constexpr (Scaled)
                    block[g][l] = _mm256_mul_ps(block[g][l], _mm256_broadcast_ss(io.gain + k));
            }
            transpose8(block[g]);
        }
        for (int step = 0; step < 8; ++step)
        {
            for (int g = 0; g < G; ++g)
            {
                const __m256 x8 = block[g][step];
                __m128 y4[2];
                for (int h = 0; h < 2; ++h)
                {
                    const int v = 2 * g + h;
                    const __m256d x = _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(x8)
                                                             : _mm256_extractf128_ps(x8, 1));
                    const __m256d y = _mm256_add_pd(_mm256_mul_pd(b0[v], x), z0[v]);
                    if constexpr (Pole)
                    {
                        z0[v] = _mm256_mul_pd(a1[v], y);
                    }
                    else if constexpr (Order == 1)
                    {
                        z0[v] = _mm256_sub_pd(_mm256_mul_pd(b1[v], x), _mm256_mul_pd(a1[v], y));
                    }
                    else
                    {
                        z0[v] = _mm256_add_pd(
                            _mm256_sub_pd(_mm256_mul_pd(b1[v], x), _mm256_mul_pd(a1[v], y)), z1[v]);
                        z1[v] = _mm256_sub_pd(_mm256_mul_pd(b2[v], x), _mm256_mul_pd(a2[v], y));
                    }
                    y4[h] = _mm256_cvtpd_ps(y);
                }
                block[g][step] = _mm256_insertf128_ps(_mm256_castps128_ps256(y4[0]), y4[1], 1);
            }
        }
        for (int g = 0; g < G; ++g)
        {
            transpose8(block[g]);
            for (int l = 0; l < 8; ++l)
                _mm256_storeu_ps(io.out[8 * g + l] + t, block[g][l]);
        }
    }
    for (int v = 0; v < V; ++v)
    {
        _mm256_storeu_pd(s.z0 + 4 * v, z0[v]);
        if constexpr (Order == 2)
            _mm256_storeu_pd(s.z1 + 4 * v, z1[v]);
    }
}

Lanes offset(const Lanes& s, int k)
{
    return {s.b0 + k, s.b1 + k, s.b2 + k, s.a1 + k, s.a2 + k, s.z0 + k, s.z1 + k};
}

template <int Order> void runFast(const Lanes& s, const Io& io, int count, int n, bool pole)
{
    // Whole groups of eight lanes through the transposed blocks, their last n mod 8 samples
    // and the other lanes through the gathering loops.
    constexpr int G = Order == 1 ? 4 : 2;
    const int whole = n - n % 8;
    int k = 0;
    if (whole > 0)
    {
        for (; k + 8 * G <= count; k += 8 * G)
        {
            const Io group = io.lanes(k);
            const bool scaled = io.gain != nullptr;
            if constexpr (Order == 1)
            {
                if (pole && scaled)
                    runTransposed<1, G, true, true>(offset(s, k), group, whole);
                else if (pole)
                    runTransposed<1, G, true>(offset(s, k), group, whole);
                else if (scaled)
                    runTransposed<1, G, false, true>(offset(s, k), group, whole);
                else
                    runTransposed<1, G>(offset(s, k), group, whole);
            }
            else if (scaled)
            {
                runTransposed<Order, G, false, true>(offset(s, k), group, whole);
            }
            else
            {
                runTransposed<Order, G>(offset(s, k), group, whole);
            }
            if (whole < n)
            {
                const float* restIn[8 * G];
                float* restOut[8 * G];
                for (int l = 0; l < 8 * G; ++l)
                {
                    restIn[l] = group.in[l] + whole;
                    restOut[l] = group.out[l] + whole;
                }
                const Io rest{restIn, group.gain, restOut};
                runVectors<Order, 4>(offset(s, k), rest, n - whole);
                if (G == 4)
                    runVectors<Order, 4>(offset(s, k + 16), rest.lanes(16), n - whole);
            }
        }
    }
    // Four vectors per pass hide the recurrence's latency; the rest in single vectors.
    for (; k + 16 <= count; k += 16)
        runVectors<Order, 4>(offset(s, k), io.lanes(k), n);
    for (; k + 4 <= count; k += 4)
        runVectors<Order, 1>(offset(s, k), io.lanes(k), n);
    if (k < count)
        runPlain<Order>(offset(s, k), io.lanes(k), count - k, n);
}

} // namespace

void IirBank::configure(int lanes, int order, Taps taps)
{
    if (lanes < 0 || order < 1 || order > 2)
        throw std::invalid_argument("IirBank::configure: lanes >= 0, order 1 or 2");
    laneCount = lanes;
    filterOrder = order;
    precision = taps;
    const auto size = static_cast<std::size_t>(lanes);
    b0.assign(size, 1.0);
    b1.assign(size, 0.0);
    b2.assign(size, 0.0);
    a1.assign(size, 0.0);
    a2.assign(size, 0.0);
    z0.assign(size, 0.0);
    z1.assign(size, 0.0);
}

void IirBank::setCoefficients(int lane, const IirCoefficients& c)
{
    if (lane < 0 || lane >= laneCount)
        throw std::invalid_argument("IirBank::setCoefficients: no such lane");
    if (c.numerator.size() != static_cast<std::size_t>(filterOrder + 1) ||
        c.denominator.size() != c.numerator.size())
        throw std::invalid_argument("IirBank::setCoefficients: coefficients of another order");
    // The float filter hands its taps to the kit as floats and divides by a0 in double, and
    // keeps its delay line in float across a coefficient change.
    const bool rounded = precision == Taps::Float;
    auto tap = [rounded](double v)
    { return rounded ? static_cast<double>(static_cast<float>(v)) : v; };
    const double a0 = tap(c.denominator[0]);
    if (a0 == 0.0)
        ipp::check(ippStsDivByZeroErr);
    const auto k = static_cast<std::size_t>(lane);
    b0[k] = tap(c.numerator[0]) / a0;
    b1[k] = tap(c.numerator[1]) / a0;
    a1[k] = tap(c.denominator[1]) / a0;
    if (filterOrder == 2)
    {
        b2[k] = tap(c.numerator[2]) / a0;
        a2[k] = tap(c.denominator[2]) / a0;
    }
    z0[k] = tap(z0[k]);
    z1[k] = tap(z1[k]);
}

void IirBank::reset()
{
    std::fill(z0.begin(), z0.end(), 0.0);
    std::fill(z1.begin(), z1.end(), 0.0);
}

void IirBank::process(float* const* data, int first, int count, int n)
{
    run(data, nullptr, data, first, count, n, true);
}

void IirBank::processPlain(float* const* data, int first, int count, int n)
{
    run(data, nullptr, data, first, count, n, false);
}

void IirBank::processScaled(const float* const* in, const float* gains, float* const* out,
                            int first, int count, int n)
{
    run(in, gains, out, first, count, n, true);
}

void IirBank::processScaledPlain(const float* const* in, const float* gains, float* const* out,
                                 int first, int count, int n)
{
    run(in, gains, out, first, count, n, false);
}

void IirBank::run(const float* const* in, const float* gains, float* const* out, int first,
                  int count, int n, bool fast)
{
    const Io io{in, gains, out};
    if (first < 0 || count < 0 || first + count > laneCount)
        throw std::invalid_argument("IirBank::process: lanes outside the bank");
    const auto k = static_cast<std::size_t>(first);
    const Lanes s{&b0[k], &b1[k], &b2[k], &a1[k], &a2[k], &z0[k], &z1[k]};
    if (!fast || vorn::ipp::codePath() != vorn::ipp::CodePath::Avx2Fma)
    {
        if (filterOrder == 1)
            runPlain<1>(s, io, count, n);
        else
            runPlain<2>(s, io, count, n);
        return;
    }
    if (filterOrder == 1)
        runFast<1>(s, io, count, n,
                   std::all_of(b1.begin() + first, b1.begin() + first + count,
                               [](double v) { return v == 0.0; }));
    else
        runFast<2>(s, io, count, n, false);
}

} // namespace vorn::audio
