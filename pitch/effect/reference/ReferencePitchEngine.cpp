// Pitch-correction engine, plain reference.
#include "pitch/effect/reference/ReferencePitchEngine.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{
// Shifts a signal towards chosen notes by reading a ring of past input at a variable speed.
// Setters store atomics and mark a change; processSample starts with applySettings, which copies
// them into plain fields when the version has moved. It then pushes sample, period and pitch class
// into three rings and takes the analysis at the age of the audio being read, so correction and
// sound belong together. buildTargets fills the spare of two tables and publishes it for
// targetFor. setup has to succeed before sound passes, and note, bend and reset calls write fields
// processSample uses, so they belong on its thread.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kQuiet = 0.001;
// Semitones a pitch may stray beyond the last target's zone before targetFor lets go of it.
constexpr double kHysteresis = 0.2;
// Counters stop here, so adding one cannot overflow an int.
constexpr int kCounterLimit = INT_MAX / 2;
constexpr int kSpliceIterations = 64;

constexpr auto relaxed = std::memory_order_relaxed;

// Rounds half away from zero, kept inside the int range.
int roundAway(double v)
{
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also
    // enters this branch and gives 0.
    if (!(v > -kCounterLimit))
        return v != v ? 0 : -kCounterLimit;
    if (v > kCounterLimit)
        return kCounterLimit;
    // The cast cuts toward zero, so the half takes the sign of v: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

// Polynomial sine for u in [-pi, pi].
double polySine(double u)
{
    // The polynomial comes out almost exactly 0 at both ends of the range, so the LFO passes its
    // phase wrap without a step.
    const double u2 = u * u;
    return u *
           (0.9990123569996505 +
            u2 * (-0.16562123457123723 + u2 * (0.007956574006381783 - 0.000145039006054745 * u2)));
}

// Folds by one octave at most, so callers first bring the value between -12 and 24; a number still
// outside becomes 0.
double wrapClass(double c)
{
    if (c >= 12.0)
        c -= 12.0;
    else if (c < 0.0)
        c += 12.0;
    // A tiny negative such as -1e-17 rounds to exactly 12.0 when 12 is added and has to become 0.
    return (c >= 12.0 || c < 0.0) ? 0.0 : c;
}
} // namespace

ReferencePitchEngine::ReferencePitchEngine()
{
    for (int i = 0; i < kNotes; ++i)
    {
        noteEnabledSetting[i].store(true, relaxed);
        noteEnabled[i] = true;
        held[i].store(0, relaxed);
    }
    // One entry reaching 12 covers every pitch class, so a lookup in this table leaves the pitch
    // alone.
    tables[0].entries[0] = {12.0, kNoCorrection};
    tables[0].count = 1;
}

// Splits x into a whole part n and a remainder d, approximates 2^d by a polynomial and scales it
// through the exponent bits. For x = 2.5, n is 2, p about 1.41421 and the result 5.65685. x = 0
// gives exactly 1, so without a shift the read delay stays constant.
double ReferencePitchEngine::fastExp2(double x)
{
    if (x != x)
        return 1.0;
    // The limits keep n inside the exponent range of a double; beyond it the addition below would
    // corrupt the number.
    if (x > 1000.0)
        x = 1000.0;
    else if (x < -1000.0)
        return 0.0;
    const auto n = static_cast<std::int64_t>(x); // toward zero
    const double d = x - static_cast<double>(n);
    const double p =
        (((0.009877912007796169 * d + 0.0571582110011819) * d + 0.24012208799220383) * d +
         0.6928417889988181) *
            d +
        1.0;
    // 2^n p by adding n to the exponent field; p lies in (0.5, 2), n in -1000..1000.
    auto bits = std::bit_cast<std::uint64_t>(p);
    // A negative n wraps in unsigned arithmetic, which lowers the exponent.
    bits += static_cast<std::uint64_t>(n) << 52;
    return std::bit_cast<double>(bits);
}

// Moves a phase of 0 to 2 pi into polySine's range; sin(phase - pi) equals -sin(phase), hence the
// minus.
double ReferencePitchEngine::lfoSine(double phase)
{
    return -polySine(phase - std::numbers::pi);
}

