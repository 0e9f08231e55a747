// Look-ahead limiter: delay lines, adaptive gain envelope and the 5x peak interpolator.
#include "limiter/LimiterEngine.h"

#include <algorithm>
#include <cmath>

#if (defined(__SSE__) || defined(__x86_64__)) && !defined(LIMITER_PLAIN)
#include <xmmintrin.h>
#define LIMITER_SSE 1
#endif

namespace vorn::limiter
{
namespace
{

constexpr double dbToLinear = 0.11512925464970228; // ln(10) / 20
constexpr float toInternal = 31.999996f;
constexpr float floorRatio = 0.45562533289194107f;

// Interpolation filter of the peak detector: coef[t][p], tap t = 0 newest .. 11 oldest.
// Phase p estimates the signal 5.2 + 0.2 p samples back.
// clang-format off
constexpr float coef[12][4] = {
    {-0.0220665932f, -0.0321273804f, -0.0291595459f, -0.0165920258f},
    { 0.0420572758f,  0.0604727268f,  0.0530773401f,  0.0285004377f},
    {-0.0722944736f, -0.10719502f,   -0.0968155861f, -0.0532443523f},
    { 0.109519362f,   0.165168524f,   0.152565241f,   0.0861662626f},
    {-0.178005934f,  -0.256623149f,  -0.23108232f,   -0.129134774f},
    { 0.953251123f,   0.787033796f,   0.534685373f,   0.251843691f},
    { 0.251843691f,   0.534685373f,   0.787033796f,   0.953251123f},
    {-0.129134774f,  -0.23108232f,   -0.256623149f,  -0.178005934f},
    { 0.0861662626f,  0.152565241f,   0.165168524f,   0.109519362f},
    {-0.0532443523f, -0.0968155861f, -0.10719502f,   -0.0722944736f},
    { 0.0285004377f,  0.0530773401f,  0.0604727268f,  0.0420572758f},
    {-0.0165920258f, -0.0291595459f, -0.0321273804f, -0.0220665932f},
};
// clang-format on

// Maximum that keeps a NaN from either side, so the guard sees it.
inline float maxKeepNan(float a, float b)
{
    return (a > b || std::isnan(a)) ? a : b;
}

// Rounds x to a single-precision multiple of the spacing of floats near `offset`.
inline float quantise(double x, float offset)
{
    return static_cast<float>(x + offset) - offset;
}

// Peak of one channel through the interpolator; returns the sample six back in `delayed`.
// The history is stored twice in a row, so the taps of position pos are h[pos + 12 - t].
// Even and odd taps are summed apart and then added, which shortens the chain of dependent
// additions; the SSE and the plain path use the same order and give identical results.
// Every coefficient is nonzero, so a non-finite history value makes all four phases
// non-finite and the guard sees it whichever phase the maximum picks.
inline float interpolatedPeak(const float* history, unsigned pos, float& delayed)
{
    const float* h = history + pos + 12;
    delayed = h[-6];
#ifdef LIMITER_SSE
    __m128 even = _mm_setzero_ps();
    __m128 odd = _mm_setzero_ps();
    for (int t = 0; t < 12; t += 2)
    {
        even = _mm_add_ps(even, _mm_mul_ps(_mm_loadu_ps(coef[t]), _mm_set1_ps(h[-t])));
        odd = _mm_add_ps(odd, _mm_mul_ps(_mm_loadu_ps(coef[t + 1]), _mm_set1_ps(h[-t - 1])));
    }
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_add_ps(even, odd));
    __m128 m = _mm_max_ps(magnitude, _mm_movehl_ps(magnitude, magnitude));
    m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
    return maxKeepNan(_mm_cvtss_f32(m), std::fabs(delayed));
#else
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
#endif
}

} // namespace

LimiterEngine::LimiterEngine()
    : lineL_(maxLookahead, 0.0f), lineR_(maxLookahead, 0.0f), peakLine_(maxLookahead, 0.0f),
      floorLine_(maxLookahead, 0.0f)
{
    setThreshold(0.0f);
    setSampleRate(44100.0f);
}

void LimiterEngine::setThreshold(float dB)
{
    const double v = std::exp(static_cast<double>(dB) * dbToLinear);
    const float t = static_cast<float>(v * 31.999996185302734 + 64.0) - 64.0f;
    threshold_ = t;
    adaptiveThreshold_ = t;
    thresholdFloor_ = 0.953125f * t;
    adaptiveFloor_ = floorRatio * t;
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
    outputGain_ = std::ldexp(static_cast<double>(gain), -(k - 5));
}

