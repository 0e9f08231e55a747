// The framework's default theme, "Simplistic dark".
#include "reverb/plugin/DarkTheme.h"

#include "reverb/plugin/EmbeddedFonts.h"

namespace
{
// Ids of framework components that this product does not build; the theme still sets them.
constexpr int frameworkColourId2001200 = 0x2001200;
constexpr int frameworkColourId2001203 = 0x2001203;
constexpr int frameworkColourId2001204 = 0x2001204;
constexpr int frameworkColourId2001205 = 0x2001205;
constexpr int frameworkColourId2001500 = 0x2001500;
constexpr int frameworkColourId2001600 = 0x2001600;
constexpr int frameworkColourId2001c00 = 0x2001c00;
} // namespace

DarkTheme::DarkTheme() : titleFont(juce::Font::getDefaultSansSerifFontName(), "Bold", 24.0f)
{
    titleFont.setHorizontalScale(1.0f);
    titleFont.setExtraKerningFactor(0.0f);
    titleFont.setUnderline(false);

    // A tag 40 high with straight edges up to x = 96 and a point at (112, 20). drawHeader fills it
    // unscaled and places the background and title by these x values, so they have to change
    // together.
    tabShape.startNewSubPath(0.0f, 40.0f);
    tabShape.lineTo(96.0f, 40.0f);
    tabShape.lineTo(112.0f, 20.0f);
    tabShape.lineTo(96.0f, 0.0f);
    tabShape.lineTo(0.0f, 0.0f);
    tabShape.closeSubPath();

    // The base palette has to be set before the findColour calls below, because most component
    // colours are taken from it.
    setColour(widgetColourId, juce::Colour(0xffc3c6cc));
    setColour(widgetTextColourId, juce::Colour(0xff000000));
    setColour(highlightColourId, juce::Colour(0xffeeac18));
    setColour(backgroundColourId, juce::Colour(0xff454954));
    setColour(darkBackgroundColourId, juce::Colour(0xff16161c));
    setColour(redColourId, juce::Colour(0xffcd5c5c));
    setColour(yellowColourId, juce::Colour(0xffffde6f));
    setColour(greenColourId, juce::Colour(0xff40d040));

    // These are copies. Setting a base colour again later does not reach the component colours
    // derived here; those would have to be set again too.
    const auto widget = findColour(widgetColourId);
    const auto highlight = findColour(highlightColourId);
    const auto background = findColour(backgroundColourId);
    const auto white = juce::Colour(0xffffffff);
    // An opaque grey at 30 % brightness, not a translucent white.
    const auto dimWhite = juce::Colours::white.withBrightness(0.3f);

    setColour(juce::Label::textColourId, white);
    setColour(juce::Slider::thumbColourId, widget);
    setColour(juce::Slider::rotarySliderFillColourId, highlight);
    setColour(juce::Slider::textBoxHighlightColourId, highlight);
    setColour(juce::Slider::textBoxBackgroundColourId, widget);
    // The widget colour is opaque, so multiplying its alpha by 0.2 leaves an outline of 20 %
    // opacity.
    setColour(juce::Slider::textBoxOutlineColourId, widget.withMultipliedAlpha(0.2f));
    setColour(juce::TextButton::buttonColourId, widget);
    setColour(juce::TextButton::buttonOnColourId, highlight);
    setColour(juce::TextEditor::backgroundColourId, widget);
    setColour(juce::TextEditor::highlightColourId, highlight);
    setColour(juce::TextEditor::focusedOutlineColourId, highlight);
    setColour(juce::ComboBox::buttonColourId, highlight);
    setColour(juce::ComboBox::backgroundColourId, widget);
    // Equal to the dark background colour but written out, so a change to darkBackgroundColourId
    // has to be repeated here.
    setColour(juce::ListBox::backgroundColourId, juce::Colour(0xff16161c));
    setColour(juce::ListBox::textColourId, white);
    setColour(juce::ToggleButton::textColourId, white);
    // Alpha 0x10 is 16 of 255, a white of about 6 % opacity.
    setColour(juce::GroupComponent::outlineColourId, juce::Colour(0x10ffffff));
    setColour(juce::GroupComponent::textColourId, white);
    setColour(juce::PopupMenu::highlightedTextColourId, white);
    setColour(juce::PopupMenu::headerTextColourId, white);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, highlight);
    // JUCE's darker divides each channel by 1 + amount: red 0x45 = 69 becomes 69 / 1.4, about 49.
    setColour(juce::PopupMenu::backgroundColourId, background.darker(0.4f));
    setColour(juce::PopupMenu::textColourId, white);
    setColour(juce::Toolbar::backgroundColourId, widget);
    setColour(juce::Toolbar::buttonMouseOverBackgroundColourId, highlight.withAlpha(0.6f));
    setColour(juce::Toolbar::buttonMouseDownBackgroundColourId, highlight);
    setColour(juce::AlertWindow::backgroundColourId, background);
    setColour(juce::AlertWindow::textColourId, white);
    setColour(juce::DocumentWindow::textColourId, white);
    setColour(axisTextColourId, widget);
    setColour(axisLineColourId, widget);
    setColour(frameworkColourId2001600, widget);
    setColour(curveEditorBackgroundColourId, juce::Colour(0xff232429));
    setColour(curveEditorGridColourId, dimWhite);
    setColour(curveEditorOutlineColourId, dimWhite);
    setColour(curveEditorTextColourId, white);
    setColour(equalizerCurveColourId, white);
    // At 15 % opacity, whatever was painted beneath the fill, such as a grid, still shows through.
    setColour(equalizerCurveFillColourId, highlight.withAlpha(0.15f));
    setColour(frameworkColourId2001200, juce::Colour(0xff232429));
    setColour(frameworkColourId2001204, dimWhite);
    setColour(frameworkColourId2001203, dimWhite);
    setColour(frameworkColourId2001205, white);
    setColour(frameworkColourId2001500, white);
    setColour(juce::ScrollBar::backgroundColourId, juce::Colours::white.withAlpha(0.15f));
    // The same value as widgetColourId, again written out and so not following it.
    setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xffc3c6cc));
    // JUCE's brighter shrinks each channel's distance to 255: red 69 becomes 255 - 186 / 1.1,
    // about 85.
    setColour(frameworkColourId2001c00, background.brighter(0.1f));
}

