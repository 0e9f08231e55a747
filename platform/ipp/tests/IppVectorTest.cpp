// Vector arithmetic of the kit on both code paths against double-precision references, over
// lengths that exercise SIMD tails and misaligned starts.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppCodePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using vorn::ipp::CodePath;

// Each kernel runs on seeded random floats, and its output is compared with a reference worked out
// here in plain scalar code. The parameterised fixture selects a code path and a length, and the
// test bodies then vary the start offsets of their buffers. Buffers begin filled with this poison
// value, so both an element left unwritten and a write into a guard area show up. The
// unparameterised tests at the end pin the rules that random data does not reach: operand order,
// warnings, NaN, refused arguments and allocation. The chosen code path outlives a test, so
// whoever changes it sets the best path again afterwards.
constexpr float poison = -12345.678f;
// Sixteen floats are 64 bytes, or two 8-float AVX registers, so a kernel that stores a whole
// vector too many still lands inside the storage, where it can be seen.
constexpr int guard = 16;

// A float array with `offset` leading and `guard` trailing poison elements, so a kernel that
// writes before or past its range is caught, and a misaligned start is exercised.
struct Buffer
{
    // With n = 7 and offset 3 the storage has 26 elements: 0 to 2 lead, 3 to 9 are the range and
    // 10 to 25 trail.
    Buffer(int n, int offsetElements)
        : storage(static_cast<std::size_t>(n + offsetElements + guard), poison),
          offset(offsetElements), size(n)
    {
    }
    float* data() { return storage.data() + offset; }
    float& operator[](int i) { return data()[i]; }
    float operator[](int i) const { return storage[static_cast<std::size_t>(offset + i)]; }
    // Exact comparison is right here because the guards hold the very same float constant. With
    // offset 0 there is no leading guard, so only writes past the end are detected.
    bool guardsIntact() const
    {
        for (int i = 0; i < offset; ++i)
        {
            if (storage[static_cast<std::size_t>(i)] != poison)
            {
                return false;
            }
        }
        for (int i = offset + size; i < static_cast<int>(storage.size()); ++i)
        {
            if (storage[static_cast<std::size_t>(i)] != poison)
            {
                return false;
            }
        }
        return true;
    }
    std::vector<float> storage;
    int offset;
    int size;
};

// Draws one value per element of the range and leaves the guards alone. The generator is shared,
// so adding or reordering calls changes the data of every later fill in the same test.
void randomFill(Buffer& b, std::mt19937& rng, float low = -2.0f, float high = 2.0f)
{
    std::uniform_real_distribution<float> dist(low, high);
    for (int i = 0; i < b.size; ++i)
    {
        b[i] = dist(rng);
    }
}

// Relative tolerance for one float operation rounded from a double reference.
void expectClose(double expected, float actual, double scale, const std::string& what)
{
    // The tolerance is relative only above a scale of 1; below that it stays at 4e-7, so an
    // expected value near zero does not demand an impossible match. A scale of 4 gives 1.6e-6.
    // Scale is separate from the expected value because a sum of large terms can cancel to a small
    // result.
    const double tolerance = 4e-7 * std::max(1.0, std::fabs(scale));
    EXPECT_NEAR(expected, static_cast<double>(actual), tolerance) << what;
}

class KitVectorTest : public ::testing::TestWithParam<std::tuple<CodePath, int>>
{
protected:
    void SetUp() override
    {
        path = std::get<0>(GetParam());
        length = std::get<1>(GetParam());
        // The skip returns from SetUp before the path is set and the test body is not run, so AVX2
        // kernels are not executed on a processor that lacks them. TearDown still runs.
        if (path == CodePath::Avx2Fma && vorn::ipp::bestCodePath() != CodePath::Avx2Fma)
        {
            GTEST_SKIP() << "no AVX2/FMA on this processor";
        }
        vorn::ipp::setCodePath(path);
    }
    // Tests that do not choose a path themselves depend on this reset.
    void TearDown() override { vorn::ipp::setCodePath(vorn::ipp::bestCodePath()); }

    CodePath path = CodePath::Reference;
    int length = 0;
    // GoogleTest builds a new fixture object for each test, so every test starts from the same
    // seed whatever ran before it.
    std::mt19937 rng{1234};
};

// Counted in floats: starts shifted by 0, 4 and 12 bytes, where neither non-zero shift is a
// multiple of a 16-byte or 32-byte vector.
constexpr int offsets[] = {0, 1, 3};

