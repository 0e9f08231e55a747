// Look-ahead limiter: settings, the block path (peaks and output a chunk at a time, the envelope
// frame by frame in registers) and the once-per-look-ahead block step.
#include "limiter/LimiterEngine.h"
#include "limiter/LimiterKernels.h"
#include "limiter/LimiterTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vorn::limiter
{
namespace
{

constexpr double dbToLinear = 0.11512925464970228; // ln(10) / 20
// Adaptive floors are kept at this fraction of the adaptive threshold, about 6.8 dB below it.
// setThreshold, resetState and blockStep must all use the same ratio.
constexpr float floorRatio = 0.45562533289194107f;
// This is 1 + 1/1024, which puts a hold level just above the value it is derived from.
constexpr float invFloorStep = 1.0009765625f;
using detail::Chunk;
using detail::chunkFrames;
using detail::historyLength;

// Rounds x to a single-precision multiple of the spacing of floats near `offset`.
inline float quantise(double x, float offset)
{
    // The sum is formed in double and rounded once, by the cast. With offset 1 and x between 0 and
    // 1 the result is a multiple of 2^-23, with offset 4 a multiple of 2^-21. Simplifying the
    // expression to x would change the coefficients.
    return static_cast<float>(x + offset) - offset;
}

} // namespace

LimiterEngine::LimiterEngine()
    : lineL_(maxLookahead, 0.0f), lineR_(maxLookahead, 0.0f), peakLine_(maxLookahead, 0.0f),
      floorLine_(maxLookahead, 0.0f), wideVectors_(detail::haveAvx2())
{
    setThreshold(0.0f);
    // sampleRate_ starts at 0, so this call gets past the equal-rate test and fills in the windows
    // and coefficients, which are all zero until then.
    setSampleRate(44100.0f);
}

void LimiterEngine::setThreshold(float dB)
{
    const double v = std::exp(static_cast<double>(dB) * dbToLinear);
    // Adding 64 puts the sum where floats are 2^-17 apart, so the threshold lands on that grid. At
    // 0 dB the sum is 96 - 2^-18, exactly halfway between two floats; it rounds to the even one,
    // 96, and the threshold becomes exactly 32.
    const float t = static_cast<float>(v * 31.999996185302734 + 64.0) - 64.0f;
    threshold_ = t;
    adaptiveThreshold_ = t;
    thresholdFloor_ = 0.953125f * t;
    adaptiveFloor_ = floorRatio * t;
    // A frame leaves shortCount_ at 1 or more, so zero means that nothing has run since
    // construction or resetState, and the levels can be seeded from the threshold. Once audio has
    // run, the envelope state stays, apart from the adaptive values set above and a peak floor
    // that may only be raised here.
    if (shortCount_ == 0)
    {
        releaseTarget_ = holdLevel_ = pendingTarget_ = lastPeak_ = t;
        smoothedPeak_ = slowEnvelope_ = shortMax_ = longMax_ = peakLevel_ = targetLevel_ = t;
        peakFloor_ = adaptiveFloor_;
        quietLevel_ = 0.0404f * t;
    }
    else if (adaptiveFloor_ > peakFloor_)
    {
        peakFloor_ = adaptiveFloor_;
    }
}

void LimiterEngine::setOutputLevel(float dB)
{
    const double v = std::exp(static_cast<double>(dB) * dbToLinear);
    // k is chosen so that v * 2^k nearly fills 16 bits. For -30..0 dB the product lies between
    // about 16500 and 33100, so precision stays similar over the range and the mask below drops
    // nothing.
    int k = 19;
    if (dB > -6.0f)
    {
        k = 15;
    }
    else if (dB > -12.0f)
    {
        k = 16;
    }
    else if (dB > -18.0f)
    {
        k = 17;
    }
    else if (dB > -24.0f)
    {
        k = 18;
    }
    // The truncated product is a 16-bit unsigned number; the clamp only keeps the
    // conversion defined for out-of-range input.
    const double product = std::clamp(std::trunc(v * std::ldexp(1.0, k)), 0.0, 4294967295.0);
    auto gain = static_cast<std::uint16_t>(static_cast<std::uint32_t>(product) & 0xFFFFu);
    if (k == 15 && gain > 32672) // 31.90625 x 2^10
    {
        gain = 32672;
    }
    // Undoing the scale leaves 32 * v, in internal units. At -6 dB, v = 0.50119 and k = 16 give
    // 32845, and 32845 / 2^11 = 16.0376. At 0 dB the cap gives 32672 / 2^10 = 31.90625.
    outputGain_ = std::ldexp(static_cast<double>(gain), -(k - 5));
}

float LimiterEngine::clampRate(float rate)
{
    if (rate < minRate)
    {
        // Rates below 10 Hz count as unset, so 0 gives 44100 while 500 gives 2000.
        return rate < 10.0f ? 44100.0f : minRate;
    }
    if (rate > maxRate)
    {
        return maxRate;
    }
    return rate; // NaN never reaches here: the comparisons above treat it as in range.
}

int LimiterEngine::lookaheadFor(float rate)
{
    float r = clampRate(rate);
    // Both comparisons in clampRate are false for NaN, so it comes back unchanged and has to be
    // caught here. setSampleRate makes the same test but returns without touching anything.
    if (std::isnan(r))
    {
        r = 44100.0f;
    }
    // Rounds 1.25 ms to the nearest sample, with an exact half going down: 44100 Hz gives 55, and
    // 2000 Hz gives 2.5, hence 2. The top rate gives 480, which is maxLookahead, so N fits the
    // delay lines. setSampleRate must keep the same formula.
    return static_cast<int>(static_cast<double>(r) * 0.00125 + 0.49999999);
}

void LimiterEngine::setSampleRate(float rate)
{
    float r = clampRate(rate);
    if (std::isnan(r))
    {
        return; // no usable rate: keep the current one
    }
    if (r == sampleRate_)
    {
        return;
    }
    sampleRate_ = r;
    const double sr = r;
    lookahead_ = static_cast<std::uint16_t>(sr * 0.00125 + 0.49999999);
    // N is at least 2 after clamping, so this cannot go below zero.
    lookaheadMinus2_ = static_cast<std::uint16_t>(lookahead_ - 2);
    // At 44100 Hz the short window is 89 frames and the long one 534.
    shortWindow_ = static_cast<std::uint16_t>(sr * 0.002025 + 0.49999999);
    longWindow_ = static_cast<std::uint16_t>(6 * shortWindow_);
    // An attack covers its distance in N + 0.637 equal steps, slightly more than the look-ahead.
    // With N = 55, 55 steps cover about 98.9 percent, and the envelope jumps the remainder when
    // the peak leaves the delay.
    attackRate_ = quantise(1.0 / (lookahead_ + 0.636965), 1.0f);
    // Each of these three is the factor per frame that shrinks a distance to 1 percent in a fixed
    // time, whatever the rate: about 9.9 ms here, 142 ms for slowRise_ and 1.4 s for slowFall_.
    fastRelease_ = quantise(std::pow(0.01, 100.6500925 / sr), 1.0f);
    slowRise_ = quantise(std::pow(0.01, 7.0534 / sr), 4.0f);
    slowFall_ = quantise(std::pow(0.01, 0.70534 / sr), 1.0f);
    // The new N may be smaller than the old write position, so the index goes back to the start
    // before the lines are used again.
    writeIndex_ = 0;
    reset();
}

void LimiterEngine::clearOversampler()
{
    historyL_.fill(0.0f);
    historyR_.fill(0.0f);
}

void LimiterEngine::reset()
{
    // The lines keep their full capacity; only the first N entries are in use.
    std::fill(lineL_.begin(), lineL_.end(), 0.0f);
    std::fill(lineR_.begin(), lineR_.end(), 0.0f);
    std::fill(peakLine_.begin(), peakLine_.end(), 0.0f);
    std::fill(floorLine_.begin(), floorLine_.end(), 0.0f);
    clearOversampler();
}

void LimiterEngine::resetState()
{
    const float t = threshold_;
    adaptiveThreshold_ = t;
    adaptiveFloor_ = floorRatio * t;
    peakFloor_ = floorRatio * t;
    // The -1 values in this method are sentinels that no level can equal. Here it keeps blockStep
    // from raising the adaptive threshold before a slow window has supplied a fraction; in
    // attackFrom_ it makes the next attack compute a new step; in releaseGate_ it lets any peak
    // level, even zero, pass the gate.
    slowFraction_ = -1.0f;
    pendingTarget_ = t;
    shortMax_ = t;
    longMax_ = t;
    peakLevel_ = t;
    targetLevel_ = t;
    attackPeak_ = 32.0f;
    decayingMax_ = 1.0f;
    slowMax_ = 1.0f;
    nearTarget_ = 32.0f;
    attackEnd_ = 32.0f;
    holdLevel_ = t;
    slowPeak_ = 1.0f;
    releaseTarget_ = t;
    targetSource_ = Target::pending;
    lastPeak_ = t;
    attackStep_ = 1.0f / 65536.0f;
    attackFrom_ = -1.0f;
    hotLevel_ = -1.0f;
    releaseGate_ = -1.0f;
    quietLevel_ = 0.0404f * t;
    gainEnvelope_ = 32.0f;
    slowEnvelope_ = t;
    smoothedPeak_ = t;

    // With shortCount_ at zero, a following setThreshold seeds the whole envelope again.
    sinceTarget_ = shortCount_ = longCount_ = 0;
    slowCount_ = releaseCount_ = hotCount_ = loudCount_ = 0;
    sustainCount_ = adaptCount_ = holdCount_ = writeIndex_ = 0;
    historyPos_ = 0;
    adaptPending_ = slowReset_ = sustained_ = attacking_ = false;
    reset();
}

void LimiterEngine::process(const float* const inputs[2], float* const outputs[2],
                            float inputPeaks[2], float& gainMeter, std::uint16_t& meterCountdown,
                            int frames)
{
    Chunk c;
    for (int f = 0; f < frames;)
    {
        // A chunk never passes the block step, so the lines are read and written without wrap.
        const unsigned first = writeIndex_;
        // With N = 55 and a write position of 50, at most 5 frames are taken, ending at index 54
        // where the block step is due.
        const int untilStep = std::max(1, static_cast<int>(lookahead_) - static_cast<int>(first));
        // runEnvelope tests one bit of a 64-bit mask per frame, so chunkFrames must not exceed 64.
        const int count = std::min({frames - f, chunkFrames, untilStep});

        // With the interpolator, the history from oldest to newest goes ahead of the input;
        // afterwards the newest twelve samples go back in, at the positions the per-frame
        // path would have written them to.
        std::array<float, 24>* const histories[2] = {&historyL_, &historyR_};
        const unsigned pos = historyPos_;
        if (ispEnabled)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                std::memcpy(c.samples[ch], histories[ch]->data() + pos,
                            sizeof(c.samples[ch][0]) * historyLength);
            }
        }
        const float* const in[2] = {inputs[0] + f, inputs[1] + f};
        // Detection finishes with the caller's input for this chunk before any output is written,
        // and the gain stage is given the chunk rather than the input. That order is what allows
        // inputs and outputs to be the same arrays.
        const detail::Detection d =
            wideVectors_ ? detail::detectPeaksAvx2(c, in, count, ispEnabled, threshold_)
                         : detail::detectPeaksSse2(c, in, count, ispEnabled, threshold_);
        if (ispEnabled)
        {
            // The new start is also where the oldest sample sits. With pos = 5 and count = 10,
            // next is 3: the twelve samples go to 3..14, then 12..14 are copied to 0..2 and 3..11
            // to 15..23, so both halves match again.
            const unsigned next = (pos + static_cast<unsigned>(count)) % historyLength;
            for (int ch = 0; ch < 2; ++ch)
            {
                float* h = histories[ch]->data();
                const float* x = c.samples[ch] + count;
                for (int j = 0; j < historyLength; ++j)
                {
                    h[next + static_cast<unsigned>(j)] = x[j];
                }
                for (unsigned j = 0; j < next; ++j)
                {
                    h[j] = h[j + historyLength];
                }
                for (unsigned j = next + historyLength; j < 2 * historyLength; ++j)
                {
                    h[j] = h[j - historyLength];
                }
            }
            historyPos_ = static_cast<std::uint8_t>(next);
        }

        // The common case, with no frame flagged, gets an instance without the per-frame bit test.
        if (d.guarded == 0)
        {
            runEnvelope<false>(c.peak, c.envelope, count, 0);
        }
        else
        {
            runEnvelope<true>(c.peak, c.envelope, count, d.guarded);
        }

        float* const lines[2] = {lineL_.data() + first, lineR_.data() + first};
        float* const out[2] = {outputs[0] + f, outputs[1] + f};
        if (wideVectors_)
        {
            detail::applyGainAvx2(c, count, outputGain_, lines, out);
        }
        else
        {
            detail::applyGainSse2(c, count, outputGain_, lines, out);
        }
        inputPeaks[0] = std::max(inputPeaks[0], d.meter[0]);
        inputPeaks[1] = std::max(inputPeaks[1], d.meter[1]);

        const unsigned last = first + static_cast<unsigned>(count) - 1;
        // True when the chunk ended on the last line entry, N - 1. writeIndex_ may change only
        // now, since runEnvelope starts from it, and blockStep needs the members that runEnvelope
        // has just written back.
        if (last > lookaheadMinus2_)
        {
            writeIndex_ = 0;
            blockStep(longMax_, gainMeter, meterCountdown);
        }
        else
        {
            writeIndex_ = static_cast<std::uint16_t>(last + 1);
        }
        f += count;
    }
}

