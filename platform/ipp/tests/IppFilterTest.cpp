// FIR and IIR filters of the kit against direct convolution and the difference equation.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppCodePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using vorn::ipp::CodePath;

// Supplies both taps and input signals. Tests give the two different seeds so that they are not
// the same sequence.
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

// One FIR set-up and work buffer, as a caller holds them.
class KitFir
{
public:
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. One test passes a temporary vector that is gone before run is called, so the set-up
    // must not rely on the caller's taps after init.
    explicit KitFir(const std::vector<float>& taps)
    {
        int specSize = 0;
        int bufferSize = 0;
        EXPECT_EQ(ippsFIRSRGetSize(static_cast<int>(taps.size()), ipp32f, &specSize, &bufferSize),
                  ippStsNoErr);
        spec = ippsMalloc_8u(specSize);
        buffer = ippsMalloc_8u(bufferSize);
        EXPECT_EQ(ippsFIRSRInit_32f(taps.data(), static_cast<int>(taps.size()), ippAlgDirect,
                                    reinterpret_cast<IppsFIRSpec_32f*>(spec)),
                  ippStsNoErr);
    }
    ~KitFir()
    {
        ippsFree(spec);
        ippsFree(buffer);
    }
    KitFir(const KitFir&) = delete;
    KitFir& operator=(const KitFir&) = delete;

    // A null dlySrc means the samples before src count as zero, and a null dlyDst means the final
    // history is not wanted. The work buffer is shared by all calls on one object, so two threads
    // must not run the same KitFir at once.
    IppStatus run(const float* src, float* dst, int n, const float* dlySrc, float* dlyDst)
    {
        return ippsFIRSR_32f(src, dst, n, reinterpret_cast<IppsFIRSpec_32f*>(spec), dlySrc, dlyDst,
                             buffer);
    }

    Ipp8u* spec = nullptr;
    Ipp8u* buffer = nullptr;
};

class KitFirTest : public ::testing::TestWithParam<std::tuple<CodePath, int>>
{
protected:
    // GTEST_SKIP returns from SetUp, so on a processor without AVX2/FMA the path is not switched
    // and the test body does not run.
    void SetUp() override
    {
        if (std::get<0>(GetParam()) == CodePath::Avx2Fma &&
            vorn::ipp::bestCodePath() != CodePath::Avx2Fma)
        {
            GTEST_SKIP() << "no AVX2/FMA on this processor";
        }
        vorn::ipp::setCodePath(std::get<0>(GetParam()));
    }
    // The chosen path outlasts the test, so it is set back to the best one for the tests that
    // follow.
    void TearDown() override { vorn::ipp::setCodePath(vorn::ipp::bestCodePath()); }
};

