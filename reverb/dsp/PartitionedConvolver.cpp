// Zero-latency convolution: a time-domain head and levels of uniform FFT partitions with
// frequency-domain delay lines (overlap-save on a grid of each level's partition size).
#include "reverb/dsp/PartitionedConvolver.h"

#include "platform/ipp/IppCodePath.h"
#include "reverb/dsp/IppWrappers.h"
#include "reverb/dsp/LevelHelpers.h"

#include <immintrin.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#define VORN_AVX2 __attribute__((target("avx2,fma")))

namespace vorn::audio
{

using Complex = std::complex<float>;

namespace
{

// Longest stretch processed at once; longer blocks are cut into such chunks.
constexpr int chunkLimit = 4096;
// A level may take this many partitions when it is the last one a response uses.
constexpr int extensionLimit = 32;
constexpr std::int64_t noWindow = std::numeric_limits<std::int64_t>::min();

// ---- Kernels. Each AVX2 function carries its own target attribute and uses no library
// templates, so nothing built for AVX2 reaches baseline code.

// y[t] (+)= sum over m < taps of r[m] x[t + m], t < n.
void headPlain(const float* x, const float* r, int taps, float* y, int n, bool add)
{
    for (int t = 0; t < n; ++t)
    {
        float sum = add ? y[t] : 0.0f;
        for (int m = 0; m < taps; ++m)
            sum += r[m] * x[t + m];
        y[t] = sum;
    }
}

// V vectors of 8 outputs from y: V independent sums, each over every tap.
template <int V>
VORN_AVX2 inline void headVectors(const float* x, const float* r, int taps, float* y, bool add)
{
    __m256 a[V];
    for (int v = 0; v < V; ++v)
        a[v] = add ? _mm256_loadu_ps(y + 8 * v) : _mm256_setzero_ps();
    for (int m = 0; m < taps; ++m)
    {
        const __m256 rm = _mm256_broadcast_ss(r + m);
        for (int v = 0; v < V; ++v)
            a[v] = _mm256_fmadd_ps(rm, _mm256_loadu_ps(x + m + 8 * v), a[v]);
    }
    for (int v = 0; v < V; ++v)
        _mm256_storeu_ps(y + 8 * v, a[v]);
}

// Eight vectors of outputs per pass: enough independent sums to keep both FMA ports busy.
VORN_AVX2 void headAvx(const float* x, const float* r, int taps, float* y, int n, bool add)
{
    int t = 0;
    for (; t + 64 <= n; t += 64)
        headVectors<8>(x + t, r, taps, y + t, add);
    for (; t + 32 <= n; t += 32)
        headVectors<4>(x + t, r, taps, y + t, add);
    // Short rests: two sums over alternate taps, so that each waits on the other's latency
    // less.
    for (; t + 8 <= n; t += 8)
    {
        __m256 even = add ? _mm256_loadu_ps(y + t) : _mm256_setzero_ps();
        __m256 odd = _mm256_setzero_ps();
        int m = 0;
        for (; m + 2 <= taps; m += 2)
        {
            even = _mm256_fmadd_ps(_mm256_broadcast_ss(r + m), _mm256_loadu_ps(x + t + m), even);
            odd = _mm256_fmadd_ps(_mm256_broadcast_ss(r + m + 1), _mm256_loadu_ps(x + t + m + 1),
                                  odd);
        }
        if (m < taps)
            even = _mm256_fmadd_ps(_mm256_broadcast_ss(r + m), _mm256_loadu_ps(x + t + m), even);
        _mm256_storeu_ps(y + t, _mm256_add_ps(even, odd));
    }
    for (; t < n; ++t)
    {
        float sum = add ? y[t] : 0.0f;
        for (int m = 0; m < taps; ++m)
            sum += r[m] * x[t + m];
        y[t] = sum;
    }
}

// Two outputs from one input, y0 (+)= x * r0 and y1 (+)= x * r1: each input vector loaded once
// for both sums.
VORN_AVX2 void headPairAvx(const float* x, const float* r0, const float* r1, int taps, float* y0,
                           float* y1, int n, bool add)
{
    int t = 0;
    for (; t + 32 <= n; t += 32)
    {
        __m256 a[4];
        __m256 b[4];
        for (int v = 0; v < 4; ++v)
        {
            a[v] = add ? _mm256_loadu_ps(y0 + t + 8 * v) : _mm256_setzero_ps();
            b[v] = add ? _mm256_loadu_ps(y1 + t + 8 * v) : _mm256_setzero_ps();
        }
        const float* xt = x + t;
        for (int m = 0; m < taps; ++m)
        {
            const __m256 c0 = _mm256_broadcast_ss(r0 + m);
            const __m256 c1 = _mm256_broadcast_ss(r1 + m);
            for (int v = 0; v < 4; ++v)
            {
                const __m256 xv = _mm256_loadu_ps(xt + m + 8 * v);
                a[v] = _mm256_fmadd_ps(c0, xv, a[v]);
                b[v] = _mm256_fmadd_ps(c1, xv, b[v]);
            }
        }
        for (int v = 0; v < 4; ++v)
        {
            _mm256_storeu_ps(y0 + t + 8 * v, a[v]);
            _mm256_storeu_ps(y1 + t + 8 * v, b[v]);
        }
    }
    if (t < n)
    {
        headAvx(x + t, r0, taps, y0 + t, n - t, add);
        headAvx(x + t, r1, taps, y1 + t, n - t, add);
    }
}

// Spectra are kept split into real and imaginary parts, `stride` floats each: bins 0 .. P - 1
// at the start (P a multiple of 32), bin P (Nyquist) after them.
struct SplitTerms
{
    const float* const* xr;
    const float* const* xi;
    const float* const* hr;
    const float* const* hi;
    int count;
};

// (accRe, accIm)[k] = sum over terms of x[k] h[k] (complex), k <= bins (bins a multiple of 32).
void sumProductsPlain(const SplitTerms& t, float* accRe, float* accIm, int bins)
{
    for (int k = 0; k <= bins; ++k)
    {
        float re = 0.0f;
        float im = 0.0f;
        for (int j = 0; j < t.count; ++j)
        {
            re += t.xr[j][k] * t.hr[j][k] - t.xi[j][k] * t.hi[j][k];
            im += t.xr[j][k] * t.hi[j][k] + t.xi[j][k] * t.hr[j][k];
        }
        accRe[k] = re;
        accIm[k] = im;
    }
}

// Thirty-two bins per pass: eight independent sums, enough to hide the FMA latency.
VORN_AVX2 void sumProductsAvx(const SplitTerms& t, float* accRe, float* accIm, int bins)
{
    for (int k = 0; k < bins; k += 32)
    {
        __m256 re[4];
        __m256 im[4];
        for (int v = 0; v < 4; ++v)
        {
            re[v] = _mm256_setzero_ps();
            im[v] = _mm256_setzero_ps();
        }
        for (int j = 0; j < t.count; ++j)
        {
            const float* xr = t.xr[j] + k;
            const float* xi = t.xi[j] + k;
            const float* hr = t.hr[j] + k;
            const float* hi = t.hi[j] + k;
            for (int v = 0; v < 4; ++v)
            {
                const __m256 a = _mm256_load_ps(xr + 8 * v);
                const __m256 b = _mm256_load_ps(xi + 8 * v);
                const __m256 c = _mm256_load_ps(hr + 8 * v);
                const __m256 d = _mm256_load_ps(hi + 8 * v);
                re[v] = _mm256_fnmadd_ps(b, d, _mm256_fmadd_ps(a, c, re[v]));
                im[v] = _mm256_fmadd_ps(b, c, _mm256_fmadd_ps(a, d, im[v]));
            }
        }
        for (int v = 0; v < 4; ++v)
        {
            _mm256_store_ps(accRe + k + 8 * v, re[v]);
            _mm256_store_ps(accIm + k + 8 * v, im[v]);
        }
    }
    float re = 0.0f;
    float im = 0.0f;
    for (int j = 0; j < t.count; ++j)
    {
        re += t.xr[j][bins] * t.hr[j][bins] - t.xi[j][bins] * t.hi[j][bins];
        im += t.xr[j][bins] * t.hi[j][bins] + t.xi[j][bins] * t.hr[j][bins];
    }
    accRe[bins] = re;
    accIm[bins] = im;
}

// Two outputs from the same input spectra, sixteen bins per pass: each input spectrum is read
// once for both. second.xr/xi are unused (the inputs are first's).
VORN_AVX2 void sumProductsPairAvx(const SplitTerms& first, const SplitTerms& second, float* accRe0,
                                  float* accIm0, float* accRe1, float* accIm1, int bins)
{
    for (int k = 0; k < bins; k += 16)
    {
        __m256 re0[2], im0[2], re1[2], im1[2];
        for (int v = 0; v < 2; ++v)
        {
            re0[v] = _mm256_setzero_ps();
            im0[v] = _mm256_setzero_ps();
            re1[v] = _mm256_setzero_ps();
            im1[v] = _mm256_setzero_ps();
        }
        for (int j = 0; j < first.count; ++j)
        {
            for (int v = 0; v < 2; ++v)
            {
                const int at = k + 8 * v;
                const __m256 a = _mm256_load_ps(first.xr[j] + at);
                const __m256 b = _mm256_load_ps(first.xi[j] + at);
                const __m256 c0 = _mm256_load_ps(first.hr[j] + at);
                const __m256 d0 = _mm256_load_ps(first.hi[j] + at);
                const __m256 c1 = _mm256_load_ps(second.hr[j] + at);
                const __m256 d1 = _mm256_load_ps(second.hi[j] + at);
                re0[v] = _mm256_fnmadd_ps(b, d0, _mm256_fmadd_ps(a, c0, re0[v]));
                im0[v] = _mm256_fmadd_ps(b, c0, _mm256_fmadd_ps(a, d0, im0[v]));
                re1[v] = _mm256_fnmadd_ps(b, d1, _mm256_fmadd_ps(a, c1, re1[v]));
                im1[v] = _mm256_fmadd_ps(b, c1, _mm256_fmadd_ps(a, d1, im1[v]));
            }
        }
        for (int v = 0; v < 2; ++v)
        {
            _mm256_store_ps(accRe0 + k + 8 * v, re0[v]);
            _mm256_store_ps(accIm0 + k + 8 * v, im0[v]);
            _mm256_store_ps(accRe1 + k + 8 * v, re1[v]);
            _mm256_store_ps(accIm1 + k + 8 * v, im1[v]);
        }
    }
    float re[2] = {0.0f, 0.0f};
    float im[2] = {0.0f, 0.0f};
    for (int j = 0; j < first.count; ++j)
    {
        const float a = first.xr[j][bins];
        const float b = first.xi[j][bins];
        re[0] += a * first.hr[j][bins] - b * first.hi[j][bins];
        im[0] += a * first.hi[j][bins] + b * first.hr[j][bins];
        re[1] += a * second.hr[j][bins] - b * second.hi[j][bins];
        im[1] += a * second.hi[j][bins] + b * second.hr[j][bins];
    }
    accRe0[bins] = re[0];
    accIm0[bins] = im[0];
    accRe1[bins] = re[1];
    accIm1[bins] = im[1];
}

// Interleaved bins (re, im, re, im, ...) into split arrays and back, bins 0 .. n; n a
// multiple of 8.
VORN_AVX2 void splitAvx(const float* ccs, float* re, float* im, int n)
{
    for (int b = 0; b < n; b += 8)
    {
        const __m256 lo = _mm256_loadu_ps(ccs + 2 * b);     // bins b .. b + 3
        const __m256 hi = _mm256_loadu_ps(ccs + 2 * b + 8); // bins b + 4 .. b + 7
        // Within each 128-bit half: re of lo, re of hi (then the same for im); the permute puts
        // the halves in bin order.
        const __m256 r = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 i = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
        _mm256_storeu_ps(re + b,
                         _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(r), 0xD8)));
        _mm256_storeu_ps(im + b,
                         _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(i), 0xD8)));
    }
    re[n] = ccs[2 * n];
    im[n] = ccs[2 * n + 1];
}

