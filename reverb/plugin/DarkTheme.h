// The framework's default theme, "Simplistic dark": dark blue-grey panels, light grey widgets,
// an orange accent and text in the embedded Roboto faces.
#pragma once

#include "reverb/plugin/BaseTheme.h"

class DarkTheme : public BaseTheme
{
public:
    DarkTheme();
    ~DarkTheme() override;

    // Theme operations
    void drawEditorBackground(juce::Graphics& g, int width, int height) override;
    void drawHeader(juce::Graphics& g, int width, int height, const juce::String& title) override;
    juce::Colour getTopShadowColour() override; // 0x32000000
    float getHeaderTitleWidth(const juce::String& title) override;
    float getCurveLineThickness() override; // 1.5
    void getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                         juce::Colour& fillColour) override;

private:
    // The shading gradient of a colour between two rows.
    static juce::ColourGradient shadingGradient(juce::Colour colour, int top, int bottom);

    float toggleTextHeight = 14.0f;
    juce::Font titleFont;
    juce::Path tabShape;
};
