// Drawing recipes shared by the themes: the steel family's glass and bar shapes and the
// operations that several themes draw alike.
#pragma once

#include "reverb/themes/BaseTheme.h"

namespace ThemeRecipes
{
void drawGlassRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                               juce::Colour colour, float outlineThickness);
void drawSunkenDisc(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                    float outlineThickness);
void drawSunkenBar(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                   juce::Colour colour, float outlineThickness);
void drawRaisedBar(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                   juce::Colour colour, float outlineThickness);

// Outline thickness of a button or tick box: 0.4 disabled, 1.2 hovered or pressed, else 0.7.
float buttonOutlineThickness(bool isEnabled, bool isMouseOver, bool isButtonDown);

// The button's bounds less 0.1 on connected sides and half the outline thickness elsewhere.
juce::Rectangle<float> buttonArea(const juce::Button& button, float outlineThickness);

// The look-and-feel operations that both themes draw alike; theme supplies the colours.
void drawToggleButton(BaseTheme& theme, juce::Graphics& g, juce::ToggleButton& button,
                      float toggleTextHeight, bool isMouseOverButton, bool isButtonDown);
void drawTickBox(BaseTheme& theme, juce::Graphics& g, juce::Component& component, float x, float y,
                 float w, float h, bool ticked, bool isEnabled, bool isMouseOverButton,
                 bool isButtonDown);
void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                juce::Slider& slider);
// Flat: the linear thumb is a plain rounded square instead of a glass one.
void drawLinearSliderThumb(BaseTheme& theme, juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider, bool flat);
void drawGroupComponentOutline(juce::Graphics& g, int width, int height, const juce::String& text,
                               juce::GroupComponent& group, float toggleTextHeight);

// Rotary geometry shared by all themes: radius min(w / 2, h / 2) - 2 in whole halves, the
// centre of the bounds, and the angle of the value.
struct RotaryGeometry
{
    float radius, centreX, centreY, angle;
    juce::Rectangle<float> square() const
    {
        return {centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius};
    }
};
RotaryGeometry rotaryGeometry(int x, int y, int width, int height, float sliderPos,
                              float rotaryStartAngle, float rotaryEndAngle);

// The value arc from start to the value angle and the rest arc from there to the end, as pie
// segments of the rotary square with the inner circle given.
void drawRotaryArcs(juce::Graphics& g, juce::Slider& slider, const RotaryGeometry& geometry,
                    float rotaryStartAngle, float rotaryEndAngle, float innerCircle,
                    juce::Colour restColour);

// Glass pointers (and the sphere of the three-value styles) of the two- and three-value styles.
void drawMultiValueThumbs(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          float radius, juce::Colour knobColour, float outlineThickness);
} // namespace ThemeRecipes