TEST_P(KitVectorTest, BinaryOperationsMatchReferenceWithOperandOrder)
{
    struct Case
    {
        // All four kernels share one signature, and the captureless lambdas convert to plain
        // function pointers, so a new operation needs just one more row.
        const char* name;
        IppStatus (*kit)(const Ipp32f*, const Ipp32f*, Ipp32f*, int);
        double (*reference)(double first, double second);
    };
    // The second operand is the left-hand side: Sub gives b - a and Div gives b / a. Swapping a
    // lambda's operands would go unnoticed for Add and Mul but not for the other two.
    const Case cases[] = {
        {"Add", ippsAdd_32f, [](double a, double b) { return b + a; }},
        {"Sub", ippsSub_32f, [](double a, double b) { return b - a; }},
        {"Mul", ippsMul_32f, [](double a, double b) { return b * a; }},
        {"Div", ippsDiv_32f, [](double a, double b) { return b / a; }},
    };
    for (const Case& c : cases)
    {
        for (int offset : offsets)
        {
            Buffer a(length, offset);
            // The shifts keep the three buffers differently misaligned from one another: offset 3
            // gives starts of 3, 0 and 1.
            Buffer b(length, (offset + 1) % 4);
            Buffer dst(length, (offset + 2) % 4);
            randomFill(a, rng, 0.5f, 2.0f); // divisors away from zero
            randomFill(b, rng);
            ASSERT_EQ(c.kit(a.data(), b.data(), dst.data(), length), ippStsNoErr) << c.name;
            for (int i = 0; i < length; ++i)
            {
                const double expected = c.reference(a[i], b[i]);
                expectClose(expected, dst[i], expected,
                            std::string(c.name) + " i=" + std::to_string(i));
            }
            EXPECT_TRUE(dst.guardsIntact()) << c.name << " wrote outside its range";

            // In place on the second operand gives the same values.
            Buffer inPlace = b;
            // The output now starts at b's offset instead of dst's, and the match below is exact,
            // so a result may depend neither on aliasing nor on the alignment of the destination.
            ASSERT_EQ(c.kit(a.data(), inPlace.data(), inPlace.data(), length), ippStsNoErr);
            for (int i = 0; i < length; ++i)
            {
                EXPECT_EQ(inPlace[i], dst[i]) << c.name << " in place, i=" << i;
            }
        }
    }
}

TEST_P(KitVectorTest, ScaleMaxAndThresholdMatchReference)
{
    for (int offset : offsets)
    {
        Buffer src(length, offset);
        Buffer dst(length, 3 - offset);
        randomFill(src, rng);
        ASSERT_EQ(ippsMulC_32f(src.data(), 0.3f, dst.data(), length), ippStsNoErr);
        for (int i = 0; i < length; ++i)
        {
            // A single IEEE multiplication is correctly rounded, so scalar and vector code must
            // agree to the last bit and no tolerance is needed.
            EXPECT_EQ(dst[i], src[i] * 0.3f) << i;
        }
        EXPECT_TRUE(dst.guardsIntact());

        // The largest element placed last checks the tail; placed first checks the vector body.
        for (int place : {length - 1, 0, length / 2})
        {
            Buffer m = src;
            for (int i = 0; i < length; ++i)
            {
                // The fillers run from -5 to -9, all negative, so a maximum that starts from zero
                // or compares magnitudes gives a wrong answer. At length 1 all three places are
                // index 0.
                m[i] = -5.0f - static_cast<float>(i % 5);
            }
            m[place] = -1.5f;
            // Zero is above every element, so a call that reports success without storing a result
            // fails the comparison.
            float result = 0.0f;
            ASSERT_EQ(ippsMax_32f(m.data(), length, &result), ippStsNoErr);
            EXPECT_EQ(result, -1.5f) << "signed maximum at " << place;
        }

        Buffer clamped(length, offset);
        // Each level is followed by its replacement value; passing the same number for both turns
        // the call into a clamp. For example -1.2 becomes -0.5, 1.1 becomes 0.75 and 0.2 is kept.
        ASSERT_EQ(ippsThreshold_LTValGTVal_32f(src.data(), clamped.data(), length, -0.5f, -0.5f,
                                               0.75f, 0.75f),
                  ippStsNoErr);
        for (int i = 0; i < length; ++i)
        {
            EXPECT_EQ(clamped[i], std::min(std::max(src[i], -0.5f), 0.75f)) << i;
        }
        EXPECT_TRUE(clamped.guardsIntact());
    }
}

