// The product editor's look-and-feel: a plain, light variant of the brushed-steel theme with a
// white background, a light grey header, deep orange accents, flat buttons and thumbs and its
// own rotary knob.
#pragma once

#include "reverb/plugin/BaseTheme.h"

class ReverbTheme : public BaseTheme
{
public:
    ReverbTheme();
    ~ReverbTheme() override;

    // Theme operations
    void drawEditorBackground(juce::Graphics& g, int width, int height) override;
    void drawHeader(juce::Graphics& g, int width, int height, const juce::String& title) override;
    float getHeaderTitleWidth(const juce::String& title) override;
    float getCurveLineThickness() override; // 1.0
    void getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                         juce::Colour& fillColour) override;

private:
    float toggleTextHeight = 14.0f;
    juce::Font titleFont;
};
