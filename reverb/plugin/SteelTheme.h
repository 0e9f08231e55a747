// The framework's second theme, "Brushed steel": a tiled metal texture, a white header with a
// wave picture, black text, chocolate-orange accents and raised or sunken glass-like controls.
#pragma once

#include "reverb/plugin/BaseTheme.h"

#include <memory>

class SteelTheme : public BaseTheme
{
public:
    SteelTheme();
    ~SteelTheme() override;

    // Theme operations
    void drawEditorBackground(juce::Graphics& g, int width, int height) override;
    void drawHeader(juce::Graphics& g, int width, int height, const juce::String& title) override;
    float getHeaderTitleWidth(const juce::String& title) override;
    float getCurveLineThickness() override; // 1.0
    void getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                         juce::Colour& fillColour) override;

    // The steel family's drawing recipes (shared with the product theme). The rectangle is
    // (x, y, w, h) in pixels; thickness is the outline's.
    static void drawGlassRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area,
                                          float cornerSize, juce::Colour colour,
                                          float outlineThickness);
    static void drawSunkenDisc(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                               float outlineThickness);
    static void drawSunkenBar(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                              juce::Colour colour, float outlineThickness);
    static void drawRaisedBar(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                              juce::Colour colour, float outlineThickness);

    // True when the embedded header picture could be parsed.
    bool hasHeaderPicture() const { return headerPicture != nullptr; }

protected:
    // Tests replace the picture to see the plain header.
    void setHeaderPicture(std::unique_ptr<juce::Drawable> picture);

private:
    float toggleTextHeight = 14.0f;
    juce::Font titleFont;
    juce::Image tileImage;
    std::unique_ptr<juce::Drawable> headerPicture;
};