DarkTheme::~DarkTheme() = default;

juce::ColourGradient DarkTheme::shadingGradient(juce::Colour colour, int top, int bottom)
{
    // The factor grows with the bottom coordinate itself, not with the height.
    const float k = juce::jmin(1.0f + (float)bottom / 160.0f, 1.2f);
    return juce::ColourGradient(colour.withMultipliedBrightness(k), 0.0f, (float)top,
                                colour.withMultipliedBrightness(1.0f / k), 0.0f, (float)bottom,
                                false);
}

void DarkTheme::drawEditorBackground(juce::Graphics& g, int width, int height)
{
    const auto background = findColour(backgroundColourId);
    // The gradient starts at half height, and JUCE extends the first colour before the start
    // point. For a height of 400, rows 0 to 200 are flat at 75 % brightness and the rest fades to
    // 50 %.
    g.setGradientFill(juce::ColourGradient(
        background.withMultipliedBrightness(0.75f), 0.0f, (float)(height / 2),
        background.withMultipliedBrightness(0.5f), 0.0f, (float)height, false));
    g.fillRect(0, 0, width, height);
}

void DarkTheme::drawHeader(juce::Graphics& g, int width, int height, const juce::String& title)
{
    const auto background = findColour(backgroundColourId);
    // Both points share x = 288, so the gradient is purely vertical and the x value itself has no
    // effect.
    g.setGradientFill(juce::ColourGradient(background, 288.0f, 0.0f,
                                           background.withMultipliedBrightness(0.6f), 288.0f,
                                           (float)height, false));
    // The fill starts where the tab's straight edges end, which puts header colour behind the
    // slanted tip between x = 96 and 112. The last row is left for the line drawn at the end.
    g.fillRect(96, 0, width - 96, height - 1);

    g.setGradientFill(juce::ColourGradient(juce::Colours::white, 64.0f, 0.0f,
                                           juce::Colours::white.withBrightness(0.8f), 64.0f,
                                           (float)height, false));
    // Painted after the background, since the tip overlaps it.
    g.fillPath(tabShape);

    g.setColour(juce::Colours::white);
    g.setFont(titleFont);
    // The text starts 8 pixels right of the tab's tip at 112. The final true shortens a title that
    // does not fit with an ellipsis.
    g.drawText(title, juce::Rectangle<int>(120, 0, width - 120, height - 2),
               juce::Justification::centredLeft, true);

    // Drawn last and across the full width, so it also covers the tab where a 40-pixel header lets
    // the tab reach the bottom row.
    g.setColour(background.withMultipliedBrightness(0.9f));
    g.fillRect(0, height - 1, width, 1);
}

juce::Colour DarkTheme::getTopShadowColour()
{
    // Black at alpha 0x32, 50 of 255 or about 20 % opacity.
    return juce::Colour(0x32000000);
}

float DarkTheme::getHeaderTitleWidth(const juce::String& title)
{
    // Measured in the font drawHeader uses, so the two agree. This is the text alone, without the
    // 120 pixels to its left.
    return titleFont.getStringWidthFloat(title);
}

float DarkTheme::getCurveLineThickness()
{
    return 1.5f;
}

void DarkTheme::getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                                juce::Colour& fillColour)
{
    // Alpha is multiplied, not replaced: an opaque curve gives 50 % and 20 %, and a curve already
    // half transparent gives 25 % and 10 %.
    lineColour = curveColour.withMultipliedAlpha(0.5f);
    fillColour = curveColour.withMultipliedAlpha(0.2f);
}
