// Target magnitude curves over a vector of frequencies, for equaliser and response design.
#include "reverb/dsp/MagnitudeDesigners.h"

#include <algorithm>
#include <cmath>

namespace vorn::audio
{

namespace
{

// Computes gain curves in closed form, one point per frequency, with no filter or state behind
// them. Band shapes go through bandCurve, which turns distance from the centre into u and lets a
// small function map u to a gain. Pass and shelf shapes share passCurve: a shelf is 1 plus a
// scaled pass curve, inverted for cuts. Each entry depends on its own frequency alone, so the
// vector may be unsorted or hold duplicates.
Signal makeCurve(const std::vector<float>& frequencies)
{
    return Signal(1, static_cast<int>(frequencies.size()));
}

// u = sqrt(x^order + 1), x = Q |fc/f - f/fc|; infinite at f = 0.
template <typename Shape>
Signal bandCurve(const std::vector<float>& frequencies, float centre, float bandwidth, float order,
                 Shape shape)
{
    Signal result = makeCurve(frequencies);
    float* out = result.mutableChannelData(0);
    // h is the ratio of the upper to the lower band edge; q makes x = 1 at both edges, centre x
    // 2^(+-bandwidth/2), so u is sqrt(2) there. One octave: h = 2, q = 1.414.
    const float h = std::pow(2.0f, bandwidth);
    const float q = std::sqrt(h) / (h - 1.0f);
    for (std::size_t j = 0; j < frequencies.size(); ++j)
    {
        const float f = frequencies[j];
        const float x = q * std::fabs(centre * centre - f * f) / (f * centre);
        const float u = std::sqrt(std::pow(x, order) + 1.0f);
        out[j] = shape(u);
    }
    return result;
}

enum class PassKind
{
    high,
    low
};

void passCurve(const std::vector<float>& frequencies, float corner, float slope, float resonanceDb,
               PassKind kind, float* out)
{
    // Makes the sum under the root k + 2 = 2 / 10^(resonanceDb/10) at the corner, where r = 1, so
    // the output there is 0.7071 x 10^(resonanceDb/20). k has to stay above -2 for that sum to be
    // positive.
    const float k = 2.0f / std::pow(10.0f, resonanceDb / 10.0f) - 2.0f;
    for (std::size_t j = 0; j < frequencies.size(); ++j)
    {
        const float f = frequencies[j];
        float r;
        if (kind == PassKind::high)
        {
            // Written as a negation so that NaN also gives 0. The low-pass needs no such test: f =
            // 0 makes r = 0, a gain of 1.
            if (!(f > 0.0f))
            {
                out[j] = 0.0f;
                continue;
            }
            r = (corner / f) * (corner / f);
        }
        else
        {
            r = (f / corner) * (f / corner);
        }
        const double rd = r;
        const float half = static_cast<float>(std::pow(rd, slope * 0.5));
        const float full = static_cast<float>(std::pow(rd, static_cast<double>(slope)));
        out[j] = 1.0f / std::sqrt(k * half + full + 1.0f);
    }
}

Signal shelfCurve(const std::vector<float>& frequencies, float gainDb, float corner, float slope,
                  float extraDb, PassKind kind)
{
    Signal result = makeCurve(frequencies);
    float* out = result.mutableChannelData(0);
    const std::size_t n = frequencies.size();
    const float magnitude = std::fabs(gainDb);
    const float b = std::pow(10.0f, magnitude / 20.0f) - 1.0f;
    // b is a divisor below, so a zero gain has to leave here.
    if (b == 0.0f)
    {
        std::fill(out, out + n, 1.0f);
        return result;
    }
    const float lifted = std::pow(10.0f, (magnitude + extraDb) / 20.0f) - 1.0f;
    // Resonance that turns b x out[j] into 0.7071 x lifted at the corner. Gain 6 with extra 3: b =
    // 0.995, lifted = 1.818, resonance 5.2 dB. Tiny gains blow the ratio up (0.01 with extra 6
    // asks for about 59 dB); the cap keeps k distinct from -2 in float.
    const float resonance = std::min(20.0f * std::log10(lifted / b), 48.0f);
    passCurve(frequencies, corner, slope, resonance, kind, out);
    for (std::size_t j = 0; j < n; ++j)
    {
        const float v = 1.0f + b * out[j];
        out[j] = gainDb > 0.0f ? v : 1.0f / v;
    }
    return result;
}

} // namespace

Signal peakMagnitude(const std::vector<float>& frequencies, float gainDb, float centre,
                     float bandwidth, float order)
{
    const float b = std::pow(10.0f, std::fabs(gainDb) / 20.0f) - 1.0f;
    const bool boost = gainDb > 0.0f;
    return bandCurve(frequencies, centre, bandwidth, order,
                     [b, boost](float u)
                     {
                         // Full gain at the centre, where u = 1, and 1 far away. A 6 dB boost is
                         // 1.70 (4.6 dB) at the band edges.
                         const float v = 1.0f + b / u;
                         return boost ? v : 1.0f / v;
                     });
}

Signal bandPassMagnitude(const std::vector<float>& frequencies, float centre, float bandwidth,
                         float order)
{
    return bandCurve(frequencies, centre, bandwidth, order, [](float u) { return 1.0f / u; });
}

Signal bandStopMagnitude(const std::vector<float>& frequencies, float centre, float bandwidth,
                         float order)
{
    // Subtracts amplitudes, not powers: 0.293 at the band edges, where the band-pass gives 0.707.
    return bandCurve(frequencies, centre, bandwidth, order,
                     [](float u) { return 1.0f - 1.0f / u; });
}

Signal highPassMagnitude(const std::vector<float>& frequencies, float corner, float slope,
                         float resonanceDb)
{
    Signal result = makeCurve(frequencies);
    passCurve(frequencies, corner, slope, resonanceDb, PassKind::high,
              result.mutableChannelData(0));
    return result;
}

Signal lowPassMagnitude(const std::vector<float>& frequencies, float corner, float slope,
                        float resonanceDb)
{
    Signal result = makeCurve(frequencies);
    passCurve(frequencies, corner, slope, resonanceDb, PassKind::low, result.mutableChannelData(0));
    return result;
}

Signal highShelfMagnitude(const std::vector<float>& frequencies, float gainDb, float corner,
                          float slope, float extraDb)
{
    return shelfCurve(frequencies, gainDb, corner, slope, extraDb, PassKind::high);
}

Signal lowShelfMagnitude(const std::vector<float>& frequencies, float gainDb, float corner,
                         float slope, float extraDb)
{
    return shelfCurve(frequencies, gainDb, corner, slope, extraDb, PassKind::low);
}

} // namespace vorn::audio