TEST_P(KitVectorTest, ComplexProductsMatchReference)
{
    for (int offset : offsets)
    {
        // Complex arrays as float pairs; an odd float offset is still a valid complex start.
        Buffer a(2 * length, 2 * offset);
        // Doubling the offset shifts by whole complex elements: offset 1 moves the start by two
        // floats, or 8 bytes.
        Buffer b(2 * length, 2 * ((offset + 1) % 4));
        Buffer product(2 * length, 2 * ((offset + 2) % 4));
        Buffer acc(2 * length, 2 * offset);
        randomFill(a, rng);
        randomFill(b, rng);
        randomFill(acc, rng);
        // ippsAddProduct_32fc reads and overwrites acc, so the starting values must be saved for
        // the reference.
        const Buffer accBefore = acc;
        auto* ca = reinterpret_cast<const Ipp32fc*>(a.data());
        auto* cb = reinterpret_cast<const Ipp32fc*>(b.data());
        ASSERT_EQ(ippsMul_32fc(ca, cb, reinterpret_cast<Ipp32fc*>(product.data()), length),
                  ippStsNoErr);
        ASSERT_EQ(ippsAddProduct_32fc(ca, cb, reinterpret_cast<Ipp32fc*>(acc.data()), length),
                  ippStsNoErr);
        for (int i = 0; i < length; ++i)
        {
            const std::complex<double> x(a[2 * i], a[2 * i + 1]);
            const std::complex<double> y(b[2 * i], b[2 * i + 1]);
            const std::complex<double> p = x * y;
            // The real part is a difference of two products of up to 4 each, so 3.9 - 3.8 leaves
            // 0.1 with the rounding error of the larger terms. The fixed scale of 4 allows 1.6e-6
            // for that; the accumulated sums below get 3.2e-6.
            expectClose(p.real(), product[2 * i], 4.0, "re " + std::to_string(i));
            expectClose(p.imag(), product[2 * i + 1], 4.0, "im " + std::to_string(i));
            expectClose(accBefore[2 * i] + p.real(), acc[2 * i], 8.0,
                        "acc re " + std::to_string(i));
            expectClose(accBefore[2 * i + 1] + p.imag(), acc[2 * i + 1], 8.0,
                        "acc im " + std::to_string(i));
        }
        EXPECT_TRUE(product.guardsIntact());
        EXPECT_TRUE(acc.guardsIntact());
    }
}

TEST_P(KitVectorTest, ConversionsPolarAndPhaseMatchReference)
{
    for (int offset : offsets)
    {
        Buffer src(length, offset);
        randomFill(src, rng);
        // The one extra element at the end keeps -1.0 and acts as the guard for the double output.
        std::vector<double> wide(static_cast<std::size_t>(length + offset + 1), -1.0);
        ASSERT_EQ(ippsConvert_32f64f(src.data(), wide.data() + offset, length), ippStsNoErr);
        for (int i = 0; i < length; ++i)
        {
            EXPECT_EQ(wide[static_cast<std::size_t>(i + offset)], static_cast<double>(src[i]));
        }
        EXPECT_EQ(wide.back(), -1.0);
        for (int i = 0; i < length; ++i)
        {
            // Moves the doubles off exact float values, so the conversion back has to round rather
            // than merely drop zero bits. Element 0 stays unchanged.
            wide[static_cast<std::size_t>(i + offset)] += 1e-9 * i;
        }
        Buffer narrow(length, offset);
        ASSERT_EQ(ippsConvert_64f32f(wide.data() + offset, narrow.data(), length), ippStsNoErr);
        for (int i = 0; i < length; ++i)
        {
            EXPECT_EQ(narrow[i], static_cast<float>(wide[static_cast<std::size_t>(i + offset)]));
        }
        EXPECT_TRUE(narrow.guardsIntact());

        Buffer magnitude(length, offset);
        Buffer angle(length, offset);
        randomFill(magnitude, rng, 0.1f, 3.0f);
        // The angles stay inside (-pi, pi), so the phase comes back unwrapped; 3.2 would return as
        // about -3.08. Magnitudes of at least 0.1 keep the phase well defined.
        randomFill(angle, rng, -3.0f, 3.0f);
        Buffer cart(2 * length, 0);
        auto* complex = reinterpret_cast<Ipp32fc*>(cart.data());
        ASSERT_EQ(ippsPolarToCart_32fc(magnitude.data(), angle.data(), complex, length),
                  ippStsNoErr);
        Buffer back(length, offset);
        ASSERT_EQ(ippsPhase_32fc(complex, back.data(), length), ippStsNoErr);
        for (int i = 0; i < length; ++i)
        {
            // The 2e-6 allowed per unit is multiplied by the largest magnitude, 3.
            EXPECT_NEAR(cart[2 * i], magnitude[i] * std::cos(double(angle[i])), 2e-6 * 3);
            EXPECT_NEAR(cart[2 * i + 1], magnitude[i] * std::sin(double(angle[i])), 2e-6 * 3);
            EXPECT_NEAR(back[i], angle[i], 2e-6);
        }

        // A null imaginary source is accepted and means zero. The array still holds the polar
        // results, so imaginary parts that were skipped would keep their old sines.
        ASSERT_EQ(ippsRealToCplx_32f(src.data(), nullptr, complex, length), ippStsNoErr);
        for (int i = 0; i < length; ++i)
        {
            EXPECT_EQ(cart[2 * i], src[i]);
            EXPECT_EQ(cart[2 * i + 1], 0.0f);
        }
        EXPECT_TRUE(cart.guardsIntact());
    }
}

