// The product editor's look-and-feel, a light variant of the brushed-steel theme.
#include "reverb/plugin/ReverbTheme.h"

#include "reverb/plugin/SteelTheme.h"

namespace
{
// Framework component id that this product does not build; the theme still sets it.
constexpr int frameworkColourId2001500 = 0x2001500;
} // namespace

// Fills the colour table that components query by id, and the bold 24-point font shared by
// drawHeader and getHeaderTitleWidth.
ReverbTheme::ReverbTheme() : titleFont(juce::Font::getDefaultSansSerifFontName(), "Bold", 24.0f)
{
    titleFont.setHorizontalScale(1.0f);

    const auto sandyBrown = juce::Colour(0xfff4a460);
    setColour(juce::Label::textColourId, juce::Colour(0xff000000));
    setColour(juce::Slider::thumbColourId, juce::Colour(0xffd27900));
    setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xffd27900));
    // The factor 1.3 pushes the brightness past its maximum, where it is clamped: the largest
    // channel is 0xf4 (244), so the result is about (255, 171, 100), with hue and saturation kept.
    setColour(juce::Slider::textBoxHighlightColourId, sandyBrown.withMultipliedBrightness(1.3f));
    setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0x60ffffff));
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x20000000));
    setColour(juce::TextEditor::highlightColourId, sandyBrown);
    setColour(juce::TextEditor::focusedOutlineColourId, sandyBrown.withMultipliedBrightness(1.3f));
    setColour(juce::TextButton::buttonColourId, juce::Colour(0xffffffff));
    setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xffd27900));
    setColour(juce::ComboBox::buttonColourId, juce::Colour(0xffd2691e));
    setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xffffffff));
    setColour(juce::ToggleButton::textColourId, juce::Colour(0xff000000));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xffd2691e));
    setColour(axisTextColourId, juce::Colour(0xff000000));
    setColour(axisLineColourId, juce::Colour(0xff000000));
    setColour(curveEditorBackgroundColourId, juce::Colour(0xffffffff));
    // Black at 15 percent alpha (38 of 255) lets the grid darken whatever lies beneath it instead
    // of covering it.
    setColour(curveEditorGridColourId, juce::Colours::black.withMultipliedAlpha(0.15f));
    setColour(curveEditorOutlineColourId, juce::Colour(0xff828282));
    setColour(curveEditorTextColourId, juce::Colour(0xffffffff));
    setColour(equalizerCurveColourId, juce::Colour(0xff000000));
    setColour(equalizerCurveFillColourId, juce::Colour(0x00000000));
    setColour(frameworkColourId2001500, juce::Colour(0xff000000));
}

ReverbTheme::~ReverbTheme() = default;

void ReverbTheme::drawEditorBackground(juce::Graphics& g, int width, int height)
{
    g.setColour(juce::Colours::white);
    g.fillRect(0, 0, width, height);
}

// The bar is painted first because its fill is opaque and would hide the title. The text box
// starts at x = 120 and ends 80 pixels before the right edge: for a width of 600 it spans 120 to
// 520. A longer title is cut with an ellipsis.
void ReverbTheme::drawHeader(juce::Graphics& g, int width, int height, const juce::String& title)
{
    g.setColour(juce::Colour(0xffdfe1db));
    g.fillRect(0, 0, width, height);
    g.setColour(juce::Colours::black);
    g.setFont(titleFont);
    g.drawText(title, juce::Rectangle<int>(120, 4, width - 200, 30), juce::Justification::left,
               true);
}

// Measures with the font that drawHeader uses, so the two must change together. The result is the
// full text width, even where drawHeader would shorten the title.
float ReverbTheme::getHeaderTitleWidth(const juce::String& title)
{
    return titleFont.getStringWidthFloat(title);
}

float ReverbTheme::getCurveLineThickness()
{
    return 1.0f;
}

// The line keeps the curve's own colour; the fill has zero alpha, so painting with it leaves no
// visible area under the curve.
void ReverbTheme::getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                                  juce::Colour& fillColour)
{
    lineColour = curveColour;
    fillColour = juce::Colour(0x00000000);
}
