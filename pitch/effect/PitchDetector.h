// Sample-by-sample period detector for a monophonic voice: zero-crossing spans checked by a
// normalised average magnitude difference, refined at the crossings and held until confirmed.
#pragma once

#include "pitch/effect/Biquad.h"
#include "pitch/effect/WindowRing.h"

#include <cstdint>

class PitchDetector
{
public:
    static constexpr int kAges = 24;
    static constexpr int kMaxCrossings = 23;

    // Allocates; not for the audio thread. Sets the defaults (low pass 3300 Hz, gate 0.001,
    // spans for 15..2200 Hz, confirm = hold = 2), then resets and clears the hold state.
    bool setup(double rate);
    // Zeroes the filter, the ring and the crossing state (the hold state stays).
    void reset();
    // Clears the held and confirmed period.
    void clearHold();

    // Gate in dBFS of the filtered signal.
    void setGate(double dB);
    // Highest detected frequency, clamped to 15..2200 Hz; the low pass follows at 1.5 f.
    void setMaxFrequency(double f);
    // Lowest detected frequency, clamped to 15..2200 Hz.
    void setMinFrequency(double f);
    // Confirm after n periods (at least 2) and hold for 2n periods (at least 1).
    void setSpeed(int n);
    // Raw span limits in samples (a span covers two periods) and the low-pass corner.
    void setSpans(int shortest, int longest);
    void setLowPass(double f) { lowPass.lowPass(f); }
    void setConfirmAndHold(int confirm, int hold);

    // One input sample; afterwards confirmedPeriod() is the detector's output.
    void processSample(double x);
    // n input samples; confirmed[i] receives the confirmed period after sample i.
    void process(const double* x, double* confirmed, int n);

    // Period in samples of the confirmed pitch; 0 when none.
    double confirmedPeriod() const { return confirmed; }
    // Period found at this sample (0 when no crossing produced one).
    double newPeriod() const { return fresh; }

    int shortestSpan() const { return shortest; }
    int longestSpan() const { return longest; }
    int amdfStep() const { return step; }
    int amdfWindow() const { return window; }
    int confirmCount() const { return confirmPeriods; }
    int holdCount() const { return holdPeriods; }
    double gateLevel() const { return gate; }
    const Biquad& filter() const { return lowPass; }

    // Normalised average magnitude difference of the filtered signal for a span; 999 when
    // the signal stays below the gate.
    double amdf(int span) const;

private:
    // Crossings are kept as the sample index at which each happened, newest first; their ages
    // (samples since, saturating) are computed when a search asks.
    struct Crossings
    {
        std::int64_t at[kAges];
        int count;
    };

    int ageOf(std::int64_t at) const;
    void search(Crossings& list);
    double amdfClamped(int span) const;
    bool scoreSpan(int span, double& score, bool& inRange) const;
    double refine(int span) const;
    bool inExpectedRange(int span) const { return span >= expectedLow && span <= expectedHigh; }

    double rate = 44100.0;
    Biquad lowPass;
    WindowRing ring;
    double previous = 0.0;
    std::int64_t now = 0; // index of the newest filtered sample

    double gate = 0.001;
    int quietRun = 0;
    int shortest = 40;
    int longest = 5880;
    Crossings rising = {};
    Crossings falling = {};
    int noiseSpan = 128;
    int step = 5;
    int window = 221;

    double fresh = 0.0;
    int analysedLength = 0;
    int lastSpan = 0;
    int rangeCountdown = 0;
    int expectedLow = 0;
    int expectedHigh = 0;

    double held = 0.0;
    int onsetCounter = 0;
    int holdCountdown = 0;
    double confirmed = 0.0;
    int confirmedCounter = 0;
    int confirmPeriods = 2;
    int holdPeriods = 2;
};