// Step size of a one-pole glide that has a tenth of its distance left after the given number of
// samples: the quotient of the constants is log2(10), so this is 1 - 10^(-1/samples). One sample
// gives 0.9; zero, negative or NaN gives 1, a jump straight to the goal.
double ReferencePitchEngine::smoothingCoefficient(double samples)
{
    if (!(samples > 0.0))
        return 1.0;
    return 1.0 - fastExp2(-std::numbers::log2e / std::numbers::log10e / samples);
}

bool ReferencePitchEngine::setup(double newRate)
{
    if (!(newRate >= 1000.0 && newRate <= 1.0e6))
        return false;
    rate = newRate;
    // One entry more than the whole part of length, so an age just below length still has its
    // slot: at 44100 Hz length is 4411 and the ring has 4412 entries.
    const int ringSize = static_cast<int>(0.1 * rate + 1.0) + 1;
    if (!input.resize(ringSize) || !periods.resize(ringSize) || !classes.resize(ringSize) ||
        !pitchDetector.setup(rate))
        return false;
    pitchHistory.setup(rate);
    maxDelay = 0.01 * rate + 1.0;
    minDelay = 0.003 * rate + 1.0;
    spliceDelay = 0.005 * rate + 1.0;
    length = 0.1 * rate + 1.0;
    // Gain lost per sample in a crossfade, which lasts two thirds of minDelay: about 89 samples at
    // 44100 Hz.
    crossStep = 1.0 / ((0.003 * rate + 1.0) * 2.0 / 3.0);
    pitchSmoothing = smoothingCoefficient(0.05 * rate);
    modulationCoefficient = smoothingCoefficient(0.002 * rate);
    appliedVersion = version.load(relaxed) - 1; // apply every setting again
    reset();
    return true;
}

void ReferencePitchEngine::reset()
{
    input.clear();
    periods.clear();
    classes.clear();
    pitchHistory.clear();
    pitchDetector.reset();
    pitchDetector.clearHold();
    lfoPhase = lfoOutput = 0.0;
    for (auto& h : held)
        h.store(0, relaxed);
    // Playback starts at the resting delay, about 10 ms behind the input.
    readPos = maxDelay;
    correctionOffset = 0.0;
    // -1 stands for no pitch, so the first detected class is taken over without a glide.
    smoothed = -1.0;
    quietCounter = 0;
    bend = modWheel = 0.0;
    modulation = 0.0;
    // No positive period equals 0, so the next one computes its class afresh with the current
    // rate.
    cachedPeriod = cachedClass = 0.0;
    crossGain = 0.0;
    lastTarget = -1;
    output = 0.0;
    // Has to precede applySettings, which returns early while the version equals the one applied
    // last.
    markChanged();
    applySettings();
    buildTargets(); // the held notes changed
}

void ReferencePitchEngine::setNoteEnabled(int note, bool on)
{
    if (note < 0 || note >= kNotes)
        return;
    noteEnabledSetting[note].store(on, relaxed);
    markChanged();
}

void ReferencePitchEngine::setMidiMode(bool on)
{
    midiModeSetting.store(on, relaxed);
    markChanged();
}

void ReferencePitchEngine::setThreshold(double cents)
{
    // Kept in semitones, the unit of the target table: 50 cents become 0.5.
    thresholdSetting.store(cents / 100.0, relaxed);
    markChanged();
}

void ReferencePitchEngine::setAttack(double ms)
{
    attackMs.store(ms, relaxed);
    markChanged();
}

void ReferencePitchEngine::setRelease(double ms)
{
    releaseMs.store(ms, relaxed);
    markChanged();
}

void ReferencePitchEngine::setAmount(double fraction)
{
    amountSetting.store(fraction, relaxed);
    markChanged();
}

void ReferencePitchEngine::setBendAmount(double semitones)
{
    bendAmountSetting.store(semitones, relaxed);
    markChanged();
}

void ReferencePitchEngine::setVibratoAmount(double semitones)
{
    vibratoAmountSetting.store(semitones, relaxed);
    markChanged();
}

void ReferencePitchEngine::setVibratoRate(double hz)
{
    vibratoRateSetting.store(hz, relaxed);
    markChanged();
}

void ReferencePitchEngine::setCalibration(double hz)
{
    calibrationSetting.store(hz, relaxed);
    markChanged();
}