TEST_P(KitFirTest, SplitStreamEqualsOnePassAndDirectConvolution)
{
    const int tapCount = std::get<1>(GetParam());
    const int total = 1500;
    const std::vector<float> taps = randomSignal(tapCount, 3);
    const std::vector<float> x = randomSignal(total, 4);

    // Direct convolution in double, zero history.
    std::vector<double> expected(total, 0.0);
    // The condition k <= n cuts the sum at the start of the signal, which is the same as a history
    // of zeros. For n = 3 and 15 taps just four products are added, from x[3] back to x[0].
    for (int n = 0; n < total; ++n)
    {
        for (int k = 0; k < tapCount && k <= n; ++k)
        {
            expected[static_cast<std::size_t>(n)] +=
                double(taps[static_cast<std::size_t>(k)]) * x[static_cast<std::size_t>(n - k)];
        }
    }

    KitFir fir(taps);
    std::vector<float> whole(total, -999.0f);
    ASSERT_EQ(fir.run(x.data(), whole.data(), total, nullptr, nullptr), ippStsNoErr);
    for (int n = 0; n < total; ++n)
    {
        // The tolerance grows with the number of products summed: 1e-6 for one tap, 1.28e-4 for
        // 128 taps.
        EXPECT_NEAR(whole[static_cast<std::size_t>(n)], expected[static_cast<std::size_t>(n)],
                    1e-6 * tapCount)
            << n;
    }

    // The same stream in random pieces (1 sample up to several chunks), one delay line array
    // as source and destination: bit for bit the one-pass result.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> piece(1, 600);
    std::vector<float> delay(static_cast<std::size_t>(tapCount), 0.0f); // tapCount - 1 used
    std::vector<float> pieces(total, -999.0f);
    for (int done = 0; done < total;)
    {
        // The last piece is trimmed to what is left. With 1400 samples done, a draw of 350 becomes
        // 100.
        const int n = std::min(piece(rng), total - done);
        // Old history is read from the same array that receives the new one. With 128 taps and a
        // piece of 1 sample, 126 of the 127 old inputs must survive, moved along by one, so the
        // delay line cannot simply be filled from the piece.
        ASSERT_EQ(fir.run(x.data() + done, pieces.data() + done, n, delay.data(), delay.data()),
                  ippStsNoErr);
        done += n;
    }
    // Exact equality means that a sample's result may not depend on where it falls in a piece, for
    // example in a vector block or in the remainder after it.
    EXPECT_EQ(pieces, whole);

    // In place (source equals destination) gives the same.
    std::vector<float> inPlace = x;
    // Output n overwrites input n, which the next tapCount - 1 outputs still need, so the filter
    // has to keep those inputs elsewhere.
    ASSERT_EQ(fir.run(inPlace.data(), inPlace.data(), total, nullptr, nullptr), ippStsNoErr);
    EXPECT_EQ(inPlace, whole);
}

TEST_P(KitFirTest, DelayLineHoldsThePreviousInputsOldestFirst)
{
    const int tapCount = std::get<1>(GetParam());
    // One tap needs no past inputs, so the general check below would have a history of length 0.
    // This case checks the plain scaling instead, 3 * 0.5 = 1.5.
    if (tapCount == 1)
    {
        // No delay line: the destination delay line is left alone.
        KitFir fir({0.5f});
        const float x[3] = {1.0f, 2.0f, 3.0f};
        float y[3] = {};
        float untouched = -7.0f;
        ASSERT_EQ(fir.run(x, y, 3, nullptr, &untouched), ippStsNoErr);
        EXPECT_EQ(y[2], 1.5f);
        EXPECT_EQ(untouched, -7.0f);
        return;
    }
    const std::vector<float> taps = randomSignal(tapCount, 5);
    // The 40 extra samples leave 41 outputs to compare after the tapCount - 1 history samples,
    // whatever the tap count.
    const std::vector<float> x = randomSignal(tapCount + 40, 6);
    KitFir fir(taps);
    // Outputs for x[history ..] given x[0 .. history) as the delay line equal the tail of one
    // pass over all of x.
    const int history = tapCount - 1;
    std::vector<float> whole(x.size());
    ASSERT_EQ(fir.run(x.data(), whole.data(), static_cast<int>(x.size()), nullptr, nullptr),
              ippStsNoErr);
    std::vector<float> tail(x.size() - static_cast<std::size_t>(history));
    std::vector<float> out(static_cast<std::size_t>(history), -1.0f);
    // The start of x serves directly as the delay line because it is already ordered oldest first.
    // From index history on, all taps fall on real samples, so the zero history of the full pass
    // no longer has an effect.
    ASSERT_EQ(fir.run(x.data() + history, tail.data(), static_cast<int>(tail.size()), x.data(),
                      out.data()),
              ippStsNoErr);
    for (std::size_t i = 0; i < tail.size(); ++i)
    {
        EXPECT_EQ(tail[i], whole[i + static_cast<std::size_t>(history)]) << i;
    }
    // The destination delay line receives the last inputs, oldest first.
    for (int i = 0; i < history; ++i)
    {
        // With 15 taps, x has 55 samples and history is 14, so out[0] must be x[41] and out[13]
        // must be x[54], the newest input.
        EXPECT_EQ(out[static_cast<std::size_t>(i)],
                  x[x.size() - static_cast<std::size_t>(history - i)]);
    }
}

