// Signal storage, copy on write and the Signal operations.
#include "reverb/dsp/Signal.h"

#include "tools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::audio
{
namespace
{

// channels x length Signal with sample (c, n) = 100 c + n + offset.
Signal ramp(int channels, int length, float offset = 0.0f)
{
    Signal s(channels, length);
    for (int c = 0; c < channels; ++c)
    {
        float* p = s.mutableChannelData(c);
        for (int n = 0; n < length; ++n)
        {
            // For lengths up to 100 no value repeats across channels when offsets are equal, so a
            // wrong channel or index shows up: channel 1, sample 4 is 104.
            p[n] = 100.0f * c + n + offset;
        }
    }
    return s;
}

// One generator fills the channels in turn, so the same seed, shape and range repeat the same
// samples with a given standard library. Callers narrow the range where zero would harm, as for
// divisors.
Signal randomSignal(int channels, int length, unsigned seed, float low = -1.0f, float high = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(low, high);
    Signal s(channels, length);
    for (int c = 0; c < channels; ++c)
    {
        float* p = s.mutableChannelData(c);
        for (int n = 0; n < length; ++n)
        {
            p[n] = dist(rng);
        }
    }
    return s;
}

float at(const Signal& s, int c, int n)
{
    return s.channelData(c)[n];
}

TEST(SignalTest, CopyOnWriteWorksBothWaysAndAMultichannelWriteCopiesOnce)
{
    const Signal original = ramp(3, 8);
    Signal first = original;
    Signal copy = first;
    EXPECT_TRUE(copy.sharesDataWith(first));

    // Writing the first leaves the copy's samples.
    first.mutableChannelData(1)[2] = -1.0f;
    EXPECT_FALSE(copy.sharesDataWith(first));
    EXPECT_EQ(at(copy, 1, 2), 102.0f);
    EXPECT_EQ(at(first, 1, 2), -1.0f);

    // Writing the copy leaves the first's samples.
    Signal second = original;
    Signal other = second;
    other.fill(7.0f);
    EXPECT_EQ(at(second, 2, 5), 205.0f);
    EXPECT_EQ(at(other, 2, 5), 7.0f);

    // A write over all channels of shared data makes one copy: the first channel's write
    // allocates, the later ones do not.
    Signal shared = original;
    // original, shared and writer now refer to one storage, so writer's first mutable access has
    // to detach.
    Signal writer = shared;
    std::size_t allocations[3] = {};
    for (int c = 0; c < 3; ++c)
    {
        // A new counter for each channel keeps the counts apart, so a later channel cannot hide
        // behind the first one's allocation.
        vorn::testing::AllocationCounter counter;
        writer.mutableChannelData(c)[0] = 1.0f;
        allocations[c] = counter.count();
    }
    // Only required to be above zero, which leaves open how many allocations one copy takes. The
    // zeros after it are the strict part: storage that is already unique must not be copied again.
    EXPECT_GT(allocations[0], 0u);
    EXPECT_EQ(allocations[1], 0u);
    EXPECT_EQ(allocations[2], 0u);
    EXPECT_EQ(at(shared, 0, 0), 0.0f);
    EXPECT_EQ(at(shared, 2, 0), 200.0f);

    // Free operations leave their arguments untouched.
    Signal a = ramp(2, 5);
    Signal aliasOfA = a;
    const Signal sum = a + a;
    // Both operands share one storage here, so += must write into a copy of its own. Sample (1, 4)
    // becomes 104 + 104 = 208 in a, while aliasOfA keeps 104.
    a += aliasOfA;
    EXPECT_EQ(at(aliasOfA, 1, 4), 104.0f);
    EXPECT_EQ(at(a, 1, 4), 208.0f);
    EXPECT_EQ(at(sum, 1, 4), 208.0f);
}

TEST(SignalTest, AMovedFromSignalIsEmpty)
{
    Signal source = ramp(2, 4);
    Signal moved = std::move(source);
    EXPECT_EQ(at(moved, 1, 3), 103.0f);
    // The language alone does not promise this state; the class does. With zero channels, asking
    // for channel 0 raises instead of handing out a pointer.
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(source.channels(), 0);
    EXPECT_THROW((void)source.channelData(0), std::invalid_argument);
    Signal target = ramp(1, 2);
    target = std::move(moved);
    EXPECT_EQ(target.channels(), 2);
}

TEST(SignalTest, ReserveKeepsLargeEnoughStorageAndItsContents)
{
    Signal s = ramp(2, 16);
    // The storage address shows whether reserve kept the allocation or replaced it.
    const SignalData<float>* storage = s.storage();
    // Shrinking changes the visible shape only. The 2 x 16 storage stays, which is why sample (1,
    // 15) can reappear when the shape grows back.
    s.reserve(1, 8);
    EXPECT_EQ(s.storage(), storage);
    EXPECT_EQ(s.channels(), 1);
    EXPECT_EQ(s.length(), 8);
    EXPECT_EQ(at(s, 0, 7), 7.0f);
    s.reserve(2, 16);
    EXPECT_EQ(s.storage(), storage);
    EXPECT_EQ(at(s, 1, 15), 115.0f); // survived the smaller shape

    // One sample longer than the storage, so it has to be replaced; a reserve within its bounds
    // would keep the address.
    s.reserve(2, 17);
    EXPECT_NE(s.storage(), storage);
    EXPECT_EQ(s.storage()->length(), 17);
    // Needs only 3 * 4 = 12 samples, fewer than the 2 * 17 = 34 held, yet the storage is replaced.
    // Channels and length must each fit; the total does not count.
    s.reserve(3, 4);
    EXPECT_EQ(s.storage()->channels(), 3);

    Signal empty;
    empty.reserve(2, 3);
    EXPECT_EQ(empty.channels(), 2);
    EXPECT_FALSE(empty.isEmpty());
}

TEST(SignalTest, FillClearAndConstructionWithAValue)
{
    Signal s = ramp(2, 6);
    // The last argument is an end index, not a count, and -1 stands for the full length: this
    // fills samples 2 to 5 of both channels.
    s.fill(9.0f, 2, -1);
    EXPECT_EQ(at(s, 0, 0), 0.0f);
    EXPECT_EQ(at(s, 1, 1), 101.0f);
    for (int n = 2; n < 6; ++n)
    {
        EXPECT_EQ(at(s, 0, n), 9.0f);
        EXPECT_EQ(at(s, 1, n), 9.0f);
    }
    // The end is exclusive: samples 1 and 2 change, and sample 3 keeps its 9.
    s.fill(-2.0f, 1, 3);
    EXPECT_EQ(at(s, 1, 1), -2.0f);
    EXPECT_EQ(at(s, 1, 3), 9.0f);
    s.clear();
    EXPECT_EQ(s.max(), 0.0f);
    const Signal filled(3, 4, 0.25f);
    EXPECT_EQ(at(filled, 2, 3), 0.25f);
    const ComplexSignal spectrum(2, 3, {1.0f, -2.0f});
    EXPECT_EQ(spectrum.channelData(1)[2], std::complex<float>(1.0f, -2.0f));
    DoubleSignal wide(1, 3, 0.5);
    wide.clear();
    EXPECT_EQ(wide.channelData(0)[2], 0.0);
}

TEST(SignalTest, ZeroLengthOperationsDoNothingButMaxRaises)
{
    // Two channels of length 0 count as empty but keep their shape, unlike a default-constructed
    // Signal, which has no channels. The two cases raise different exceptions from max() below.
    Signal zero(2, 0);
    const Signal other(2, 0);
    EXPECT_TRUE(zero.isEmpty());
    EXPECT_TRUE(Signal().isEmpty());
    // Wrapping the calls in lambdas lets one loop run them all and name the one that throws. The
    // lambdas capture by reference, so in-place operations act on the same zero Signal in turn.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"clear", [&] { zero.clear(); }},
        {"fill", [&] { zero.fill(1.0f); }},
        {"copyFrom", [&] { zero.copyFrom(other); }},
        {"write", [&] { zero.write(0, other); }},
        {"slice", [&] { EXPECT_EQ(zero.slice(0, 0).length(), 0); }},
        {"channel", [&] { EXPECT_EQ(zero.channel(1).length(), 0); }},
        {"replicate", [&] { EXPECT_EQ(zero.replicate(4).channels(), 4); }},
        {"concatenate", [&] { EXPECT_EQ(concatenate(zero, other).length(), 0); }},
        {"add", [&] { zero += other; }},
        {"sub", [&] { zero -= other; }},
        {"mul", [&] { zero *= other; }},
        {"scale", [&] { zero *= 2.0f; }},
        {"operators", [&] { (void)(zero + other - other * other / other * 2.0f); }},
        {"clamp", [&] { (void)clamp(zero, 0.0f, 1.0f); }},
        {"polar", [&] { (void)phase(polarToComplex(zero, other)); }},
        {"convert",
         [&]
         {
             (void)toFloat(toDouble(zero));
             (void)toComplex(zero);
         }},
        {"tone",
         [&]
         {
             // The phase is taken by reference and updated, so the call needs a variable, not a
             // literal.
             float p = 0.0f;
             (void)toneSignal(2, 0, 48000.0, 1.0f, 1000.0f, p);
         }},
        {"ramp", [] { (void)raisedCosineRamp(2, 0, 0.0f, 1.0f); }},
    };
    for (const auto& [name, operation] : operations)
    {
        EXPECT_NO_THROW(operation()) << name;
    }
    try
    {
        (void)zero.max();
        FAIL() << "max of a zero-length Signal must raise";
    }
    catch (const std::runtime_error& e)
    {
        // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
        // rest of the message free.
        EXPECT_EQ(std::string(e.what()).rfind("IPP exception: ", 0), 0u) << e.what();
    }
    // Without channels the call is an argument error. A Signal that has channels but no samples
    // raises runtime_error instead.
    EXPECT_THROW((void)Signal().max(), std::invalid_argument);
}

TEST(SignalTest, MaxIsSignedOverAllChannels)
{
    // With all samples negative, a maximum that starts from 0 would return 0, and one over
    // absolute values would return 4. The answer, -0.5, sits in the last channel, so stopping
    // early would also show.
    Signal negative(3, 5, -4.0f);
    negative.mutableChannelData(2)[3] = -0.5f;
    negative.mutableChannelData(0)[1] = -1.0f;
    EXPECT_EQ(negative.max(), -0.5f);
    Signal s = ramp(2, 20);
    s.mutableChannelData(0)[19] = 1000.0f;
    EXPECT_EQ(s.max(), 1000.0f);
}

TEST(SignalTest, ElementWiseOperatorsFollowTheFirstSignalsShapeAndOperandOrder)
{
    // Both ranges start at 0.5, which keeps the divisor in a / b away from zero.
    const Signal a = randomSignal(2, 37, 1, 0.5f, 2.0f);
    const Signal b = randomSignal(3, 40, 2, 0.5f, 2.0f); // larger is allowed
    struct Case
    {
        const char* name;
        Signal result;
        // Computes the expected sample from the operands in order, so a swapped subtraction or
        // division fails. Scalar and clamp cases ignore the second value.
        std::function<float(float, float)> reference;
    };
    // The in-place forms work on copies, because a itself is read again later as the reference
    // input.
    Signal inPlaceAdd = a;
    inPlaceAdd += b;
    Signal inPlaceSub = a;
    inPlaceSub -= b;
    Signal inPlaceMul = a;
    inPlaceMul *= b;
    Signal inPlaceScale = a;
    inPlaceScale *= 0.5f;
    const Case cases[] = {
        {"a + b", a + b, [](float x, float y) { return x + y; }},
        {"a - b", a - b, [](float x, float y) { return x - y; }},
        {"a * b", a * b, [](float x, float y) { return x * y; }},
        {"a / b", a / b, [](float x, float y) { return x / y; }},
        {"a * 0.5", a * 0.5f, [](float x, float) { return x * 0.5f; }},
        {"0.5 * a", 0.5f * a, [](float x, float) { return x * 0.5f; }},
        {"a += b", inPlaceAdd, [](float x, float y) { return x + y; }},
        {"a -= b", inPlaceSub, [](float x, float y) { return x - y; }},
        {"a *= b", inPlaceMul, [](float x, float y) { return x * y; }},
        {"a *= 0.5", inPlaceScale, [](float x, float) { return x * 0.5f; }},
        {"clamp", clamp(a, 0.8f, 1.5f),
         [](float x, float) { return std::min(std::max(x, 0.8f), 1.5f); }},
    };
    for (const Case& c : cases)
    {
        // The result takes the shape of a, 2 x 37, although b is 3 x 40. The loops below rely on
        // this shape.
        ASSERT_EQ(c.result.channels(), 2) << c.name;
        ASSERT_EQ(c.result.length(), 37) << c.name;
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int n = 0; n < 37; ++n)
            {
                // EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place, so the
                // result need not be rounded exactly like the scalar reference.
                EXPECT_FLOAT_EQ(at(c.result, ch, n), c.reference(at(a, ch, n), at(b, ch, n)))
                    << c.name << " " << ch << " " << n;
            }
        }
    }
}