void ReferencePitchEngine::setBypass(bool on)
{
    bypassSetting.store(on, relaxed);
    markChanged();
}

void ReferencePitchEngine::setMinFrequency(double hz)
{
    minFrequencySetting.store(hz, relaxed);
    markChanged();
}

void ReferencePitchEngine::setMaxFrequency(double hz)
{
    maxFrequencySetting.store(hz, relaxed);
    markChanged();
}

void ReferencePitchEngine::setGate(double dB)
{
    gateSetting.store(dB, relaxed);
    markChanged();
}

void ReferencePitchEngine::setSpeed(int n)
{
    speedSetting.store(n, relaxed);
    markChanged();
}

void ReferencePitchEngine::setHistoryEnabled(bool on)
{
    historyOn.store(on, relaxed);
    markChanged();
}

void ReferencePitchEngine::applySettings()
{
    const unsigned v = version.load(std::memory_order_acquire);
    if (v == appliedVersion)
        return;
    // Keeps the version read before the settings, not a fresh one, so a change marked during the
    // copying leads to another pass.
    appliedVersion = v;

    pitchDetector.setMinFrequency(minFrequencySetting.load(relaxed));
    pitchDetector.setMaxFrequency(maxFrequencySetting.load(relaxed));
    pitchDetector.setGate(gateSetting.load(relaxed));
    pitchDetector.setSpeed(speedSetting.load(relaxed));

    amount = amountSetting.load(relaxed);
    bendAmount = bendAmountSetting.load(relaxed);
    vibratoAmount = vibratoAmountSetting.load(relaxed);
    calibration = calibrationSetting.load(relaxed);
    // Radians per sample: 5 Hz at 44100 Hz gives about 0.00071.
    lfoIncrement = vibratoRateSetting.load(relaxed) * kTwoPi / rate;
    bypass = bypassSetting.load(relaxed);
    // Milliseconds become samples here because the setters do not use the rate: 10 ms at 44100 Hz
    // is 441 samples, a coefficient of about 0.0052.
    attack = smoothingCoefficient(attackMs.load(relaxed) * 0.001 * rate);
    release = smoothingCoefficient(releaseMs.load(relaxed) * 0.001 * rate);

    const bool history = historyOn.load(relaxed);
    if (history != historyApplied)
    {
        historyApplied = history;
        pitchHistory.clear();
    }

    // The table (and with it the last target's hysteresis) is rebuilt only when a note flag,
    // the MIDI mode or the threshold actually changed.
    bool changed = false;
    for (int i = 0; i < kNotes; ++i)
    {
        const bool on = noteEnabledSetting[i].load(relaxed);
        changed = changed || on != noteEnabled[i];
        noteEnabled[i] = on;
    }
    const bool midi = midiModeSetting.load(relaxed);
    const double t = thresholdSetting.load(relaxed);
    changed = changed || midi != midiMode || t != threshold;
    midiMode = midi;
    threshold = t;
    if (changed)
        buildTargets();
}

// Counts keys per pitch class, so the same note held in two octaves stays active until both are
// released. The rebuild also drops the current target's hysteresis.
void ReferencePitchEngine::noteOn(int pitchClass)
{
    if (pitchClass < 0 || pitchClass >= kNotes)
        return;
    const int n = held[pitchClass].load(relaxed);
    held[pitchClass].store(n < kCounterLimit ? n + 1 : n, relaxed);
    buildTargets();
}

void ReferencePitchEngine::noteOff(int pitchClass)
{
    if (pitchClass < 0 || pitchClass >= kNotes)
        return;
    const int n = held[pitchClass].load(relaxed);
    // A surplus note-off leaves the count at 0 instead of cancelling a later note-on.
    held[pitchClass].store(n > 0 ? n - 1 : 0, relaxed);
    buildTargets();
}

void ReferencePitchEngine::allNotesOff()
{
    for (auto& h : held)
        h.store(0, relaxed);
    buildTargets();
}

void ReferencePitchEngine::setBend(double value)
{
    bend = value;
}

void ReferencePitchEngine::setModWheel(double value)
{
    modWheel = value;
}

