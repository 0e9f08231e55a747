// Pitch-correction engine.
#include "pitch/effect/PitchEngine.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <limits>
#include <numbers>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kQuiet = 0.001;
constexpr double kHysteresis = 0.2;
constexpr int kCounterLimit = INT_MAX / 2;
constexpr int kSpliceIterations = 64;

constexpr auto relaxed = std::memory_order_relaxed;

// Rounds half away from zero, kept inside the int range.
int roundAway(double v)
{
    if (!(v > -kCounterLimit))
        return v != v ? 0 : -kCounterLimit;
    if (v > kCounterLimit)
        return kCounterLimit;
    return static_cast<int>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

// Polynomial sine for u in [-pi, pi].
double polySine(double u)
{
    const double u2 = u * u;
    return u *
           (0.9990123569996505 +
            u2 * (-0.16562123457123723 + u2 * (0.007956574006381783 - 0.000145039006054745 * u2)));
}

// fmax without the library call, for operands that are positive or NaN: the larger, or the
// other one when one is NaN.
inline double larger(double a, double b)
{
    if (a != a)
        return b;
    if (b != b)
        return a;
    return a > b ? a : b;
}

double wrapClass(double c)
{
    if (c >= 12.0)
        c -= 12.0;
    else if (c < 0.0)
        c += 12.0;
    return (c >= 12.0 || c < 0.0) ? 0.0 : c;
}
} // namespace

PitchEngine::PitchEngine()
{
    for (int i = 0; i < kNotes; ++i)
    {
        noteEnabledSetting[i].store(true, relaxed);
        noteEnabled[i] = true;
        held[i].store(0, relaxed);
    }
    tables[0].entries[0] = {12.0, kNoCorrection, 0.0, 0.0};
    tables[0].count = 1;
    finishTable(tables[0]);
}

double PitchEngine::fastExp2Wide(double x)
{
    if (x != x)
        return 1.0;
    if (x > 1000.0)
        x = 1000.0;
    else if (x < -1000.0)
        return 0.0;
    const auto n = static_cast<std::int64_t>(x); // toward zero
    const double d = x - static_cast<double>(n);
    const double p = exp2Fraction(d);
    // 2^n p by adding n to the exponent field; p lies in (0.5, 2), n in -1000..1000.
    auto bits = std::bit_cast<std::uint64_t>(p);
    bits += static_cast<std::uint64_t>(n) << 52;
    return std::bit_cast<double>(bits);
}

double PitchEngine::lfoSine(double phase)
{
    return -polySine(phase - std::numbers::pi);
}

double PitchEngine::smoothingCoefficient(double samples)
{
    if (!(samples > 0.0))
        return 1.0;
    return 1.0 - fastExp2(-std::numbers::log2e / std::numbers::log10e / samples);
}

bool PitchEngine::setup(double newRate)
{
    if (!(newRate >= 1000.0 && newRate <= 1.0e6))
        return false;
    rate = newRate;
    const int ringSize = static_cast<int>(0.1 * rate + 1.0) + 1;
    if (!input.resize(ringSize, kChunk) || !periods.resize(ringSize, kChunk) ||
        !classes.resize(ringSize, kChunk) || !pitchDetector.setup(rate))
        return false;
    pitchHistory.setup(rate);
    maxDelay = 0.01 * rate + 1.0;
    minDelay = 0.003 * rate + 1.0;
    spliceDelay = 0.005 * rate + 1.0;
    length = 0.1 * rate + 1.0;
    crossStep = 1.0 / ((0.003 * rate + 1.0) * 2.0 / 3.0);
    pitchSmoothing = smoothingCoefficient(0.05 * rate);
    modulationCoefficient = smoothingCoefficient(0.002 * rate);
    appliedVersion = version.load(relaxed) - 1; // apply every setting again
    reset();
    return true;
}

