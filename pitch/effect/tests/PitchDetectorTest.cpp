// Pitch detector on synthetic tones.
#include "pitch/effect/PitchDetector.h"
#include "pitch/effect/PitchHistory.h"
#include "pitch/effect/tests/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tonrak_test;

namespace
{
// Runs synthetic tones, noise and silence through PitchDetector and checks the period it confirms.
// detect feeds a signal sample by sample and records the confirmed period after each; agreement
// condenses that record into a worst error in cents and a share of voiced samples, which the tests
// hold against limits. Further tests query settings, filter coefficients and PitchHistory
// directly. A detector has to be set up before it is fed, and it keeps its state between calls.
struct Detection
{
    std::vector<double> periods; // confirmed period per sample
    int firstConfirmed = -1;
};

// The detector is left in the state the signal brought it to, so a test can go on feeding it.
Detection detect(PitchDetector& detector, const std::vector<double>& signal)
{
    Detection run;
    run.periods.reserve(signal.size());
    for (double x : signal)
    {
        detector.processSample(x);
        // The size before push_back is the index of the current sample.
        if (run.firstConfirmed < 0 && detector.confirmedPeriod() > 0)
            run.firstConfirmed = static_cast<int>(run.periods.size());
        run.periods.push_back(detector.confirmedPeriod());
    }
    return run;
}

// Largest deviation in cents of the confirmed pitch from f over the last part of a run, and
// the fraction of those samples that have a pitch.
struct Agreement
{
    double worstCents = 0.0;
    double voiced = 0.0;
};

// Samples without a pitch lower voiced but not worstCents, which stays 0 when nothing was
// detected; a test of accuracy therefore has to check voiced as well. from must lie below the
// length of the run, as the difference is a divisor.
Agreement agreement(const Detection& run, double rate, double f, std::size_t from)
{
    Agreement a;
    std::size_t voiced = 0;
    for (std::size_t i = from; i < run.periods.size(); ++i)
    {
        if (run.periods[i] <= 0)
            continue;
        ++voiced;
        a.worstCents = std::fmax(a.worstCents, std::fabs(cents(rate / run.periods[i], f)));
    }
    a.voiced = static_cast<double>(voiced) / static_cast<double>(run.periods.size() - from);
    return a;
}
} // namespace

TEST(PitchDetectorTest, ASineOf220HzAt44kGivesItsPeriodAfterTheConfirmCount)
{
    PitchDetector detector;
    ASSERT_TRUE(detector.setup(44100.0));
    const Detection run = detect(detector, sine(44100.0, 220.0, 0.5, 44100));
    ASSERT_GE(run.firstConfirmed, 0);
    // Confirmation needs the analysed length plus confirm x period samples.
    EXPECT_LT(run.firstConfirmed, 4 * 201 + 400);
    // The true period is about 200.45 samples, so the result has to resolve fractions of a sample.
    EXPECT_NEAR(run.periods.back(), 44100.0 / 220.0, 0.05);
    const Agreement a = agreement(run, 44100.0, 220.0, 4410);
    // Exact comparison works here, because equal counts divide to exactly 1.
    EXPECT_EQ(a.voiced, 1.0);
    EXPECT_LT(a.worstCents, 1.0);
}

TEST(PitchDetectorTest, TonesAcrossRatesAndRegisters)
{
    struct Case
    {
        const char* what;
        double rate;
        double f;
        std::vector<double> harmonics;
        double maxCents;
    };
    // Where the second harmonic dominates, a detector that locked onto it would be 1200 cents off,
    // far beyond the limit of 3.
    const Case cases[] = {
        {"low sine", 44100.0, 82.0, {0.5}, 2.0},
        {"sine", 44100.0, 440.0, {0.5}, 2.0},
        {"high sine", 44100.0, 1000.0, {0.5}, 3.0},
        {"sine at 96k", 96000.0, 220.0, {0.5}, 2.0},
        {"sine at 48k", 48000.0, 330.0, {0.5}, 2.0},
        {"second harmonic dominates", 44100.0, 150.0, {0.25, 0.6, 0.15}, 3.0},
        {"rich voice-like tone", 44100.0, 196.0, {0.4, 0.3, 0.2, 0.15, 0.1, 0.05}, 3.0},
        {"second harmonic dominates at 96k", 96000.0, 120.0, {0.2, 0.6}, 3.0},
    };
    for (const auto& c : cases)
    {
        PitchDetector detector;
        ASSERT_TRUE(detector.setup(c.rate));
        const int n = static_cast<int>(c.rate);
        const Detection run = detect(detector, harmonicTone(c.rate, c.f, c.harmonics, n));
        // Leaves out the first quarter of a second, in which detection settles.
        const Agreement a = agreement(run, c.rate, c.f, static_cast<std::size_t>(n / 4));
        EXPECT_GT(a.voiced, 0.99) << c.what;
        EXPECT_LT(a.worstCents, c.maxCents) << c.what;
    }
}

