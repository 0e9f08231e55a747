// Real FFT of the kit against a naive DFT, its CCS packing, round trips, alignment, in-place use
// and concurrent use.
#include "platform/ipp/Ipp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace
{

// Owns the transform set-up and work buffer of one FFT size, as callers hold them.
class KitFft
{
public:
    // If the size query fails, the constructor returns before anything is allocated, so spec and
    // both buffers stay null. Tests must check status before they pass spec or work to a
    // transform.
    explicit KitFft(int order)
    {
        int specSize = 0;
        int initSize = 0;
        int workSize = 0;
        status = ippsFFTGetSize_R_32f(order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &specSize,
                                      &initSize, &workSize);
        if (status != ippStsNoErr)
        {
            return;
        }
        specMemory = ippsMalloc_8u(specSize);
        work = ippsMalloc_8u(workSize);
        status = ippsFFTInit_R_32f(&spec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, specMemory,
                                   nullptr);
    }
    ~KitFft()
    {
        ippsFree(specMemory);
        ippsFree(work);
    }
    // The destructor frees two raw pointers, so a copy would free the same memory twice.
    KitFft(const KitFft&) = delete;
    KitFft& operator=(const KitFft&) = delete;

    IppStatus status = ippStsNoErr;
    // Set by the init call from specMemory. The destructor does not free it separately, so it must
    // not be used once the KitFft is gone.
    IppsFFTSpec_R_32f* spec = nullptr;
    Ipp8u* specMemory = nullptr;
    Ipp8u* work = nullptr;
};

// Gives the n/2 + 1 bins from 0 to N/2. For real input the remaining bins are complex conjugates
// of these, so 8 samples need 5 bins and 1 sample needs 1. The sum is not divided by N, in line
// with the no-division flag of the transforms under test.
std::vector<std::complex<double>> naiveDft(const std::vector<float>& x)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> bins(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        std::complex<double> sum;
        for (std::size_t t = 0; t < n; ++t)
        {
            // Taking k * t modulo n first keeps the angle within one turn, where the double cosine
            // and sine lose least. With n = 8, k = 3 and t = 7 the product 21 becomes 5, the same
            // point on the circle.
            const double angle =
                -2.0 * M_PI * static_cast<double>((k * t) % n) / static_cast<double>(n);
            sum += static_cast<double>(x[t]) * std::polar(1.0, angle);
        }
        bins[k] = sum;
    }
    return bins;
}

// A fixed seed repeats the signal from run to run. The standard does not fix the exact output of
// uniform_real_distribution, so tests must compare with values computed from the same signal, not
// with stored numbers.
std::vector<float> randomSignal(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (float& v : x)
    {
        v = dist(rng);
    }
    return x;
}

class KitFftSizeTest : public ::testing::TestWithParam<int>
{
};