// Reads the atomics rather than the applied copies, so a switched note shows before the next
// sample applies it.
bool ReferencePitchEngine::noteState(int note) const
{
    if (note < 0 || note >= kNotes)
        return false;
    if (midiModeSetting.load(relaxed))
        return held[note].load(relaxed) > 0;
    return noteEnabledSetting[note].load(relaxed);
}

// Each entry holds the upper boundary of a zone and its target, in rising order. With notes 0 and
// 4 active and a threshold of 0.5 the table is 0.5 to 0, 3.5 to none, 4.5 to 4, 11.5 to none and
// 12.5 to 12.
void ReferencePitchEngine::buildTargets()
{
    const int next = 1 - published.load(relaxed);
    Table& table = tables[next];
    table.count = 0;
    const auto add = [&table](double boundary, double target)
    {
        if (table.count < kMaxTargets)
            table.entries[table.count++] = {boundary, target};
    };

    bool active[kNotes];
    bool any = false;
    for (int i = 0; i < kNotes; ++i)
    {
        active[i] = midiMode ? held[i].load(relaxed) > 0 : noteEnabled[i];
        any = any || active[i];
    }
    const double t = threshold;
    if (!(t > 0.0) || !any)
        add(12.0, kNoCorrection);
    else
    {
        const auto inside = [](double v) { return v > 0.0 && v <= 12.0; };
        // Starts an octave low because the zone of a note below 0 can reach into the range; inside
        // drops the boundaries that do not.
        for (int b = -11; b <= 11; ++b)
        {
            if (!active[(b + 12) % 12])
                continue;
            // Finds the next active note above b; with a single active note the search ends at b
            // itself an octave up.
            int k = b + 1;
            while (k < b + 12 && !active[(k + 12) % 12])
                ++k;
            // A wide gap leaves an uncorrected stretch between the two snap zones; otherwise they
            // would meet or overlap, and the midpoint divides them.
            if (k - b > 2.0 * t)
            {
                if (inside(b + t))
                    add(b + t, b);
                if (inside(k - t))
                    add(k - t, kNoCorrection);
            }
            else if (inside((b + k) / 2.0))
                add((b + k) / 2.0, b);
        }
        if (table.count == 0)
            add(12.0, kNoCorrection);
        else
        {
            // Repeats the first zone an octave higher to cover classes between the last boundary
            // and 12. The no-correction marker must not be shifted, or it would pass for a note.
            const Target first = table.entries[0];
            add(first.boundary + 12.0,
                first.target == kNoCorrection ? kNoCorrection : first.target + 12.0);
        }
    }
    // The release store comes after the entries are written, so a reader that acquires the new
    // index sees a complete table.
    published.store(next, std::memory_order_release);
    // The index belonged to the previous table.
    lastTarget = -1;
}

int ReferencePitchEngine::targetCount() const
{
    return tables[published.load(std::memory_order_acquire)].count;
}

double ReferencePitchEngine::targetBoundary(int i) const
{
    return tables[published.load(std::memory_order_acquire)].entries[i].boundary;
}

double ReferencePitchEngine::targetValue(int i) const
{
    return tables[published.load(std::memory_order_acquire)].entries[i].target;
}

// Takes the first zone whose upper boundary is not below e, unless the last target still holds.
// Just a real note gets this hold; an uncorrected zone is left at once.
double ReferencePitchEngine::targetFor(double e)
{
    const Table& table = tables[published.load(relaxed)];
    int i = 0;
    while (i < table.count && table.entries[i].boundary < e)
        ++i;
    if (i == table.count)
    {
        lastTarget = -1;
        return kNoCorrection; // no boundary above: leave the pitch alone
    }
    if (lastTarget >= 0 && lastTarget < table.count &&
        table.entries[lastTarget].target != kNoCorrection)
    {
        // The zone's lower edge is the previous boundary. Entry 0 has none, so it borrows the one
        // before the octave copy, 12 lower: in a table ending 11.5, 12.5 that is -0.5.
        const Target& last = table.entries[lastTarget];
        double from;
        if (lastTarget > 0)
            from = table.entries[lastTarget - 1].boundary;
        else
            from =
                (table.count >= 2 ? table.entries[table.count - 2].boundary : last.boundary) - 12.0;
        if (e >= from - kHysteresis && e <= last.boundary + kHysteresis)
        {
            // Answers in the octave nearest to e: with target 0 and e at 6.1 it returns 12, a
            // shift of 5.9 up instead of 6.1 down.
            if (last.target - e > 6.0)
                return last.target - 12.0;
            return e - last.target > 6.0 ? last.target + 12.0 : last.target;
        }
    }
    lastTarget = i;
    return table.entries[i].target;
}

