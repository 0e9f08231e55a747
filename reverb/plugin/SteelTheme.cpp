// The framework's "Brushed steel" theme and the steel family's drawing recipes.
#include "reverb/plugin/SteelTheme.h"

#include <ThemeResources.h>

namespace
{
// Framework component id that this product does not build; the theme still sets it.
constexpr int frameworkColourId2001500 = 0x2001500;

// m = min(w, h), truncated to whole pixels.
float shorterSide(juce::Rectangle<float> area)
{
    // A bar of 120 by 18.7 pixels gives 18. The bar recipes use this as the length of their colour
    // ramps, so the shading depends on a bar's thickness and not on its length.
    return (float)(int)juce::jmin(area.getWidth(), area.getHeight());
}
} // namespace

// Loads the two embedded pictures and fills the colour table that components query by id. The
// title font set here serves both drawing and measuring the title.
SteelTheme::SteelTheme() : titleFont(juce::Font::getDefaultSansSerifFontName(), "Bold", 24.0f)
{
    titleFont.setHorizontalScale(1.0f);
    // The image cache hands out the same decoded image for the same embedded data, so several
    // themes alive at once can share one copy.
    tileImage = juce::ImageCache::getFromMemory(ThemeResources::BrushedSteel_jpg,
                                                ThemeResources::BrushedSteel_jpgSize);
    // The result is null when the data cannot be parsed; drawHeader and hasHeaderPicture both test
    // for that.
    headerPicture = juce::Drawable::createFromImageData(
        ThemeResources::HeaderWaves_svg, (size_t)ThemeResources::HeaderWaves_svgSize);

    const auto sandyBrown = juce::Colour(0xfff4a460);
    setColour(juce::Label::textColourId, juce::Colour(0xff000000));
    setColour(juce::Slider::thumbColourId, juce::Colour(0xffd2691e));
    setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xffd2691e));
    setColour(juce::Slider::textBoxHighlightColourId, sandyBrown.withMultipliedBrightness(1.3f));
    // Colours are written alpha first: 0x60 is 96 of 255, so this is white at about 38 percent,
    // and the outline below is black at about 13 percent.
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
    setColour(equalizerCurveFillColourId, juce::Colour(0x00000000));
    setColour(frameworkColourId2001500, juce::Colour(0xff000000));
}

SteelTheme::~SteelTheme() = default;

// Takes ownership and drops the previous picture. Null is allowed and makes drawHeader leave the
// picture out.
void SteelTheme::setHeaderPicture(std::unique_ptr<juce::Drawable> picture)
{
    headerPicture = std::move(picture);
}

// Builds the glass look from four layers: body, highlight, side shading and outline. Each is
// painted over the one before, so their order matters.
void SteelTheme::drawGlassRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area,
                                           float cornerSize, juce::Colour colour,
                                           float outlineThickness)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Draws nothing unless the outline is thinner than the shorter side: a thickness of 2 on a 30
    // by 2 area returns here. The negated comparison also rejects a thickness that is not a
    // number.
    if (!(outlineThickness < juce::jmin(w, h)))
        return;

    juce::Path path;
    path.addRoundedRectangle(x, y, w, h, cornerSize);

    {
        // Overlaying on opaque white keeps the body opaque even when colour is translucent. The
        // body is pale at the top and bottom and reaches the full tint at 40 percent of the
        // height, which is y + 20 for a height of 50.
        const auto edge = juce::Colours::white.overlaidWith(colour.withMultipliedAlpha(0.3f));
        juce::ColourGradient gradient(edge, 0.0f, y, edge, 0.0f, y + h, false);
        gradient.addColour(0.4, juce::Colours::white.overlaidWith(colour));
        g.setGradientFill(gradient);
        g.fillPath(path);
    }

    // The highlight is a white patch inset by a fifth of the width on both sides. For a height of
    // 100 it covers y + 5 to y + 45, but has faded out by y + 30, so its lower edge is not
    // visible.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, 0.0f, y + h * 0.06f,
                                           juce::Colours::transparentWhite, 0.0f, y + h * 0.3f,
                                           false));
    g.fillRoundedRectangle(x + w * 0.2f, y + h * 0.05f, w * 0.6f, h * 0.4f, cornerSize);

    {
        // A radial gradient whose radius is half the width, since its second point is the middle
        // of the left edge. For a width of 100 it stays transparent up to 35 pixels from the
        // centre and darkens from there to 50, so on a wide shape the shade falls on the left and
        // right ends.
        juce::ColourGradient gradient(
            juce::Colours::transparentBlack, x + w * 0.5f, y + h * 0.5f,
            juce::Colours::black.withAlpha(0.5f * outlineThickness * colour.getFloatAlpha()), x,
            y + h * 0.5f, true);
        gradient.addColour(0.7, juce::Colours::transparentBlack);
        gradient.addColour(0.8, juce::Colours::black.withAlpha(0.1f * outlineThickness));
        g.setGradientFill(gradient);
        g.fillPath(path);
    }

    // The outline comes last so that no gradient covers it, and it fades along with the alpha of
    // colour.
    g.setColour(juce::Colours::black.withAlpha(0.5f * colour.getFloatAlpha()));
    g.drawRoundedRectangle(x, y, w, h, cornerSize, outlineThickness);
}

