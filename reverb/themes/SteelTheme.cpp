// The framework's "Brushed steel" theme and the steel family's drawing recipes.
#include "reverb/themes/SteelTheme.h"

#include "reverb/themes/ThemeRecipes.h"

#include <ThemeResources.h>

#include <cmath>

namespace
{
// Framework component id that this product does not build; the theme still sets it.
constexpr int frameworkColourId2001500 = 0x2001500;
} // namespace

// Loads the embedded pictures and fills the colour table that drawing code reads later through
// findColour. A component that sets its own colour for an id takes precedence over the entry here
// when the lookup goes through that component.
SteelTheme::SteelTheme() : titleFont(juce::Font::getDefaultSansSerifFontName(), "Bold", 24.0f)
{
    titleFont.setHorizontalScale(1.0f);
    // The cache is keyed on the address of the data, so several theme instances share one decoded
    // image.
    tileImage = juce::ImageCache::getFromMemory(ThemeResources::BrushedSteel_jpg,
                                                ThemeResources::BrushedSteel_jpgSize);
    // Gives null when the data can be read neither as an image nor as SVG, which is why drawHeader
    // and hasHeaderPicture test the pointer.
    headerPicture = juce::Drawable::createFromImageData(
        ThemeResources::HeaderWaves_svg, (size_t)ThemeResources::HeaderWaves_svgSize);

    // Base of the highlight and focus colours below. Literals are 0xAARRGGBB.
    const auto sandyBrown = juce::Colour(0xfff4a460);
    setColour(juce::Label::textColourId, juce::Colour(0xff000000));
    // Also colours tick marks and the rotary pointer. Those look the id up on the theme itself, so
    // a thumb colour set on one component changes its linear thumb but not its tick or pointer.
    setColour(juce::Slider::thumbColourId, juce::Colour(0xffd2691e));
    setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xffd2691e));
    // Brightness stops at its maximum, so the factor 1.3 has less effect than it suggests: red 244
    // rises to 255, and the result is about (255, 171, 100).
    setColour(juce::Slider::textBoxHighlightColourId, sandyBrown.withMultipliedBrightness(1.3f));
    // Alpha 0x60 is 96 of 255, about 38%, so the metal texture shows through the text box.
    setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0x60ffffff));
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x20000000));
    setColour(juce::TextEditor::highlightColourId, sandyBrown);
    setColour(juce::TextEditor::focusedOutlineColourId, sandyBrown.withMultipliedBrightness(1.3f));
    setColour(juce::TextButton::buttonColourId, juce::Colour(0xffffffff));
    setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xffffda73));
    setColour(juce::ComboBox::buttonColourId, juce::Colour(0xffd2691e));
    setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xffffffff));
    setColour(juce::ToggleButton::textColourId, juce::Colour(0xff000000));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xffd2691e));
    setColour(axisTextColourId, juce::Colour(0xff000000));
    setColour(axisLineColourId, juce::Colour(0xff000000));
    setColour(curveEditorBackgroundColourId, juce::Colour(0xffffffff));
    setColour(curveEditorGridColourId, juce::Colours::black.withMultipliedAlpha(0.15f));
    setColour(curveEditorOutlineColourId, juce::Colour(0xff828282));
    setColour(curveEditorTextColourId, juce::Colour(0xffffffff));
    setColour(equalizerCurveColourId, juce::Colour(0xff000000));
    // Fully transparent, in step with the empty fill that getCurveColours returns.
    setColour(equalizerCurveFillColourId, juce::Colour(0x00000000));
    setColour(frameworkColourId2001500, juce::Colour(0xff000000));
}

SteelTheme::~SteelTheme() = default;

// Takes ownership and destroys the previous picture. Null is accepted and leaves a plain white
// header with its title.
void SteelTheme::setHeaderPicture(std::unique_ptr<juce::Drawable> picture)
{
    headerPicture = std::move(picture);
}

// This and the three methods below are static and simply forward, so code without a theme instance
// can draw with the same recipes.
void SteelTheme::drawGlassRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area,
                                           float cornerSize, juce::Colour colour,
                                           float outlineThickness)
{
    ThemeRecipes::drawGlassRoundedRectangle(g, area, cornerSize, colour, outlineThickness);
}