TEST(PitchDetectorTest, FollowsVibrato)
{
    const double rate = 44100.0;
    PitchDetector detector;
    ASSERT_TRUE(detector.setup(rate));
    const auto signal = vibrato(rate, 220.0, 50.0, 5.0, 2 * 44100);
    const Detection run = detect(detector, signal);
    // Compare with the instantaneous frequency one period earlier (the detector looks back).
    int voiced = 0, close = 0;
    for (int i = 4410; i < static_cast<int>(signal.size()); ++i)
    {
        if (run.periods[static_cast<std::size_t>(i)] <= 0)
            continue;
        ++voiced;
        // 400 samples are about 9 ms, two periods of 220 Hz. This vibrato moves by up to 1571
        // cents per second, so ignoring the lag would cost about 14 of the 25 cents allowed.
        const double t = (i - 400) / rate;
        const double expected =
            220.0 * std::pow(2.0, 50.0 * std::sin(2.0 * std::numbers::pi * 5.0 * t) / 1200.0);
        if (std::fabs(cents(rate / run.periods[static_cast<std::size_t>(i)], expected)) < 25.0)
            ++close;
    }
    // Ratios instead of a worst case, so single outliers do not fail the test.
    EXPECT_GT(voiced, 0.95 * (signal.size() - 4410));
    EXPECT_GT(close, 0.9 * voiced);
}

TEST(PitchDetectorTest, SilenceNoiseAndTonesBelowTheGateGiveNoPitch)
{
    const double rate = 44100.0;
    struct Case
    {
        const char* what;
        std::vector<double> signal;
        // Noise may look periodic for a moment by chance, so it gets a small allowance; the other
        // two signals get none.
        double maxVoiced;
    };
    const Case cases[] = {
        {"silence", std::vector<double>(44100, 0.0), 0.0},
        {"tone below the gate", sine(rate, 220.0, 0.0005, 44100), 0.0},
        {"white noise", whiteNoise(0.5, 44100), 0.05},
    };
    for (const auto& c : cases)
    {
        PitchDetector detector;
        ASSERT_TRUE(detector.setup(rate));
        const Detection run = detect(detector, c.signal);
        // Starts at sample 0 so that a false detection at the onset counts too. Just voiced is
        // used, so the 220 Hz has no influence.
        const Agreement a = agreement(run, rate, 220.0, 0);
        EXPECT_LE(a.voiced, c.maxVoiced) << c.what;
    }
}

TEST(PitchDetectorTest, PeriodIsDroppedAfterTheHoldTime)
{
    const double rate = 44100.0;
    PitchDetector detector;
    ASSERT_TRUE(detector.setup(rate));
    // The returned record is not needed; the call brings the detector to a confirmed period.
    detect(detector, sine(rate, 220.0, 0.5, 22050));
    ASSERT_GT(detector.confirmedPeriod(), 0);
    int dropped = -1, lastRefresh = -1;
    double refreshed = 0.0;
    // About ten times the expected hold of roughly 402 samples, so a period that is never dropped
    // leaves dropped at -1 and fails below.
    for (int i = 0; i < 4000; ++i)
    {
        detector.processSample(0.0);
        // Each new measurement restarts the hold, so the time is counted from the last one, not
        // from the start of the silence.
        if (detector.newPeriod() > 0)
        {
            lastRefresh = i; // the filter's tail may still cross zero
            refreshed = detector.newPeriod();
        }
        if (detector.confirmedPeriod() == 0.0)
        {
            dropped = i;
            break;
        }
    }
    ASSERT_GE(dropped, 0);
    ASSERT_GT(refreshed, 0.0);
    // hold (2) x period x 2^(1/240) after the last refresh.
    EXPECT_NEAR(dropped - lastRefresh, 2 * refreshed * 1.0028922878693671, 1.0);
}