// The fill runs from the full colour at the top to 30 percent of its alpha at the bottom, and the
// outline is darker at the top, which makes the disc look recessed. Unlike the bars, the ramp
// covers the whole height.
void SteelTheme::drawSunkenDisc(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                                float outlineThickness)
{
    const float x = area.getX(), y = area.getY(), h = area.getHeight();
    g.setGradientFill(
        juce::ColourGradient(colour, x, y, colour.withMultipliedAlpha(0.3f), x, y + h, false));
    g.fillEllipse(area);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x80000000), x, y, juce::Colour(0x40000000),
                                           x, y + h, false));
    g.drawEllipse(area, outlineThickness);
}

// Paints two translucent passes, one fading downwards and one to the right, both over m pixels
// from the top left corner. Past its end a gradient keeps its last colour, so on a 200 by 20 bar
// the second pass fades over the first 20 pixels and stays at 30 percent for the other 180. With
// an opaque colour the far lower end reaches 1 - 0.7 * 0.7 = 51 percent coverage.
void SteelTheme::drawSunkenBar(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                               juce::Colour colour, float outlineThickness)
{
    const float x = area.getX(), y = area.getY(), m = shorterSide(area);
    g.setGradientFill(
        juce::ColourGradient(colour, x, y, colour.withMultipliedAlpha(0.3f), x, y + m, false));
    g.fillRoundedRectangle(area, cornerSize);
    g.setGradientFill(
        juce::ColourGradient(colour, x, y, colour.withMultipliedAlpha(0.3f), x + m, y, false));
    g.fillRoundedRectangle(area, cornerSize);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x80000000), x, y, juce::Colour(0x40000000),
                                           x, y + m, false));
    g.drawRoundedRectangle(area, cornerSize, outlineThickness);
}

// The counterpart of drawSunkenBar: the ramps end at the bottom and right edges and grow stronger
// towards them. On a 200 by 20 bar the horizontal ramp runs from x + 180 to x + 200, and
// everything left of it stays at 30 percent.
void SteelTheme::drawRaisedBar(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                               juce::Colour colour, float outlineThickness)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float m = shorterSide(area);
    g.setGradientFill(juce::ColourGradient(colour.withMultipliedAlpha(0.3f), x, y + h - m, colour,
                                           x, y + h, false));
    g.fillRoundedRectangle(area, cornerSize);
    g.setGradientFill(juce::ColourGradient(colour.withMultipliedAlpha(0.3f), x + w - m, y, colour,
                                           x + w, y, false));
    g.fillRoundedRectangle(area, cornerSize);
    // The outline is reversed as well, light at the top and dark below; together with the fill
    // this turns the recess into a bulge.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x40000000), x, y, juce::Colour(0x80000000),
                                           x, y + m, false));
    g.drawRoundedRectangle(area, cornerSize, outlineThickness);
}

void SteelTheme::drawEditorBackground(juce::Graphics& g, int width, int height)
{
    // Anchored at the bottom right corner, so the texture moves with it on resize.
    g.setTiledImageFill(tileImage, width, height, 1.0f);
    g.fillRect(0, 0, width, height);
}

// Paints the white bar, then the picture, then the title, so the text stays readable on top of the
// waves.
void SteelTheme::drawHeader(juce::Graphics& g, int width, int height, const juce::String& title)
{
    g.setColour(juce::Colours::white);
    g.fillRect(0, 0, width, height);
    // The picture is stretched to the header's width without keeping its proportions, and drawn at
    // 80 percent opacity so that it stays behind the text.
    if (headerPicture != nullptr)
        headerPicture->drawWithin(g,
                                  juce::Rectangle<float>(120.0f, 8.0f, (float)(width - 118), 32.0f),
                                  juce::RectanglePlacement::stretchToFit, 0.8f);
    g.setColour(juce::Colours::black);
    g.setFont(titleFont);
    g.drawText(title, juce::Rectangle<int>(120, 4, width - 200, 30), juce::Justification::left,
               true);
}

// Must use the same font as drawHeader, or the width would not match the title on screen.
float SteelTheme::getHeaderTitleWidth(const juce::String& title)
{
    return titleFont.getStringWidthFloat(title);
}

float SteelTheme::getCurveLineThickness()
{
    return 1.0f;
}

void SteelTheme::getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                                 juce::Colour& fillColour)
{
    lineColour = curveColour;
    fillColour = juce::Colour(0x00000000);
}