TEST(SignalTest, ShapeMismatchesRaiseInsteadOfWritingOutOfBounds)
{
    // a is 2 x 10; shortB lacks one sample and monoB one channel, so each is too small in just one
    // dimension.
    Signal a = ramp(2, 10);
    const Signal shortB = ramp(2, 9);
    const Signal monoB = ramp(1, 10);
    // Covers operands, offsets, ranges and shapes. Writing the 9 samples of shortB at 5 would end
    // at 14, past the 10 of a, and slice(8, 3) would end at 11. Negative shapes and a length of 1
    // << 30 are refused with the same exception type.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"a + shorter", [&] { (void)(a + shortB); }},
        {"a - fewer channels", [&] { (void)(a - monoB); }},
        {"a *= shorter", [&] { a *= shortB; }},
        {"a / fewer", [&] { (void)(a / monoB); }},
        {"copyFrom shorter", [&] { a.copyFrom(shortB); }},
        {"write past end", [&] { a.write(5, shortB); }},
        {"write negative offset", [&] { a.write(-1, shortB, 0, 3); }},
        {"write source range", [&] { a.write(0, shortB, 5, 12); }},
        {"write fewer channels", [&] { a.write(0, monoB, 0, 3); }},
        {"slice past end", [&] { (void)a.slice(8, 3); }},
        {"slice negative", [&] { (void)a.slice(-1, 2); }},
        {"channel index", [&] { (void)a.channel(2); }},
        {"channelData index", [&] { (void)a.channelData(-1); }},
        {"fill past end", [&] { a.fill(1.0f, 3, 11); }},
        {"concatenate fewer channels", [&] { (void)concatenate(a, monoB); }},
        {"polar shorter phase", [&] { (void)polarToComplex(a, shortB); }},
        {"negative shape", [] { Signal(-1, 4); }},
        {"too long", [] { Signal(1, 1 << 30); }},
    };
    for (const auto& [name, operation] : operations)
    {
        EXPECT_THROW(operation(), std::invalid_argument) << name;
    }
    EXPECT_EQ(at(a, 1, 9), 109.0f); // untouched
}