std::string pathName(CodePath p)
{
    return p == CodePath::Reference ? "Reference" : "Avx2Fma";
}

// Two paths times ten lengths give 20 runs of each TEST_P. Against 8-float vectors, 1 to 7 are all
// tail, 8, 16 and 1000 have none, and 15, 17 and 63 mix both. Names end like Avx2Fma_17, since
// GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PathsAndLengths, KitVectorTest,
                         ::testing::Combine(::testing::Values(CodePath::Reference,
                                                              CodePath::Avx2Fma),
                                            ::testing::Values(1, 2, 3, 7, 8, 15, 16, 17, 63, 1000)),
                         [](const auto& param) {
                             return pathName(std::get<0>(param.param)) + "_" +
                                    std::to_string(std::get<1>(param.param));
                         });

TEST(KitVectorRulesTest, OperandOrderOfSubAndDiv)
{
    // The values make a swapped order visible: 5 - 1 is 4 but 1 - 5 is -4, and 5 / 1 is 5 but 1 /
    // 5 is 0.2.
    const float first[] = {1.0f, 2.0f};
    const float second[] = {5.0f, 8.0f};
    float dst[2] = {};
    ASSERT_EQ(ippsSub_32f(first, second, dst, 2), ippStsNoErr);
    EXPECT_EQ(dst[0], 4.0f); // second minus first
    EXPECT_EQ(dst[1], 6.0f);
    ASSERT_EQ(ippsDiv_32f(first, second, dst, 2), ippStsNoErr);
    EXPECT_EQ(dst[0], 5.0f); // second divided by first
    EXPECT_EQ(dst[1], 4.0f);
}

TEST(KitVectorRulesTest, DivisionByZeroIsAWarningWithIeeeResults)
{
    // Where the best path is Reference, the loop simply runs it twice.
    for (CodePath path : {CodePath::Reference, vorn::ipp::bestCodePath()})
    {
        vorn::ipp::setCodePath(path);
        // The zero divisor at index 9 lies in a vector tail on the AVX2 path; at index 2 in
        // the body.
        for (int zeroAt : {2, 9})
        {
            std::vector<float> divisor(10, 2.0f);
            std::vector<float> dividend(10, 1.0f);
            std::vector<float> dst(10, poison);
            divisor[static_cast<std::size_t>(zeroAt)] = 0.0f;
            EXPECT_EQ(ippsDiv_32f(divisor.data(), dividend.data(), dst.data(), 10),
                      ippStsDivByZero);
            // A positive status is a warning: the whole output is still written, as the 1 / 2 =
            // 0.5 at index 0 shows. Errors are negative.
            EXPECT_GT(ippStsDivByZero, 0);
            EXPECT_EQ(dst[static_cast<std::size_t>(zeroAt)],
                      std::numeric_limits<float>::infinity());
            EXPECT_EQ(dst[0], 0.5f);
            // Now 0 / 0, which gives NaN with the same warning. NaN compares unequal to itself,
            // hence isnan.
            dividend[static_cast<std::size_t>(zeroAt)] = 0.0f;
            EXPECT_EQ(ippsDiv_32f(divisor.data(), dividend.data(), dst.data(), 10),
                      ippStsDivByZero);
            EXPECT_TRUE(std::isnan(dst[static_cast<std::size_t>(zeroAt)]));
        }
    }
    vorn::ipp::setCodePath(vorn::ipp::bestCodePath());
}

