// Axis labels (round steps or decades), ticks and title.
#include "reverb/editor/Axis.h"

#include <algorithm>
#include <cmath>

namespace
{
// Candidate label steps 1, 2, 5, 10, 20, 50, ...: index k gives 10^(k div 3) x {1, 2, 5}[k mod 3].
std::int64_t stepCandidate(int k)
{
    // 64-bit because the range of two ints can reach about 4.29e9, and the search in updateLabels
    // may then go on to 5e9, beyond 32 bits.
    static constexpr std::int64_t mantissas[] = {1, 2, 5};
    std::int64_t power = 1;
    for (int i = 0; i < k / 3; ++i)
        power *= 10;
    return power * mantissas[k % 3];
}

juce::String labelText(int scaleType, std::int64_t value)
{
    if (scaleType != Axis::decibelScale)
        return juce::String(value);
    // The logarithm of 0 is minus infinity, so silence gets its own text, a minus sign and the
    // infinity symbol.
    if (value == 0)
        return juce::String(juce::CharPointer_UTF8("-\xe2\x88\x9e"));
    // The value is a percentage of full level: 100 gives "0.0", 50 gives "-6.0" and 200 gives
    // "6.0".
    const double db = 20.0 * std::log10(std::abs(static_cast<double>(value)) / 100.0);
    return juce::String::formatted("%.1f", db);
}
} // namespace

Axis::Axis(bool isHorizontal) : horizontal(isHorizontal) {}

Axis::~Axis() = default;

float Axis::effectiveFontHeight() const
{
    // NaN goes to the smallest height.
    if (!(fontHeight >= 0.1f))
        return 0.1f;
    return std::min(fontHeight, 10000.0f);
}

float Axis::positionOf(std::int64_t value) const
{
    // Working in double keeps the difference of two extreme ints from overflowing. The result is
    // not clamped: on a linear range of 0 to 100, 150 gives 1.5.
    const double lo = minimum;
    const double hi = maximum;
    if (!(hi > lo))
        return 0.0f;
    double position = 0.0;
    if (scaleType == logarithmicScale)
    {
        if (lo <= 0.0 || value <= 0)
            return 0.0f;
        // Equal ratios take equal lengths. For 20 to 20000, the value 200 gives log10(10) /
        // log10(1000), about 0.33.
        position = std::log10(static_cast<double>(value) / lo) / std::log10(hi / lo);
    }
    else
    {
        position = (static_cast<double>(value) - lo) / (hi - lo);
    }
    return std::isfinite(position) ? static_cast<float>(position) : 0.0f;
}

bool Axis::updateLabels()
{
    if (scaleType == fixedLabels)
        return true;

    // This deletes the Label objects, so pointers taken from the array do not survive a repaint or
    // a getLabelPositions call on a scale that is recomputed.
    labels.clear();
    const std::int64_t lo = minimum;
    const std::int64_t hi = maximum;
    // Subtracted in 64 bits, since the distance between two ints can exceed the int range.
    const std::int64_t span = hi - lo;
    const int extent = horizontal ? getWidth() : getHeight();
    if (span <= 0 || extent <= 0)
        return false;
    if (scaleType == logarithmicScale && lo <= 0)
        return false;

    // Wanted spacing between labels: along x an estimate of the widest label, along y a line.
    const double pixelsPerUnit = static_cast<double>(extent) / static_cast<double>(span);
    const double font = effectiveFontHeight();
    const double largest = static_cast<double>(std::max(std::abs(hi), std::abs(lo)));
    // The digit count grows with log10 of the largest magnitude. That is at least 1 because the
    // span is not zero, so the logarithm is never negative. With 100 and font height 11 the result
    // is (2 + 3) x 0.8 x 11 = 44 pixels.
    const double wanted = horizontal ? (std::log10(largest) + 3.0) * 0.8 * font : 1.2 * font;

    // The first candidate that is wide enough; one larger than the range gives the first label
    // only, as every larger one would.
    std::int64_t step = 1;
    for (int k = 0;; ++k)
    {
        step = stepCandidate(k);
        // For 0 to 100 over 300 pixels a unit takes 3 pixels. With 44 wanted, step 10 gives 30 and
        // is too narrow, while step 20 gives 60 and is chosen. The test against span also
        // guarantees that the loop ends.
        if (static_cast<double>(step) * pixelsPerUnit >= wanted || step > span)
            break;
    }
    if (scaleType == decibelScale)
    {
        // Stripping the zeros leaves the leading 1, 2 or 5. Steps beginning with 2 are widened to
        // 5, so 20 becomes 50 and a range of 0 to 100 is labelled at 0, 50 and 100 percent: minus
        // infinity, -6.0 and 0.0 dB.
        std::int64_t mantissa = step;
        while (mantissa % 10 == 0)
            mantissa /= 10;
        if (mantissa == 2)
            step = step / 2 * 5;
    }

    std::int64_t value = lo;
    if (scaleType == logarithmicScale)
    {
        // Starts at the first power of ten not below the minimum: a range of 20 to 20000 is
        // labelled 100, 1000 and 10000. The step found above plays no part on this scale.
        value = 1;
        while (value < lo)
            value *= 10;
    }
    while (value >= lo && value <= hi)
    {
        labels.add(new Label{labelText(scaleType, value), positionOf(value)});
        // 64-bit arithmetic lets the value pass a maximum near the int limit without wrapping, so
        // the loop ends.
        value = scaleType == logarithmicScale ? value * 10 : value + step;
    }
    return true;
}

