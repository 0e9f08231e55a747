// Pitch-correction engine: detects the period, finds the target note, smooths a correction
// offset and reads the delayed input at the corrected speed, keeping the delay in bounds by
// jumping whole periods. Blocks run in chunks: first the analysis of every sample of a chunk
// (detector, pitch class, LFO), which does not depend on the reader, then the reader, which
// looks at least its minimum delay back into what the analysis wrote.
#pragma once

#include "pitch/effect/PitchDetector.h"
#include "pitch/effect/PitchHistory.h"
#include "pitch/effect/WindowRing.h"

#include <atomic>
#include <cfloat>

class PitchEngine
{
public:
    // A target of kNoCorrection leaves the pitch alone.
    static constexpr double kNoCorrection = DBL_MAX;
    static constexpr int kMaxTargets = 25;
    static constexpr int kNotes = 12;

    PitchEngine();

    // Allocates for the rate and resets; false for a rate outside 1 kHz..1 MHz or when memory
    // runs out. Not for the audio thread.
    bool setup(double rate);
    // Clears rings, history, detector, MIDI state and the reader. Not while processing.
    void reset();
    // n samples in, n out (in and out may be the same array). Audio thread; allocates nothing.
    // Non-finite input counts as 0. Pending settings are applied at the start of the block.
    void process(const double* in, double* out, int n);
    // One sample in, one out.
    double processSample(double x)
    {
        double y;
        process(&x, &y, 1);
        return y;
    }

    // Settings: any thread. They are stored in relaxed atomics and reach the audio thread
    // at its next block (applySettings).
    void setNoteEnabled(int note, bool on);
    void setMidiMode(bool on);
    void setThreshold(double cents);
    void setAttack(double ms);
    void setRelease(double ms);
    void setAmount(double fraction);      // 0..1
    void setBendAmount(double semitones); // full bend
    void setVibratoAmount(double semitones);
    void setVibratoRate(double hz); // the LFO frequency
    void setCalibration(double hz); // frequency of A
    void setBypass(bool on);
    void setMinFrequency(double hz); // detector, clamped 15..2200
    void setMaxFrequency(double hz); // detector, clamped 15..2200; low pass at 1.5 f
    void setGate(double dB);
    void setSpeed(int periods);
    // Any thread; the audio thread clears the history when the flag changes.
    void setHistoryEnabled(bool on);

    // Applies pending settings now. Audio thread, or any thread while none processes.
    void applySettings();

    // MIDI state. Audio thread (the effect's event dispatch).
    void noteOn(int pitchClass);
    void noteOff(int pitchClass);
    void allNotesOff();
    void setBend(double bend);      // -1..1
    void setModWheel(double value); // 0..1

    // Held MIDI note in MIDI mode, else the enable flag. Any thread.
    bool noteState(int note) const;
    int heldCount(int note) const { return held[note].load(std::memory_order_relaxed); }
    const PitchHistory& history() const { return pitchHistory; }
    bool historyEnabled() const { return historyOn.load(std::memory_order_relaxed); }

    // Target table: rebuilt by the audio thread into the idle half of a double buffer and
    // published through an atomic index, so a reader elsewhere always sees a whole table.
    void buildTargets();
    int targetCount() const;
    double targetBoundary(int i) const;
    double targetValue(int i) const;
    // Target pitch class for a pitch class, with hysteresis around the last target; audio
    // thread.
    double targetFor(double pitchClass);

    // 2^x by a polynomial; huge exponents saturate, NaN gives 1.
    static double fastExp2(double x)
    {
        // Within (-1, 1) the integer part is 0 and the fraction is x itself: the polynomial alone,
        // without the conversions on the reader's path.
        if (x > -1.0 && x < 1.0)
            return exp2Fraction(x);
        return fastExp2Wide(x);
    }
    // 1 - 10^(-1/n); 1 for n <= 0.
    static double smoothingCoefficient(double samples);
    // The LFO's polynomial sine of a phase in [0, 2 pi).
    static double lfoSine(double phase);

    // Cubic interpolation of the input ring at a delay in samples.
    double readCubic(double delay) const;

    // State for tests and the editor.
    double readPosition() const { return readPos; }
    double correction() const { return correctionOffset; }
    double smoothedClass() const { return smoothed; }
    double maximumDelay() const { return maxDelay; }
    double minimumDelay() const { return minDelay; }
    double bufferLength() const { return length; }
    const PitchDetector& detector() const { return pitchDetector; }
    double sampleRate() const { return rate; }

private:
    // Samples per chunk: the analysis runs this far ahead of the reader.
    static constexpr int kChunk = 64;