TEST(SignalTest, CopyingOperationsMoveTheRightSamples)
{
    const Signal a = ramp(2, 6);
    // The offset of 50 keeps the values of b apart from those of a, so each copied sample reveals
    // its source.
    const Signal b = ramp(3, 4, 50.0f);

    // The first operand sets the channel count, so the third channel of b is dropped. Lengths add
    // up to 6 + 4 = 10, and index 6 on channel 1 is the first sample of b: 100 + 50 = 150.
    const Signal joined = concatenate(a, b);
    ASSERT_EQ(joined.channels(), 2);
    ASSERT_EQ(joined.length(), 10);
    EXPECT_EQ(at(joined, 1, 5), 105.0f);
    EXPECT_EQ(at(joined, 1, 6), 150.0f);
    EXPECT_EQ(at(joined, 0, 9), 53.0f);

    const Signal part = a.slice(2, 3);
    EXPECT_EQ(part.length(), 3);
    EXPECT_EQ(at(part, 1, 0), 102.0f);
    const Signal mono = b.channel(2);
    EXPECT_EQ(mono.channels(), 1);
    EXPECT_EQ(at(mono, 0, 3), 253.0f);
    // b has three channels and the result four. Its channel 3 holds channel 0 of b, so sample 1 is
    // 50 + 1 = 51.
    const Signal copies = b.replicate(4);
    EXPECT_EQ(copies.channels(), 4);
    EXPECT_EQ(at(copies, 3, 1), 51.0f);

    Signal target(2, 6, -1.0f);
    // Arguments are the target offset, the source, then a source range with an exclusive end.
    // Samples 1 and 2 of b land at indices 1 and 2, and index 3 keeps -1. The extra channel of b
    // is ignored.
    target.write(1, b, 1, 3);
    EXPECT_EQ(at(target, 0, 0), -1.0f);
    EXPECT_EQ(at(target, 0, 1), 51.0f);
    EXPECT_EQ(at(target, 1, 2), 152.0f);
    EXPECT_EQ(at(target, 1, 3), -1.0f);
    // copyFrom takes this Signal's shape from a larger source.
    target.copyFrom(ramp(3, 8, 10.0f));
    EXPECT_EQ(at(target, 0, 0), 10.0f);
    EXPECT_EQ(at(target, 1, 5), 115.0f);
}

