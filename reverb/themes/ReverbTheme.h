// The product editor's look-and-feel: a plain, light variant of the brushed-steel theme with a
// white background, a light grey header, deep orange accents, flat buttons and thumbs and its
// own rotary knob.
#pragma once

#include "reverb/themes/BaseTheme.h"

// Restyles the look-and-feel by overriding the same BaseTheme drawing hooks as SteelTheme, so
// either class can stand where a BaseTheme is expected. It derives from BaseTheme directly, so a
// change to a SteelTheme override does not reach it. JUCE calls the button, slider and group hooks
// while a component paints. The state added here is one text height and one title font, with no
// tile image or header picture.
class ReverbTheme : public BaseTheme
{
public:
    ReverbTheme();
    ~ReverbTheme() override;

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
    // Here sliderPos is a proportion from 0 to 1 of the way between the two angles, whereas the
    // linear hooks above receive pixel coordinates.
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
    // Has to measure with the font that drawHeader draws with, or anything placed beside the title
    // will be off.
    float getHeaderTitleWidth(const juce::String& title) override;
    float getCurveLineThickness() override; // 1.0
    void getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                         juce::Colour& fillColour) override;

private:
    float toggleTextHeight = 14.0f;
    juce::Font titleFont;
};