// Combine runs both paths with all four tap counts, eight cases in total.
INSTANTIATE_TEST_SUITE_P(PathsAndTaps, KitFirTest,
                         ::testing::Combine(::testing::Values(CodePath::Reference,
                                                              CodePath::Avx2Fma),
                                            ::testing::Values(1, 2, 15, 128)),
                         [](const auto& param)
                         {
                             // Builds names such as Avx2Fma_taps128. GoogleTest accepts just
                             // letters, digits and underscores here, and the names must be unique.
                             return std::string(std::get<0>(param.param) == CodePath::Reference
                                                    ? "Reference"
                                                    : "Avx2Fma") +
                                    "_taps" + std::to_string(std::get<1>(param.param));
                         });

TEST(KitFirRulesTest, PathsAgreeAndBadArgumentsAreRefused)
{
    if (vorn::ipp::bestCodePath() != CodePath::Avx2Fma)
    {
        GTEST_SKIP() << "no AVX2/FMA on this processor";
    }
    const std::vector<float> taps = randomSignal(128, 7);
    const std::vector<float> x = randomSignal(777, 8);
    std::vector<float> fast(x.size());
    std::vector<float> plain(x.size());
    {
        // The same set-up is run under both paths, so its contents must suit either one and not
        // just the path that was active at init.
        KitFir fir(taps);
        vorn::ipp::setCodePath(CodePath::Avx2Fma);
        ASSERT_EQ(fir.run(x.data(), fast.data(), 777, nullptr, nullptr), ippStsNoErr);
        vorn::ipp::setCodePath(CodePath::Reference);
        ASSERT_EQ(fir.run(x.data(), plain.data(), 777, nullptr, nullptr), ippStsNoErr);
        // The best path is restored before the refusals are checked, so the argument checks run on
        // that path.
        vorn::ipp::setCodePath(vorn::ipp::bestCodePath());
        EXPECT_EQ(fir.run(nullptr, plain.data(), 777, nullptr, nullptr), ippStsNullPtrErr);
        EXPECT_EQ(fir.run(x.data(), plain.data(), 0, nullptr, nullptr), ippStsSizeErr);
    }
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // A fused multiply-add rounds once where a separate multiply and add round twice, so the
        // two paths may differ in the last bits and are compared with a tolerance.
        EXPECT_NEAR(fast[i], plain[i], 2e-5) << i;
    }
    int a = 0;
    int b = 0;
    EXPECT_EQ(ippsFIRSRGetSize(0, ipp32f, &a, &b), ippStsFIRLenErr);
    EXPECT_EQ(ippsFIRSRGetSize(4, ipp32f, nullptr, &b), ippStsNullPtrErr);
}

// ---- IIR

// y[n] = (sum b[k] x[n-k] - sum_{k>=1} a[k] y[n-k]) / a0, in double.
std::vector<double> differenceEquation(const std::vector<double>& b, const std::vector<double>& a,
                                       const std::vector<float>& x)
{
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        double acc = 0.0;
        for (std::size_t k = 0; k < b.size() && k <= n; ++k)
        {
            acc += b[k] * x[n - k];
        }
        // Starts at 1 because a[0] is the divisor, not a feedback coefficient.
        for (std::size_t k = 1; k < a.size() && k <= n; ++k)
        {
            acc -= a[k] * y[n - k];
        }
        // The stored value is already divided by a[0], so the feedback uses final outputs. For
        // OnePole and the input 1, 0 this gives y[0] = 0.25 / 2 = 0.125 and y[1] = 1.5 * 0.125 / 2
        // = 0.09375.
        y[n] = acc / a[0];
    }
    return y;
}