TEST(SignalTest, ConversionsAndPolarForms)
{
    const Signal a = randomSignal(2, 33, 5);
    // Each float is exactly representable as a double, so the round trip must return identical
    // values and needs no tolerance.
    const Signal back = toFloat(toDouble(a));
    for (int n = 0; n < 33; ++n)
    {
        EXPECT_EQ(at(back, 1, n), at(a, 1, n));
        EXPECT_EQ(toComplex(a).channelData(1)[n], std::complex<float>(at(a, 1, n), 0.0f));
    }
    const Signal magnitude = randomSignal(2, 33, 6, 0.5f, 2.0f);
    // Angles within -3 to 3 stay inside the principal range of -pi to pi, so phase() can return
    // them unchanged; 4 would come back as 4 - 2 pi. Magnitudes from 0.5 up keep the angle well
    // defined.
    const Signal angle = randomSignal(2, 33, 7, -3.0f, 3.0f);
    const ComplexSignal polar = polarToComplex(magnitude, angle);
    const Signal phases = phase(polar);
    for (int n = 0; n < 33; ++n)
    {
        EXPECT_NEAR(std::abs(polar.channelData(1)[n]), at(magnitude, 1, n), 1e-5f);
        EXPECT_NEAR(at(phases, 1, n), at(angle, 1, n), 1e-5f);
    }
}