// Steps 3 to 10 of `count` frames whose peaks are known, writing the peak and floor lines and
// the envelope after each frame. The values every frame touches live in locals (registers)
// for the run and go back into the members at its end; everything else is read and written
// in place. The rare branches are the per-frame path's, marked unlikely.
template <bool Guarded>
void LimiterEngine::runEnvelope(const float* peaks, float* envelope, int count,
                                std::uint64_t guarded)
{
    // The values copied as const here change only in blockStep or the setters, so they hold for a
    // whole run. A new write to one of them inside the loop would not be noticed until the next
    // chunk.
    const std::size_t n = lookahead_;
    const unsigned shortWindow = shortWindow_;
    const unsigned longWindow = longWindow_;
    const float fastRelease = fastRelease_;
    const float slowRise = slowRise_;
    const float slowFall = slowFall_;
    const float quietLevel = quietLevel_;
    const bool sustained = sustained_;
    // Unguarded, p is a finite level, so "sustained or p above the quiet level" is one test.
    const float quietLimit = sustained ? -std::numeric_limits<float>::infinity() : quietLevel;
    float* const peakLine = peakLine_.data();
    float* const floorLine = floorLine_.data();

    float e = gainEnvelope_;
    float targetLevel = targetLevel_;
    float lastPeak = lastPeak_;
    float shortMax = shortMax_;
    float longMax = longMax_;
    float peakLevel = peakLevel_;
    float slowEnvelope = slowEnvelope_;
    float releaseGate = releaseGate_;
    float attackEnd = attackEnd_;
    float nearTarget = nearTarget_;
    unsigned sinceTarget = sinceTarget_;
    unsigned shortCount = shortCount_;
    unsigned longCount = longCount_;
    std::size_t i = writeIndex_;
    // The value the last peak is compared with: the envelope itself or a fixed level.
    bool sourceIsEnvelope = targetSource_ == Target::envelope;
    float fixedSource = targetSource_ == Target::release ? releaseTarget_ : pendingTarget_;

    for (int k = 0; k < count; ++k, ++i)
    {
        const float p = peaks[k];
        if constexpr (Guarded)
        {
            if ((guarded >> k) & 1u)
            {
                e = 32.0f;
            }
        }
        // Level from N frames ago, belonging to the sample that leaves the delay now. It must be
        // read before step 8 overwrites the entry.
        const float old = peakLine[i];
        ++sinceTarget;

        // 4. Target choice.
        const float source = sourceIsEnvelope ? e : fixedSource;
        // A target is chosen again when the previous peak exceeds the compared value, or after N
        // frames without a choice. The branch works from h, l and m, the envelope, target and last
        // peak as they were on entry.
        if (sinceTarget > n || lastPeak > source) [[unlikely]]
        {
            const float h = e;
            const float l = targetLevel;
            const float m = lastPeak;
            sinceTarget = 0;
            pendingTarget_ = m;

            if (h >= l)
            {
                if (releaseCount_ != 0)
                {
                    bool skipToB = false;
                    // While the leaving level is no more than 1/64 of the envelope (about 36 dB
                    // down), the source chosen at the start of the release is kept until blockStep
                    // has counted releaseCount_ up to 20. A louder level ends the wait at once.
                    if (old > h / 64.0f)
                    {
                        releaseCount_ = 0;
                    }
                    else if (releaseCount_ < 20)
                    {
                        skipToB = true;
                    }
                    if (!skipToB)
                    {
                        if (attacking_ && h > holdLevel_ && old < h)
                        {
                            attacking_ = false;
                        }
                        // floorLine[i] still holds the slow envelope from N frames ago. The higher
                        // of it and the adaptive threshold becomes the level that the release may
                        // fall to.
                        if (adaptiveThreshold_ > floorLine[i])
                        {
                            targetSource_ = Target::envelope;
                            holdLevel_ = adaptiveThreshold_ * invFloorStep;
                        }
                        else
                        {
                            float v = floorLine[i] * invFloorStep;
                            if (v < 8.0f)
                            {
                                // The sum lies between 8 and 16, where floats are 2^-20 apart, so
                                // this rounds v to that grid. It must not be simplified away.
                                v = (v + 8.0f) - 8.0f;
                            }
                            holdLevel_ = releaseTarget_ = v;
                            targetSource_ = Target::release;
                        }
                    }
                }
                else if (!attacking_ || (p <= m && (p < m || slowEnvelope > longMax)))
                {
                    targetSource_ = (adaptiveThreshold_ > floorLine[i] || h <= releaseTarget_)
                                        ? Target::envelope
                                        : Target::release;
                    // Starts the count that blockStep step 1 advances; zero means that no release
                    // is being timed.
                    releaseCount_ = 1;
                }
                else
                {
                    targetSource_ = Target::pending;
                }
            }

            if (m > holdLevel_)
            {
                holdLevel_ = m;
                // A higher peak raises the target if it reaches the old one, if the envelope
                // already sits on its target, or if the envelope is above the short-window
                // maximum.
                if (m >= l || h == l || h > shortMax)
                {
                    targetLevel = m;
                    targetSource_ = Target::pending;
                }
                if (h < holdLevel_)
                {
                    releaseCount_ = 0;
                    attacking_ = true;
                }
            }

            // The leaving peak is still above the hold level, so the hold level is lifted to it;
            // otherwise the envelope could start falling below a peak that is being output.
            if (old > holdLevel_ && old <= h)
            {
                targetSource_ = Target::pending;
                holdLevel_ = std::min(h, static_cast<float>(old * 1.0000001676380634));
                if (targetLevel == h)
                {
                    targetLevel = holdLevel_;
                }
            }

            if (h > shortMax || holdLevel_ > targetLevel)
            {
                targetLevel = holdLevel_;
            }
            // The choice above may have changed the source or its level, so the cached copies must
            // be refreshed before the next frame compares against them.
            sourceIsEnvelope = targetSource_ == Target::envelope;
            fixedSource = targetSource_ == Target::release ? releaseTarget_ : pendingTarget_;
        }

        // 5. Short window.
        ++shortCount;
        if (shortCount > shortWindow || p > shortMax) [[unlikely]]
        {
            // The window restarts from the current peak and does not search back, so after an
            // expiry the maximum can fall straight to p. The peak level falls no further than
            // peakFloor_, or than the long-window maximum if that lies between it and the slow
            // envelope.
            shortMax = p;
            shortCount = 1;
            peakLevel = std::max(p, peakFloor_);
            if (longMax > peakLevel && longMax <= slowEnvelope)
            {
                peakLevel = longMax;
            }
        }

        // 6. Long window.
        ++longCount;
        if (longCount > longWindow || p >= longMax) [[unlikely]]
        {
            // On expiry the long window takes over the short maximum together with its age. This
            // has to follow step 5, and it keeps longMax from being lower than shortMax.
            longCount = shortCount;
            longMax = shortMax;
        }

        // 7. Gain envelope.
        {
            const float m = targetLevel;
            const float o = e;
            if (m > o) [[unlikely]]
            {
                // The step is worked out once per target. From 32 to 40 at N = 55 it is 8 *
                // 0.017974 = 0.1438; 55 steps reach about 39.91, and the last test of step 7
                // supplies the rest when the peak leaves.
                if (attackFrom_ != m)
                {
                    attackPeak_ =
                        m >= 1e38f ? 1.4142135e38f : static_cast<float>(m * 1.4142135623730951);
                    const float inc = (m - o) * attackRate_;
                    if (o <= attackStep_)
                    {
                        attackStep_ = m * (1.0f / 4194304.0f);
                    }
                    // A larger step from an attack already under way is kept, so a new target
                    // cannot slow the rise.
                    attackStep_ = std::max(attackStep_, inc);
                    attackEnd = m;
                    nearTarget = m * 0.9949874f;
                    attackPeak_ = m;
                    hotLevel_ = releaseGate = m * 0.01023293f;
                    attackFrom_ = m;
                }
                e = o + attackStep_;
                if (m <= e)
                {
                    e = m;
                    if (attackStep_ > m * (1.0f / 2097152.0f))
                    {
                        attackStep_ = static_cast<float>(attackStep_ * 0.7483314773547883);
                        // The target is reached, so the carried-over step is reduced, and clearing
                        // attackFrom_ makes a later attack on the same level compute its own step.
                        attackFrom_ = -1.0f;
                    }
                }
                releaseCount_ = 0;
                attacking_ = true;
            }
            else if (old < m)
            {
                if (old > releaseGate)
                {
                    // Falls exponentially towards the target. From 40 towards 32 at 44100 Hz, one
                    // frame gives 8 * 0.98954 + 32 = 39.916. Below the gate the signal is nearly
                    // silent and the envelope holds instead, creeping up by a float step or two
                    // while it is under attackEnd.
                    e = (o - m) * fastRelease + m;
                }
                else if (o < attackEnd)
                {
                    e = o * 1.0000001f;
                }
            }
            else if (old < o && (o < nearTarget || old > peakLine[i + 1 == n ? 0 : i + 1]))
            {
                e = (o - old) * fastRelease + old;
            }

            // The limiting rule itself: whatever the branches above decided, the envelope is not
            // left below the peak that leaves the delay in this frame.
            if (old > e) [[unlikely]]
            {
                releaseCount_ = 0;
                attacking_ = true;
                e = old;
                if (old > m)
                {
                    targetLevel = old;
                }
                if (old > attackEnd)
                {
                    attackEnd = old;
                }
                if (sinceTarget == 0 && old > holdLevel_)
                {
                    holdLevel_ = old;
                }
            }
        }

        // 8.
        lastPeak = p;
        peakLine[i] = p;

        // 9. Slow envelope.
        {
            const float v = peakLevel;
            const float w = slowEnvelope;
            if (v > w)
            {
                // Rises with the 142 ms factor and falls with the tenfold slower one. In quiet
                // passages that are not sustained it holds, growing by a float step or two per
                // frame.
                slowEnvelope = (w - v) * slowRise + v;
            }
            else if (Guarded ? sustained || p > quietLevel : p > quietLimit)
            {
                slowEnvelope = (w - v) * slowFall + v;
            }
            else
            {
                slowEnvelope = w * 1.0000001f;
                if (sustainCount_ != 0)
                {
                    --sustainCount_;
                }
            }
        }

        // 10.
        floorLine[i] = slowEnvelope;
        envelope[k] = e;
    }

    // blockStep and the next chunk read these members, so a value cached above and changed in the
    // loop must be written back here. The counts are bounded by N and the windows, at most 4668,
    // and fit 16 bits.
    gainEnvelope_ = e;
    targetLevel_ = targetLevel;
    lastPeak_ = lastPeak;
    shortMax_ = shortMax;
    longMax_ = longMax;
    peakLevel_ = peakLevel;
    slowEnvelope_ = slowEnvelope;
    releaseGate_ = releaseGate;
    attackEnd_ = attackEnd;
    nearTarget_ = nearTarget;
    sinceTarget_ = static_cast<std::uint16_t>(sinceTarget);
    shortCount_ = static_cast<std::uint16_t>(shortCount);
    longCount_ = static_cast<std::uint16_t>(longCount);
}

