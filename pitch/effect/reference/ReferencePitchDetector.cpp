// Period detector, plain reference.
#include "pitch/effect/reference/ReferencePitchDetector.h"

#include <climits>
#include <cmath>

namespace
{
// Finds a signal's period from its zero crossings and checks it by comparing the signal with a
// delayed copy. A span covers two periods, so the delay compared is span / 2. For each sample
// processSample ages the held pitch and calls analyse, which filters, stores the result in the
// ring and on a crossing runs search. The best span, refined to a fractional period, is left in
// fresh, which processSample turns into a held and later a confirmed period. setup has to succeed
// first, since it sizes the ring and sets the rate the other setters use.
constexpr int kNoiseIndex = 7;
constexpr double kQuarterTone = 1.029302236643492;     // 2^(1/24)
constexpr double kHoldStretch = 1.0028922878693671;    // 2^(1/240)
// Doubling the span multiplies the score by 1 / 0.6, so of two spans otherwise equal in standing,
// the one twice as long wins only with a difference below 0.6 of the other's.
constexpr double kWeightExponent = 0.7369655941662062; // -log2(0.6)
constexpr double kMaxScore = 0.15;
constexpr double kInRangeWeight = 0.2;
constexpr double kNoScore = 999.0;
// Counters that only grow stop here instead of overflowing after hours of silence.
constexpr int kCounterLimit = INT_MAX / 2;

// int(v + 0.5), kept inside the int range.
int roundHalfUp(double v)
{
    const double r = v + 0.5;
    // Written as a negated test so that NaN lands here too; it gives 0.
    if (!(r > -kCounterLimit))
        return r != r ? 0 : -kCounterLimit;
    if (r > kCounterLimit)
        return kCounterLimit;
    return static_cast<int>(r);
}

int saturatingIncrement(int n)
{
    return n < kCounterLimit ? n + 1 : n;
}

double clampFrequency(double f)
{
    if (!(f > 15.0))
        return 15.0; // also NaN
    return f > 2200.0 ? 2200.0 : f;
}
} // namespace

bool ReferencePitchDetector::setup(double newRate)
{
    rate = newRate;
    // Room for the longest span plus the neighbours that refinement and the span search
    // around the last span read.
    if (!ring.resize(2 * roundHalfUp(rate / 15.0) + 8))
        return false;
    lowPass.setRate(rate);
    lowPass.lowPass(3300.0);
    gate = 0.001;
    longest = roundHalfUp(2.0 * rate / 15.0);
    shortest = roundHalfUp(2.0 * rate / 2200.0);
    noiseSpan = static_cast<int>(7.0 * rate / 2400.0);
    step = 1 + static_cast<int>(rate / 10000.0);
    window = roundHalfUp(0.005 * rate);
    // Comes after noiseSpan is set, because reset derives the starting ages from it.
    reset();
    setConfirmAndHold(2, 2);
    clearHold();
    return true;
}

void ReferencePitchDetector::reset()
{
    ring.clear();
    lowPass.clearState();
    previous = 0.0;
    fresh = 0.0;
    analysedLength = lastSpan = rangeCountdown = expectedLow = expectedHigh = 0;
    quietRun = 0;
    rising.count = falling.count = 0;
    // Starting ages lie at or beyond noiseSpan, so slots that hold no real crossing yet cannot
    // pass for a burst of noise.
    for (int k = 0; k < kAges; ++k)
        rising.age[k] = falling.age[k] = noiseSpan + k;
}

void ReferencePitchDetector::clearHold()
{
    held = confirmed = 0.0;
    onsetCounter = holdCountdown = confirmedCounter = 0;
}

void ReferencePitchDetector::setGate(double dB)
{
    gate = std::pow(10.0, dB / 20.0);
}

void ReferencePitchDetector::setMaxFrequency(double f)
{
    f = clampFrequency(f);
    shortest = roundHalfUp(2.0 * rate / f);
    lowPass.lowPass(1.5 * f);
}

void ReferencePitchDetector::setMinFrequency(double f)
{
    longest = roundHalfUp(2.0 * rate / clampFrequency(f));
}

