// Common base of the plug-in's look-and-feels: the framework's colour ids, the drawings and
// values that the editor background, the header bar and the curve editors ask a theme for, and
// the colour shading shared by the themes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Themes are made, used and destroyed on the message thread and owned by the component that
// installs them; that component clears its look-and-feel before deleting the theme.
class BaseTheme : public juce::LookAndFeel_V3
{
public:
    // The theme family's own palette (set by the dark theme only).
    enum ColourIds
    {
        widgetColourId = 0x2001000,
        widgetTextColourId = 0x2001001,
        highlightColourId = 0x2001002,
        backgroundColourId = 0x2001003,
        darkBackgroundColourId = 0x2001004,
        yellowColourId = 0x2001005,
        redColourId = 0x2001006,
        greenColourId = 0x2001007
    };

    // Each framework component class owns a block of 0x100 colour ids after the palette's.
    static constexpr int firstFrameworkColourId = 0x2001000;
    static constexpr int colourIdBlockSize = 0x100;
    static constexpr int colourIdBlock(int componentClass)
    {
        return firstFrameworkColourId + componentClass * colourIdBlockSize;
    }

    // Ids of the framework components' colours. The components declare their own ColourIds
    // enums with these values (Axis::lineColourId == axisLineColourId, ...).
    enum FrameworkColourIds
    {
        axisLineColourId = 0x2001100,
        axisTextColourId = 0x2001101,
        curveEditorBackgroundColourId = 0x2001300,
        curveEditorOutlineColourId = 0x2001301,
        curveEditorGridColourId = 0x2001302,
        curveEditorTextColourId = 0x2001303,
        equalizerCurveColourId = 0x2001400,
        equalizerCurveFillColourId = 0x2001401
    };

    // Values of the "ThemeId" setting; any other value selects the dark theme.
    enum ThemeId
    {
        darkThemeId = 0,
        steelThemeId = 1
    };

    // A SteelTheme for steelThemeId, a DarkTheme for every other id. Message thread.
    static std::unique_ptr<BaseTheme> createForThemeId(int themeId);

    BaseTheme();
    ~BaseTheme() override;

    // Fills the whole editor area (0, 0, width, height).
    virtual void drawEditorBackground(juce::Graphics& g, int width, int height) = 0;

    // Draws the header bar (0, 0, width, height) with the product name as title; the title
    // starts at x = 120.
    virtual void drawHeader(juce::Graphics& g, int width, int height,
                            const juce::String& title) = 0;

    // Colour of the shadow along a curve editor's top edge; transparent black draws none.
    virtual juce::Colour getTopShadowColour();

    // Width in pixels of the title as drawHeader draws it (the header places its preset
    // buttons after it).
    virtual float getHeaderTitleWidth(const juce::String& title) = 0;

    // Line thickness of an equalizer curve, in pixels.
    virtual float getCurveLineThickness() = 0;

    // Line and fill colours for a curve drawn in curveColour.
    virtual void getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                                 juce::Colour& fillColour) = 0;

    // Shading of knobs, buttons, tick boxes and thumbs: saturation x1.3 with focus (capped at
    // 1), else x0.9; then 0.2 towards contrast when down, else 0.1 when the mouse is over.
    juce::Colour createBaseColour(juce::Colour colour, bool hasKeyboardFocus, bool isMouseOver,
                                  bool isButtonDown) const;
};

// A component's colour for one of the framework's ids, looked up as findColour does; opaque black
// (findColour's answer) where neither the component nor its look-and-feel sets it, without the
// debug assertion of a look-and-feel that is no BaseTheme.
inline juce::Colour frameworkColour(const juce::Component& component, int colourId)
{
    if (component.isColourSpecified(colourId) ||
        component.getLookAndFeel().isColourSpecified(colourId))
        return component.findColour(colourId);
    return juce::Colours::black;
}

// The process-wide typeface made from the embedded icon font (FontAwesome) on first use and
// released when the library unloads; null only if the font data could not be read. Fonts made
// from it take its own name and style. Read on the message thread.
juce::Typeface::Ptr iconTypeface();
