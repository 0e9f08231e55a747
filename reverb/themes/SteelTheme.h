// The framework's second theme, "Brushed steel": a tiled metal texture, a white header with a
// wave picture, black text, chocolate-orange accents and raised or sunken glass-like controls.
#pragma once

#include "reverb/themes/BaseTheme.h"

#include <memory>

class SteelTheme : public BaseTheme
{
public:
    SteelTheme();
    ~SteelTheme() override;

    // Buttons
    void drawButtonBackground(juce::Graphics& g, juce::Button& button,
                              const juce::Colour& backgroundColour, bool isMouseOverButton,
                              bool isButtonDown) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton,
                          bool isButtonDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                     float h, bool ticked, bool isEnabled, bool isMouseOverButton,
                     bool isButtonDown) override;

    // Sliders
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                    const juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                               float sliderPos, float minSliderPos, float maxSliderPos,
                               const juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider& slider) override;

    // Group outline
    void drawGroupComponentOutline(juce::Graphics& g, int width, int height,
                                   const juce::String& text, const juce::Justification& position,
                                   juce::GroupComponent& group) override;

    // Theme operations
    void drawEditorBackground(juce::Graphics& g, int width, int height) override;
    void drawHeader(juce::Graphics& g, int width, int height, const juce::String& title) override;
    float getHeaderTitleWidth(const juce::String& title) override;
    float getCurveLineThickness() override; // 1.0
    void getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                         juce::Colour& fillColour) override;

    // The steel family's drawing recipes (the product theme draws with the same ones). The
    // rectangle is (x, y, w, h) in pixels; thickness is the outline's.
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