void LimiterEngine::blockStep(float longMaxAtStep, float& gainMeter, std::uint16_t& meterCountdown)
{
    // 1.
    if (releaseCount_ > 0 && releaseCount_ < 20)
    {
        ++releaseCount_;
    }

    // 2.
    const float F = shortMax_;
    if (F > hotLevel_)
    {
        hotCount_ = 79;
    }
    else if (hotCount_ != 0)
    {
        --hotCount_;
    }
    if (hotCount_ == 0)
    {
        // With the signal below hotLevel_ for 79 steps, about 0.1 s, the gate opens, so the
        // envelope releases even in silence.
        releaseGate_ = -1.0f;
    }
    else if (adaptCount_ > 16)
    {
        // adaptCount_ exceeds 16 only during the count of 400 that step 7 starts, so the gate is
        // restored only in that phase.
        releaseGate_ = hotLevel_;
    }

    // 3.
    const float H = quietLevel_;
    if (F > H)
    {
        loudCount_ = 80;
    }
    else if (loudCount_ != 0)
    {
        --loudCount_;
    }
    const float I = slowEnvelope_;
    if (F > I)
    {
        sustainCount_ = static_cast<std::uint16_t>(lookahead_ * 160u);
    }
    if (longMax_ > attackPeak_)
    {
        attackPeak_ = longMax_;
    }

    // 4.
    if (loudCount_ != 0 && sustainCount_ != 0)
    {
        // Needs a loud short window in this very step, since loudCount_ is 80 only then, and a
        // slow envelope within about 1 dB of the attack peak.
        sustained_ = loudCount_ >= 80 && I > attackPeak_ * 0.8911004f;
    }
    else
    {
        // Once either count has run out, the slow envelope is free to fall again.
        slowReset_ = sustained_ = true;
    }

    // 5.
    const float L = peakLevel_;
    smoothedPeak_ = (smoothedPeak_ - L) * 0.9959786f + L;
    ++slowCount_;
    // slowCount_ has 8 bits and reaches slowWindow_ + 1, or 201, before it restarts, so
    // slowWindow_ must stay below 255.
    if (slowCount_ > slowWindow_ || F > slowMax_)
    {
        slowCount_ = 1;
        slowMax_ = F;
        slowFraction_ = F * 0.36000001430511475f;
        if (F > I)
        {
            if (F < decayingMax_ * 0.25f)
            {
                decayingMax_ = 2.0f * F;
            }
            if (slowReset_ && holdCount_ == 0)
            {
                slowReset_ = false;
                if (F < slowPeak_ * 0.25f)
                {
                    slowPeak_ = F;
                }
            }
        }
    }

    // 6.
    if (holdCount_ != 0)
    {
        --holdCount_;
    }

    // 7.
    if (I < L)
    {
        const float q = std::min(I, slowFraction_) * 0.0404f;
        if (H < q || slowMax_ > slowPeak_)
        {
            slowPeak_ = slowMax_;
            holdCount_ = 399;
            quietLevel_ = q;
        }
        if (slowFraction_ > adaptiveThreshold_ && I > slowFraction_)
        {
            if (smoothedPeak_ > I * 0.36f)
            {
                adaptPending_ = false;
                adaptCount_ = 400;
                adaptiveThreshold_ = slowFraction_;
                adaptiveFloor_ = slowFraction_ * floorRatio;
            }
            else
            {
                // The rise is put off: the next step counts to 201, which restarts the slow window
                // and takes a new fraction from the current short maximum.
                slowCount_ = slowWindow_;
            }
        }
    }

    // 8.
    if (slowPeak_ <= slowMax_)
    {
        slowPeak_ = slowMax_;
    }
    else if (holdCount_ == 0)
    {
        slowPeak_ *= 0.99991333f;
    }

    // 9.
    const float S = adaptiveThreshold_;
    if (slowMax_ < S && S > floorLine_[0] && S > threshold_)
    {
        if (F > quietLevel_ || sustained_)
        {
            // The decay aims at 61/64 of the threshold or the peak level, whichever is higher.
            // Aiming below the threshold lets the clamp below end the decay in finite time. With
            // threshold 32, S = 40 and a low L, x is 30.5 and the new value is 9.5 * 0.996826 +
            // 30.5 = 39.97.
            const float x = std::max(thresholdFloor_, L);
            adaptiveThreshold_ = (S - x) * 0.996826171875f + x;
        }
        if (adaptiveThreshold_ < threshold_)
        {
            adaptiveThreshold_ = threshold_;
        }
        if (adaptCount_ != 0)
        {
            // The adaptive floor lags the threshold: it is refreshed when the count runs out, then
            // every 17th step that gets here, or early in step 10 when a short maximum exceeds the
            // slow envelope.
            adaptPending_ = true;
            --adaptCount_;
        }
        else
        {
            adaptPending_ = false;
            adaptCount_ = 16;
            adaptiveFloor_ = adaptiveThreshold_ * floorRatio;
            if (F < hotLevel_)
            {
                hotCount_ = 0;
                releaseGate_ = -1.0f;
            }
        }
    }

    // 10.
    if (adaptPending_ && F > I)
    {
        adaptPending_ = false;
        adaptiveFloor_ = adaptiveThreshold_ * floorRatio;
    }

    // 11.
    if (slowMax_ >= decayingMax_)
    {
        decayingMax_ = slowMax_;
    }
    else
    {
        decayingMax_ *= 0.99956685f;
    }

    // 12.
    if (L > adaptiveFloor_)
    {
        const float X = decayingMax_;
        float y;
        // The nearer the slow envelope is to the decaying maximum, the closer the floor sits to
        // the peak level: about 0.19, 0.75, 1.5 or 3 dB below it. With L = 20 and I = 0.9 X, the
        // third case gives 16.82.
        if (I > 0.95307f * X)
        {
            y = static_cast<float>(L * 0.9785720620877001);
        }
        else if (I > 0.919945f * X)
        {
            y = static_cast<float>(L * 0.9170040432046712);
        }
        else if (I > 0.8685f * X)
        {
            y = static_cast<float>(L * 0.8408964152537145);
        }
        else
        {
            y = static_cast<float>(L * 0.7071067811865476);
        }
        const float oldPeakFloor = peakFloor_;
        peakFloor_ = y;
        if (adaptiveFloor_ > y)
        {
            // When the adaptive floor is the higher one, the peak floor moves down to it by at
            // most about 0.38 dB per step.
            peakFloor_ =
                std::max(adaptiveFloor_, static_cast<float>(oldPeakFloor * 0.9576032806985737));
        }
    }

    // 13. An envelope that escaped far above the signal is pulled back.
    if (slowCount_ > 1 && I > 8192.0f && slowMax_ < I * (1.0f / 16384.0f))
    {
        slowEnvelope_ = smoothedPeak_ = I * 0.75f;
        adaptiveThreshold_ = slowFraction_ > threshold_ ? slowFraction_ : threshold_ * 1.0625f;
        adaptPending_ = false;
        hotLevel_ = 0.0f;
        adaptiveFloor_ = adaptiveThreshold_ * floorRatio;
    }

    // 14. Meters.
    gainMeter = std::max(longMaxAtStep, gainEnvelope_);
    if (meterCountdown != 0)
    {
        --meterCountdown;
    }
}

} // namespace vorn::limiter