void SteelTheme::drawSunkenDisc(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                                float outlineThickness)
{
    ThemeRecipes::drawSunkenDisc(g, area, colour, outlineThickness);
}

void SteelTheme::drawSunkenBar(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                               juce::Colour colour, float outlineThickness)
{
    ThemeRecipes::drawSunkenBar(g, area, cornerSize, colour, outlineThickness);
}

void SteelTheme::drawRaisedBar(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                               juce::Colour colour, float outlineThickness)
{
    ThemeRecipes::drawRaisedBar(g, area, cornerSize, colour, outlineThickness);
}

void SteelTheme::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                      const juce::Colour& backgroundColour, bool isMouseOverButton,
                                      bool isButtonDown)
{
    const bool enabled = button.isEnabled();
    // Chosen before the area, because buttonArea insets the rectangle by half of this thickness.
    const float thickness =
        ThemeRecipes::buttonOutlineThickness(enabled, isMouseOverButton, isButtonDown);
    // Focus counts when it is on the button or on one of its children. A disabled button keeps its
    // hue and loses half its opacity.
    const auto colour = createBaseColour(backgroundColour, button.hasKeyboardFocus(true),
                                         isMouseOverButton, isButtonDown)
                            .withMultipliedAlpha(enabled ? 1.0f : 0.5f);
    const auto area = ThemeRecipes::buttonArea(button, thickness);
    if (isButtonDown)
        drawSunkenBar(g, area, 3.0f, colour, thickness);
    else
        drawRaisedBar(g, area, 3.0f, colour, thickness);
}

void SteelTheme::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                  bool isMouseOverButton, bool isButtonDown)
{
    // Passes the theme itself so that the recipe can call back into the virtual drawTickBox, and a
    // subclass that overrides the box is respected.
    ThemeRecipes::drawToggleButton(*this, g, button, toggleTextHeight, isMouseOverButton,
                                   isButtonDown);
}

void SteelTheme::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y,
                             float w, float h, bool ticked, bool isEnabled, bool isMouseOverButton,
                             bool isButtonDown)
{
    ThemeRecipes::drawTickBox(*this, g, component, x, y, w, h, ticked, isEnabled, isMouseOverButton,
                              isButtonDown);
}

void SteelTheme::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                            float, float, float, const juce::Slider::SliderStyle,
                                            juce::Slider& slider)
{
    // The slider positions are ignored: the groove covers the full travel and looks the same at
    // every value.
    ThemeRecipes::drawLinearSliderBackground(g, x, y, width, height, slider);
}

void SteelTheme::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float minSliderPos, float maxSliderPos,
                                       const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The final false selects the glass knob instead of the flat one.
    ThemeRecipes::drawLinearSliderThumb(*this, g, x, y, width, height, sliderPos, minSliderPos,
                                        maxSliderPos, style, slider, false);
}