void ReferencePitchDetector::setSpeed(int n)
{
    // Speed 1 confirms after 2 periods and holds for 2; speed 4 confirms after 4 and holds for 8.
    setConfirmAndHold(n < 3 ? 2 : n, 2 * n < 1 ? 1 : 2 * n);
}

void ReferencePitchDetector::setSpans(int shortestSpan, int longestSpan)
{
    shortest = shortestSpan;
    longest = longestSpan;
}

void ReferencePitchDetector::setConfirmAndHold(int confirm, int hold)
{
    confirmPeriods = confirm;
    holdPeriods = hold;
}

double ReferencePitchDetector::amdf(int span) const
{
    const int c = span / 2;
    const int pairs = (window > c ? window : c) / step;
    if (pairs <= 0 || c <= 0)
        return kNoScore;
    // An odd span means a delay of half a sample: 201 compares with the mean of the values 100 and
    // 101 samples back.
    const bool odd = (span & 1) != 0;
    double sum = 0.0, largestU = 0.0, largestH = 0.0;
    for (int i = 0; i < pairs; ++i)
    {
        const int o = i * step;
        const double u = ring.read(o);
        const double h = odd ? 0.5 * (ring.read(c + o) + ring.read(c + o + 1)) : ring.read(c + o);
        sum += std::fabs(u - h);
        largestU = std::fmax(largestU, std::fabs(u));
        largestH = std::fmax(largestH, std::fabs(h));
    }
    // Both stretches must reach the gate, else a fading or starting note would be scored against
    // near silence. Dividing by the larger peak makes the score independent of loudness.
    if (largestU >= gate && largestH >= gate)
        return sum / (pairs * std::fmax(largestU, largestH));
    return kNoScore;
}

bool ReferencePitchDetector::scoreSpan(int span, double& score, bool& inRange) const
{
    score = amdf(span);
    if (score > kMaxScore)
        return false;
    inRange = inExpectedRange(span);
    if (inRange)
        score *= kInRangeWeight;
    score *= std::pow(span / 2.0, kWeightExponent);
    return true;
}

double ReferencePitchDetector::refine(int span) const
{
    const double b = ring.read(span);
    const double c = ring.read(span + 1);
    // Without a sign change at the old end the whole span is used. Otherwise both crossings are
    // placed between samples by a straight line: with b = 0.1, c = -0.3, d = 0.3, e = -0.1, span
    // 200 gives (200 + 0.25 - 0.75) / 2 = 99.75.
    if (b * c > 0.0)
        return span / 2.0;
    const double d = ring.read(0);
    const double e = ring.read(1);
    const double older = b != c ? b / (b - c) : 0.0;
    const double newer = d != e ? d / (d - e) : 0.0;
    return (span + older - newer) / 2.0;
}