void PitchEngine::reset()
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
    readPos = maxDelay;
    correctionOffset = 0.0;
    smoothed = -1.0;
    quietCounter = 0;
    bend = modWheel = 0.0;
    modulation = 0.0;
    cachedPeriod = cachedClass = 0.0;
    crossGain = 0.0;
    lastTarget = -1;
    targetHint = 0;
    roundedLow = std::numeric_limits<double>::quiet_NaN();
    roundedAge = 0;
    output = 0.0;
    markChanged();
    applySettings();
    buildTargets(); // the held notes changed
}

void PitchEngine::setNoteEnabled(int note, bool on)
{
    if (note < 0 || note >= kNotes)
        return;
    noteEnabledSetting[note].store(on, relaxed);
    markChanged();
}

void PitchEngine::setMidiMode(bool on)
{
    midiModeSetting.store(on, relaxed);
    markChanged();
}

void PitchEngine::setThreshold(double cents)
{
    thresholdSetting.store(cents / 100.0, relaxed);
    markChanged();
}

void PitchEngine::setAttack(double ms)
{
    attackMs.store(ms, relaxed);
    markChanged();
}

void PitchEngine::setRelease(double ms)
{
    releaseMs.store(ms, relaxed);
    markChanged();
}

void PitchEngine::setAmount(double fraction)
{
    amountSetting.store(fraction, relaxed);
    markChanged();
}

void PitchEngine::setBendAmount(double semitones)
{
    bendAmountSetting.store(semitones, relaxed);
    markChanged();
}

void PitchEngine::setVibratoAmount(double semitones)
{
    vibratoAmountSetting.store(semitones, relaxed);
    markChanged();
}

void PitchEngine::setVibratoRate(double hz)
{
    vibratoRateSetting.store(hz, relaxed);
    markChanged();
}

void PitchEngine::setCalibration(double hz)
{
    calibrationSetting.store(hz, relaxed);
    markChanged();
}

void PitchEngine::setBypass(bool on)
{
    bypassSetting.store(on, relaxed);
    markChanged();
}

void PitchEngine::setMinFrequency(double hz)
{
    minFrequencySetting.store(hz, relaxed);
    markChanged();
}

void PitchEngine::setMaxFrequency(double hz)
{
    maxFrequencySetting.store(hz, relaxed);
    markChanged();
}

void PitchEngine::setGate(double dB)
{
    gateSetting.store(dB, relaxed);
    markChanged();
}

void PitchEngine::setSpeed(int n)
{
    speedSetting.store(n, relaxed);
    markChanged();
}

void PitchEngine::setHistoryEnabled(bool on)
{
    historyOn.store(on, relaxed);
    markChanged();
}