// Both coefficient lists must have order + 1 entries, since the order is taken from b alone and
// the kit receives the two lists joined in one array.
struct IirCase
{
    const char* name;
    std::vector<double> b;
    std::vector<double> a; // unnormalised: a0 != 1
};

class KitIirTest : public ::testing::TestWithParam<IirCase>
{
};

// Puts all of b before all of a, the layout the init calls read. Biquad becomes 0.3, 0.2, 0.1,
// 4.0, -2.4, 0.8, so a0 is at index order + 1.
template <typename T> std::vector<T> tapsOf(const IirCase& c)
{
    std::vector<T> taps;
    for (double v : c.b)
    {
        taps.push_back(static_cast<T>(v));
    }
    for (double v : c.a)
    {
        taps.push_back(static_cast<T>(v));
    }
    return taps;
}

TEST_P(KitIirTest, FloatAndDoubleFollowTheDifferenceEquationAcrossDelayLineGetAndSet)
{
    const IirCase& c = GetParam();
    const int order = static_cast<int>(c.b.size()) - 1;
    const std::vector<float> x = randomSignal(600, 21);
    const std::vector<double> expected = differenceEquation(c.b, c.a, x);

    // Float: whole signal, then the same in two halves where the second half runs on a fresh
    // state initialised from the first state's delay line, then set on the first state again.
    int size = 0;
    ASSERT_EQ(ippsIIRGetStateSize_32f(order, &size), ippStsNoErr);
    std::vector<Ipp8u> memory(static_cast<std::size_t>(size));
    // The second state has its own memory, so running it leaves the first state where it stopped,
    // after sample 300.
    std::vector<Ipp8u> memory2(static_cast<std::size_t>(size));
    const std::vector<float> taps = tapsOf<float>(c);
    IppsIIRState_32f* state = nullptr;
    ASSERT_EQ(ippsIIRInit_32f(&state, taps.data(), order, nullptr, memory.data()), ippStsNoErr);
    std::vector<float> y(x.size());
    ASSERT_EQ(ippsIIR_32f(x.data(), y.data(), 300, state), ippStsNoErr);
    std::vector<float> delay(static_cast<std::size_t>(order));
    ASSERT_EQ(ippsIIRGetDlyLine_32f(state, delay.data()), ippStsNoErr);
    IppsIIRState_32f* second = nullptr;
    // Passing the saved delay line in place of null makes this state carry on at sample 300
    // instead of starting from zeros.
    ASSERT_EQ(ippsIIRInit_32f(&second, taps.data(), order, delay.data(), memory2.data()),
              ippStsNoErr);
    ASSERT_EQ(ippsIIR_32f(x.data() + 300, y.data() + 300, 300, second), ippStsNoErr);
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        // Float taps: compare with a tolerance that covers rounding of the coefficients.
        EXPECT_NEAR(y[n], expected[n], 1e-4) << c.name << " float, n=" << n;
    }
    ASSERT_EQ(ippsIIRSetDlyLine_32f(state, delay.data()), ippStsNoErr);
    std::vector<float> again(300);
    ASSERT_EQ(ippsIIR_32f(x.data() + 300, again.data(), 300, state), ippStsNoErr);
    for (std::size_t n = 0; n < again.size(); ++n)
    {
        // Both runs of the second half start from the same saved float values, so they must agree
        // exactly, even though the comparison with the difference equation needs a tolerance.
        EXPECT_EQ(again[n], y[n + 300]) << "set delay line, n=" << n;
    }

    // Double: exact delay-line exchange, so two halves equal one pass bit for bit.
    ASSERT_EQ(ippsIIRGetStateSize_64f(order, &size), ippStsNoErr);
    std::vector<Ipp8u> memory64(static_cast<std::size_t>(size));
    const std::vector<double> taps64 = tapsOf<double>(c);
    // Widening float to double is exact, so the double filter sees the same input as the
    // reference.
    std::vector<double> xd(x.begin(), x.end());
    IppsIIRState_64f* state64 = nullptr;
    ASSERT_EQ(ippsIIRInit_64f(&state64, taps64.data(), order, nullptr, memory64.data()),
              ippStsNoErr);
    std::vector<double> whole(x.size());
    ASSERT_EQ(ippsIIR_64f(xd.data(), whole.data(), 600, state64), ippStsNoErr);
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        EXPECT_NEAR(whole[n], expected[n], 1e-9) << c.name << " double, n=" << n;
    }
    // Initialising again in the same memory with a null delay line clears the history left by the
    // full pass.
    ASSERT_EQ(ippsIIRInit_64f(&state64, taps64.data(), order, nullptr, memory64.data()),
              ippStsNoErr);
    std::vector<double> halves(x.size());
    ASSERT_EQ(ippsIIR_64f(xd.data(), halves.data(), 250, state64), ippStsNoErr);
    std::vector<double> delay64(static_cast<std::size_t>(order));
    ASSERT_EQ(ippsIIRGetDlyLine_64f(state64, delay64.data()), ippStsNoErr);
    // The delay line was copied out to delay64 first, so the state can be rebuilt in the very
    // memory it came from. The split is at 250 samples, leaving 350 of the 600.
    ASSERT_EQ(ippsIIRInit_64f(&state64, taps64.data(), order, delay64.data(), memory64.data()),
              ippStsNoErr);
    ASSERT_EQ(ippsIIR_64f(xd.data() + 250, halves.data() + 250, 350, state64), ippStsNoErr);
    EXPECT_EQ(halves, whole);
}

