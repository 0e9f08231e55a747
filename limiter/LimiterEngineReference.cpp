// The limiter's per-frame reference path: every step for one frame at a time, the peak
// interpolator in plain scalar code. The block path in LimiterEngine.cpp must match it bit for bit.
#include "limiter/LimiterEngine.h"
#include "limiter/LimiterTables.h"

#include <algorithm>
#include <cmath>

namespace vorn::limiter
{
namespace
{

using detail::guardLimit;
using detail::toInternal;
// Takes each stereo frame from input to output in one loop pass. A frame's peak and samples enter
// ring buffers, while the frame leaving them is scaled by the gain envelope, so the envelope can
// start rising before a loud frame comes out. Each pass picks a target level, updates two peak
// windows, moves the envelope and stores the new frame. The steps share member state and often
// read what the previous frame left, so their order is part of the result.
constexpr const auto& coef = detail::interpolatorTaps;

// Maximum that keeps a NaN from either side, so the guard sees it.
inline float maxKeepNan(float a, float b)
{
    return (a > b || std::isnan(a)) ? a : b;
}

// Peak of one channel through the interpolator; returns the sample six back in `delayed`.
// The history is stored twice in a row, so the taps of position pos are h[pos + 12 - t].
// Even and odd taps are summed apart and then added. Every coefficient is nonzero, so a
// non-finite history value makes all four phases non-finite and the guard sees it whichever
// phase the maximum picks.
inline float interpolatedPeak(const float* history, unsigned pos, float& delayed)
{
    // pos runs from 0 to 11: at pos 0 the taps read slots 12 down to 1, at pos 11 slots 23 down to
    // 12, so the loop needs no wrap.
    const float* h = history + pos + 12;
    delayed = h[-6];
    float even[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float odd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int t = 0; t < 12; t += 2)
    {
        for (int p = 0; p < 4; ++p)
        {
            even[p] += coef[t][p] * h[-t];
            odd[p] += coef[t + 1][p] * h[-t - 1];
        }
    }
    float peak = 0.0f;
    for (int p = 0; p < 4; ++p)
    {
        peak = maxKeepNan(std::fabs(even[p] + odd[p]), peak);
    }
    return maxKeepNan(peak, std::fabs(delayed));
}

} // namespace

// The source is stored rather than its value, so the comparison in step 4 follows later changes of
// the chosen member.
float LimiterEngine::targetValue() const
{
    switch (targetSource_)
    {
    case Target::release:
        return releaseTarget_;
    case Target::envelope:
        return gainEnvelope_;
    case Target::pending:
    default:
        return pendingTarget_;
    }
}

void LimiterEngine::processReference(const float* const inputs[2], float* const outputs[2],
                                     float inputPeaks[2], float& gainMeter,
                                     std::uint16_t& meterCountdown, int frames)
{
    const unsigned n = lookahead_;
    const float invFloorStep = 1.0009765625f;

    for (int f = 0; f < frames; ++f)
    {
        float sL = inputs[0][f];
        float sR = inputs[1][f];

        // 1. Peaks, on the 5x interpolated signal when enabled.
        float pL;
        float pR;
        if (ispEnabled)
        {
            const unsigned pos = historyPos_;
            historyL_[pos] = historyL_[pos + 12] = sL;
            historyR_[pos] = historyR_[pos + 12] = sR;
            // sL and sR become the samples six frames back, in line with the interpolated peaks,
            // so audio is six frames later than in the other branch.
            pL = interpolatedPeak(historyL_.data(), pos, sL);
            pR = interpolatedPeak(historyR_.data(), pos, sR);
            historyPos_ = static_cast<std::uint8_t>(pos == 11 ? 0 : pos + 1);
        }
        else
        {
            pL = std::fabs(sL);
            pR = std::fabs(sR);
        }
        float p = maxKeepNan(pL, pR);

        // 2. Guard against values the envelope cannot follow.
        if (p > guardLimit || std::isnan(p))
        {
            // threshold_ is already in internal units, so this branch skips the scaling. Both
            // samples are silenced, but only a channel that failed shows 32 on its meter.
            gainEnvelope_ = 32.0f;
            p = threshold_;
            if (pL > guardLimit || std::isnan(pL))
            {
                pL = 32.0f;
            }
            if (pR > guardLimit || std::isnan(pR))
            {
                pR = 32.0f;
            }
            sL = 0.0f;
            sR = 0.0f;
        }
        else
        {
            // Cannot overflow: at the limit, 1e37 x 32 is about 3.2e38, below the float maximum of
            // about 3.4e38.
            p *= toInternal;
        }

        // 3. Read the delay lines.
        const unsigned i = writeIndex_;
        // Slot i still holds the frame stored one turn of the ring ago; read it before steps 8 and
        // 10 overwrite it.
        const float old = peakLine_[i];
        const float yL = lineL_[i];
        const float yR = lineR_[i];
        ++sinceTarget_;

        // 4. Target choice.
        if (sinceTarget_ > n || lastPeak_ > targetValue())
        {
            // A new choice comes when the previous frame's peak passed the target, or after more
            // than n frames without one: with n = 64, on the 65th.
            const float h = gainEnvelope_;
            const float l = targetLevel_;
            const float m = lastPeak_;
            sinceTarget_ = 0;
            pendingTarget_ = m;

            // a.
            if (h >= l)
            {
                if (releaseCount_ != 0)
                {
                    // With h = 64, a leaving peak of 2 clears the count and the hold level is
                    // still re-evaluated; a peak of 1 with a count below 20 goes straight to b.
                    bool skipToB = false;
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
                        if (adaptiveThreshold_ > floorLine_[i])
                        {
                            targetSource_ = Target::envelope;
                            holdLevel_ = adaptiveThreshold_ * invFloorStep;
                        }
                        else
                        {
                            float v = floorLine_[i] * invFloorStep;
                            if (v < 8.0f)
                            {
                                // The sum lies between 8 and 16, where floats are 2^-20 apart, so
                                // v is rounded to that grid and 2^-22 becomes 0. Simplifying the
                                // expression away would change the result.
                                v = (v + 8.0f) - 8.0f;
                            }
                            holdLevel_ = releaseTarget_ = v;
                            targetSource_ = Target::release;
                        }
                    }
                }
                else if (!attacking_ || (p <= m && (p < m || slowEnvelope_ > longMax_)))
                {
                    // Reached when no attack is marked or the peaks have stopped rising; an equal
                    // peak counts only if slowEnvelope_ is above longMax_.
                    targetSource_ = (adaptiveThreshold_ > floorLine_[i] || h <= releaseTarget_)
                                        ? Target::envelope
                                        : Target::release;
                    releaseCount_ = 1;
                }
                else
                {
                    targetSource_ = Target::pending;
                }
            }

            // b.
            if (m > holdLevel_)
            {
                holdLevel_ = m;
                if (m >= l || h == l || h > shortMax_)
                {
                    // The target takes m if m reaches it, if the envelope already sits on it, or
                    // if the envelope is above the short maximum; otherwise the higher target
                    // stays.
                    targetLevel_ = m;
                    targetSource_ = Target::pending;
                }
                if (h < holdLevel_)
                {
                    releaseCount_ = 0;
                    attacking_ = true;
                }
            }

            // c.
            if (old > holdLevel_ && old <= h)
            {
                targetSource_ = Target::pending;
                // Lifts the hold just above old (1 becomes 1 + 2^-23), so the same peak does not
                // pass this test again; min keeps it from exceeding h.
                holdLevel_ = std::min(h, static_cast<float>(old * 1.0000001676380634));
                if (targetLevel_ == h)
                {
                    targetLevel_ = holdLevel_;
                }
            }

            // d.
            if (h > shortMax_ || holdLevel_ > targetLevel_)
            {
                targetLevel_ = holdLevel_;
            }
        }

        // 5. Short window.
        ++shortCount_;
        if (shortCount_ > shortWindow_ || p > shortMax_)
        {
            // When the window runs out the maximum restarts from p alone, so this is not a true
            // sliding maximum.
            shortMax_ = p;
            shortCount_ = 1;
            peakLevel_ = std::max(p, peakFloor_);
            if (longMax_ > peakLevel_ && longMax_ <= slowEnvelope_)
            {
                peakLevel_ = longMax_;
            }
        }

        // 6. Long window.
        ++longCount_;
        if (longCount_ > longWindow_ || p >= longMax_)
        {
            // Step 5 has already put p into shortMax_, so the restart inherits the short window's
            // peak and age.
            longCount_ = shortCount_;
            longMax_ = shortMax_;
        }

        // 7. Gain envelope.
        {
            const float m = targetLevel_;
            const float o = gainEnvelope_;
            if (m > o)
            {
                // Sets up a straight ramp once per target: from 4 to 8 with attackRate_ 1/64 the
                // step is 0.0625, or 64 frames. A larger step from the last ramp is kept, unless o
                // is no bigger than it.
                if (attackFrom_ != m)
                {
                    attackPeak_ =
                        m >= 1e38f ? 1.4142135e38f : static_cast<float>(m * 1.4142135623730951);
                    const float inc = (m - o) * attackRate_;
                    if (o <= attackStep_)
                    {
                        attackStep_ = m * (1.0f / 4194304.0f);
                    }
                    attackStep_ = std::max(attackStep_, inc);
                    attackEnd_ = m;
                    nearTarget_ = m * 0.9949874f;
                    attackPeak_ = m;
                    hotLevel_ = releaseGate_ = m * 0.01023293f;
                    attackFrom_ = m;
                }
                gainEnvelope_ = o + attackStep_;
                if (m <= gainEnvelope_)
                {
                    gainEnvelope_ = m;
                    if (attackStep_ > m * (1.0f / 2097152.0f))
                    {
                        attackStep_ = static_cast<float>(attackStep_ * 0.7483314773547883);
                        // No positive target equals -1, so the next attack sets up its ramp
                        // afresh, even for the same m.
                        attackFrom_ = -1.0f;
                    }
                }
                releaseCount_ = 0;
                attacking_ = true;
            }
            else if (old < m)
            {
                if (old > releaseGate_)
                {
                    // Exponential approach to m: o = 10, m = 6 and fastRelease_ 0.75 give 9.
                    gainEnvelope_ = (o - m) * fastRelease_ + m;
                }
                else if (o < attackEnd_)
                {
                    gainEnvelope_ = o * 1.0000001f;
                }
            }
            else if (old < o && (o < nearTarget_ || old > peakLine_[i + 1 == n ? 0 : i + 1]))
            {
                // The leaving peak is at or above the target here, so the envelope falls toward
                // old and not toward m.
                gainEnvelope_ = (o - old) * fastRelease_ + old;
            }

            // Keeps the envelope from being below the peak of the frame that step 12 is about to
            // scale. A ramp that is too slow ends in a jump to old, and the levels below it are
            // lifted too.
            if (old > gainEnvelope_)
            {
                releaseCount_ = 0;
                attacking_ = true;
                gainEnvelope_ = old;
                if (old > m)
                {
                    targetLevel_ = old;
                }
                if (old > attackEnd_)
                {
                    attackEnd_ = old;
                }
                if (sinceTarget_ == 0 && old > holdLevel_)
                {
                    holdLevel_ = old;
                }
            }
        }

        // 8.
        lastPeak_ = p;
        peakLine_[i] = p;

        // 9. Slow envelope.
        {
            const float v = peakLevel_;
            const float w = slowEnvelope_;
            if (v > w)
            {
                slowEnvelope_ = (w - v) * slowRise_ + v;
            }
            else if (sustained_ || p > quietLevel_)
            {
                slowEnvelope_ = (w - v) * slowFall_ + v;
            }
            else
            {
                // Quiet input holds the level instead of letting it fall; the countdown stops at
                // 0, so it cannot wrap.
                slowEnvelope_ = w * 1.0000001f;
                if (sustainCount_ != 0)
                {
                    --sustainCount_;
                }
            }
        }

        // 10.
        floorLine_[i] = slowEnvelope_;
        lineL_[i] = sL;
        lineR_[i] = sR;

        // 11. Block step, once every N frames.
        if (writeIndex_ > lookaheadMinus2_)
        {
            writeIndex_ = 0;
            blockStep(longMax_, gainMeter, meterCountdown);
        }
        else
        {
            ++writeIndex_;
        }

        // 12. Output.
        const double gain = outputGain_ * static_cast<double>(1.0f / gainEnvelope_);
        // The inverse is rounded to float before the double product. The vector gain rounds at the
        // same points, so dividing in double here would break the match.
        outputs[0][f] = static_cast<float>(static_cast<double>(yL) * gain);
        outputs[1][f] = static_cast<float>(static_cast<double>(yR) * gain);

        // 13. Meters.
        inputPeaks[0] = std::max(inputPeaks[0], pL);
        inputPeaks[1] = std::max(inputPeaks[1], pR);
    }
}

} // namespace vorn::limiter
