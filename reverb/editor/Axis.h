// A labelled scale beside a curve editor: round label values for its range and size, tick
// marks, labels and a title; the curve editor draws its grid lines at the label positions.
#pragma once

#include "reverb/themes/BaseTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// Message thread only. The owner sets the fields and repaints; labels are recomputed on every
// paint and every getLabelPositions call (except fixed labels), so a change of size, range,
// scale or font shows at the next repaint.
class Axis : public juce::Component
{
public:
    enum ColourIds
    {
        lineColourId = BaseTheme::axisLineColourId, // ticks
        textColourId = BaseTheme::axisTextColourId  // labels and title
    };

    enum ScaleType
    {
        linearScale = 0,
        logarithmicScale = 1, // decades; needs a positive minimum and maximum
        decibelScale = 2,     // level in dB of a value in percent (100 = 0 dB)
        fixedLabels = 3       // labels set by the owner, never recomputed
    };

    struct Label
    {
        juce::String text;
        float position = 0.0f; // normalised 0..1 along the axis
    };

    // A horizontal axis lies below or above the editor (labels along x), a vertical one beside
    // it (labels along y).
    explicit Axis(bool isHorizontal = true);
    ~Axis() override;

    // Normalised position of a value: (value - minimum) / (maximum - minimum), on the
    // logarithmic scale log10(value / minimum) / log10(maximum / minimum). 0 for a range that
    // gives no labels (empty, maximum below minimum, a logarithmic range or value that is not
    // positive) and for any result that is not finite.
    float positionOf(std::int64_t value) const;

    // Recomputes the labels for the range, scale, size and font (steps of 1, 2 and 5 times a
    // power of ten, or decades). False, with no labels left, when none fit: an empty or
    // reversed range, a logarithmic range that is not positive. Fixed labels are left alone.
    bool updateLabels();

    // Runs updateLabels, then the positions of all labels in order.
    juce::Array<float> getLabelPositions();

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The font height that updateLabels and paint use: fontHeight limited to 0.1..10000.
    float effectiveFontHeight() const;

    bool horizontal;
    // Ticks on the far edge: the bottom edge of a horizontal axis, the left edge of a vertical
    // one.
    bool flipped = false;
    int scaleType = linearScale;
    int minimum = 0;
    int maximum = 100;
    juce::OwnedArray<Label> labels;
    // Pixels.
    int tickLength = 4;
    int margin = 0;
    int textGap = 2;
    float fontHeight = 11.0f;
    juce::String title;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Axis)
};