TEST(SignalTest, ToneSignalCarriesItsPhaseAndMagnitudeZeroGivesZeros)
{
    float phaseValue = 0.5f;
    const Signal first = toneSignal(2, 100, 48000.0, 0.5f, 1000.0f, phaseValue);
    // Starts from the phase the first call left in phaseValue, so its sample n is sample n + 100
    // of one unbroken cosine.
    const Signal second = toneSignal(2, 100, 48000.0, 0.5f, 1000.0f, phaseValue);
    for (int n = 0; n < 100; ++n)
    {
        const double w = 2.0 * std::numbers::pi * 1000.0 / 48000.0;
        EXPECT_NEAR(at(first, 0, n), 0.5 * std::cos(w * n + 0.5), 1e-6);
        // The tolerance is wider than for the first block, since the carried phase is a float and
        // brings its own rounding.
        EXPECT_NEAR(at(second, 1, n), 0.5 * std::cos(w * (n + 100) + 0.5), 1e-5);
        EXPECT_EQ(at(first, 1, n), at(first, 0, n));
    }
    // Zero, negative and NaN magnitudes all give silence. NaN fails every ordered comparison, so a
    // check for magnitude <= 0 would let it through, while a negated magnitude > 0 catches all
    // three.
    for (float magnitude : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        float p = 0.0f;
        const Signal silent = toneSignal(2, 16, 48000.0, magnitude, 1000.0f, p);
        for (int n = 0; n < 16; ++n)
        {
            EXPECT_EQ(at(silent, 0, n), 0.0f);
            EXPECT_EQ(at(silent, 1, n), 0.0f);
        }
    }
    float bad = 0.0f;
    // 24000 is exactly half the sample rate, and a tone at that frequency is refused.
    EXPECT_THROW((void)toneSignal(1, 16, 48000.0, 1.0f, 24000.0f, bad), std::runtime_error);
}