    struct Target
    {
        double boundary;
        double target;
        // The entry's interval widened by the hysteresis, where it stays the last target.
        double holdFrom;
        double holdTo;
    };
    struct Table
    {
        Target entries[kMaxTargets];
        int count;
        bool ascending; // boundaries never decrease (always so for a built table)
    };
    // Fills in what follows from a table's entries.
    static void finishTable(Table& table);

    static double exp2Fraction(double d)
    {
        return (((0.009877912007796169 * d + 0.0571582110011819) * d + 0.24012208799220383) * d +
                0.6928417889988181) *
                   d +
               1.0;
    }
    static double fastExp2Wide(double x);

    void markChanged() { version.fetch_add(1, std::memory_order_release); }
    void analyseChunk(const double* in, int n);
    void readChunk(double* out, int n);
    static double targetIn(const Table& table, double pitchClass, int& last, int& hint);
    // The reader's helpers on the input ring as seen from a sample: p[-a] is the input a samples
    // before it.
    double readCubicAt(const double* p, double delay) const;
    double outputAt(const double* p, double position, double fadePosition, double fadeGain) const;
    int slopeAt(const double* p, double t) const;
    // The read position after trying to jump by `jump` from p to a point where the input
    // matches the output v.
    double splice(const double* p, double position, double jump, double v) const;

    double rate = 44100.0;
    WindowRing input;
    WindowRing periods;
    WindowRing classes;
    PitchHistory pitchHistory;
    PitchDetector pitchDetector;

    // Settings as written by host threads.
    std::atomic<bool> noteEnabledSetting[kNotes];
    std::atomic<bool> midiModeSetting{false};
    std::atomic<double> thresholdSetting{2.0};
    std::atomic<double> attackMs{50.0};
    std::atomic<double> releaseMs{50.0};
    std::atomic<double> amountSetting{1.0};
    std::atomic<double> bendAmountSetting{0.0};
    std::atomic<double> vibratoAmountSetting{0.0};
    std::atomic<double> vibratoRateSetting{1.0};
    std::atomic<double> calibrationSetting{440.0};
    std::atomic<bool> bypassSetting{false};
    std::atomic<double> minFrequencySetting{80.0};
    std::atomic<double> maxFrequencySetting{800.0};
    std::atomic<double> gateSetting{-50.0};
    std::atomic<int> speedSetting{8};
    std::atomic<bool> historyOn{false};
    std::atomic<unsigned> version{1};
    unsigned appliedVersion = 0;
    bool historyApplied = false;

    // Audio-thread copies.
    bool noteEnabled[kNotes];
    bool midiMode = false;
    double threshold = 2.0;
    double attack = 0.0;
    double release = 0.0;
    double amount = 1.0;
    double bendAmount = 0.0;
    double vibratoAmount = 0.0;
    double calibration = 440.0;
    bool bypass = false;
    double lfoIncrement = 0.0;
    double lfoPhase = 0.0;
    double lfoOutput = 0.0;

    std::atomic<int> held[kNotes];
    double bend = 0.0;
    double modWheel = 0.0;

    Table tables[2] = {};
    std::atomic<int> published{0};
    int lastTarget = -1;
    int targetHint = 0; // entry found last; checked before it is used

    // The read position rounded, known while the position stays within [low, low + 1) after
    // adding 0.5 (NaN: unknown), and the ring age it reads (clamped).
    double roundedLow = 0.0;
    int roundedAge = 0;

    // One chunk's sanitised input, confirmed periods, smoothed pitch classes, LFO output and
    // modulation goal, and the reader's positions (read position, crossfade position and gain;
    // the gain 0 without a crossfade).
    double chunkInput[kChunk] = {};
    bool chunkLoud[kChunk] = {}; // input magnitude at least the quiet level
    double chunkPeriod[kChunk] = {};
    double chunkClass[kChunk] = {};
    double chunkLfo[kChunk] = {};
    double chunkGoal[kChunk] = {};
    double chunkRead[kChunk] = {};
    double chunkFadeRead[kChunk] = {};
    double chunkFadeGain[kChunk] = {};

    double readPos = 0.0;
    double correctionOffset = 0.0;
    double pitchSmoothing = 0.0;
    double modulation = 0.0;
    double modulationCoefficient = 0.0;
    double maxDelay = 0.0;
    double minDelay = 0.0;
    double spliceDelay = 0.0;
    double length = 0.0;
    double crossPos = 0.0;
    double crossGain = 0.0;
    double crossStep = 0.0;
    double smoothed = -1.0;
    int quietCounter = 0;
    double cachedPeriod = 0.0;
    double cachedClass = 0.0;
    double output = 0.0;
};
