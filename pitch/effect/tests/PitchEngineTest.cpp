// Correction engine: target tables, correction of synthetic tones, reader limits.
#include "pitch/effect/PitchEngine.h"
#include "pitch/effect/tests/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tonrak_test;

namespace
{
constexpr double kRate = 44100.0;
constexpr double kC = 440.0 * 1.189207115002721; // 2^(3/12): C above A 440

// Frequency from interpolated rising zero crossings in [from, end) of a signal.
double crossingFrequency(const std::vector<double>& y, std::size_t from, double rate)
{
    // A negative value stands for no crossing found yet; an interpolated crossing time is at least
    // 0, so the two cannot be confused.
    double first = -1.0, last = -1.0;
    int count = 0;
    for (std::size_t i = from + 1; i < y.size(); ++i)
    {
        // Closed on the left and strict on the right, so a sample of exactly 0 on the way up
        // counts once and the divisor below is never 0. Samples of -0.1 and 0.3 put the crossing
        // 0.25 of a sample after the first.
        if (y[i - 1] <= 0.0 && y[i] > 0.0)
        {
            const double t = static_cast<double>(i - 1) + y[i - 1] / (y[i - 1] - y[i]);
            if (first < 0)
                first = t;
            last = t;
            ++count;
        }
    }
    // N crossings enclose N - 1 periods: crossings at 100, 200 and 300 give 2 * 44100 / 200 = 441
    // Hz. With fewer than two there is no span to divide by.
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

// The engine keeps its state between calls, so a second run on the same engine carries on where
// the first ended.
std::vector<double> run(PitchEngine& engine, const std::vector<double>& x)
{
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = engine.processSample(x[i]);
    return y;
}

// An engine with its settings applied, so the target table can be read before the first sample.
// Tests that change settings afterwards call applySettings again.
struct Fixture
{
    PitchEngine engine;
    explicit Fixture(double thresholdCents, double amount = 1.0)
    {
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and do not
        // compile in a constructor.
        EXPECT_TRUE(engine.setup(kRate));
        engine.setThreshold(thresholdCents);
        engine.setAmount(amount);
        engine.setAttack(10.0);
        engine.setRelease(10.0);
        engine.applySettings();
    }
};
} // namespace

TEST(PitchEngineTest, ATone30CentsSharpOfCIsPulledByAmountTimes30Cents)
{
    struct Case
    {
        double threshold;
        double amount;
        double expectedCents; // output relative to C
    };
    const Case cases[] = {
        {100.0, 1.0, 0.0}, {100.0, 0.5, 15.0}, {20.0, 1.0, 30.0}, // inside the no-correction zone
    };
    // Two seconds: the first lets detection and smoothing settle, and only the second is measured.
    const auto x = sine(kRate, kC * std::pow(2.0, 30.0 / 1200.0), 0.5, 2 * 44100);
    for (const auto& c : cases)
    {
        Fixture f(c.threshold, c.amount);
        const auto y = run(f.engine, x);
        EXPECT_NEAR(cents(crossingFrequency(y, 44100, kRate), kC), c.expectedCents, 1.5)
            << c.threshold << " cents, amount " << c.amount;
        // correction() is in semitones and negative when the pitch is pulled down: amount 0.5
        // gives -0.15, which is 15 - 30 = -15 cents.
        EXPECT_NEAR(f.engine.correction() * 100.0, c.expectedCents - 30.0, 1.0);
    }
}

TEST(PitchEngineTest, AllNotesOffGivesTheInputDelayedByTheMaximumDelay)
{
    PitchEngine engine;
    ASSERT_TRUE(engine.setup(kRate));
    for (int i = 0; i < PitchEngine::kNotes; ++i)
        engine.setNoteEnabled(i, false);
    engine.applySettings();
    ASSERT_EQ(engine.targetCount(), 1);
    EXPECT_EQ(engine.targetValue(0), PitchEngine::kNoCorrection);
    // Vibrato stays silent while the mod wheel is at 0.
    engine.setVibratoAmount(2.0);
    engine.setVibratoRate(5.0);
    const auto x = harmonicTone(kRate, 200.0, {0.4, 0.3}, 22050);
    const auto y = run(engine, x);
    const auto delay = static_cast<std::size_t>(engine.maximumDelay());
    // 10 ms at 44.1 kHz is 441 samples, plus one.
    ASSERT_EQ(delay, 442u);
    for (std::size_t i = delay; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i - delay], 1e-9) << i;

    engine.setModWheel(1.0);
    // The engine still holds the end of the first run, so z begins with old signal. The comparison
    // therefore starts at 4410, well past the delay of 442. The mod wheel is the only setting
    // changed between the runs.
    const auto z = run(engine, x);
    double differs = 0.0;
    for (std::size_t i = 4410; i < x.size(); ++i)
        differs = std::fmax(differs, std::fabs(z[i] - x[i - delay]));
    EXPECT_GT(differs, 0.05);
}

