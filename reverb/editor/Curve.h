// One polyline of a curve editor: points in normalised coordinates, a line, and an optional fill
// down (or up) to a baseline.
#pragma once

#include <juce_graphics/juce_graphics.h>

// A value: copied into the curve editor's map. Coordinates are normalised, x from 0 (left) to 1
// (right), y from 0 (bottom) to 1 (top).
class Curve
{
public:
    // Line colour of a default-constructed curve (orange).
    static juce::Colour defaultLineColour() { return juce::Colours::orange; }

    // No points, the default line colour, no fill, thickness 1.5, baseline 0.
    Curve();
    // Baseline 0 (the fill reaches the bottom edge).
    Curve(const juce::Array<juce::Point<float>>& curvePoints, juce::Colour line, juce::Colour fill,
          float thickness);
    virtual ~Curve();
    Curve(const Curve&) = default;
    Curve& operator=(const Curve&) = default;

    juce::Array<juce::Point<float>> points;
    // The area between the curve and the baseline is filled only when this has alpha.
    juce::Colour fillColour;
    // The line is drawn only when this has alpha.
    juce::Colour lineColour;
    // Pixels.
    float lineThickness = 1.5f;
    // Normalised y that the fill reaches: 0 the bottom edge, 1 the top edge.
    float fillBaseline = 0.0f;
};