juce::Array<float> Axis::getLabelPositions()
{
    // The return value can be ignored, because a failed update leaves no labels and the array
    // comes back empty.
    updateLabels();
    juce::Array<float> positions;
    for (const auto* label : labels)
        positions.add(label->position);
    return positions;
}

void Axis::paint(juce::Graphics& g)
{
    if (scaleType != fixedLabels && !updateLabels())
        return;

    const float fh = effectiveFontHeight();
    const juce::Font font(fh);
    g.setFont(font);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float m = static_cast<float>(margin);
    const float tick = static_cast<float>(tickLength);
    const float gap = static_cast<float>(textGap);

    // Labels closer to the last one drawn than this are skipped.
    float minDistance = fh;
    if (horizontal)
    {
        minDistance = 0.0f;
        // The widest label plus two spaces sets the distance for all labels, so horizontal
        // neighbours cannot touch.
        for (const auto* label : labels)
            minDistance = std::max(minDistance, font.getStringWidthFloat(label->text + "  "));
    }

    bool first = true;
    float last = 0.0f;
    for (const auto* label : labels)
    {
        // The margin is kept free at both ends. The vertical case is mirrored because y grows
        // downwards: with h = 240, m = 10 and position 0.25, place is 240 - (220 x 0.25 + 10) =
        // 175.
        const float place = horizontal ? (w - 2.0f * m) * label->position + m
                                       : h - ((h - 2.0f * m) * label->position + m);
        // The first label is exempt because last holds no real place yet; without the flag, a
        // label near pixel 0 would be dropped.
        if (!first && !(std::abs(place - last) > minDistance))
            continue;
        first = false;
        last = place;

        const float textWidth = font.getStringWidthFloat(label->text);
        juce::Rectangle<float> box;
        g.setColour(frameworkColour(*this, lineColourId));
        if (horizontal && !flipped)
        {
            g.drawLine(place, 0.0f, place, tick, 0.5f);
            box = {place - textWidth / 2.0f, tick, textWidth, fh};
        }
        else if (horizontal)
        {
            // Above the ticks, clear of them.
            g.drawLine(place, h - tick, place, h, 0.5f);
            box = {place - textWidth / 2.0f, h - tick - fh, textWidth, fh};
        }
        else if (!flipped)
        {
            g.drawLine(w, place, w - tick, place, 0.5f);
            box = {w - tick - textWidth - gap, place - fh / 2.0f, textWidth, fh};
        }
        else
        {
            g.drawLine(0.0f, place, tick, place, 0.5f);
            box = {tick + gap, place - fh / 2.0f, textWidth, fh};
        }
        g.setColour(frameworkColour(*this, textColourId));
        // One pixel of slack so that rounding never curtails the last glyph.
        g.drawText(label->text, box.withWidth(textWidth + 1.0f), juce::Justification::centredLeft,
                   false);
    }

    if (title.isEmpty())
        return;
    g.setColour(frameworkColour(*this, textColourId));
    if (horizontal)
    {
        g.drawSingleLineText(title, juce::roundToInt(w / 2.0f), juce::roundToInt(h - fh),
                             juce::Justification::horizontallyCentred);
        return;
    }
    // A quarter turn anticlockwise about the title's centre: it reads upwards, its baseline a
    // font height in from the edge.
    const float baseline = flipped ? w - fh : fh;
    // Limits the rotation to the title; the saved state is restored when paint returns.
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(
        juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi, baseline, h / 2.0f));
    // The text is centred on the very point the rotation turns about, so the title stays centred
    // along the height.
    g.drawSingleLineText(title, juce::roundToInt(baseline), juce::roundToInt(h / 2.0f),
                         juce::Justification::horizontallyCentred);
}

void Axis::resized() {}