TEST_P(KitFftSizeTest, ForwardMatchesNaiveDftWithCcsPackingAndRoundTripGivesNTimes)
{
    const int order = GetParam();
    const int n = 1 << order;
    KitFft fft(order);
    ASSERT_EQ(fft.status, ippStsNoErr);
    const std::vector<float> x = randomSignal(n, 77u + static_cast<unsigned>(order));

    // Room for the N + 2 spectrum floats plus four guard floats. The fill value -999 shows later
    // which elements were written.
    std::vector<float> spectrum(static_cast<std::size_t>(n + 2 + 4), -999.0f);
    ASSERT_EQ(ippsFFTFwd_RToCCS_32f(x.data(), spectrum.data(), fft.spec, fft.work), ippStsNoErr);
    const auto expected = naiveDft(x);
    // Error of a float FFT grows like log2 N; the values grow like sqrt N.
    const double tolerance = 2e-6 * std::sqrt(double(n)) * (order + 1);
    for (int k = 0; k <= n / 2; ++k)
    {
        // Bin k occupies floats 2k (real) and 2k + 1 (imaginary).
        EXPECT_NEAR(spectrum[2 * k], expected[k].real(), tolerance) << "bin " << k;
        EXPECT_NEAR(spectrum[2 * k + 1], expected[k].imag(), tolerance) << "bin " << k;
    }
    EXPECT_EQ(spectrum[1], 0.0f);               // Im(0)
    EXPECT_EQ(spectrum[2 * (n / 2) + 1], 0.0f); // Im(N/2)
    // For N = 8 the guard check covers indices 10 to 13. For N = 1 there is a single bin, so it
    // starts at index 2, which must stay untouched as well.
    for (int i = 2 * (n / 2) + 2; i < n + 6; ++i)
    {
        EXPECT_EQ(spectrum[i], -999.0f) << "wrote past N + 2 floats";
    }

    // The imaginary parts of bins 0 and N/2 are ignored by the inverse.
    std::vector<float> input = spectrum;
    input[1] = 123.0f;
    // With N = 1 bins 0 and N/2 are the same bin, so this write would replace the 123 that is
    // checked after the inverse.
    if (n > 1)
    {
        input[2 * (n / 2) + 1] = -45.0f;
    }
    std::vector<float> back(static_cast<std::size_t>(n), -999.0f);
    ASSERT_EQ(ippsFFTInv_CCSToR_32f(input.data(), back.data(), fft.spec, fft.work), ippStsNoErr);
    EXPECT_EQ(input[1], 123.0f) << "inverse must preserve its input";
    for (int t = 0; t < n; ++t)
    {
        // Neither direction divides by N, so the round trip returns N times the signal, and the
        // tolerance is scaled by N to match.
        EXPECT_NEAR(back[t], n * x[t], 1e-6 * n * (order + 1)) << "sample " << t;
    }
}

// Range leaves out its end value, so 12 is the largest order run here.
INSTANTIATE_TEST_SUITE_P(Orders, KitFftSizeTest, ::testing::Range(0, 13)); // N = 1 .. 4096

TEST(KitFftTest, MisalignedAndInPlaceTransformsGiveTheAlignedResult)
{
    const int order = 9;
    const int n = 1 << order;
    KitFft fft(order);
    ASSERT_EQ(fft.status, ippStsNoErr);
    const std::vector<float> x = randomSignal(n, 5);
    std::vector<float> reference(static_cast<std::size_t>(n + 2));
    ASSERT_EQ(ippsFFTFwd_RToCCS_32f(x.data(), reference.data(), fft.spec, fft.work), ippStsNoErr);

    // Misaligned by one float (other FFTW codelets: equal to rounding).
    std::vector<float> src(static_cast<std::size_t>(n + 1));
    // Copying to index 1 puts the input 4 bytes past the start of the vector's storage. The output
    // is shifted in the same way, hence its extra leading float.
    std::copy(x.begin(), x.end(), src.begin() + 1);
    std::vector<float> dst(static_cast<std::size_t>(n + 3));
    ASSERT_EQ(ippsFFTFwd_RToCCS_32f(src.data() + 1, dst.data() + 1, fft.spec, fft.work),
              ippStsNoErr);
    for (int i = 0; i < n + 2; ++i)
    {
        EXPECT_NEAR(dst[static_cast<std::size_t>(i + 1)], reference[static_cast<std::size_t>(i)],
                    1e-4);
    }

    // In place: forward then inverse in one array of N + 2 floats.
    std::vector<float> inPlace(static_cast<std::size_t>(n + 2));
    std::copy(x.begin(), x.end(), inPlace.begin());
    ASSERT_EQ(ippsFFTFwd_RToCCS_32f(inPlace.data(), inPlace.data(), fft.spec, fft.work),
              ippStsNoErr);
    for (int i = 0; i < n + 2; ++i)
    {
        // Unlike the misaligned case, the in-place spectrum must match the reference bit for bit.
        EXPECT_EQ(inPlace[static_cast<std::size_t>(i)], reference[static_cast<std::size_t>(i)]);
    }
    ASSERT_EQ(ippsFFTInv_CCSToR_32f(inPlace.data(), inPlace.data(), fft.spec, fft.work),
              ippStsNoErr);
    for (int t = 0; t < n; ++t)
    {
        EXPECT_NEAR(inPlace[static_cast<std::size_t>(t)], n * x[static_cast<std::size_t>(t)], 1e-3);
    }
    // In place needs the work buffer, and so does every inverse.
    EXPECT_EQ(ippsFFTFwd_RToCCS_32f(inPlace.data(), inPlace.data(), fft.spec, nullptr),
              ippStsNullPtrErr);
    // Source and destination are different arrays here, so the refusal comes from the missing work
    // buffer and not from in-place use.
    EXPECT_EQ(ippsFFTInv_CCSToR_32f(dst.data(), inPlace.data(), fft.spec, nullptr),
              ippStsNullPtrErr);
    // Out of place does not.
    EXPECT_EQ(ippsFFTFwd_RToCCS_32f(x.data(), dst.data(), fft.spec, nullptr), ippStsNoErr);
}

