// Tone, Gaussian noise and resampling of the kit.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppCodePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{

// Upper bound of the phase, itself excluded: a tone call takes phases from 0 up to but not
// including this value.
constexpr double twoPi = 6.283185307179586;

TEST(KitToneTest, ValuesAndPhaseCarriedAcrossCalls)
{
    const float magnitude = 0.8f;
    const float frequency = 0.0371f;
    float phase = 1.25f;
    std::vector<float> whole(1000);
    ASSERT_EQ(ippsTone_32f(whole.data(), 1000, magnitude, frequency, &phase, ippAlgHintFast),
              ippStsNoErr);
    for (int n = 0; n < 1000; ++n)
    {
        // Frequency is in cycles per sample. The float constant is widened rather than written
        // again as 0.0371, because over 1000 samples the reference must use the exact value the
        // kit was given.
        const double expected = magnitude * std::cos(twoPi * double(frequency) * n + 1.25);
        EXPECT_NEAR(whole[static_cast<std::size_t>(n)], expected, 2e-7) << n;
    }
    // The phase returned is that of the sample after the block, reduced to one turn. Here 1000
    // samples make about 37.1 turns, so it is 1.25 plus a tenth of a turn, about 1.878.
    EXPECT_NEAR(phase, std::fmod(1.25 + twoPi * double(frequency) * 1000, twoPi), 1e-6);

    // Cut into blocks of various lengths the stream continues (up to the float rounding of the
    // carried phase).
    float carried = 1.25f;
    std::vector<float> pieces(1000);
    // The lengths add up to the 1000 samples of the single call and include very short and odd
    // blocks.
    const int lengths[] = {1, 7, 64, 511, 417};
    int done = 0;
    for (int n : lengths)
    {
        ASSERT_EQ(
            ippsTone_32f(pieces.data() + done, n, magnitude, frequency, &carried, ippAlgHintFast),
            ippStsNoErr);
        EXPECT_GE(carried, 0.0f);
        EXPECT_LT(double(carried), twoPi);
        done += n;
    }
    for (int n = 0; n < 1000; ++n)
    {
        // Ten times wider than the check against the cosine, since the phase is rounded to float
        // at each block border.
        EXPECT_NEAR(pieces[static_cast<std::size_t>(n)], whole[static_cast<std::size_t>(n)], 2e-6)
            << n;
    }
}

TEST(KitToneTest, CarriedPhaseStaysValidForTheNextCall)
{
    // Many short calls at a frequency whose steps land near 2 pi: the returned phase must
    // always be accepted again.
    float phase = 0.0f;
    std::vector<float> out(3);
    for (int i = 0; i < 100000; ++i)
    {
        // Three steps of 1/3 make almost exactly one turn, so the phase comes back close to where
        // it began. A phase just below 2 pi is the risk: the float nearest to 2 pi is slightly
        // above it, so rounding could give a value the next call refuses.
        ASSERT_EQ(ippsTone_32f(out.data(), 3, 1.0f, 1.0f / 3.0f, &phase, ippAlgHintFast),
                  ippStsNoErr)
            << "call " << i << " phase " << phase;
    }
}

TEST(KitToneTest, OutOfRangeArgumentsAreRefused)
{
    std::vector<float> out(4, -1.0f);
    struct Case
    {
        float magnitude;
        float frequency;
        float phase;
        IppStatus expected;
    };
    // Comparisons with NaN are false, so a check that just asks whether a value is too small or
    // too large would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, ippStsToneFreqErr},
        {1.0f, -0.01f, 0.0f, ippStsToneFreqErr},
        {1.0f, nan, 0.0f, ippStsToneFreqErr},
        {1.0f, 0.1f, static_cast<float>(twoPi), ippStsTonePhaseErr},
        {1.0f, 0.1f, -0.001f, ippStsTonePhaseErr},
        {1.0f, 0.1f, nan, ippStsTonePhaseErr},
        {0.0f, 0.1f, 0.0f, ippStsToneMagnErr},
        {-1.0f, 0.1f, 0.0f, ippStsToneMagnErr},
    };
    for (const Case& c : cases)
    {
        // The call takes the phase by pointer, so it gets a local copy instead of the constant
        // table entry.
        float phase = c.phase;
        EXPECT_EQ(ippsTone_32f(out.data(), 4, c.magnitude, c.frequency, &phase, ippAlgHintFast),
                  c.expected)
            << c.magnitude << " " << c.frequency << " " << c.phase;
    }
    // After all the refused calls the first output sample still has its fill value.
    EXPECT_EQ(out[0], -1.0f);
    float phase = 0.0f;
    EXPECT_EQ(ippsTone_32f(nullptr, 4, 1.0f, 0.1f, &phase, ippAlgHintFast), ippStsNullPtrErr);
    EXPECT_EQ(ippsTone_32f(out.data(), 0, 1.0f, 0.1f, &phase, ippAlgHintFast), ippStsSizeErr);
}