TEST(PitchEngineTest, TargetTablesAreAscendingAndBoundedForAllNoteChoices)
{
    PitchEngine engine;
    ASSERT_TRUE(engine.setup(kRate));
    for (double threshold : {5.0, 20.0, 49.0, 50.0, 100.0, 250.0, 600.0})
    {
        engine.setThreshold(threshold);
        // Bit i of the mask enables note i, so the 4096 values cover each choice of the twelve
        // notes, including none at all.
        for (int mask = 0; mask < 4096; ++mask)
        {
            for (int i = 0; i < 12; ++i)
                engine.setNoteEnabled(i, (mask >> i) & 1);
            engine.applySettings();
            const int n = engine.targetCount();
            ASSERT_GE(n, 1);
            ASSERT_LE(n, PitchEngine::kMaxTargets);
            for (int i = 1; i < n; ++i)
                ASSERT_LT(engine.targetBoundary(i - 1), engine.targetBoundary(i))
                    << "mask " << mask << " threshold " << threshold;
            // The last boundary has to reach 12, or a pitch class just below the octave would fall
            // past the end of the table.
            ASSERT_GE(engine.targetBoundary(n - 1), 12.0);
            // Every enabled note is its own target; every target is an enabled note.
            for (int i = 0; i < n; ++i)
            {
                const double t = engine.targetValue(i);
                if (t != PitchEngine::kNoCorrection)
                {
                    // Adding 12 before the remainder folds targets outside 0..11 back to a note:
                    // 12 becomes 0 and -1 becomes 11, so the shift is never negative.
                    ASSERT_TRUE((mask >> ((static_cast<int>(t) + 12) % 12)) & 1);
                }
            }
            for (int b = 0; b < 12; ++b)
            {
                if (!((mask >> b) & 1))
                    continue;
                // targetFor remembers its last result, so this also asks that a pitch lying
                // exactly on an enabled note wins over the target held from the query before.
                const double t = engine.targetFor(b);
                ASSERT_TRUE(t == b || t == b + 12) << mask << " note " << b;
            }
        }
    }
}

TEST(PitchEngineTest, TargetSearchWrapsAndKeepsTheLastTarget)
{
    PitchEngine engine;
    ASSERT_TRUE(engine.setup(kRate));
    engine.setThreshold(100.0);
    for (int i = 0; i < 12; ++i)
        engine.setNoteEnabled(i, i == 0); // A only
    engine.applySettings();
    EXPECT_EQ(engine.targetFor(11.9), 12.0); // A an octave up in class space
    EXPECT_EQ(engine.targetFor(0.1), 0.0);
    EXPECT_EQ(engine.targetFor(5.0), PitchEngine::kNoCorrection);

    // All notes, threshold 100: boundaries at the midpoints; near a boundary the last target
    // holds within 0.2.
    for (int i = 0; i < 12; ++i)
        engine.setNoteEnabled(i, true);
    // The order of the four queries below matters. 3.6 is only 0.1 past the midpoint 3.5 and keeps
    // 3, 3.8 is 0.3 past it and moves to 4, and 4.6 is again only 0.1 past 4.5.
    engine.applySettings();
    EXPECT_EQ(engine.targetFor(3.4), 3.0);
    EXPECT_EQ(engine.targetFor(3.6), 3.0); // hysteresis
    EXPECT_EQ(engine.targetFor(3.8), 4.0);
    EXPECT_EQ(engine.targetFor(4.6), 4.0);
}

TEST(PitchEngineTest, MidiNotesTakeOverInMidiMode)
{
    // A threshold this wide lets the D played below, two semitones away, be pulled to the held C.
    Fixture f(600.0);
    f.engine.setMidiMode(true);
    f.engine.applySettings();
    EXPECT_EQ(f.engine.targetValue(0), PitchEngine::kNoCorrection); // nothing held
    EXPECT_FALSE(f.engine.noteState(3));
    f.engine.noteOn(3); // C
    EXPECT_TRUE(f.engine.noteState(3));
    EXPECT_FALSE(f.engine.noteState(5));
    const double d = kC * std::pow(2.0, 2.0 / 12.0); // D
    const auto y = run(f.engine, sine(kRate, d, 0.5, 2 * 44100));
    EXPECT_NEAR(cents(crossingFrequency(y, 44100, kRate), kC), 0.0, 2.0);
    f.engine.noteOff(3);
    // One release more than there were presses: the count has to stop at 0, since at -1 the next
    // press would not register as held.
    f.engine.noteOff(3);
    EXPECT_EQ(f.engine.heldCount(3), 0);
    EXPECT_EQ(f.engine.targetValue(0), PitchEngine::kNoCorrection);
}

