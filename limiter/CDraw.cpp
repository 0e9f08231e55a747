// Meter drawing: levels in tenths of a dB above -30 dBFS, 7.35 pixels per dB.
#include "limiter/CDraw.h"

#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace
{

// 200 / ln(10): natural log to tenths of a dB.
constexpr double kTenthsPerNeper = 86.858894;

int barWidth(double value)
{
    return static_cast<int>(value * 0.735 + 2.0);
}

void fillBar(CDrawContext* context, CPoint origin, int length, int top, int bottom)
{
    // Pixels x0 + 35 .. x0 + 34 + length, rows top..bottom (inclusive).
    context->drawRect(
        CRect(origin.x + 35, origin.y + top, origin.x + 35 + length, origin.y + bottom + 1),
        kDrawFilled);
}

std::int16_t fallen(int length)
{
    return static_cast<std::int16_t>(length - 12);
}

} // namespace

CDraw::CDraw(const CRect& rect) : CControl(rect) {}

void CDraw::draw(CDrawContext* context)
{
    const CPoint origin = context->getOffset();
    context->setFillColor(CColor{222, 134, 2, 255});
    const double m = 300.0 - outputOffset;
    const double o = outputOffset;

    // A peak of 0 (or below) gives -inf, which the bar rules treat as "negative".
    const double e = std::log(static_cast<double>(inputPeakL)) * kTenthsPerNeper + 300.0;
    const double l = std::log(static_cast<double>(inputPeakR)) * kTenthsPerNeper + 300.0;
    const double q = std::log(static_cast<double>(gainValue) * 0.03125) * kTenthsPerNeper;

    const double r = e - q - o;
    double t = r > m ? e - m - o : q;
    double u = l - t - o;
    double v = 0.0;
    if (m < u)
    {
        t = l - m - o;
        v = e - t - o;
        u = m;
    }
    else
    {
        v = std::min(r, m);
    }

    const struct
    {
        double value;
        std::int16_t* length;
        int top;
        int bottom;
    } bars[] = {{e, &inputBarL, 29, 36},
                {l, &inputBarR, 37, 44},
                {v, &outputBarL, 167, 174},
                {u, &outputBarR, 175, 182}};
    for (const auto& bar : bars)
    {
        // A negative level (or NaN) shows at least one pixel. Input bars stop at 222 pixels
        // (0 dBFS); output levels never exceed the ceiling, and the same cap keeps stray meter
        // values from overflowing the stored length.
        const int w = bar.value >= 0.0 ? barWidth(std::min(bar.value, 1.0e6)) : 1;
        const int length = std::min(std::max<int>(*bar.length, w), 222);
        fillBar(context, origin, length, bar.top, bar.bottom);
        *bar.length = fallen(length);
    }

    context->setFillColor(CColor{221, 88, 0, 255});
    t += thresholdOffset;
    double pixels = 0.0;
    if (t < 20.0)
        pixels = 1.5 * t + 2.5;
    else if (t < 60.0)
        pixels = 0.75 * (t - 20.0) + 32.5;
    else if (t < 180.0)
        pixels = 0.5 * (t - 60.0) + 62.5;
    else
        pixels = 0.25 * (t - 180.0) + 122.5;
    int height = std::isnan(pixels) ? 1 : static_cast<int>(std::clamp(pixels, -1.0e6, 1.0e6));
    height = std::clamp(height, 1, 152);
    gainBar = height;
    context->drawRect(CRect(origin.x + 301, origin.y + 30, origin.x + 312, origin.y + 30 + height),
                      kDrawFilled);
    setDirty(false);
}