// Paints from back to front: the value and rest arcs, the knob disc, its rim, then the pointer.
// Changing the order would hide the pointer or let the arcs cover the rim.
void SteelTheme::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                  float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                  juce::Slider& slider)
{
    const auto geometry = ThemeRecipes::rotaryGeometry(x, y, width, height, sliderPos,
                                                       rotaryStartAngle, rotaryEndAngle);
    const bool enabled = slider.isEnabled();
    // Hover is masked by the enabled state, so a disabled knob does not light up under the mouse.
    const bool over = slider.isMouseOverOrDragging() && enabled;
    const bool focused = slider.hasKeyboardFocus(true);
    // The 0.7 is the inner hole of the ring as a share of its outer size. The knob diameter below
    // uses the same factor so that the disc fills the hole; change them together.
    ThemeRecipes::drawRotaryArcs(g, slider, geometry, rotaryStartAngle, rotaryEndAngle, 0.7f,
                                 juce::Colours::black.withMultipliedAlpha(0.1f));

    const float radius = geometry.radius;
    // For a 60 by 60 area the radius is 28, so the knob is 0.7 * 56 = 39.2 pixels across and the
    // ring around it 8.4 pixels wide.
    const float diameter = 0.7f * 2.0f * radius;
    const float knobX = geometry.centreX - diameter * 0.5f;
    const float knobY = geometry.centreY - diameter * 0.5f;
    const auto base = createBaseColour(juce::Colour(0xff808080), focused, over, false);
    // Both gradient ends take their y from knobX, not knobY; the look depends on it.
    g.setGradientFill(juce::ColourGradient(base.withMultipliedAlpha(0.3f), knobX, knobY, base,
                                           knobX + diameter, knobX + 0.3f * diameter, false));
    g.fillEllipse(knobX, knobY, diameter, diameter);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withMultipliedAlpha(0.5f), knobX,
                                           knobY, juce::Colours::black.withMultipliedAlpha(0.5f),
                                           knobX + diameter, knobX + diameter, false));
    // The stroke is centred on the knob's edge, so 1.5 pixels of it lie over the inner part of the
    // arcs.
    g.drawEllipse(knobX, knobY, diameter, diameter, 3.0f);

    // A disabled pointer gets a fixed grey and ignores the thumb colour.
    const auto pointerColour =
        enabled ? createBaseColour(findColour(juce::Slider::thumbColourId), focused, over, false)
                : juce::Colour(0xff808080);
    // Angles run clockwise from twelve o'clock, hence sine for x and minus cosine for y. With
    // radius 28 and angle 0 the pointer's centre is 12.6 pixels straight above the knob's centre.
    // Subtracting 3 turns that centre into the top left corner of the 6-pixel sphere.
    juce::LookAndFeel_V2::drawGlassSphere(
        g, geometry.centreX + 0.45f * radius * std::sin(geometry.angle) - 3.0f,
        geometry.centreY - 0.45f * radius * std::cos(geometry.angle) - 3.0f, 6.0f, pointerColour,
        0.3f);
}

void SteelTheme::drawGroupComponentOutline(juce::Graphics& g, int width, int height,
                                           const juce::String& text, const juce::Justification&,
                                           juce::GroupComponent& group)
{
    // The toggle text height doubles as the caption's font height. The requested justification is
    // dropped, since the recipe puts the caption in a tab at the top left.
    ThemeRecipes::drawGroupComponentOutline(g, width, height, text, group, toggleTextHeight);
}

void SteelTheme::drawEditorBackground(juce::Graphics& g, int width, int height)
{
    // Anchored at the bottom right corner, so the texture moves with it on resize.
    g.setTiledImageFill(tileImage, width, height, 1.0f);
    g.fillRect(0, 0, width, height);
}

void SteelTheme::drawHeader(juce::Graphics& g, int width, int height, const juce::String& title)
{
    g.setColour(juce::Colours::white);
    g.fillRect(0, 0, width, height);
    // The picture goes over the white at 80% opacity and is stretched without keeping its
    // proportions. The title is drawn afterwards so that it stays readable.
    if (headerPicture != nullptr)
        headerPicture->drawWithin(g,
                                  juce::Rectangle<float>(120.0f, 8.0f, (float)(width - 118), 32.0f),
                                  juce::RectanglePlacement::stretchToFit, 0.8f);
    g.setColour(juce::Colours::black);
    g.setFont(titleFont);
    // In a 600-pixel header the title box runs from 120 to 520, leaving 80 pixels free on the
    // right. A longer title is cut with an ellipsis.
    g.drawText(title, juce::Rectangle<int>(120, 4, width - 200, 30), juce::Justification::left,
               true);
}

float SteelTheme::getHeaderTitleWidth(const juce::String& title)
{
    // Measures the whole title in drawHeader's font, without the 120-pixel offset and without
    // regard to any cut by the ellipsis.
    return titleFont.getStringWidthFloat(title);
}

float SteelTheme::getCurveLineThickness()
{
    return 1.0f;
}

void SteelTheme::getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                                 juce::Colour& fillColour)
{
    // The curve's own colour passes through unchanged, and the transparent fill leaves just the
    // line visible. The colour table plays no part here.
    lineColour = curveColour;
    fillColour = juce::Colour(0x00000000);
}