// The cases cover orders 1, 2 and 4. OnePole has a trailing 0.0 in b so that b is as long as a.
INSTANTIATE_TEST_SUITE_P(Designs, KitIirTest,
                         ::testing::Values(IirCase{"OnePole", {0.25, 0.0}, {2.0, -1.5}},
                                           IirCase{"Biquad", {0.3, 0.2, 0.1}, {4.0, -2.4, 0.8}},
                                           IirCase{"Order4",
                                                   {1.0, 0.5, 0.25, 0.125, 0.0625},
                                                   {2.0, -0.4, 0.3, -0.1, 0.05}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(KitIirRulesTest, ZeroA0OrderAndPointersAreRefused)
{
    int size = 0;
    ASSERT_EQ(ippsIIRGetStateSize_32f(2, &size), ippStsNoErr);
    std::vector<Ipp8u> memory(static_cast<std::size_t>(size));
    // For order 2 the first three values are b and the fourth is a0, so the zero at index 3 is the
    // divisor.
    const float zeroA0[] = {1.0f, 0.5f, 0.25f, 0.0f, 0.5f, 0.25f};
    IppsIIRState_32f* state = nullptr;
    EXPECT_EQ(ippsIIRInit_32f(&state, zeroA0, 2, nullptr, memory.data()), ippStsDivByZeroErr);
    // IPP reports errors as negative codes and warnings as positive ones, so callers that test for
    // a status below zero will catch this one.
    EXPECT_LT(ippStsDivByZeroErr, 0);
    const double zeroA0Double[] = {1.0, 0.0};
    IppsIIRState_64f* state64 = nullptr;
    // These taps also have a zero a0, yet the order error is expected, so the order must be
    // checked before the coefficients.
    EXPECT_EQ(ippsIIRInit_64f(&state64, zeroA0Double, 0, nullptr, memory.data()),
              ippStsIIROrderErr);
    EXPECT_EQ(ippsIIRGetStateSize_32f(0, &size), ippStsIIROrderErr);
    // Valid taps for order 1, which leaves the null memory as the sole reason for the refusal.
    const float taps[] = {1.0f, 0.0f, 1.0f, 0.5f};
    EXPECT_EQ(ippsIIRInit_32f(&state, taps, 1, nullptr, nullptr), ippStsNullPtrErr);
    float x[4] = {};
    EXPECT_EQ(ippsIIR_32f(x, x, 4, nullptr), ippStsNullPtrErr);
}

} // namespace