// Cubic through four neighbours that meets y0 at f = 0 and y1 at f = 1, so consecutive segments
// join. t is an age and should be at least 1, since the newer neighbour n - 1 is read too.
double ReferencePitchEngine::readCubic(double t) const
{
    const int n = static_cast<int>(t);
    const double f = t - n;
    const double ym1 = input.read(n - 1);
    const double y0 = input.read(n);
    const double y1 = input.read(n + 1);
    const double y2 = input.read(n + 2);
    const double c1 = (y1 - ym1) / 2.0;
    const double c3 = (y2 - ym1) / 2.0 + 1.5 * (y0 - y1);
    const double c2 = ym1 - y0 + c1 - c3;
    return ((c3 * f + c2) * f + c1) * f + y0;
}

// Compares from oldest to newest: 1 for a strict rise in time, -1 for a strict fall, 0 for a peak
// or any equal neighbours.
int ReferencePitchEngine::slopeAt(double t) const
{
    const int n = static_cast<int>(t);
    const double a = input.read(n + 2), b = input.read(n + 1), c = input.read(n),
                 d = input.read(n - 1);
    if (a < b && b < c && c < d)
        return 1;
    if (a > b && b > c && c > d)
        return -1;
    return 0;
}

// Jumps one period without a crossfade, but just where the waveform there has the same direction
// and nearly the value v. If any check fails the position stays, and a later sample can try again.
void ReferencePitchEngine::trySplice(double jump, double v)
{
    const double p = readPos;
    const double q = p + jump;
    if (!(q >= 1.0 && q < length))
        return;
    const int u = slopeAt(p);
    if (u == 0 || slopeAt(q) != u || !(std::fabs(readCubic(q) - v) < 0.01))
        return;
    // Age runs against time: on a rising wave the older position q + 1 has the lower value.
    double low = q + u;  // value at most v
    double high = q - u; // value at least v
    if (!(readCubic(low) <= v && readCubic(high) >= v))
        return;
    // Bisection keeps v bracketed; the iteration limit ends it where the values cannot get within
    // 1e-4.
    for (int i = 0; i < kSpliceIterations && !(v - readCubic(low) < 1e-4); ++i)
    {
        const double mid = 0.5 * (low + high);
        if (readCubic(mid) <= v)
            low = mid;
        else
            high = mid;
    }
    readPos = low;
}

// Takes the old read position, so it has to be called before readPos jumps.
void ReferencePitchEngine::startCrossfade(double from)
{
    crossPos = from;
    crossGain = 1.0;
}

double ReferencePitchEngine::lfoStep()
{
    lfoPhase += lfoIncrement;
    if (lfoPhase >= kTwoPi)
    {
        lfoPhase -= kTwoPi;
        // An increment above a full turn leaves the phase out of range after one subtraction,
        // where polySine no longer holds.
        if (!(lfoPhase < kTwoPi && lfoPhase >= 0.0))
            lfoPhase = 0.0;
    }
    lfoOutput = lfoSine(lfoPhase);
    return lfoOutput;
}