void PitchEngine::applySettings()
{
    const unsigned v = version.load(std::memory_order_acquire);
    if (v == appliedVersion)
        return;
    appliedVersion = v;

    pitchDetector.setMinFrequency(minFrequencySetting.load(relaxed));
    pitchDetector.setMaxFrequency(maxFrequencySetting.load(relaxed));
    pitchDetector.setGate(gateSetting.load(relaxed));
    pitchDetector.setSpeed(speedSetting.load(relaxed));

    amount = amountSetting.load(relaxed);
    bendAmount = bendAmountSetting.load(relaxed);
    vibratoAmount = vibratoAmountSetting.load(relaxed);
    calibration = calibrationSetting.load(relaxed);
    lfoIncrement = vibratoRateSetting.load(relaxed) * kTwoPi / rate;
    bypass = bypassSetting.load(relaxed);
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

void PitchEngine::noteOn(int pitchClass)
{
    if (pitchClass < 0 || pitchClass >= kNotes)
        return;
    const int n = held[pitchClass].load(relaxed);
    held[pitchClass].store(n < kCounterLimit ? n + 1 : n, relaxed);
    buildTargets();
}

void PitchEngine::noteOff(int pitchClass)
{
    if (pitchClass < 0 || pitchClass >= kNotes)
        return;
    const int n = held[pitchClass].load(relaxed);
    held[pitchClass].store(n > 0 ? n - 1 : 0, relaxed);
    buildTargets();
}

void PitchEngine::allNotesOff()
{
    for (auto& h : held)
        h.store(0, relaxed);
    buildTargets();
}

void PitchEngine::setBend(double value)
{
    bend = value;
}

void PitchEngine::setModWheel(double value)
{
    modWheel = value;
}

bool PitchEngine::noteState(int note) const
{
    if (note < 0 || note >= kNotes)
        return false;
    if (midiModeSetting.load(relaxed))
        return held[note].load(relaxed) > 0;
    return noteEnabledSetting[note].load(relaxed);
}

void PitchEngine::buildTargets()
{
    const int next = 1 - published.load(relaxed);
    Table& table = tables[next];
    table.count = 0;
    const auto add = [&table](double boundary, double target)
    {
        if (table.count < kMaxTargets)
            table.entries[table.count++] = {boundary, target, 0.0, 0.0};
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
        for (int b = -11; b <= 11; ++b)
        {
            if (!active[(b + 12) % 12])
                continue;
            int k = b + 1;
            while (k < b + 12 && !active[(k + 12) % 12])
                ++k;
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
            const Target first = table.entries[0];
            add(first.boundary + 12.0,
                first.target == kNoCorrection ? kNoCorrection : first.target + 12.0);
        }
    }
    finishTable(table);
    published.store(next, std::memory_order_release);
    lastTarget = -1;
}

void PitchEngine::finishTable(Table& table)
{
    table.ascending = true;
    for (int i = 0; i < table.count; ++i)
    {
        Target& entry = table.entries[i];
        if (i > 0)
            table.ascending = table.ascending && table.entries[i - 1].boundary <= entry.boundary;
        // The interval runs from the previous boundary, or for the first entry from the last
        // real boundary an octave down.
        double from;
        if (i > 0)
            from = table.entries[i - 1].boundary;
        else
            from = (table.count >= 2 ? table.entries[table.count - 2].boundary : entry.boundary) -
                   12.0;
        entry.holdFrom = from - kHysteresis;
        entry.holdTo = entry.boundary + kHysteresis;
    }
}

int PitchEngine::targetCount() const
{
    return tables[published.load(std::memory_order_acquire)].count;
}

double PitchEngine::targetBoundary(int i) const
{
    return tables[published.load(std::memory_order_acquire)].entries[i].boundary;
}

double PitchEngine::targetValue(int i) const
{
    return tables[published.load(std::memory_order_acquire)].entries[i].target;
}

double PitchEngine::targetFor(double e)
{
    return targetIn(tables[published.load(relaxed)], e, lastTarget, targetHint);
}

inline double PitchEngine::targetIn(const Table& table, double e, int& last, int& hint)
{
    // The first entry whose boundary is at least e. The pitch class moves slowly, so the entry
    // found last usually still is it; in a table whose boundaries never decrease that is so
    // exactly when it is the first at least e and the one before lies below e.
    int i = hint;
    if (!(table.ascending && i < table.count && table.entries[i].boundary >= e &&
          (i == 0 || table.entries[i - 1].boundary < e)))
    {
        i = 0;
        while (i < table.count && table.entries[i].boundary < e)
            ++i;
        hint = i;
    }
    if (i == table.count)
    {
        last = -1;
        return kNoCorrection; // no boundary above: leave the pitch alone
    }
    if (last >= 0 && last < table.count && table.entries[last].target != kNoCorrection)
    {
        const Target& held = table.entries[last];
        if (e >= held.holdFrom && e <= held.holdTo)
        {
            if (held.target - e > 6.0)
                return held.target - 12.0;
            return e - held.target > 6.0 ? held.target + 12.0 : held.target;
        }
    }
    last = i;
    return table.entries[i].target;
}

double PitchEngine::readCubic(double t) const
{
    return readCubicAt(input.newest(), t);
}

inline double PitchEngine::readCubicAt(const double* p, double t) const
{
    const int n = static_cast<int>(t);
    const double f = t - n;
    double ym1, y0, y1, y2;
    if (n >= 1 && n + 2 < input.limit())
    {
        ym1 = p[-(n - 1)];
        y0 = p[-n];
        y1 = p[-(n + 1)];
        y2 = p[-(n + 2)];
    }
    else // ages outside the ring clamp
    {
        ym1 = p[-input.clampAge(n - 1)];
        y0 = p[-input.clampAge(n)];
        y1 = p[-input.clampAge(n + 1)];
        y2 = p[-input.clampAge(n + 2)];
    }
    const double c1 = (y1 - ym1) / 2.0;
    const double c3 = (y2 - ym1) / 2.0 + 1.5 * (y0 - y1);
    const double c2 = ym1 - y0 + c1 - c3;
    return ((c3 * f + c2) * f + c1) * f + y0;
}

int PitchEngine::slopeAt(const double* p, double t) const
{
    const int n = static_cast<int>(t);
    const double a = p[-input.clampAge(n + 2)], b = p[-input.clampAge(n + 1)],
                 c = p[-input.clampAge(n)], d = p[-input.clampAge(n - 1)];
    if (a < b && b < c && c < d)
        return 1;
    if (a > b && b > c && c > d)
        return -1;
    return 0;
}

double PitchEngine::splice(const double* window, double p, double jump, double v) const
{
    const double q = p + jump;
    if (!(q >= 1.0 && q < length))
        return p;
    const int u = slopeAt(window, p);
    if (u == 0 || slopeAt(window, q) != u || !(std::fabs(readCubicAt(window, q) - v) < 0.01))
        return p;
    double low = q + u;  // value at most v
    double high = q - u; // value at least v
    if (!(readCubicAt(window, low) <= v && readCubicAt(window, high) >= v))
        return p;
    for (int i = 0; i < kSpliceIterations && !(v - readCubicAt(window, low) < 1e-4); ++i)
    {
        const double mid = 0.5 * (low + high);
        if (readCubicAt(window, mid) <= v)
            low = mid;
        else
            high = mid;
    }
    return low;
}

inline double PitchEngine::outputAt(const double* window, double position, double fadePosition,
                                    double fadeGain) const
{
    const double y = readCubicAt(window, position);
    if (fadeGain > 0.0)
    {
        const double v = readCubicAt(window, fadePosition);
        return v * fadeGain + (1.0 - fadeGain) * y;
    }
    return y;
}

void PitchEngine::process(const double* in, double* out, int n)
{
    if (length <= 0.0)
    {
        for (int i = 0; i < n; ++i)
            out[i] = 0.0; // not set up
        return;
    }
    applySettings();
    for (int done = 0; done < n; done += kChunk)
    {
        const int m = n - done < kChunk ? n - done : kChunk;
        analyseChunk(in + done, m);
        readChunk(out + done, m);
    }
}

// Steps 1 and 2 of every sample of a chunk: detection, the smoothed pitch class, the rings and
// the LFO. Nothing here depends on the reader.
void PitchEngine::analyseChunk(const double* in, int n)
{
    for (int j = 0; j < n; ++j)
    {
        const double x = in[j];
        // One NaN in the detector's filter would stop detection until a reset.
        chunkInput[j] = std::isfinite(x) ? x : 0.0;
        chunkLoud[j] = std::fabs(chunkInput[j]) >= kQuiet;
    }
    pitchDetector.process(chunkInput, chunkPeriod, n);
    // The smoothed pitch class and the LFO in one loop, so that the smoothing's chain from sample
    // to sample overlaps the LFO's; and the modulation goal of each sample.
    double last = smoothed, period = cachedPeriod, pitchClass = cachedClass;
    const double smoothing = pitchSmoothing;
    double phase = lfoPhase;
    const double increment = lfoIncrement;
    const double wheel = modWheel, depth = vibratoAmount, bent = bendAmount * bend;
    for (int j = 0; j < n; ++j)
    {
        phase += increment;
        if (phase >= kTwoPi)
        {
            phase -= kTwoPi;
            if (!(phase < kTwoPi && phase >= 0.0))
                phase = 0.0;
        }
        chunkLfo[j] = lfoSine(phase);
        chunkGoal[j] = wheel * chunkLfo[j] * depth + bent;

        const double a = chunkPeriod[j];
        double c = -1.0;
        if (a > 0.0)
        {
            if (a != period)
            {
                double b = std::fmod(12.0 * std::log2(rate / (a * calibration)), 12.0);
                pitchClass = std::isfinite(b) ? wrapClass(b) : 0.0;
                period = a;
            }
            double b = pitchClass;
            if (last >= 0.0)
            {
                if (b - last > 6.0)
                    b -= 12.0;
                else if (last - b > 6.0)
                    b += 12.0;
                c = wrapClass(last + (b - last) * smoothing);
            }
            else
                c = b;
        }
        last = c;
        chunkClass[j] = c;
    }
    smoothed = last;
    cachedPeriod = period;
    cachedClass = pitchClass;
    input.push(chunkInput, n);
    periods.push(chunkPeriod, n);
    classes.push(chunkClass, n);
    lfoPhase = phase;
    lfoOutput = chunkLfo[n - 1];
}

// Steps 2 (quiet counter) to 9 of every sample of a chunk, after its analysis: sample j sees the
// rings n - 1 - j pushes behind their newest value. The reader's state runs through the chunk
// first, in locals; the outputs follow in a loop of their own, since only a splice attempt needs
// a sample's output while the state runs (it computes that output the same way).
void PitchEngine::readChunk(double* out, int n)
{
    const Table& table = tables[published.load(relaxed)];
    const double lo = minDelay, hi = maxDelay, end = length - minDelay, bottom = lo + 2.0;
    const bool off = bypass, history = historyApplied;
    const double amountNow = amount, attackNow = attack, releaseNow = release;
    const double glide = modulationCoefficient;
    // Sample j reads first[j][-age]: first = the rings' view of sample 0.
    const double* const firstInput = input.newest(n - 1);
    const double* const firstPeriod = periods.newest(n - 1);
    const double* const firstClass = classes.newest(n - 1);

    double pos = readPos, corr = correctionOffset, mod = modulation;
    double fadePos = crossPos, fadeGain = crossGain;
    double low = roundedLow, top = roundedLow + 1.0;
    int age = roundedAge, quiet = quietCounter, last = lastTarget, hint = targetHint;
    for (int j = 0; j < n; ++j)
    {
        if (chunkLoud[j])
            quiet = 0;
        else if (quiet < kCounterLimit)
            ++quiet;

        // 3. The analysis of the sample now being read. The rounded position changes every few
        // samples at most: the test below is a branch that the processor predicts, so the
        // reads need not wait for the position (the head of the reader's longest chain).
        const double half = pos + 0.5;
        if (!(half >= low && half < top))
        {
            const int r = roundAway(pos);
            // Known for positive positions only, where rounding is int(position + 0.5).
            low = r >= 1 ? r : std::numeric_limits<double>::quiet_NaN();
            top = low + 1.0;
            age = periods.clampAge(r);
        }
        const double d = firstPeriod[j - age];
        double e = firstClass[j - age];

        // 4./5. Correction and modulation.
        if (!off && d > 0.0)
        {
            const double t = targetIn(table, e, last, hint);
            if (t != kNoCorrection)
                corr += ((t - e) * amountNow - corr) * attackNow + 1e-18;
            else
                corr -= corr * releaseNow + 1e-18;
            mod += (chunkGoal[j] - mod) * glide + 1e-18;
        }
        else
        {
            if (pos != hi && quiet >= larger(pos, hi))
            {
                pos = hi;
                corr = mod = 0.0;
                quiet = 0;
            }
            else
            {
                corr -= corr * releaseNow + 1e-18;
                mod -= mod * glide + 1e-18;
            }
            last = -1;
            e = -1.0;
        }

        // 6. History.
        if (history)
        {
            if (e == -1.0)
                pitchHistory.add(-1.0, -1.0);
            else
                pitchHistory.add(e, wrapClass(std::fmod(e + corr + mod, 12.0)));
        }

        // 7. Variable-speed positions, the crossfade of a forced jump.
        const double s = 1.0 - fastExp2((corr + mod) / 12.0);
        pos += s;
        chunkRead[j] = pos;
        chunkFadeGain[j] = fadeGain;
        if (fadeGain > 0.0)
        {
            fadePos += s;
            chunkFadeRead[j] = fadePos;
            fadeGain -= crossStep;
        }

        // 8. Delay limits.
        if (pos <= bottom)
        {
            fadePos = pos;
            fadeGain = 1.0;
            pos = d > 0.0 ? pos + d : hi;
        }
        else if (pos >= end)
        {
            fadePos = pos;
            fadeGain = 1.0;
            pos = d > 0.0 ? pos - d : hi;
        }
        else if (d > 0.0)
        {
            const double* window = firstInput + j;
            if (s > 0.0 && pos > hi + d / 2.0 && pos > lo + d + 2.0)
                pos = splice(window, pos, -d,
                             outputAt(window, pos, chunkFadeRead[j], chunkFadeGain[j]));
            else if (s < 0.0 && pos < larger(spliceDelay, hi - d / 2.0))
                pos = splice(window, pos, d,
                             outputAt(window, pos, chunkFadeRead[j], chunkFadeGain[j]));
        }
        // A jump by a period longer than the buffer would leave the ring.
        if (!(pos > bottom && pos < end))
            pos = hi;
    }
    readPos = pos;
    correctionOffset = corr;
    modulation = mod;
    crossPos = fadePos;
    crossGain = fadeGain;
    roundedLow = low;
    roundedAge = age;
    quietCounter = quiet;
    lastTarget = last;
    targetHint = hint;

    // 9. The outputs: two samples at a time where neither crossfades nor reads at the ring's
    // ends, with the same operations lane by lane.
    const int limit = input.limit();
    int j = 0;
    for (; j + 1 < n; j += 2)
    {
        const __m128d t = _mm_loadu_pd(chunkRead + j);
        const __m128i whole = _mm_cvttpd_epi32(t); // as static_cast<int>, lane by lane
        const int n0 = _mm_cvtsi128_si32(whole);
        const int n1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1));
        if (chunkFadeGain[j] > 0.0 || chunkFadeGain[j + 1] > 0.0 || n0 < 1 || n0 + 2 >= limit ||
            n1 < 1 || n1 + 2 >= limit)
        {
            out[j] = outputAt(firstInput + j, chunkRead[j], chunkFadeRead[j], chunkFadeGain[j]);
            out[j + 1] = outputAt(firstInput + j + 1, chunkRead[j + 1], chunkFadeRead[j + 1],
                                  chunkFadeGain[j + 1]);
            continue;
        }
        const __m128d f = _mm_sub_pd(t, _mm_cvtepi32_pd(whole));
        // Ages n + 2, n + 1 and n, n - 1 lie next to each other, oldest first.
        const double* p0 = firstInput + j - n0;
        const double* p1 = firstInput + j + 1 - n1;
        const __m128d older0 = _mm_loadu_pd(p0 - 2), newer0 = _mm_loadu_pd(p0);
        const __m128d older1 = _mm_loadu_pd(p1 - 2), newer1 = _mm_loadu_pd(p1);
        const __m128d y2 = _mm_unpacklo_pd(older0, older1);
        const __m128d y1 = _mm_unpackhi_pd(older0, older1);
        const __m128d y0 = _mm_unpacklo_pd(newer0, newer1);
        const __m128d ym1 = _mm_unpackhi_pd(newer0, newer1);
        const __m128d half = _mm_set1_pd(0.5);
        const __m128d c1 = _mm_mul_pd(_mm_sub_pd(y1, ym1), half);
        const __m128d c3 = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(y2, ym1), half),
                                      _mm_mul_pd(_mm_set1_pd(1.5), _mm_sub_pd(y0, y1)));
        const __m128d c2 = _mm_sub_pd(_mm_add_pd(_mm_sub_pd(ym1, y0), c1), c3);
        __m128d y = _mm_add_pd(_mm_mul_pd(c3, f), c2);
        y = _mm_add_pd(_mm_mul_pd(y, f), c1);
        y = _mm_add_pd(_mm_mul_pd(y, f), y0);
        _mm_storeu_pd(out + j, y);
    }
    for (; j < n; ++j)
        out[j] = outputAt(firstInput + j, chunkRead[j], chunkFadeRead[j], chunkFadeGain[j]);
    output = out[n - 1];
}
