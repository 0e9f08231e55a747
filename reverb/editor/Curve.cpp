// Curve defaults.
#include "reverb/editor/Curve.h"

// Transparent black has zero alpha, which means no fill; thickness and baseline come from their
// in-class defaults.
Curve::Curve() : fillColour(juce::Colours::transparentBlack), lineColour(defaultLineColour()) {}

Curve::Curve(const juce::Array<juce::Point<float>>& curvePoints, juce::Colour line,
             juce::Colour fill, float thickness)
    : points(curvePoints), fillColour(fill), lineColour(line), lineThickness(thickness)
{
}

Curve::~Curve() = default;