double ReferencePitchEngine::processSample(double x)
{
    if (length <= 0.0)
        return 0.0; // not set up
    applySettings();
    if (!std::isfinite(x))
        x = 0.0; // one NaN in the detector's filter would stop detection until a reset

    // 1. Detection and the smoothed pitch class.
    pitchDetector.processSample(x);
    const double a = pitchDetector.confirmedPeriod();
    double c = -1.0;
    if (a > 0.0)
    {
        if (a != cachedPeriod)
        {
            // Semitones above the calibration pitch within one octave: with 440 Hz, a tone of 330
            // Hz gives -4.98, which wraps to 7.02.
            double b = std::fmod(12.0 * std::log2(rate / (a * calibration)), 12.0);
            cachedClass = std::isfinite(b) ? wrapClass(b) : 0.0;
            cachedPeriod = a;
        }
        double b = cachedClass;
        if (smoothed >= 0.0)
        {
            // Goes the short way round the octave: from 11.9 to 0.1 the goal becomes 12.1, a rise
            // of 0.2 instead of a fall of 11.8.
            if (b - smoothed > 6.0)
                b -= 12.0;
            else if (smoothed - b > 6.0)
                b += 12.0;
            c = wrapClass(smoothed + (b - smoothed) * pitchSmoothing);
        }
        else
            c = b;
    }
    smoothed = c;

    // 2. Rings, quiet counter, LFO.
    input.push(x);
    // The three rings advance together, so one age means the same sample in each.
    periods.push(a);
    classes.push(c);
    if (std::fabs(x) >= kQuiet)
        quietCounter = 0;
    else if (quietCounter < kCounterLimit)
        ++quietCounter;
    const double lfo = lfoStep();

    // 3. The analysis of the sample now being read.
    const int r = roundAway(readPos);
    const double d = periods.read(r);
    double e = classes.read(r);

    // 4./5. Correction and modulation.
    if (!bypass && d > 0.0)
    {
        // A target pulls the offset at the attack speed, no target lets it fade at the release
        // speed. The 1e-18 keeps fading values out of the subnormal range, which is slow on many
        // processors.
        const double t = targetFor(e);
        if (t != kNoCorrection)
            correctionOffset += ((t - e) * amount - correctionOffset) * attack + 1e-18;
        else
            correctionOffset -= correctionOffset * release + 1e-18;
        modulation += (modWheel * lfo * vibratoAmount + bendAmount * bend - modulation) *
                          modulationCoefficient +
                      1e-18;
    }
    else
    {
        // The delay returns to rest without a crossfade once both the old and the new read
        // position lie in samples below kQuiet.
        if (readPos != maxDelay && quietCounter >= std::fmax(readPos, maxDelay))
        {
            readPos = maxDelay;
            correctionOffset = modulation = 0.0;
            quietCounter = 0;
        }
        else
        {
            correctionOffset -= correctionOffset * release + 1e-18;
            modulation -= modulation * modulationCoefficient + 1e-18;
        }
        lastTarget = -1;
        e = -1.0;
    }

    // 6. History.
    if (historyApplied)
    {
        if (e == -1.0)
            pitchHistory.add(-1.0, -1.0);
        else
            pitchHistory.add(e, wrapClass(std::fmod(e + correctionOffset + modulation, 12.0)));
    }

    // 7. Variable-speed read with the crossfade of a forced jump.
    const double s = 1.0 - fastExp2((correctionOffset + modulation) / 12.0);
    // The position is an age, so s is 1 minus the speed ratio: an octave up gives s = -1, moving
    // one sample closer to the input while the input itself advances by one.
    readPos += s;
    double out = readCubic(readPos);
    if (crossGain > 0.0)
    {
        // The old position moves at the same speed, so both voices of the crossfade have the same
        // pitch.
        crossPos += s;
        const double v = readCubic(crossPos);
        out = v * crossGain + (1.0 - crossGain) * out;
        crossGain -= crossStep;
    }

    // 8. Delay limits.
    const double lo = minDelay, hi = maxDelay;
    // Too close to the newest sample: step back one period, or to the resting delay when the sound
    // read has none.
    if (readPos <= lo + 2.0)
    {
        startCrossfade(readPos);
        readPos = d > 0.0 ? readPos + d : hi;
    }
    else if (readPos >= length - lo)
    {
        startCrossfade(readPos);
        readPos = d > 0.0 ? readPos - d : hi;
    }
    else if (d > 0.0)
    {
        // Steers the delay back towards rest by whole periods. With hi = 442 and d = 200, a
        // growing delay is spliced above 542 and a shrinking one below 342; the last condition
        // keeps the landing point above the lower limit.
        if (s > 0.0 && readPos > hi + d / 2.0 && readPos > lo + d + 2.0)
            trySplice(-d, out);
        else if (s < 0.0 && readPos < std::fmax(spliceDelay, hi - d / 2.0))
            trySplice(d, out);
    }
    // A jump by a period longer than the buffer would leave the ring.
    if (!(readPos > lo + 2.0 && readPos < length - lo))
        readPos = hi;

    output = out;
    return out;
}