// A Gaussian state in caller memory.
class Gauss
{
public:
    // The state lives inside the byte vector and is reached through a cast pointer, so memory must
    // not be resized after this.
    Gauss(float mean, float deviation, unsigned seed)
    {
        int size = 0;
        EXPECT_EQ(ippsRandGaussGetSize_32f(&size), ippStsNoErr);
        memory.resize(static_cast<std::size_t>(size));
        state = reinterpret_cast<IppsRandGaussState_32f*>(memory.data());
        EXPECT_EQ(ippsRandGaussInit_32f(state, mean, deviation, seed), ippStsNoErr);
    }
    // Each call moves the state on, so a second draw continues the stream. To start over, build a
    // new Gauss with the same seed.
    std::vector<float> draw(int n)
    {
        std::vector<float> out(static_cast<std::size_t>(n));
        EXPECT_EQ(ippsRandGauss_32f(out.data(), n, state), ippStsNoErr);
        return out;
    }
    std::vector<Ipp8u> memory;
    IppsRandGaussState_32f* state = nullptr;
};

TEST(KitGaussTest, SameStreamForTheSameSeedOnEveryMachine)
{
    // Values of our generator; they must not change with the compiler, the C library or the
    // processor.
    const std::vector<float> seed0 = Gauss(0.0f, 1.0f, 0).draw(4);
    const std::vector<float> seed1 = Gauss(0.0f, 1.0f, 1).draw(4);
    // Nine significant digits are enough to identify a float exactly, which is why these values
    // can be compared with EXPECT_EQ.
    const float golden0[] = {0.598102629f, 1.46345997f, -0.895052552f, -0.188062772f};
    const float golden1[] = {1.88439608f, 0.189780891f, 1.30209029f, -1.90943432f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(seed0[static_cast<std::size_t>(i)], golden0[i]) << i;
        EXPECT_EQ(seed1[static_cast<std::size_t>(i)], golden1[i]) << i;
    }
    EXPECT_EQ(Gauss(0.0f, 1.0f, 0).draw(1000), Gauss(0.0f, 1.0f, 0).draw(1000));
    EXPECT_NE(Gauss(0.0f, 1.0f, 0).draw(16), Gauss(0.0f, 1.0f, 1).draw(16));
}

// A million values of two seeds, hashed (FNV-1a over the float bits): every value, not only the
// first few, stays what the generator has always given, on both code paths.
TEST(KitGaussTest, LongStreamKeepsItsValues)
{
    // Restores the best path in its destructor, so this happens however the test is left.
    struct Restore
    {
        ~Restore() { vorn::ipp::setCodePath(vorn::ipp::bestCodePath()); }
    } restore;
    for (const auto path : {vorn::ipp::CodePath::Avx2Fma, vorn::ipp::CodePath::Reference})
        for (const auto& [seed, expected] :
             {std::pair<unsigned, std::uint64_t>{0u, 0x6e3164a1fe7d3a17ull},
              std::pair<unsigned, std::uint64_t>{12345u, 0x794f46732054c441ull}})
        {
            vorn::ipp::setCodePath(path);
            const std::vector<float> values = Gauss(0.0f, 1.0f, seed).draw(1 << 20);
            // This start value and the multiplier below are part of what the expected hashes
            // record. Changing either one invalidates both hashes, even if the generator stays the
            // same.
            std::uint64_t hash = 1469598103934665603ull;
            for (const float v : values)
            {
                std::uint32_t b = 0;
                // Copies the bits without converting the value, so a change in the last bit or in
                // the sign of a zero also changes the hash.
                std::memcpy(&b, &v, sizeof b);
                for (int i = 0; i < 4; ++i)
                {
                    // Shifting takes the lowest byte first whatever the byte order of the machine.
                    // For 1.0f, bits 0x3f800000, the bytes are 00, 00, 80, 3f.
                    hash ^= (b >> (8 * i)) & 0xffu;
                    hash *= 1099511628211ull;
                }
            }
            EXPECT_EQ(hash, expected) << seed << " on path " << static_cast<int>(path);
        }
}

TEST(KitGaussTest, BlockLengthsDoNotChangeTheStream)
{
    Gauss once(0.0f, 1.0f, 42);
    const std::vector<float> all = once.draw(8);
    Gauss split(0.0f, 1.0f, 42);
    // An odd length matters here: a generator that makes values in pairs has to keep the spare one
    // for the next call, or the fourth value would be wrong.
    std::vector<float> parts = split.draw(3);
    const std::vector<float> rest = split.draw(5);
    parts.insert(parts.end(), rest.begin(), rest.end());
    EXPECT_EQ(parts, all);

    // Random odd and even block lengths over a longer stream.
    const std::vector<float> reference = Gauss(0.0f, 2.0f, 7).draw(5000);
    Gauss blocks(0.0f, 2.0f, 7);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> length(1, 97);
    std::vector<float> joined;
    while (joined.size() < reference.size())
    {
        // The last block is cut to the remaining length so that joined ends at exactly 5000
        // values.
        const int n = std::min(length(rng), static_cast<int>(reference.size() - joined.size()));
        const std::vector<float> block = blocks.draw(n);
        joined.insert(joined.end(), block.begin(), block.end());
    }
    EXPECT_EQ(joined, reference);
}