TEST(KitFftTest, OrdersFlagsAndPointersOutsideTheContractAreRefused)
{
    int a = 0;
    int b = 0;
    int c = 0;
    EXPECT_EQ(ippsFFTGetSize_R_32f(-1, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &a, &b, &c),
              ippStsFftOrderErr);
    // This order is one above the limit. The limit itself must be accepted, which the KitFft named
    // largest checks below.
    EXPECT_EQ(
        ippsFFTGetSize_R_32f(ippMaxFftOrder + 1, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &a, &b, &c),
        ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(4, 0, ippAlgHintFast, &a, &b, &c), ippStsFftFlagErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(4, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, nullptr, &b, &c),
              ippStsNullPtrErr);

    KitFft largest(ippMaxFftOrder);
    EXPECT_EQ(largest.status, ippStsNoErr);

    std::vector<Ipp8u> memory(256);
    IppsFFTSpec_R_32f* spec = nullptr;
    EXPECT_EQ(
        ippsFFTInit_R_32f(&spec, 4, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast, memory.data(), nullptr),
        ippStsFftFlagErr);
    EXPECT_EQ(ippsFFTInit_R_32f(&spec, 4, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, nullptr, nullptr),
              ippStsNullPtrErr);

    // With order 4, N is 16 and a spectrum takes 18 floats, so 34 floats leave room for one
    // starting at data + 16.
    float data[34] = {};
    EXPECT_EQ(ippsFFTFwd_RToCCS_32f(data, data, nullptr, nullptr), ippStsNullPtrErr);
    // A buffer that was never initialised as a transform set-up is refused, not read as one.
    std::vector<Ipp8u> garbage(256, 0xAB);
    // The offset moves the pointer up to a multiple of 64: a remainder of 16 gives offset 48, a
    // remainder of 0 gives 64. The address is therefore well aligned, and the refusal must come
    // from the contents.
    EXPECT_EQ(ippsFFTFwd_RToCCS_32f(
                  data, data + 16,
                  reinterpret_cast<IppsFFTSpec_R_32f*>(
                      garbage.data() + 64 - reinterpret_cast<std::uintptr_t>(garbage.data()) % 64),
                  nullptr),
              ippStsAlignErr);
}

TEST(KitFftTest, ConcurrentStartUpAndTransformsAgree)
{
    // Several threads start the kit and transform at once; every result equals the serial one.
    const int order = 10;
    const int n = 1 << order;
    const std::vector<float> x = randomSignal(n, 9);
    // All result vectors are sized before the threads start, and each thread writes to its own
    // one, so no lock is needed.
    std::vector<std::vector<float>> results(4, std::vector<float>(static_cast<std::size_t>(n + 2)));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t)
    {
        // The index t is captured by value because the loop changes it while earlier threads may
        // still be running. The other captures are references, so the threads must be joined
        // before this scope ends.
        threads.emplace_back(
            [&, t]
            {
                ippInit();
                // Each thread has its own set-up and work buffer, since transforms running at once
                // would overwrite a shared work buffer.
                KitFft fft(order);
                for (int repeat = 0; repeat < 20; ++repeat)
                {
                    ippsFFTFwd_RToCCS_32f(x.data(), results[t].data(), fft.spec, fft.work);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // The serial run comes after the joins, so within this test the threads are the first to start
    // the kit.
    KitFft fft(order);
    std::vector<float> serial(static_cast<std::size_t>(n + 2));
    ASSERT_EQ(ippsFFTFwd_RToCCS_32f(x.data(), serial.data(), fft.spec, fft.work), ippStsNoErr);
    for (const auto& r : results)
    {
        EXPECT_EQ(r, serial);
    }
}

} // namespace