TEST(PitchEngineTest, NoClicksWhenTheTargetJumps)
{
    // A slow glide over three semitones crosses several note boundaries with a fast attack.
    Fixture f(100.0);
    f.engine.setAttack(1.0);
    f.engine.applySettings();
    const int n = 3 * 44100;
    std::vector<double> x(n);
    double phase = 0.0, inputStep = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double hz = 220.0 * std::pow(2.0, 3.0 * i / n / 12.0);
        // Summing the phase keeps the glide continuous while its frequency changes, so a step in
        // the output can only come from the engine.
        phase += 2.0 * std::numbers::pi * hz / kRate;
        x[static_cast<std::size_t>(i)] = 0.5 * std::sin(phase);
        if (i > 0)
            inputStep = std::fmax(inputStep, std::fabs(x[static_cast<std::size_t>(i)] -
                                                       x[static_cast<std::size_t>(i - 1)]));
    }
    const auto y = run(f.engine, x);
    double outputStep = 0.0;
    // The onset is included: the input starts at about 0.016, below the limit of about 0.028 (1.5
    // times the steepest input step of about 0.0186).
    for (std::size_t i = 1; i < y.size(); ++i)
        outputStep = std::fmax(outputStep, std::fabs(y[i] - y[i - 1]));
    // Corrections of up to half a semitone speed the reader by at most 3 %; a jump without a
    // matching splice point is crossfaded.
    EXPECT_LT(outputStep, 1.5 * inputStep);
}

TEST(PitchEngineTest, ReaderReturnsToTheMaximumDelayAfterQuietInput)
{
    Fixture f(100.0);
    run(f.engine, sine(kRate, kC * 1.02, 0.5, 44100));
    // Without this the test could pass with a reader that had never moved. The tone is about 34
    // cents sharp, so correcting it shifts the reader.
    ASSERT_NE(f.engine.readPosition(), f.engine.maximumDelay());
    const auto silence = std::vector<double>(8820, 0.0);
    int back = -1;
    for (std::size_t i = 0; i < silence.size(); ++i)
    {
        f.engine.processSample(0.0);
        if (f.engine.readPosition() == f.engine.maximumDelay())
        {
            back = static_cast<int>(i);
            break;
        }
    }
    ASSERT_GE(back, 0);
    // Not before 10 ms + 1 sample of quiet, and soon after the held period runs out.
    EXPECT_GE(back + 1, static_cast<int>(f.engine.maximumDelay()));
    EXPECT_EQ(f.engine.correction(), 0.0);
}

TEST(PitchEngineTest, NonFiniteInputCountsAsZero)
{
    Fixture f(100.0);
    // A NaN or infinity that got into a running sum or filter would stay in the results after it,
    // so both come before the tone.
    f.engine.processSample(std::nan(""));
    f.engine.processSample(INFINITY);
    const auto x = sine(kRate, kC * std::pow(2.0, 30.0 / 1200.0), 0.5, 44100);
    const auto y = run(f.engine, x);
    for (double v : y)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(f.engine.detector().confirmedPeriod(), 0.0);
    EXPECT_NEAR(cents(crossingFrequency(y, 22050, kRate), kC), 0.0, 2.0);
}

TEST(PitchEngineTest, PolynomialsAgreeWithTheLibrary)
{
    // The polynomial fits 2^d on [0, 1); negative fractions (truncation toward zero) are
    // less exact.
    for (double x = -20.0; x <= 20.0; x += 0.037)
        ASSERT_NEAR(PitchEngine::fastExp2(x) / std::exp2(x), 1.0, x >= 0 ? 1e-4 : 3e-4) << x;
    EXPECT_EQ(PitchEngine::fastExp2(std::nan("")), 1.0);
    EXPECT_TRUE(std::isfinite(PitchEngine::fastExp2(1e9)));
    EXPECT_EQ(PitchEngine::fastExp2(-1e9), 0.0);
    EXPECT_EQ(PitchEngine::fastExp2(-INFINITY), 0.0);
    // The coefficient leaves a tenth of the distance after the given number of samples; 2205
    // samples are 50 ms at 44.1 kHz. At 0 the exponent would divide by zero, hence the fixed 1.0
    // checked below, a full step at once.
    EXPECT_NEAR(PitchEngine::smoothingCoefficient(2205.0) / (1.0 - std::pow(10.0, -1.0 / 2205.0)),
                1.0, 1e-3);
    EXPECT_EQ(PitchEngine::smoothingCoefficient(0.0), 1.0);
    for (double phase = 0.0; phase < 2.0 * std::numbers::pi; phase += 0.01)
        ASSERT_NEAR(PitchEngine::lfoSine(phase), std::sin(phase), 2e-3) << phase;
    EXPECT_EQ(PitchEngine::smoothingCoefficient(-5.0), 1.0);
}

TEST(PitchEngineTest, SetupRefusesInsaneRates)
{
    PitchEngine engine;
    EXPECT_EQ(engine.processSample(0.5), 0.0); // not set up: silence, no crash
    EXPECT_FALSE(engine.setup(0.0));
    EXPECT_FALSE(engine.setup(std::nan("")));
    EXPECT_FALSE(engine.setup(-44100.0));
    // The same engine has to accept a valid rate after refusing the others. The three lengths are
    // 10 ms, 3 ms and 100 ms at 96 kHz, each plus one sample.
    ASSERT_TRUE(engine.setup(96000.0));
    EXPECT_DOUBLE_EQ(engine.maximumDelay(), 961.0);
    EXPECT_DOUBLE_EQ(engine.minimumDelay(), 289.0);
    EXPECT_DOUBLE_EQ(engine.bufferLength(), 9601.0);
}
