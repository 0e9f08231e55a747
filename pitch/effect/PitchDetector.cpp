// Period detector.
#include "pitch/effect/PitchDetector.h"

#include <climits>
#include <cmath>

namespace
{
// Index of the eighth newest crossing, seven intervals back, which is why noiseSpan is seven
// periods of 2400 Hz.
constexpr int kNoiseIndex = 7;
constexpr double kQuarterTone = 1.029302236643492;     // 2^(1/24)
constexpr double kHoldStretch = 1.0028922878693671;    // 2^(1/240)
// Doubling a span multiplies its score by 1/0.6, about 1.67, which favours the shorter of two
// similar matches.
constexpr double kWeightExponent = 0.7369655941662062; // -log2(0.6)
constexpr double kMaxScore = 0.15;
constexpr double kInRangeWeight = 0.2;
// Must stay above kMaxScore, so that scoreSpan rejects a span that could not be measured.
constexpr double kNoScore = 999.0;
// Counters that only grow stop here instead of overflowing after hours of silence.
constexpr int kCounterLimit = INT_MAX / 2;

// int(v + 0.5), kept inside the int range.
int roundHalfUp(double v)
{
    const double r = v + 0.5;
    // The negated test also catches NaN, which becomes 0.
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

bool PitchDetector::setup(double newRate)
{
    rate = newRate;
    // Room for the longest span plus the neighbours that refinement and the span search
    // around the last span read.
    if (!ring.resize(2 * roundHalfUp(rate / 15.0) + 8, 0))
        return false;
    lowPass.setRate(rate);
    lowPass.lowPass(3300.0);
    gate = 0.001;
    // Spans cover two periods, hence the factor 2. At 48000 Hz the longest is 6400 and the
    // shortest 44 samples, with noiseSpan 140, step 5 and window 240.
    longest = roundHalfUp(2.0 * rate / 15.0);
    shortest = roundHalfUp(2.0 * rate / 2200.0);
    noiseSpan = static_cast<int>(7.0 * rate / 2400.0);
    step = 1 + static_cast<int>(rate / 10000.0);
    window = roundHalfUp(0.005 * rate);
    // Has to follow noiseSpan, from which reset dates its placeholder crossings.
    reset();
    setConfirmAndHold(2, 2);
    clearHold();
    return true;
}

// Forgets the signal and the crossings but not the held and confirmed periods, which clearHold
// drops.
void PitchDetector::reset()
{
    ring.clear();
    lowPass.clearState();
    previous = 0.0;
    fresh = 0.0;
    analysedLength = lastSpan = rangeCountdown = expectedLow = expectedHigh = 0;
    quietRun = 0;
    rising.count = falling.count = 0;
    // The placeholders are already older than noiseSpan once the next sample arrives, so an empty
    // list is not taken for noise.
    for (int k = 0; k < kAges; ++k)
        rising.at[k] = falling.at[k] = now - (noiseSpan + k);
}

int PitchDetector::ageOf(std::int64_t at) const
{
    const std::int64_t age = now - at;
    return age < kCounterLimit ? static_cast<int>(age) : kCounterLimit;
}

void PitchDetector::clearHold()
{
    held = confirmed = 0.0;
    onsetCounter = holdCountdown = confirmedCounter = 0;
}

void PitchDetector::setGate(double dB)
{
    gate = std::pow(10.0, dB / 20.0);
}

// Call between blocks: process filters with a copy of lowPass and stores it back at the end, which
// would undo a design made meanwhile.
void PitchDetector::setMaxFrequency(double f)
{
    f = clampFrequency(f);
    shortest = roundHalfUp(2.0 * rate / f);
    lowPass.lowPass(1.5 * f);
}

void PitchDetector::setMinFrequency(double f)
{
    longest = roundHalfUp(2.0 * rate / clampFrequency(f));
}

void PitchDetector::setSpeed(int n)
{
    // Both are counted in periods: n = 5 confirms after 5 and holds for 10, while n = 1 gives 2
    // and 2. The hold is never below 1.
    setConfirmAndHold(n < 3 ? 2 : n, 2 * n < 1 ? 1 : 2 * n);
}

void PitchDetector::setSpans(int shortestSpan, int longestSpan)
{
    shortest = shortestSpan;
    longest = longestSpan;
}

void PitchDetector::setConfirmAndHold(int confirm, int hold)
{
    confirmPeriods = confirm;
    holdPeriods = hold;
}

namespace
{
// The larger of two magnitudes (non-negative or NaN): a NaN in b is skipped as fmax does, and a
// never becomes NaN, so this is fmax without the library call.
inline double largerMagnitude(double a, double b)
{
    return b > a ? b : a;
}

// AMDF over a contiguous window: p[-a] is the filtered sample a samples ago.
template <bool Odd> double windowedAmdf(const double* p, int c, int pairs, int step, double gate)
{
    double sum = 0.0, largestU = 0.0, largestH = 0.0;
    for (int i = 0; i < pairs; ++i)
    {
        const int o = i * step;
        const double u = p[-o];
        // An odd span has a half-sample lag: span 201 gives c = 100, and the mean of the samples
        // at 100 and 101 stands for 100.5.
        const double h = Odd ? 0.5 * (p[-(c + o)] + p[-(c + o + 1)]) : p[-(c + o)];
        sum += std::fabs(u - h);
        largestU = largerMagnitude(largestU, std::fabs(u));
        largestH = largerMagnitude(largestH, std::fabs(h));
    }
    // Both stretches must reach the gate. Dividing by the larger peak makes the score independent
    // of level.
    if (largestU >= gate && largestH >= gate)
        return sum / (pairs * largerMagnitude(largestU, largestH));
    return kNoScore;
}
} // namespace

double PitchDetector::amdf(int span) const
{
    const int c = span / 2;
    // Compares at least one whole period, or the window if that is longer: with window 240 and
    // step 5, span 400 gives 48 pairs and span 2000 gives 200.
    const int pairs = (window > c ? window : c) / step;
    if (pairs <= 0 || c <= 0)
        return kNoScore;
    // The oldest sample read; beyond the ring the reads clamp, which the plain loop does.
    const int oldest = c + (pairs - 1) * step + 1;
    if (oldest >= ring.limit())
        return amdfClamped(span);
    if ((span & 1) != 0)
        return windowedAmdf<true>(ring.newest(), c, pairs, step, gate);
    return windowedAmdf<false>(ring.newest(), c, pairs, step, gate);
}

// Same measure as windowedAmdf, read sample by sample through the ring; a change to one formula
// belongs in both.
double PitchDetector::amdfClamped(int span) const
{
    const int c = span / 2;
    const int pairs = (window > c ? window : c) / step;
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
    if (largestU >= gate && largestH >= gate)
        return sum / (pairs * std::fmax(largestU, largestH));
    return kNoScore;
}

bool PitchDetector::scoreSpan(int span, double& score, bool& inRange) const
{
    score = amdf(span);
    // The limit applies to the raw score, before the weights. On rejection inRange is not written,
    // so the caller sets it first.
    if (score > kMaxScore)
        return false;
    inRange = inExpectedRange(span);
    if (inRange)
        score *= kInRangeWeight;
    score *= std::pow(span / 2.0, kWeightExponent);
    return true;
}

double PitchDetector::refine(int span) const
{
    const double b = ring.read(span);
    const double c = ring.read(span + 1);
    // Spans tried for continuity or an octave up need not end on a crossing; without a sign change
    // there is nothing to interpolate.
    if (b * c > 0.0)
        return span / 2.0;
    const double d = ring.read(0);
    const double e = ring.read(1);
    // Each fraction tells how far before its sample the straight line crosses zero. With span 400,
    // b = 0.1, c = -0.3, d = 0.2 and e = -0.3 they are 0.25 and 0.4, so the period is 199.925.
    const double older = b != c ? b / (b - c) : 0.0;
    const double newer = d != e ? d / (d - e) : 0.0;
    return (span + older - newer) / 2.0;
}

// Takes the crossing at the current sample and looks for the span of two periods that ends there.
// Candidates come from older crossings of the same direction, then from the last span, then from
// half the winner. Without a winner, fresh keeps the 0 that process put there.
void PitchDetector::search(Crossings& list)
{
    for (int i = kAges - 1; i > 0; --i)
        list.at[i] = list.at[i - 1];
    list.at[0] = now;
    list.count = list.count + 1 < kMaxCrossings ? list.count + 1 : kMaxCrossings;
    int a[kAges];
    for (int i = 0; i < kAges; ++i)
        a[i] = ageOf(list.at[i]);

    int winner = 0;
    double best = 0.0;
    bool winnerInRange = false;
    const auto consider = [&](int span)
    {
        double score;
        bool inRange = false;
        // The first accepted span wins outright, later ones only with a strictly lower score, so a
        // tie keeps the earlier candidate.
        if (scoreSpan(span, score, inRange) && (winner == 0 || score < best))
        {
            winner = span;
            best = score;
            winnerInRange = inRange;
        }
    };

    // Starts at 2 because a crossing is needed in between to mark the middle period. Ages rise
    // with the index, so the first one beyond longest ends the loop.
    for (int i = 2; i < list.count; ++i)
    {
        const int s = a[i];
        if (s > longest)
            break;
        // When quietRun covers the whole span, all of it lies below the gate.
        if (s < shortest || quietRun >= s)
            continue;
        const double half = s / 2.0;
        // The middle crossing may be a quarter tone off the half: for s = 400 it must be 194 to
        // 206 samples old.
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
        // Three samples to either side of the last span, cut to the expected range.
        const int from = lastSpan - 3 > expectedLow ? lastSpan - 3 : expectedLow;
        const int to = expectedHigh < lastSpan + 3 ? expectedHigh : lastSpan + 3;
        for (int s = from; s <= to; ++s)
            consider(s);
    }

    // An octave up: half the winning span.
    if (winner > 0 && !winnerInRange)
    {
        // Fixed before the loop, since consider may change winner. A winner of 400 tries 198 to
        // 202, never below shortest.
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
    // One lag plus the stretch compared: 200 + 240 = 440 samples for a winner of 400 and a window
    // of 240. process starts the onset count from it.
    analysedLength = winner / 2 + (window > winner / 2 ? window : winner / 2);
    // The next span should be this period plus one within a quarter tone of it: 394 to 406 for p =
    // 200.
    expectedLow = roundHalfUp(p / kQuarterTone + p);
    expectedHigh = roundHalfUp(p * kQuarterTone + p);
    // Without another find in that many samples, process forgets the last span and its range.
    rangeCountdown = expectedHigh;

    // Drops the crossings as old as the winning span or older. The newest has age 0 and stays.
    int keep = 0;
    while (keep < list.count && a[keep] < winner)
        ++keep;
    list.count = keep;
}

void PitchDetector::processSample(double x)
{
    double period;
    process(&x, &period, 1);
}

// The state that changes every sample lives in locals through the block and goes back to the
// members around a crossing's search, which reads and sets them.
void PitchDetector::process(const double* x, double* confirmedOut, int n)
{
    Biquad filter = lowPass;
    double before = previous, heldPeriod = held, confirmedPeriod = confirmed, found = fresh;
    int quiet = quietRun, onset = onsetCounter, holdLeft = holdCountdown,
        confirmedCount = confirmedCounter, countdown = rangeCountdown, analysed = analysedLength;
    const double g = gate;
    // The onset count at which the held period is confirmed, kept as the held period changes.
    int confirmAt = static_cast<int>(confirmPeriods * heldPeriod);
    for (int i = 0; i < n; ++i)
    {
        // Hold logic, 1 and 2.
        if (heldPeriod > 0.0)
        {
            onset = saturatingIncrement(onset);
            // No period was found for the whole hold time, so both the held and the confirmed one
            // end.
            if (--holdLeft <= 0)
            {
                heldPeriod = confirmedPeriod = 0.0;
                onset = holdLeft = confirmedCount = 0;
                confirmAt = static_cast<int>(confirmPeriods * heldPeriod);
            }
        }
        if (confirmedPeriod > 0.0)
            confirmedCount = saturatingIncrement(confirmedCount);

        // Crossing analysis.
        const double y = filter.process(x[i]);
        ring.push(y);
        ++now; // every crossing grows a sample older
        if (countdown > 0 && --countdown == 0)
            lastSpan = expectedLow = expectedHigh = 0;
        // Crossings faster than 2400 Hz are noise.
        if (ageOf(rising.at[kNoiseIndex]) <= noiseSpan ||
            ageOf(falling.at[kNoiseIndex]) <= noiseSpan)
            rising.count = falling.count = 0;
        quiet = (y <= -g || y >= g) ? 0 : saturatingIncrement(quiet);
        found = 0.0;
        analysed = 0;
        Crossings* list = nullptr;
        // A sample of exactly 0 is no crossing yet; the next sample that leaves 0 is.
        if (before <= 0.0 && y > 0.0)
            list = &rising;
        else if (before >= 0.0 && y < 0.0)
            list = &falling;
        if (list != nullptr)
        {
            quietRun = quiet;
            rangeCountdown = countdown;
            // Cleared first because search sets these two only when it finds a span.
            fresh = 0.0;
            analysedLength = 0;
            search(*list);
            found = fresh;
            analysed = analysedLength;
            countdown = rangeCountdown;
        }
        before = y;

        // Hold logic, 4 and 5.
        if (found > 0.0)
        {
            const double ratio = heldPeriod > 0.0 ? found / heldPeriod : 0.0;
            // A jump of a quarter tone or more must be confirmed afresh, counting from the length
            // already analysed; smaller drift lets the count run on.
            if (heldPeriod <= 0.0 || ratio >= kQuarterTone || ratio <= 1.0 / kQuarterTone)
                onset = analysed;
            // Each find renews the hold: 2 periods of 200 samples give 401, slightly more than two
            // periods.
            holdLeft = roundHalfUp(holdPeriods * found * kHoldStretch);
            heldPeriod = found;
            confirmAt = static_cast<int>(confirmPeriods * heldPeriod);
        }
        // With 2 periods of 200 samples the threshold is 400, so an analysed length of 440
        // confirms at once; with 3 periods it takes 160 more samples.
        if (heldPeriod > 0.0 && onset >= confirmAt)
        {
            confirmedPeriod = heldPeriod;
            if (confirmedCount != onset)
                confirmedCount = onset;
        }
        // Until a new period is confirmed, the former one is still given out; 0 means none.
        confirmedOut[i] = confirmedPeriod;
    }
    lowPass = filter;
    previous = before;
    held = heldPeriod;
    confirmed = confirmedPeriod;
    fresh = found;
    quietRun = quiet;
    onsetCounter = onset;
    holdCountdown = holdLeft;
    confirmedCounter = confirmedCount;
    rangeCountdown = countdown;
    analysedLength = analysed;
}