TEST(SignalTest, RaisedCosineRampFollowsItsFormula)
{
    const Signal four = raisedCosineRamp(1, 4, 0.0f, 1.0f);
    // Values of 0.5 - 0.5 cos(pi n / 4): n = 1 gives 0.5 - 0.5 * 0.7071 = 0.1464. The divisor is
    // the length, not length - 1, so the ramp starts at its first value but stops short of the
    // second, at 0.8536.
    const float expected[] = {0.0f, 0.1464466f, 0.5f, 0.8535534f};
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_NEAR(at(four, 0, n), expected[n], 1e-6f) << n;
    }
    struct Case
    {
        int channels;
        int length;
        float from;
        float to;
    };
    // Falling and rising ramps, odd lengths, a negative end value and the short length of 2.
    const Case cases[] = {
        {2, 64, 1.0f, 0.0f}, {3, 7, 0.25f, 2.0f}, {1, 511, 2.0f, -1.0f}, {2, 2, 0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        const Signal r = raisedCosineRamp(c.channels, c.length, c.from, c.to);
        ASSERT_EQ(r.channels(), c.channels);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            for (int n = 0; n < c.length; ++n)
            {
                // The midpoint minus half the difference times a cosine. For 0.25 to 2.0 at n = 0
                // this is 1.125 - 0.875 = 0.25, the start value.
                const double value =
                    (c.from + c.to) / 2.0 -
                    (c.to - c.from) / 2.0 * std::cos(std::numbers::pi * n / c.length);
                EXPECT_NEAR(at(r, ch, n), value, 1e-6) << c.length << " " << ch << " " << n;
            }
        }
        // The two ramps of a crossfade sum to 1.
        const Signal sum =
            raisedCosineRamp(1, c.length, 1.0f, 0.0f) + raisedCosineRamp(1, c.length, 0.0f, 1.0f);
        for (int n = 0; n < c.length; ++n)
        {
            EXPECT_NEAR(at(sum, 0, n), 1.0f, 1e-6f);
        }
    }
    // One sample cannot span two different values, so this raises. With equal ends, the same
    // length is accepted and gives the constant.
    EXPECT_THROW((void)raisedCosineRamp(1, 1, 0.0f, 1.0f), std::runtime_error);
    const Signal constant = raisedCosineRamp(1, 1, 2.0f, 2.0f);
    EXPECT_EQ(at(constant, 0, 0), 2.0f);
}

} // namespace
} // namespace vorn::audio