VORN_AVX2 void joinAvx(const float* re, const float* im, float* ccs, int n)
{
    for (int b = 0; b < n; b += 8)
    {
        const __m256 r = _mm256_loadu_ps(re + b);
        const __m256 i = _mm256_loadu_ps(im + b);
        const __m256 lo = _mm256_unpacklo_ps(r, i); // bins b, b + 1 | b + 4, b + 5
        const __m256 hi = _mm256_unpackhi_ps(r, i); // bins b + 2, b + 3 | b + 6, b + 7
        _mm256_storeu_ps(ccs + 2 * b, _mm256_permute2f128_ps(lo, hi, 0x20));
        _mm256_storeu_ps(ccs + 2 * b + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
    }
    ccs[2 * n] = re[n];
    ccs[2 * n + 1] = im[n];
}

void splitPlain(const float* ccs, float* re, float* im, int n)
{
    for (int b = 0; b <= n; ++b)
    {
        re[b] = ccs[2 * b];
        im[b] = ccs[2 * b + 1];
    }
}

void joinPlain(const float* re, const float* im, float* ccs, int n)
{
    for (int b = 0; b <= n; ++b)
    {
        ccs[2 * b] = re[b];
        ccs[2 * b + 1] = im[b];
    }
}

// The same sums term after term over all bins (the sums kept in memory, two terms a pass):
// each load instruction then walks one array from its start, which the prefetchers follow,
// where the bin-blocked loop above jumps between all the terms' arrays. Every bin adds its
// terms in the same order with the same operations, so the results are the same bits. For the
// large levels, whose spectra do not stay in the caches.
// Term j's products at bins k .. k + 7 added to both outputs' sums.
VORN_AVX2 inline void addTermPair(const SplitTerms& first, const SplitTerms& second, int j, int k,
                                  __m256& re0, __m256& im0, __m256& re1, __m256& im1)
{
    const __m256 a = _mm256_load_ps(first.xr[j] + k);
    const __m256 b = _mm256_load_ps(first.xi[j] + k);
    const __m256 c0 = _mm256_load_ps(first.hr[j] + k);
    const __m256 d0 = _mm256_load_ps(first.hi[j] + k);
    const __m256 c1 = _mm256_load_ps(second.hr[j] + k);
    const __m256 d1 = _mm256_load_ps(second.hi[j] + k);
    re0 = _mm256_fnmadd_ps(b, d0, _mm256_fmadd_ps(a, c0, re0));
    im0 = _mm256_fmadd_ps(b, c0, _mm256_fmadd_ps(a, d0, im0));
    re1 = _mm256_fnmadd_ps(b, d1, _mm256_fmadd_ps(a, c1, re1));
    im1 = _mm256_fmadd_ps(b, c1, _mm256_fmadd_ps(a, d1, im1));
}

VORN_AVX2 void sumProductsPairStreamAvx(const SplitTerms& first, const SplitTerms& second,
                                        float* accRe0, float* accIm0, float* accRe1, float* accIm1,
                                        int bins)
{
    const int count = first.count;
    for (int k = 0; k < bins; k += 8)
    {
        const __m256 zero = _mm256_setzero_ps();
        _mm256_store_ps(accRe0 + k, zero);
        _mm256_store_ps(accIm0 + k, zero);
        _mm256_store_ps(accRe1 + k, zero);
        _mm256_store_ps(accIm1 + k, zero);
    }
    for (int j = 0; j < count; j += 2)
    {
        const bool two = j + 1 < count;
        for (int k = 0; k < bins; k += 8)
        {
            __m256 re0 = _mm256_load_ps(accRe0 + k);
            __m256 im0 = _mm256_load_ps(accIm0 + k);
            __m256 re1 = _mm256_load_ps(accRe1 + k);
            __m256 im1 = _mm256_load_ps(accIm1 + k);
            addTermPair(first, second, j, k, re0, im0, re1, im1);
            if (two)
                addTermPair(first, second, j + 1, k, re0, im0, re1, im1);
            _mm256_store_ps(accRe0 + k, re0);
            _mm256_store_ps(accIm0 + k, im0);
            _mm256_store_ps(accRe1 + k, re1);
            _mm256_store_ps(accIm1 + k, im1);
        }
    }
    float re[2] = {0.0f, 0.0f};
    float im[2] = {0.0f, 0.0f};
    for (int j = 0; j < count; ++j)
    {
        const float a = first.xr[j][bins];
        const float b = first.xi[j][bins];
        re[0] += a * first.hr[j][bins] - b * first.hi[j][bins];
        im[0] += a * first.hi[j][bins] + b * first.hr[j][bins];
        re[1] += a * second.hr[j][bins] - b * second.hi[j][bins];
        im[1] += a * second.hi[j][bins] + b * second.hr[j][bins];
    }
    accRe0[bins] = re[0];
    accIm0[bins] = im[0];
    accRe1[bins] = re[1];
    accIm1[bins] = im[1];
}

// Levels from this partition size on sum their products term after term.
constexpr int streamLevel = 1024;

bool fastPath()
{
    return vorn::ipp::codePath() == vorn::ipp::CodePath::Avx2Fma;
}

// s mod m for any sign of s, m > 0.
int slotOf(std::int64_t s, int m)
{
    const std::int64_t r = s % m;
    return static_cast<int>(r < 0 ? r + m : r);
}

// Nanoseconds per point of a real transform of n points (forward or inverse), measured with
// the kit's plans; only their ratios matter.
double transformCost(int n)
{
    return n <= 4096 ? 1.0 : (n <= 16384 ? 1.5 : 2.3);
}

// Nanoseconds per complex product summed in a frequency-domain delay line.
constexpr double productCost = 0.15;

} // namespace