TEST(KitGaussTest, MeanAndDeviationForSeedZeroAndOthers)
{
    struct Case
    {
        float mean;
        float deviation;
        unsigned seed;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0}, {0.5f, 2.0f, 0}, {-1.0f, 0.25f, 123456789u}, {0.0f, 1.0f, 0xFFFFFFFFu}};
    for (const Case& c : cases)
    {
        const std::vector<float> x = Gauss(c.mean, c.deviation, c.seed).draw(200000);
        double sum = 0.0;
        double squares = 0.0;
        double fourth = 0.0;
        for (float v : x)
        {
            sum += v;
        }
        const double mean = sum / double(x.size());
        // A second pass is needed because the deviations are taken from the mean of the sample,
        // known once the first pass is done.
        for (float v : x)
        {
            const double d = v - mean;
            squares += d * d;
            fourth += d * d * d * d;
        }
        const double variance = squares / double(x.size());
        // Dividing by the squared variance removes the scale, so one limit fits all the cases. A
        // normal distribution gives 3, while a uniform one would give 1.8 and fail.
        const double kurtosis = fourth / double(x.size()) / (variance * variance);
        // With 200000 values the standard error of the mean is about 0.0022 deviations, so the
        // limit of 0.01 leaves more than four times that.
        EXPECT_NEAR(mean, c.mean, 0.01 * c.deviation) << c.seed;
        EXPECT_NEAR(std::sqrt(variance), c.deviation, 0.01 * c.deviation) << c.seed;
        EXPECT_NEAR(kurtosis, 3.0, 0.1) << "not Gaussian, seed " << c.seed;
    }
    // A deviation of 0 is valid and yields the mean itself, while the negative one below is
    // refused.
    EXPECT_EQ(Gauss(0.0f, 0.0f, 5).draw(3), std::vector<float>(3, 0.0f));
    std::vector<Ipp8u> memory(256);
    EXPECT_EQ(ippsRandGaussInit_32f(reinterpret_cast<IppsRandGaussState_32f*>(memory.data()), 0.0f,
                                    -1.0f, 0),
              ippStsBadArgErr);
}

TEST(KitResampleTest, ZeroInsertionAndDecimationCarryThePhase)
{
    const float src[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    float up[15];
    int length = 0;
    // Phase 1 puts each input in the middle of its group of three outputs: src[0] goes to index 1
    // and src[1] to index 4. Whole groups are written, so the phase comes back unchanged.
    int phase = 1;
    ASSERT_EQ(ippsSampleUp_32f(src, 5, up, &length, 3, &phase), ippStsNoErr);
    EXPECT_EQ(length, 15);
    EXPECT_EQ(phase, 1);
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ(up[i], i % 3 == 1 ? src[i / 3] : 0.0f) << i;
    }

    // Decimating 5 + 5 samples by 3 from phase 0 keeps samples 0, 3, 6, 9 of the joined stream.
    const float second[5] = {6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
    float down[4] = {};
    phase = 0;
    ASSERT_EQ(ippsSampleDown_32f(src, 5, down, &length, 3, &phase), ippStsNoErr);
    EXPECT_EQ(length, 2);
    // The next sample to keep is number 6 of the joined stream, which is index 1 of the second
    // block.
    EXPECT_EQ(phase, 1);
    ASSERT_EQ(ippsSampleDown_32f(second, 5, down + 2, &length, 3, &phase), ippStsNoErr);
    EXPECT_EQ(length, 2);
    // The second block gives its indices 1 and 4, that is 7 and 10. The next would be number 12,
    // two samples into a third block.
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(down[0], 1.0f);
    EXPECT_EQ(down[1], 4.0f);
    EXPECT_EQ(down[2], 7.0f);
    EXPECT_EQ(down[3], 10.0f);

    // For factor 3 the valid phases are 0 to 2, so this is the first one past the end.
    phase = 3;
    EXPECT_EQ(ippsSampleUp_32f(src, 5, up, &length, 3, &phase), ippStsSamplePhaseErr);
    phase = 0;
    EXPECT_EQ(ippsSampleDown_32f(src, 5, down, &length, 0, &phase), ippStsSampleFactorErr);
    EXPECT_EQ(ippsSampleDown_32f(src, 5, down, nullptr, 2, &phase), ippStsNullPtrErr);
}

} // namespace