TEST(KitVectorRulesTest, MaxPassesOverNaNAndCopyCountsBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A leading NaN catches a maximum seeded from element 0, because later comparisons with it
    // would all be false. The others fall inside the first eight elements and in the tail.
    std::vector<float> values = {nan, -3.0f, -2.0f, nan, -7.0f, -9.0f, -8.0f, -4.0f, -6.0f, nan};
    float result = 0.0f;
    ASSERT_EQ(ippsMax_32f(values.data(), 10, &result), ippStsNoErr);
    EXPECT_EQ(result, -2.0f);

    const float src[3] = {1.0f, 2.0f, 3.0f};
    float dst[3] = {poison, poison, poison};
    ASSERT_EQ(ippsCopy_8u(reinterpret_cast<const Ipp8u*>(src), reinterpret_cast<Ipp8u*>(dst), 8),
              ippStsNoErr);
    EXPECT_EQ(dst[0], 1.0f);
    EXPECT_EQ(dst[1], 2.0f);
    EXPECT_EQ(dst[2], poison); // 8 bytes are two floats
}

TEST(KitVectorRulesTest, NullPointersAndBadLengthsAreRefused)
{
    float buffer[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float* p = buffer;
    float* null = nullptr;
    Ipp32fc complex[2] = {};
    struct Case
    {
        const char* name;
        // These lambdas capture locals by reference, so they need std::function instead of a
        // function pointer, and must be called while those locals are alive.
        std::function<IppStatus()> call;
        IppStatus expected;
    };
    const Case cases[] = {
        {"Zero null", [&] { return ippsZero_32f(null, 4); }, ippStsNullPtrErr},
        {"Set null", [&] { return ippsSet_32f(1.0f, null, 4); }, ippStsNullPtrErr},
        {"Copy null", [&] { return ippsCopy_8u(nullptr, reinterpret_cast<Ipp8u*>(p), 4); },
         ippStsNullPtrErr},
        {"Add null src", [&] { return ippsAdd_32f(null, p, p, 4); }, ippStsNullPtrErr},
        {"Sub null dst", [&] { return ippsSub_32f(p, p, null, 4); }, ippStsNullPtrErr},
        {"Div null src2", [&] { return ippsDiv_32f(p, null, p, 4); }, ippStsNullPtrErr},
        {"Max null result", [&] { return ippsMax_32f(p, 4, nullptr); }, ippStsNullPtrErr},
        {"Mul_32fc null", [&] { return ippsMul_32fc(complex, nullptr, complex, 2); },
         ippStsNullPtrErr},
        {"AddProduct null", [&] { return ippsAddProduct_32fc(nullptr, complex, complex, 2); },
         ippStsNullPtrErr},
        {"Convert null", [&] { return ippsConvert_32f64f(p, nullptr, 2); }, ippStsNullPtrErr},
        {"Zero length 0", [&] { return ippsZero_32f(p, 0); }, ippStsSizeErr},
        {"Max length 0",
         [&]
         {
             float m;
             return ippsMax_32f(p, 0, &m);
         },
         ippStsSizeErr},
        {"Add negative", [&] { return ippsAdd_32f(p, p, p, -1); }, ippStsSizeErr},
        {"Threshold low above high",
         [&] { return ippsThreshold_LTValGTVal_32f(p, p, 4, 1.0f, 1.0f, 0.0f, 0.0f); },
         ippStsThresholdErr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.call(), c.expected) << c.name;
        // Keeps the table to true errors, as opposed to positive warnings.
        EXPECT_LT(c.expected, 0);
    }
    EXPECT_EQ(buffer[0], 1.0f); // nothing written by a refused call
}

TEST(KitVectorRulesTest, StatusTextsAndAllocation)
{
    EXPECT_STRNE(ippGetStatusString(ippStsNullPtrErr), ippGetStatusString(ippStsSizeErr));
    EXPECT_STREQ(ippGetStatusString(12345), "Unknown status");
    void* p = ippMalloc(100);
    ASSERT_NE(p, nullptr);
    // 64 bytes also satisfies the 32-byte alignment of AVX loads and stores.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
    std::memset(p, 1, 100);
    ippFree(p);
    // Zero and negative sizes yield null rather than a block, and freeing null is allowed.
    EXPECT_EQ(ippMalloc(0), nullptr);
    EXPECT_EQ(ippsMalloc_8u(-1), nullptr);
    ippFree(nullptr);
}

} // namespace