void PartitionedConvolver::AlignedFree::operator()(float* p) const
{
    ippFree(p);
}

PartitionedConvolver::Floats PartitionedConvolver::allocate(std::size_t count)
{
    if (count * sizeof(float) > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("PartitionedConvolver: buffer too large");
    Floats p(static_cast<float*>(
        ippMalloc(static_cast<int>(std::max<std::size_t>(count, 1) * sizeof(float)))));
    if (p == nullptr)
        throw std::bad_alloc();
    std::fill(p.get(), p.get() + count, 0.0f);
    return p;
}

struct PartitionedConvolver::Level
{
    int index = 0;
    int size = 0;
    int offset = 0;
    int depth = 0;
    // Slots in use: the partitions of the loaded kernel (1 to depth).
    int slots = 1;
    // Floats of each split spectrum's real (or imaginary) part: size + 32.
    int stride = 0;
    Fft fft;
    // Per input channel and slot: real part, then imaginary part; and the window each holds.
    Floats spectra;
    std::vector<std::int64_t> windows;
    // The current output block of every output channel and its index.
    Floats output;
    std::int64_t block = noWindow;

    float* real(int input, int slot) const
    {
        return spectra.get() + (static_cast<std::size_t>(input) * depth + slot) * 2 * stride;
    }
};

class PartitionedConvolver::Kernel
{
public:
    int length = 0;
    int head = 0;
    // Each pair convolves one input channel into one output channel.
    std::vector<int> pairInput;
    std::vector<int> pairOutput;
    // Two outputs whose pairs take the same inputs in the same order.
    bool pairedOutputs = false;
    // Per pair `headTaps` taps, reversed (the first `head` used).
    std::vector<float> reversedHead;
    // Per level: partitions used and their split spectra (pair, partition; real then imaginary
    // part, `stride` floats each), scaled by 1 / 2P.
    std::vector<int> partitions;
    std::vector<Floats> spectra;

    int pairs() const { return static_cast<int>(pairInput.size()); }

    const float* real(const Level& level, int pair, int partition) const
    {
        const int k = partitions[static_cast<std::size_t>(level.index)];
        return spectra[static_cast<std::size_t>(level.index)].get() +
               (static_cast<std::size_t>(pair) * k + partition) * 2 * level.stride;
    }
};

void PartitionedConvolver::KernelDeleter::operator()(Kernel* k) const
{
    delete k;
}

PartitionedConvolver::PartitionedConvolver() = default;
PartitionedConvolver::~PartitionedConvolver() = default;

void PartitionedConvolver::prepare(Pairing newPairing, int inputs, int outputs, int newMaxLength)
{
    if (inputs < 1 || outputs < 1 || newMaxLength < 1 ||
        (newPairing == Pairing::channels && inputs != outputs))
        throw std::invalid_argument("PartitionedConvolver::prepare: bad shape");
    pairing = newPairing;
    inputCount = inputs;
    outputCount = outputs;
    lengthLimit = newMaxLength;
    kernel.reset();

    // Levels of 128, 1024, 8192, ... taps per partition; each starts where seven partitions of
    // the one before end, so that a partition's offset is at least its size.
    levels.clear();
    int covered = headTaps;
    for (int size = headTaps, offset = headTaps; offset < newMaxLength; offset *= 8, size *= 8)
    {
        auto level = std::make_unique<Level>();
        level->index = static_cast<int>(levels.size());
        level->size = size;
        level->offset = offset;
        level->stride = size + 32;
        const int needed = (newMaxLength - offset + size - 1) / size;
        const bool last = 8 * offset >= newMaxLength || 16 * size > (1 << ippMaxFftOrder);
        level->depth = last ? needed : std::min(needed, extensionLimit);
        level->fft.init(2 * size);
        level->spectra =
            allocate(static_cast<std::size_t>(inputCount) * level->depth * 2 * level->stride);
        level->windows.assign(static_cast<std::size_t>(inputCount) * level->depth, noWindow);
        level->output = allocate(static_cast<std::size_t>(outputs) * size);
        covered = std::max(covered, offset + level->depth * size);
        levels.push_back(std::move(level));
        if (last)
            break;
    }
    const int largest = levels.empty() ? 1 : levels.back()->size;
    ringSize = nextPowerOfTwo(covered + 2 * largest + chunkLimit);
    history = allocate(static_cast<std::size_t>(inputCount) * ringSize);
    headStride = headTaps - 1 + chunkLimit + 8;
    headInput = allocate(static_cast<std::size_t>(inputCount) * headStride);
    timeBlock = allocate(static_cast<std::size_t>(2 * largest) + 2);
    spectrumBlock = allocate(static_cast<std::size_t>(2 * largest) + 2);
    sumReal = allocate(2 * (static_cast<std::size_t>(largest) + 32));
    sumImag = allocate(2 * (static_cast<std::size_t>(largest) + 32));
    int maxTerms = 1;
    for (const auto& level : levels)
        maxTerms = std::max(maxTerms, 2 * inputCount * level->depth);
    for (auto* terms : {&termXr, &termXi, &termHr, &termHi})
        terms->assign(static_cast<std::size_t>(maxTerms), nullptr);
    inputPointers.assign(static_cast<std::size_t>(inputCount), nullptr);
    outputWritten.assign(static_cast<std::size_t>(outputs), 0);
    outputPointers.assign(static_cast<std::size_t>(outputs), nullptr);
    position = 0;
}

std::vector<int> PartitionedConvolver::levelSizes() const
{
    std::vector<int> sizes;
    for (const auto& level : levels)
        sizes.push_back(level->size);
    return sizes;
}

std::vector<int> PartitionedConvolver::kernelPartitions() const
{
    return kernel != nullptr ? kernel->partitions : std::vector<int>();
}

PartitionedConvolver::KernelPtr
PartitionedConvolver::makeKernel(const std::vector<Signal>& responses) const
{
    const std::size_t expected =
        pairing == Pairing::matrix ? static_cast<std::size_t>(outputCount) : 1u;
    if (inputCount == 0 || responses.size() != expected)
        throw std::invalid_argument("PartitionedConvolver::makeKernel: wrong number of responses");
    const int declared = responses.front().length();
    for (const Signal& r : responses)
    {
        if (r.channels() != inputCount || r.length() != declared)
            throw std::invalid_argument(
                "PartitionedConvolver::makeKernel: responses differ from the layout");
    }
    if (declared < 1 || declared > lengthLimit)
        throw std::invalid_argument("PartitionedConvolver::makeKernel: response too long");
    // Trailing zero taps add nothing: the layout covers the taps up to the last nonzero one of
    // any channel (a room's last reflection often ends well before its response does).
    int length = 1;
    for (const Signal& r : responses)
        for (int i = 0; i < inputCount; ++i)
        {
            const float* h = r.channelData(i);
            int last = declared;
            while (last > length && h[last - 1] == 0.0f)
                --last;
            length = std::max(length, last);
        }

    KernelPtr made(new Kernel);
    made->length = length;
    made->head = std::min(length, headTaps);
    // The taps of each pair; a pair without taps (a low-frequency channel) costs nothing.
    std::vector<std::vector<float>> taps;
    for (int o = 0; o < (pairing == Pairing::matrix ? outputCount : inputCount); ++o)
        for (int i = 0; i < inputCount; ++i)
        {
            if (pairing == Pairing::channels && i != o)
                continue;
            const Signal& r =
                responses[pairing == Pairing::matrix ? static_cast<std::size_t>(o) : 0u];
            const float* h = r.channelData(i);
            if (std::all_of(h, h + length, [](float v) { return v == 0.0f; }))
                continue;
            taps.emplace_back(h, h + length);
            made->pairInput.push_back(i);
            made->pairOutput.push_back(o);
        }
    const int pairCount = made->pairs();
    if (outputCount == 2 && pairCount % 2 == 0 && pairCount > 0)
    {
        const int half = pairCount / 2;
        made->pairedOutputs = true;
        for (int p = 0; p < half; ++p)
            made->pairedOutputs = made->pairedOutputs &&
                                  made->pairOutput[static_cast<std::size_t>(p)] == 0 &&
                                  made->pairOutput[static_cast<std::size_t>(p + half)] == 1 &&
                                  made->pairInput[static_cast<std::size_t>(p)] ==
                                      made->pairInput[static_cast<std::size_t>(p + half)];
    }
    made->reversedHead.assign(static_cast<std::size_t>(pairCount) * headTaps, 0.0f);
    auto tapsOf = [&taps](int pair) { return taps[static_cast<std::size_t>(pair)].data(); };
    for (int p = 0; p < pairCount; ++p)
    {
        const float* h = tapsOf(p);
        float* r = made->reversedHead.data() + static_cast<std::size_t>(p) * headTaps;
        for (int m = 0; m < made->head; ++m)
            r[m] = h[made->head - 1 - m];
    }

    // Which level is the last: the smallest estimated cost per sample, counting each level's
    // transforms (one forward per input, one inverse per output) and its products. Every level
    // before the last is full (seven partitions, up to the next level's offset); the last takes
    // what remains, up to its depth.
    const int count = static_cast<int>(levels.size());
    std::vector<int> best(static_cast<std::size_t>(count), 0);
    double bestCost = std::numeric_limits<double>::infinity();
    for (int last = 0; last < count && length > headTaps; ++last)
    {
        std::vector<int> parts(static_cast<std::size_t>(count), 0);
        double cost = 0.0;
        bool fits = true;
        for (int l = 0; l <= last && fits; ++l)
        {
            const Level& level = *levels[static_cast<std::size_t>(l)];
            const int k = l < last ? partitionsPerLevel
                                   : (length - level.offset + level.size - 1) / level.size;
            fits = level.offset < length && k <= level.depth;
            parts[static_cast<std::size_t>(l)] = k;
            cost += 2.0 * (inputCount + outputCount) * transformCost(2 * level.size) +
                    std::max(pairCount, 1) * k * productCost * (level.size + 1) / level.size;
        }
        if (fits && cost < bestCost)
        {
            bestCost = cost;
            best = parts;
        }
    }
    made->partitions = best;

    made->spectra.resize(static_cast<std::size_t>(count));
    for (int l = 0; l < count; ++l)
    {
        const int k = best[static_cast<std::size_t>(l)];
        if (k == 0)
            continue;
        const Level& level = *levels[static_cast<std::size_t>(l)];
        const int size = level.size;
        Fft fft; // this thread's own: the level's transform belongs to the processing thread
        fft.init(2 * size);
        Floats block = allocate(static_cast<std::size_t>(2 * size) + 2);
        Floats spectrum = allocate(static_cast<std::size_t>(2 * size) + 2);
        made->spectra[static_cast<std::size_t>(l)] =
            allocate(static_cast<std::size_t>(pairCount) * k * 2 * level.stride);
        const float scale = 1.0f / static_cast<float>(2 * size);
        for (int p = 0; p < pairCount; ++p)
        {
            const float* h = tapsOf(p);
            for (int q = 0; q < k; ++q)
            {
                const int from = level.offset + q * size;
                const int taken = std::clamp(length - from, 0, size);
                std::fill(block.get(), block.get() + 2 * size, 0.0f);
                for (int j = 0; j < taken; ++j)
                    block.get()[j] = h[from + j] * scale;
                auto* ccs = reinterpret_cast<Complex*>(spectrum.get());
                fft.forward(block.get(), ccs);
                float* re = const_cast<float*>(made->real(level, p, q));
                float* im = re + level.stride;
                for (int b = 0; b <= size; ++b)
                {
                    re[b] = ccs[b].real();
                    im[b] = ccs[b].imag();
                }
            }
        }
    }
    return made;
}

PartitionedConvolver::KernelPtr PartitionedConvolver::load(KernelPtr newKernel)
{
    kernel.swap(newKernel);
    // The current blocks were computed with the old response: recompute them with the new one
    // from the spectra of the input, which do not depend on the response.
    for (auto& level : levels)
    {
        level->block = noWindow;
        level->slots = kernel != nullptr
                           ? std::max(kernel->partitions[static_cast<std::size_t>(level->index)], 1)
                           : 1;
    }
    return newKernel;
}

void PartitionedConvolver::reset()
{
    std::fill(history.get(), history.get() + static_cast<std::size_t>(inputCount) * ringSize, 0.0f);
    std::fill(headInput.get(), headInput.get() + static_cast<std::size_t>(inputCount) * headStride,
              0.0f);
    for (auto& level : levels)
    {
        std::fill(level->windows.begin(), level->windows.end(), noWindow);
        std::fill(level->output.get(),
                  level->output.get() + static_cast<std::size_t>(outputCount) * level->size, 0.0f);
        level->block = noWindow;
    }
    position = 0;
}

void PartitionedConvolver::process(const Signal& in, Signal& out)
{
    const int n = in.length();
    if (in.channels() != inputCount || out.channels() < outputCount || out.length() < n)
        throw std::invalid_argument("PartitionedConvolver::process: signals do not fit");
    for (int done = 0; done < n;)
    {
        const int chunk = std::min(chunkLimit, n - done);
        for (int c = 0; c < inputCount; ++c)
            inputPointers[static_cast<std::size_t>(c)] = in.channelData(c) + done;
        for (int o = 0; o < outputCount; ++o)
            outputPointers[static_cast<std::size_t>(o)] = out.mutableChannelData(o) + done;
        processChunk(inputPointers.data(), outputPointers.data(), chunk);
        done += chunk;
    }
}

void PartitionedConvolver::processChunk(const float* const* in, float* const* out, int n)
{
    // Input behind the head's delay lines and into the history ring.
    const int mask = ringSize - 1;
    for (int c = 0; c < inputCount; ++c)
    {
        float* head = headInput.get() + static_cast<std::size_t>(c) * headStride + headTaps - 1;
        std::copy(in[c], in[c] + n, head);
        float* ring = history.get() + static_cast<std::size_t>(c) * ringSize;
        const int start = static_cast<int>(position & mask);
        const int first = std::min(n, ringSize - start);
        std::copy(head, head + first, ring + start);
        std::copy(head + first, head + n, ring);
    }

    if (kernel == nullptr)
    {
        for (int o = 0; o < outputCount; ++o)
            std::fill(out[o], out[o] + n, 0.0f);
    }
    else
    {
        runHead(out, n);
        for (std::size_t l = 0; l < levels.size(); ++l)
        {
            if (kernel->partitions[l] == 0)
                continue;
            Level& level = *levels[l];
            const std::int64_t end = position + n;
            for (std::int64_t t = position; t < end;)
            {
                const std::int64_t block = t / level.size;
                if (level.block != block)
                    computeBlock(level, block);
                const std::int64_t stop = std::min(end, (block + 1) * level.size);
                const int run = static_cast<int>(stop - t);
                const int from = static_cast<int>(t - block * level.size);
                for (int o = 0; o < outputCount; ++o)
                {
                    const float* __restrict src =
                        level.output.get() + static_cast<std::size_t>(o) * level.size + from;
                    float* __restrict dst = out[o] + (t - position);
                    for (int j = 0; j < run; ++j)
                        dst[j] += src[j];
                }
                t = stop;
            }
        }
    }

    // The head's delay lines keep the last headTaps - 1 inputs.
    for (int c = 0; c < inputCount; ++c)
    {
        float* h = headInput.get() + static_cast<std::size_t>(c) * headStride;
        std::copy(h + n, h + n + headTaps - 1, h);
    }
    position += n;
}

void PartitionedConvolver::runHead(float* const* out, int n)
{
    const bool fast = fastPath();
    const int taps = kernel->head;
    std::fill(outputWritten.begin(), outputWritten.end(), 0);
    // A stereo matrix: each input's two pairs in one pass.
    if (fast && kernel->pairedOutputs)
    {
        const int half = kernel->pairs() / 2;
        for (int p = 0; p < half; ++p)
        {
            const int input = kernel->pairInput[static_cast<std::size_t>(p)];
            const float* x =
                headInput.get() + static_cast<std::size_t>(input) * headStride + (headTaps - taps);
            const float* r0 = kernel->reversedHead.data() + static_cast<std::size_t>(p) * headTaps;
            const float* r1 =
                kernel->reversedHead.data() + static_cast<std::size_t>(p + half) * headTaps;
            headPairAvx(x, r0, r1, taps, out[0], out[1], n, p > 0);
        }
        return;
    }
    for (int p = 0; p < kernel->pairs(); ++p)
    {
        const int input = kernel->pairInput[static_cast<std::size_t>(p)];
        const int output = kernel->pairOutput[static_cast<std::size_t>(p)];
        // The window of the last `taps` inputs ends at each output sample.
        const float* x =
            headInput.get() + static_cast<std::size_t>(input) * headStride + (headTaps - taps);
        const float* r = kernel->reversedHead.data() + static_cast<std::size_t>(p) * headTaps;
        const bool add = outputWritten[static_cast<std::size_t>(output)] != 0;
        outputWritten[static_cast<std::size_t>(output)] = 1;
        if (fast)
            headAvx(x, r, taps, out[output], n, add);
        else
            headPlain(x, r, taps, out[output], n, add);
    }
    for (int o = 0; o < outputCount; ++o)
        if (outputWritten[static_cast<std::size_t>(o)] == 0)
            std::fill(out[o], out[o] + n, 0.0f);
}

const float* PartitionedConvolver::inputSpectrum(Level& level, int input, std::int64_t window)
{
    // The windows cycle through as many slots as the kernel uses, so the spectra in use stay
    // few and hot; a slot whose window differs is transformed again.
    const int slot = slotOf(window, level.slots);
    const std::size_t index = static_cast<std::size_t>(input) * level.depth + slot;
    float* re = level.real(input, slot);
    if (level.windows[index] != window)
    {
        // Window `window` is the input [(window - 1) P, (window + 1) P).
        const int mask = ringSize - 1;
        const float* ring = history.get() + static_cast<std::size_t>(input) * ringSize;
        const std::int64_t from = (window - 1) * level.size;
        const int length = 2 * level.size;
        const int start = static_cast<int>(from & mask);
        const int first = std::min(length, ringSize - start);
        // Straight from the ring unless the window wraps; out of place, so the kit copies
        // nothing.
        const float* samples = ring + start;
        if (first < length)
        {
            float* block = timeBlock.get();
            std::copy(ring + start, ring + start + first, block);
            std::copy(ring, ring + (length - first), block + first);
            samples = block;
        }
        float* ccs = spectrumBlock.get();
        level.fft.forward(samples, reinterpret_cast<Complex*>(ccs));
        if (fastPath())
            splitAvx(ccs, re, re + level.stride, level.size);
        else
            splitPlain(ccs, re, re + level.stride, level.size);
        level.windows[index] = window;
    }
    return re;
}

void PartitionedConvolver::computeBlock(Level& level, std::int64_t block)
{
    const int k = kernel->partitions[static_cast<std::size_t>(level.index)];
    const int size = level.size;
    const int first = level.offset / size; // partition q uses window block - (first + q)
    const bool fast = fastPath();
    // Gathers output o's terms from `from` on; returns their count.
    auto gather = [&](int o, std::size_t from)
    {
        std::size_t j = from;
        for (int pair = 0; pair < kernel->pairs(); ++pair)
        {
            if (kernel->pairOutput[static_cast<std::size_t>(pair)] != o)
                continue;
            const int input = kernel->pairInput[static_cast<std::size_t>(pair)];
            for (int q = 0; q < k; ++q, ++j)
            {
                const float* x = inputSpectrum(level, input, block - first - q);
                const float* h = kernel->real(level, pair, q);
                termXr[j] = x;
                termXi[j] = x + level.stride;
                termHr[j] = h;
                termHi[j] = h + level.stride;
            }
        }
        return static_cast<int>(j - from);
    };
    // Back to the kit's packing, then the inverse; overlap-save keeps the second half.
    auto finish = [&](const float* re, const float* im, float* blockOut)
    {
        float* ccs = timeBlock.get();
        if (fast)
            joinAvx(re, im, ccs, size);
        else
            joinPlain(re, im, ccs, size);
        level.fft.inverse(reinterpret_cast<const Complex*>(ccs), timeBlock.get());
        std::copy(timeBlock.get() + size, timeBlock.get() + 2 * size, blockOut);
    };

    // Two outputs over the same inputs (a stereo matrix): each input spectrum read once.
    if (fast && outputCount == 2 && kernel->pairedOutputs)
    {
        const int count = gather(0, 0);
        const auto offset = static_cast<std::size_t>(count);
        gather(1, offset);
        const SplitTerms a{termXr.data(), termXi.data(), termHr.data(), termHi.data(), count};
        const SplitTerms b{termXr.data() + offset, termXi.data() + offset, termHr.data() + offset,
                           termHi.data() + offset, count};
        float* re1 = sumReal.get() + (size + 32);
        float* im1 = sumImag.get() + (size + 32);
        if (size >= streamLevel)
            sumProductsPairStreamAvx(a, b, sumReal.get(), sumImag.get(), re1, im1, size);
        else
            sumProductsPairAvx(a, b, sumReal.get(), sumImag.get(), re1, im1, size);
        finish(sumReal.get(), sumImag.get(), level.output.get());
        finish(re1, im1, level.output.get() + size);
        level.block = block;
        return;
    }

    for (int o = 0; o < outputCount; ++o)
    {
        const int terms = gather(o, 0);
        float* blockOut = level.output.get() + static_cast<std::size_t>(o) * size;
        if (terms == 0)
        {
            std::fill(blockOut, blockOut + size, 0.0f);
            continue;
        }
        const SplitTerms t{termXr.data(), termXi.data(), termHr.data(), termHi.data(), terms};
        if (fast)
            sumProductsAvx(t, sumReal.get(), sumImag.get(), size);
        else
            sumProductsPlain(t, sumReal.get(), sumImag.get(), size);
        finish(sumReal.get(), sumImag.get(), blockOut);
    }
    level.block = block;
}

} // namespace vorn::audio
