// Hot primitives of the vector kit against their scalar references, reported in ns per sample.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppCodePath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace
{

using vorn::ipp::CodePath;

// Uniform values from -1 up to 1. Equal seeds repeat the same data, so both FFT benchmarks start
// from the same input (seed 5), while operands that must differ take different seeds.
std::vector<float> noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
    {
        x = dist(rng);
    }
    return v;
}

// Must be called after the loop, when iterations() holds the final count. With 8,193 samples,
// 1,000 iterations and 8.193 ms of measured time, the rate is 1e9 samples per second, which
// inverts to 1 ns.
void perSample(benchmark::State& state, std::int64_t samplesPerIteration)
{
    // Inverted rate: seconds per sample, printed with an SI prefix (for example "1.2ns").
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(samplesPerIteration) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arg 0: reference path, 1: AVX2/FMA path.
bool selectPath(benchmark::State& state)
{
    const CodePath path = state.range(0) == 0 ? CodePath::Reference : CodePath::Avx2Fma;
    // On a machine without AVX2/FMA the row is marked as skipped instead of timing another path
    // under the wrong label. The caller must return when this yields false.
    if (path == CodePath::Avx2Fma && vorn::ipp::bestCodePath() != CodePath::Avx2Fma)
    {
        state.SkipWithError("no AVX2/FMA");
        return false;
    }
    // The choice outlasts this call, so each benchmark that uses it sets the best path again
    // before it returns.
    vorn::ipp::setCodePath(path);
    return true;
}

void BM_AddProductComplex(benchmark::State& state)
{
    if (!selectPath(state))
    {
        return;
    }
    const int n = static_cast<int>(state.range(1));
    // A complex value is two adjacent floats, real then imaginary, so n bins need 2n floats and
    // the array can be passed as Ipp32fc.
    const std::vector<float> a = noise(2 * static_cast<std::size_t>(n), 1);
    const std::vector<float> b = noise(2 * static_cast<std::size_t>(n), 2);
    // Never cleared between iterations: each one adds the same products again. The sums grow only
    // linearly, far too slowly to overflow a float.
    std::vector<float> acc(2 * static_cast<std::size_t>(n), 0.0f);
    for (auto _ : state)
    {
        ippsAddProduct_32fc(reinterpret_cast<const Ipp32fc*>(a.data()),
                            reinterpret_cast<const Ipp32fc*>(b.data()),
                            reinterpret_cast<Ipp32fc*>(acc.data()), n);
        benchmark::DoNotOptimize(acc.data());
        // Together with DoNotOptimize this makes the compiler treat the results as read, so the
        // stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    perSample(state, n);
    // Without this, later benchmarks that select no path, such as the FFT round trip, would run on
    // whichever path came last.
    vorn::ipp::setCodePath(vorn::ipp::bestCodePath());
}
// The sizes are N/2 + 1 for N = 256 and 16,384, the bin counts of the smallest and largest FFT
// timed below.
BENCHMARK(BM_AddProductComplex)->ArgNames({"avx", "bins"})->ArgsProduct({{0, 1}, {129, 8193}});

// Unlike the accumulating product, this overwrites dst, so every iteration does identical work on
// identical values.
void BM_MulComplex(benchmark::State& state)
{
    if (!selectPath(state))
    {
        return;
    }
    const int n = static_cast<int>(state.range(1));
    const std::vector<float> a = noise(2 * static_cast<std::size_t>(n), 1);
    const std::vector<float> b = noise(2 * static_cast<std::size_t>(n), 2);
    std::vector<float> dst(2 * static_cast<std::size_t>(n));
    for (auto _ : state)
    {
        ippsMul_32fc(reinterpret_cast<const Ipp32fc*>(a.data()),
                     reinterpret_cast<const Ipp32fc*>(b.data()),
                     reinterpret_cast<Ipp32fc*>(dst.data()), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    perSample(state, n);
    vorn::ipp::setCodePath(vorn::ipp::bestCodePath());
}
BENCHMARK(BM_MulComplex)->ArgNames({"avx", "bins"})->ArgsProduct({{0, 1}, {8193}});

// Plain std::complex loop, as a caller without the kit would write it.
void BM_AddProductComplexStdComplex(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // Constant operands are enough here, as the work does not depend on the values. Each iteration
    // adds (0.5 - 0.25i)(0.125 + 0.75i) = 0.25 + 0.34375i to every bin.
    std::vector<std::complex<float>> a(static_cast<std::size_t>(n), {0.5f, -0.25f});
    std::vector<std::complex<float>> b(static_cast<std::size_t>(n), {0.125f, 0.75f});
    std::vector<std::complex<float>> acc(static_cast<std::size_t>(n));
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
        {
            acc[static_cast<std::size_t>(i)] +=
                a[static_cast<std::size_t>(i)] * b[static_cast<std::size_t>(i)];
        }
        benchmark::DoNotOptimize(acc.data());
        benchmark::ClobberMemory();
    }
    perSample(state, n);
}
BENCHMARK(BM_AddProductComplexStdComplex)->Arg(8193);

void BM_Fir(benchmark::State& state)
{
    if (!selectPath(state))
    {
        return;
    }
    const int taps = static_cast<int>(state.range(1));
    const int block = 512;
    const std::vector<float> h = noise(static_cast<std::size_t>(taps), 3);
    const std::vector<float> x = noise(block, 4);
    std::vector<float> y(block);
    // Passed as both the old and the new delay line, so the end of one block becomes the history
    // of the next and the iterations form one continuous stream. It starts as silence.
    std::vector<float> delay(static_cast<std::size_t>(taps), 0.0f);
    int specSize = 0;
    int bufferSize = 0;
    // Both sizes are in bytes: spec holds the prepared taps and must last as long as the filter
    // runs, buffer is scratch space for the call.
    ippsFIRSRGetSize(taps, ipp32f, &specSize, &bufferSize);
    Ipp8u* spec = ippsMalloc_8u(specSize);
    Ipp8u* buffer = ippsMalloc_8u(bufferSize);
    ippsFIRSRInit_32f(h.data(), taps, ippAlgDirect, reinterpret_cast<IppsFIRSpec_32f*>(spec));
    for (auto _ : state)
    {
        ippsFIRSR_32f(x.data(), y.data(), block, reinterpret_cast<IppsFIRSpec_32f*>(spec),
                      delay.data(), delay.data(), buffer);
        benchmark::DoNotOptimize(y.data());
    }
    perSample(state, block);
    ippsFree(spec);
    ippsFree(buffer);
    vorn::ipp::setCodePath(vorn::ipp::bestCodePath());
}
BENCHMARK(BM_Fir)->ArgNames({"avx", "taps"})->ArgsProduct({{0, 1}, {15, 128}});

// Forward and inverse real FFT of N points through the kit (FFTW plans made at start-up).
void BM_FftRoundTrip(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    int order = 0;
    // Finds the smallest order with 2^order >= n: 256 gives 8 and 16,384 gives 14. The benchmark's
    // sizes are all powers of two, so the transform length is exactly n.
    while ((1 << order) < n)
    {
        ++order;
    }
    int specSize = 0;
    int initSize = 0;
    int workSize = 0;
    ippsFFTGetSize_R_32f(order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &specSize, &initSize,
                         &workSize);
    Ipp8u* memory = ippsMalloc_8u(specSize);
    Ipp8u* work = ippsMalloc_8u(workSize);
    // Init places the spec inside memory and sets this pointer to it. That is why memory is freed
    // at the end and spec is not.
    IppsFFTSpec_R_32f* spec = nullptr;
    ippsFFTInit_R_32f(&spec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, memory, nullptr);
    auto* x = static_cast<float*>(ippMalloc(n * 4));
    // The CCS format stores n/2 + 1 complex bins, which is n + 2 floats.
    auto* spectrum = static_cast<float*>(ippMalloc((n + 2) * 4));
    const std::vector<float> source = noise(static_cast<std::size_t>(n), 5);
    std::copy(source.begin(), source.end(), x);
    for (auto _ : state)
    {
        ippsFFTFwd_RToCCS_32f(x, spectrum, spec, work);
        ippsFFTInv_CCSToR_32f(spectrum, x, spec, work);
        benchmark::DoNotOptimize(x);
        // Keep the values bounded.
        x[0] = source[0];
    }
    perSample(state, n);
    ippFree(x);
    ippFree(spectrum);
    ippsFree(memory);
    ippsFree(work);
}
// Steps by a factor of 4: 256, 1,024, 4,096 and 16,384 points.
BENCHMARK(BM_FftRoundTrip)->RangeMultiplier(4)->Range(256, 16384);

// Scalar reference: iterative radix-2 complex FFT of the real input (imaginary 0), forward
// and inverse, in float.
void radix2(std::vector<std::complex<float>>& a, const std::vector<std::complex<float>>& twiddle,
            bool inverse)
{
    const std::size_t n = a.size();
    // Puts the input into bit-reversed order, with j as the reversed counterpart of i. For n = 8,
    // i = 1, 2, 3 gives j = 4, 2, 6. The method needs a power-of-two length.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        // Adds one to j from the top bit down: set bits are cleared as the carry moves on, then
        // the first clear bit is set. For n = 8, j = 100 becomes 010.
        for (; j & bit; bit >>= 1)
        {
            j ^= bit;
        }
        j ^= bit;
        // Each pair is met twice, once from either side; swapping only when i < j keeps the second
        // meeting from undoing the first.
        if (i < j)
        {
            std::swap(a[i], a[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        // The table is made for the full length, so shorter stages skip through it. With n = 8,
        // len = 4 uses entries 0 and 2, and len = 8 uses 0 to 3.
        const std::size_t step = n / len;
        for (std::size_t i = 0; i < n; i += len)
        {
            for (std::size_t k = 0; k < len / 2; ++k)
            {
                std::complex<float> w = twiddle[k * step];
                if (inverse)
                {
                    // The inverse needs the opposite sign in the exponent, which the conjugate
                    // gives, so one table serves both directions.
                    w = std::conj(w);
                }
                // Both inputs are taken into locals before the writes, since the two results
                // replace them in place.
                const std::complex<float> u = a[i + k];
                const std::complex<float> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

void BM_FftRoundTripScalarReference(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<std::complex<float>> twiddle(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
    {
        // The angle is worked out in double and rounded once, so large k loses no accuracy. For n
        // = 8, k = 2 gives -pi/2, the factor -i.
        twiddle[k] =
            std::polar(1.0f, static_cast<float>(-2.0 * std::numbers::pi * double(k) / double(n)));
    }
    const std::vector<float> source = noise(n, 5);
    std::vector<std::complex<float>> a(n);
    for (auto _ : state)
    {
        // The transforms work in place and neither divides by n, so a round trip returns n times
        // the input. Reloading keeps every iteration equal; this copy is part of the measured
        // time.
        for (std::size_t i = 0; i < n; ++i)
        {
            a[i] = {source[i], 0.0f};
        }
        radix2(a, twiddle, false);
        radix2(a, twiddle, true);
        benchmark::DoNotOptimize(a.data());
    }
    perSample(state, static_cast<std::int64_t>(n));
}
BENCHMARK(BM_FftRoundTripScalarReference)->RangeMultiplier(4)->Range(256, 16384);

} // namespace