float LimiterEngine::clampRate(float rate)
{
    if (rate < minRate)
    {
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
    if (std::isnan(r))
    {
        r = 44100.0f;
    }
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
    lookaheadMinus2_ = static_cast<std::uint16_t>(lookahead_ - 2);
    shortWindow_ = static_cast<std::uint16_t>(sr * 0.002025 + 0.49999999);
    longWindow_ = static_cast<std::uint16_t>(6 * shortWindow_);
    attackRate_ = quantise(1.0 / (lookahead_ + 0.636965), 1.0f);
    fastRelease_ = quantise(std::pow(0.01, 100.6500925 / sr), 1.0f);
    slowRise_ = quantise(std::pow(0.01, 7.0534 / sr), 4.0f);
    slowFall_ = quantise(std::pow(0.01, 0.70534 / sr), 1.0f);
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

    sinceTarget_ = shortCount_ = longCount_ = 0;
    slowCount_ = releaseCount_ = hotCount_ = loudCount_ = 0;
    sustainCount_ = adaptCount_ = holdCount_ = writeIndex_ = 0;
    historyPos_ = 0;
    adaptPending_ = slowReset_ = sustained_ = attacking_ = false;
    reset();
}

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

void LimiterEngine::process(const float* const inputs[2], float* const outputs[2],
                            float inputPeaks[2], float& gainMeter, std::uint16_t& meterCountdown,
                            int frames)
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
        if (p > 1e37f || std::isnan(p))
        {
            gainEnvelope_ = 32.0f;
            p = threshold_;
            if (pL > 1e37f || std::isnan(pL))
            {
                pL = 32.0f;
            }
            if (pR > 1e37f || std::isnan(pR))
            {
                pR = 32.0f;
            }
            sL = 0.0f;
            sR = 0.0f;
        }
        else
        {
            p *= toInternal;
        }

        // 3. Read the delay lines.
        const unsigned i = writeIndex_;
        const float old = peakLine_[i];
        const float yL = lineL_[i];
        const float yR = lineR_[i];
        ++sinceTarget_;

        // 4. Target choice.
        if (sinceTarget_ > n || lastPeak_ > targetValue())
        {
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
                                v = (v + 8.0f) - 8.0f;
                            }
                            holdLevel_ = releaseTarget_ = v;
                            targetSource_ = Target::release;
                        }
                    }
                }
                else if (!attacking_ || (p <= m && (p < m || slowEnvelope_ > longMax_)))
                {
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
            longCount_ = shortCount_;
            longMax_ = shortMax_;
        }

        // 7. Gain envelope.
        {
            const float m = targetLevel_;
            const float o = gainEnvelope_;
            if (m > o)
            {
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
                    gainEnvelope_ = (o - m) * fastRelease_ + m;
                }
                else if (o < attackEnd_)
                {
                    gainEnvelope_ = o * 1.0000001f;
                }
            }
            else if (old < o && (o < nearTarget_ || old > peakLine_[i + 1 == n ? 0 : i + 1]))
            {
                gainEnvelope_ = (o - old) * fastRelease_ + old;
            }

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
        outputs[0][f] = static_cast<float>(static_cast<double>(yL) * gain);
        outputs[1][f] = static_cast<float>(static_cast<double>(yR) * gain);

        // 13. Meters.
        inputPeaks[0] = std::max(inputPeaks[0], pL);
        inputPeaks[1] = std::max(inputPeaks[1], pR);
    }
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
        releaseGate_ = -1.0f;
    }
    else if (adaptCount_ > 16)
    {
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
        sustained_ = loudCount_ >= 80 && I > attackPeak_ * 0.8911004f;
    }
    else
    {
        slowReset_ = sustained_ = true;
    }

    // 5.
    const float L = peakLevel_;
    smoothedPeak_ = (smoothedPeak_ - L) * 0.9959786f + L;
    ++slowCount_;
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
            const float x = std::max(thresholdFloor_, L);
            adaptiveThreshold_ = (S - x) * 0.996826171875f + x;
        }
        if (adaptiveThreshold_ < threshold_)
        {
            adaptiveThreshold_ = threshold_;
        }
        if (adaptCount_ != 0)
        {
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