void ReferencePitchDetector::search(Crossings& list)
{
    int* a = list.age;
    for (int i = kAges - 1; i > 0; --i)
        a[i] = a[i - 1];
    a[0] = 0;
    list.count = list.count + 1 < kMaxCrossings ? list.count + 1 : kMaxCrossings;

    int winner = 0;
    double best = 0.0;
    bool winnerInRange = false;
    const auto consider = [&](int span)
    {
        double score;
        bool inRange = false;
        if (scoreSpan(span, score, inRange) && (winner == 0 || score < best))
        {
            winner = span;
            best = score;
            winnerInRange = inRange;
        }
    };

    // Ages rise along the list, so the first one past longest ends the loop. A span counts only if
    // another crossing lies near its middle, within a quarter tone: for 200 that is an age of
    // 97..103. Spans that were quiet throughout are skipped.
    for (int i = 2; i < list.count; ++i)
    {
        const int s = a[i];
        if (s > longest)
            break;
        if (s < shortest || quietRun >= s)
            continue;
        const double half = s / 2.0;
        const int low = roundHalfUp(half / kQuarterTone);
        const int high = roundHalfUp(half * kQuarterTone);
        for (int j = 1; j < i; ++j)
        {
            if (a[j] >= low && a[j] <= high)
            {
                consider(s);
                break;
            }
        }
    }

    // Continuity: spans next to the last one.
    if (!winnerInRange && lastSpan > 0 && quietRun < lastSpan)
    {
        const int from = lastSpan - 3 > expectedLow ? lastSpan - 3 : expectedLow;
        const int to = expectedHigh < lastSpan + 3 ? expectedHigh : lastSpan + 3;
        for (int s = from; s <= to; ++s)
            consider(s);
    }

    // An octave up: half the winning span.
    if (winner > 0 && !winnerInRange)
    {
        // A winner of 400 also tries 198..202, in case it spans four periods instead of two.
        const int h = winner / 2;
        if (quietRun < h && h >= shortest)
            for (int s = h - 2 > shortest ? h - 2 : shortest; s <= h + 2; ++s)
                consider(s);
    }

    if (winner == 0)
        return;
    const double p = refine(winner);
    lastSpan = winner;
    fresh = p;
    analysedLength = winner / 2 + (window > winner / 2 ? window : winner / 2);
    // The next span is expected within a quarter tone on one of its two periods: a period of 100
    // gives 197..203. The range lapses after expectedHigh samples without a new result.
    expectedLow = roundHalfUp(p / kQuarterTone + p);
    expectedHigh = roundHalfUp(p * kQuarterTone + p);
    rangeCountdown = expectedHigh;

    int keep = 0;
    // Crossings as old as the winning span or older are dropped; later searches start from the
    // newer ones.
    while (keep < list.count && a[keep] < winner)
        ++keep;
    list.count = keep;
}

void ReferencePitchDetector::analyse(double x)
{
    const double y = lowPass.process(x);
    ring.push(y);
    for (int k = 0; k < kAges; ++k)
    {
        rising.age[k] = saturatingIncrement(rising.age[k]);
        falling.age[k] = saturatingIncrement(falling.age[k]);
    }
    if (rangeCountdown > 0 && --rangeCountdown == 0)
        lastSpan = expectedLow = expectedHigh = 0;
    // Crossings faster than 2400 Hz are noise.
    if (rising.age[kNoiseIndex] <= noiseSpan || falling.age[kNoiseIndex] <= noiseSpan)
        rising.count = falling.count = 0;
    // Counts samples since the signal last reached the gate; search compares it with a span's
    // length.
    quietRun = (y <= -gate || y >= gate) ? 0 : saturatingIncrement(quietRun);
    fresh = 0.0;
    analysedLength = 0;
    if (previous <= 0.0 && y > 0.0)
        search(rising);
    else if (previous >= 0.0 && y < 0.0)
        search(falling);
    previous = y;
}

void ReferencePitchDetector::processSample(double x)
{
    if (held > 0.0)
    {
        onsetCounter = saturatingIncrement(onsetCounter);
        if (--holdCountdown <= 0)
            clearHold();
    }
    if (confirmed > 0.0)
        confirmedCounter = saturatingIncrement(confirmedCounter);

    analyse(x);

    if (fresh > 0.0)
    {
        const double ratio = held > 0.0 ? fresh / held : 0.0;
        // A first pitch, or a jump of a quarter tone or more, restarts the count at the samples
        // the analysis already covered. The comparison is with the last held period, so a slow
        // glide does not restart it.
        if (held <= 0.0 || ratio >= kQuarterTone || ratio <= 1.0 / kQuarterTone)
            onsetCounter = analysedLength;
        holdCountdown = roundHalfUp(holdPeriods * fresh * kHoldStretch);
        held = fresh;
    }
    // After a jump, held follows at once while confirmed keeps the old period until the new one
    // has lasted long enough. With a period of 100 and 8 periods to confirm, that takes 800
    // samples, counting those already analysed.
    if (held > 0.0 && onsetCounter >= static_cast<int>(confirmPeriods * held))
    {
        confirmed = held;
        if (confirmedCounter != onsetCounter)
            confirmedCounter = onsetCounter;
    }
}