TEST(PitchDetectorTest, SettingsFollowTheRateAndAreClamped)
{
    PitchDetector detector;
    ASSERT_TRUE(detector.setup(44100.0));
    EXPECT_EQ(detector.amdfStep(), 5);
    EXPECT_EQ(detector.amdfWindow(), 221);
    EXPECT_EQ(detector.longestSpan(), 5880);
    EXPECT_EQ(detector.shortestSpan(), 40);
    // Out-of-range requests leave the spans at the values found after setup, and so does NaN
    // below.
    detector.setMaxFrequency(5000.0);
    EXPECT_EQ(detector.shortestSpan(), 40);
    detector.setMinFrequency(10.0);
    EXPECT_EQ(detector.longestSpan(), 5880);
    detector.setMinFrequency(std::nan(""));
    EXPECT_EQ(detector.longestSpan(), 5880);
    // In these cases the hold is twice the speed but at least 1, and the confirm count does not
    // fall below 2: speed 7 gives 7 and 14.
    detector.setSpeed(1);
    EXPECT_EQ(detector.confirmCount(), 2);
    EXPECT_EQ(detector.holdCount(), 2);
    detector.setSpeed(0);
    EXPECT_EQ(detector.holdCount(), 1);
    detector.setSpeed(7);
    EXPECT_EQ(detector.confirmCount(), 7);
    EXPECT_EQ(detector.holdCount(), 14);
    detector.setGate(-60.0);
    // -60 dB is an amplitude of 10^(-60/20) = 0.001.
    EXPECT_NEAR(detector.gateLevel(), 0.001, 1e-12);

    // A second setup on the same object has to derive the step and window again from the new rate.
    ASSERT_TRUE(detector.setup(96000.0));
    EXPECT_EQ(detector.amdfStep(), 10);
    EXPECT_EQ(detector.amdfWindow(), 480);
}

TEST(PitchDetectorTest, LowPassCornerStaysInsideTheBand)
{
    PitchDetector detector;
    ASSERT_TRUE(detector.setup(8000.0));
    // 1.5 x 2200 Hz would sit near Nyquist at 8 kHz: the corner is held at 0.45 x rate.
    detector.setMaxFrequency(2200.0);
    const Biquad& f = detector.filter();
    // Poles strictly inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
    EXPECT_LT(std::fabs(f.a2), 1.0);
    EXPECT_LT(std::fabs(f.a1), 1.0 + f.a2);
    Biquad zero;
    zero.setRate(44100.0);
    // A second-order low pass with its corner at exactly 0 Hz has poles on the unit circle, so the
    // strict comparisons demand a corner kept above that.
    zero.lowPass(0.0);
    EXPECT_LT(std::fabs(zero.a2), 1.0);
    EXPECT_LT(std::fabs(zero.a1), 1.0 + zero.a2);
}

TEST(PitchDetectorTest, HistoryPointsAndCircularMeans)
{
    PitchHistory history;
    history.setup(44100.0);
    // 44100 / 1470 makes 30 points per second.
    EXPECT_EQ(history.samplesPerPoint(), 1470);
    EXPECT_EQ(history.detectedAgo(0), -1.0);
    // The expected 0 is the midpoint of the two values across the octave wrap, not an average over
    // samples: 1469 of the 1470 are 0.5 and would pull that close to 0.5.
    for (int i = 0; i < 1470; ++i)
        history.add(i == 0 ? 11.5 : 0.5, 3.0);
    EXPECT_EQ(history.pointsWritten(), 1);
    EXPECT_DOUBLE_EQ(history.detectedAgo(0), 0.0); // 11.5 and 0.5 meet at 0
    EXPECT_DOUBLE_EQ(history.correctedAgo(0), 3.0);
    // From 8 up to 1 is 5 semitones through the wrap, against 7 the direct way, so the midpoint is
    // 10.5. A single -1 among the corrected values marks the whole point as without pitch.
    for (int i = 0; i < 1470; ++i)
        history.add(i == 0 ? 1.0 : 8.0, i == 0 ? -1.0 : 2.0);
    EXPECT_DOUBLE_EQ(history.detectedAgo(0), 10.5);
    EXPECT_EQ(history.correctedAgo(0), -1.0);
    // The first point has moved one place into the past.
    EXPECT_DOUBLE_EQ(history.detectedAgo(1), 0.0);
    // Ages wrap around after kPoints.
    EXPECT_EQ(history.detectedAgo(PitchHistory::kPoints + 1), history.detectedAgo(1));
    history.clear();
    EXPECT_EQ(history.pointsWritten(), 0);
}
