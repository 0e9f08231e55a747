// Drawing recipes shared by the themes.
#include "reverb/themes/ThemeRecipes.h"

#include <cmath>

namespace ThemeRecipes
{
namespace
{
// m = min(w, h), truncated to whole pixels.
float shorterSide(juce::Rectangle<float> area)
{
    // Serves as the gradient length in the bar recipes, so the shading is equally deep along x and
    // y however long the bar is. An area of 100 by 20.6 gives 20.
    return (float)(int)juce::jmin(area.getWidth(), area.getHeight());
}

juce::Font boldDefaultFont(float height)
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), "Bold", height);
}
} // namespace

// Builds the glass look in four layers: a tinted body, a white highlight near the top, a dark
// radial shade towards the sides, and the outline. Each later layer relies on the ones beneath it.
void drawGlassRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                               juce::Colour colour, float outlineThickness)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Draws nothing unless the outline is thinner than the shorter side, which also drops empty
    // areas. The negated test makes a NaN thickness return too.
    if (!(outlineThickness < juce::jmin(w, h)))
        return;

    juce::Path path;
    path.addRoundedRectangle(x, y, w, h, cornerSize);

    {
        // Laying the tint over white gives an opaque body even for a translucent colour, so a
        // half-transparent tint looks paler and not see-through. Opaque black, for example, gives
        // edges of about 70% white.
        const auto edge = juce::Colours::white.overlaidWith(colour.withMultipliedAlpha(0.3f));
        juce::ColourGradient gradient(edge, 0.0f, y, edge, 0.0f, y + h, false);
        // The full tint sits 40% of the way down and fades to the paler edge colour above and
        // below.
        gradient.addColour(0.4, juce::Colours::white.overlaidWith(colour));
        g.setGradientFill(gradient);
        g.fillPath(path);
    }

    // With a height of 100 the highlight shape spans 5 to 45, but its white starts to fade at 6
    // and is gone at 30, so the lower edge of the shape does not show.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, 0.0f, y + h * 0.06f,
                                           juce::Colours::transparentWhite, 0.0f, y + h * 0.3f,
                                           false));
    g.fillRoundedRectangle(x + w * 0.2f, y + h * 0.05f, w * 0.6f, h * 0.4f, cornerSize);

    {
        // Radial, centred in the area and reaching its end colour at half the width. The inner 70%
        // stays clear. With thickness 0.8 and an opaque colour the shade rises to 0.08 at the 80%
        // stop and 0.4 at the rim. The limits keep alpha within 0 to 1 for thick outlines: 3.0
        // would otherwise give 1.5.
        juce::ColourGradient gradient(
            juce::Colours::transparentBlack, x + w * 0.5f, y + h * 0.5f,
            juce::Colours::black.withAlpha(
                juce::jlimit(0.0f, 1.0f, 0.5f * outlineThickness * colour.getFloatAlpha())),
            x, y + h * 0.5f, true);
        gradient.addColour(0.7, juce::Colours::transparentBlack);
        gradient.addColour(
            0.8, juce::Colours::black.withAlpha(juce::jlimit(0.0f, 1.0f, 0.1f * outlineThickness)));
        g.setGradientFill(gradient);
        g.fillPath(path);
    }

    // The outline follows the colour's alpha, so a half-transparent tint gets a 25% black line
    // instead of 50%.
    g.setColour(juce::Colours::black.withAlpha(0.5f * colour.getFloatAlpha()));
    g.drawRoundedRectangle(x, y, w, h, cornerSize, outlineThickness);
}

void drawSunkenDisc(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                    float outlineThickness)
{
    const float x = area.getX(), y = area.getY(), h = area.getHeight();
    // The colour is strongest at the top and drops to 30% of its alpha at the bottom. Together
    // with an outline that goes from 50% to 25% black, this reads as a hollow lit from above.
    g.setGradientFill(
        juce::ColourGradient(colour, x, y, colour.withMultipliedAlpha(0.3f), x, y + h, false));
    g.fillEllipse(area);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x80000000), x, y, juce::Colour(0x40000000),
                                           x, y + h, false));
    g.drawEllipse(area, outlineThickness);
}

// Anchors its shading at the top left corner; drawRaisedBar mirrors it from the bottom right. That
// difference is what makes a pressed button look pushed in.
void drawSunkenBar(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                   juce::Colour colour, float outlineThickness)
{
    const float x = area.getX(), y = area.getY(), m = shorterSide(area);
    // Two translucent fills are stacked, one shaded downwards and one to the right, and beyond m
    // pixels each stays at its 30% end. With 10% black the top left corner builds up to 1 - 0.9 *
    // 0.9 = 19%, while the far corner gets about 6%.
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

void drawRaisedBar(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                   juce::Colour colour, float outlineThickness)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float m = shorterSide(area);
    // The gradients cover the last m pixels before the bottom and right edges. On a 100 by 20 bar
    // the horizontal one starts at 80, and everything left of that keeps the 30% colour.
    g.setGradientFill(juce::ColourGradient(colour.withMultipliedAlpha(0.3f), x, y + h - m, colour,
                                           x, y + h, false));
    g.fillRoundedRectangle(area, cornerSize);
    g.setGradientFill(juce::ColourGradient(colour.withMultipliedAlpha(0.3f), x + w - m, y, colour,
                                           x + w, y, false));
    g.fillRoundedRectangle(area, cornerSize);
    // Runs from light to dark, the reverse of the sunken outline.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x40000000), x, y, juce::Colour(0x80000000),
                                           x, y + m, false));
    g.drawRoundedRectangle(area, cornerSize, outlineThickness);
}

float buttonOutlineThickness(bool isEnabled, bool isMouseOver, bool isButtonDown)
{
    // Tested first, so a disabled button keeps its thin outline even under the mouse.
    if (!isEnabled)
        return 0.4f;
    return (isMouseOver || isButtonDown) ? 1.2f : 0.7f;
}

// Gives the rectangle in the button's own coordinates. Half the outline is kept free on open sides
// because the stroke is centred on the edge and would be clipped otherwise. Sides joined to a
// neighbour get 0.1, so the two buttons nearly touch. A 100 by 24 button joined on the left, with
// thickness 1.2, gives x 0.1, y 0.6, width 99.3 and height 22.8.
juce::Rectangle<float> buttonArea(const juce::Button& button, float outlineThickness)
{
    const float half = outlineThickness * 0.5f;
    const float left = button.isConnectedOnLeft() ? 0.1f : half;
    const float right = button.isConnectedOnRight() ? 0.1f : half;
    const float top = button.isConnectedOnTop() ? 0.1f : half;
    const float bottom = button.isConnectedOnBottom() ? 0.1f : half;
    return {left, top, (float)button.getWidth() - left - right,
            (float)button.getHeight() - top - bottom};
}

void drawToggleButton(BaseTheme& theme, juce::Graphics& g, juce::ToggleButton& button,
                      float toggleTextHeight, bool isMouseOverButton, bool isButtonDown)
{
    const float height = (float)button.getHeight();
    // The text shrinks with low buttons: with a limit of 14, a height of 24 gives 14 and a height
    // of 16 gives 12.
    const float size = juce::jmin(toggleTextHeight, height * 0.75f);
    const float tickWidth = size * 1.2f;
    // Called through the theme so that its own drawTickBox override decides how the box looks. At
    // height 24 the tick area is 16.8 pixels square and starts at y 3.6.
    theme.drawTickBox(g, button, 4.0f, (height - tickWidth) * 0.5f, tickWidth, tickWidth,
                      button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    g.setFont(size);
    // Has to follow setColour, which would replace the reduced opacity with the colour's own.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    // A tick width of 16.8 puts the text at 23, clear of the box that drawTickBox ends near 17.4.
    // Two pixels stay free on the right, and long text may wrap to ten lines.
    const int textX = (int)tickWidth + 7;
    g.drawFittedText(button.getButtonText(), textX, 0, button.getWidth() - textX - 2,
                     button.getHeight(), juce::Justification::centredLeft, 10);
}

void drawTickBox(BaseTheme& theme, juce::Graphics& g, juce::Component& component, float x, float y,
                 float w, float h, bool ticked, bool isEnabled, bool isMouseOverButton,
                 bool isButtonDown)
{
    // The box takes 80% of the width from the left, and the rest becomes space before the text. It
    // is centred vertically in h.
    const float boxSize = w * 0.8f;
    const juce::Rectangle<float> box(x, y + (h - boxSize) * 0.5f, boxSize, boxSize);
    const float thickness = buttonOutlineThickness(isEnabled, isMouseOverButton, isButtonDown);
    // Looked up on the theme and not on the component, so ticks share one colour across the theme.
    const auto tickColour =
        theme
            .createBaseColour(theme.findColour(juce::Slider::thumbColourId),
                              component.hasKeyboardFocus(true), isMouseOverButton, isButtonDown)
            .withMultipliedAlpha(isEnabled ? 1.0f : 0.5f);
    // Inset by 20% of the box on each side: a 13.44-pixel box holds a mark of about 8.06 pixels.
    const juce::Rectangle<float> tick(x + boxSize * 0.2f, y + (h - boxSize * 0.6f) * 0.5f,
                                      boxSize * 0.6f, boxSize * 0.6f);

    // The hook receives a plain Component, so the cast is needed to reach the radio group. Group
    // id 0 means no group. A component that is not a button falls through to the square box.
    const auto* button = dynamic_cast<juce::Button*>(&component);
    if (button != nullptr && button->getRadioGroupId() > 0)
    {
        drawSunkenDisc(g, box, juce::Colours::black.withMultipliedAlpha(0.1f), thickness);
        if (ticked)
            juce::LookAndFeel_V2::drawGlassSphere(g, tick.getX(), tick.getY(), tick.getWidth(),
                                                  tickColour, 0.3f);
    }
    else
    {
        drawSunkenBar(g, box, 2.0f, juce::Colours::black.withMultipliedAlpha(0.08f), thickness);
        if (ticked)
            drawGlassRoundedRectangle(g, tick, 1.0f, tickColour, 0.3f);
    }
}

void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                juce::Slider& slider)
{
    // The same limit as the thumb radius in drawLinearSliderThumb, plus 2, so groove and thumb
    // shrink together. A 200 by 20 slider has radius 7 and a groove 9 pixels thick.
    const float size = (float)(juce::jmin(7, slider.getHeight() / 2, slider.getWidth() / 2) + 2);
    const auto colour = juce::Colours::black.withMultipliedAlpha(0.1f);
    // The bar is extended by half its thickness at both ends, so the groove continues past the
    // thumb's centre at the extreme values.
    if (slider.isHorizontal())
        drawSunkenBar(g,
                      {(float)x - size * 0.5f, (float)y + (float)height * 0.5f - size * 0.5f,
                       (float)width + size, size},
                      2.0f, colour, 0.5f);
    else
        drawSunkenBar(g,
                      {(float)x + (float)width * 0.5f - size * 0.5f, (float)y - size * 0.5f, size,
                       (float)height + size},
                      2.0f, colour, 0.5f);
}

// Draws a sphere for the middle value of three-value sliders and a pointer for each of the two
// range ends. The positions are pixels along the slider's travel. Any other style matches no
// branch and draws nothing.
void drawMultiValueThumbs(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          float radius, juce::Colour knobColour, float outlineThickness)
{
    using Style = juce::Slider::SliderStyle;
    const float fx = (float)x, fy = (float)y, w = (float)width, h = (float)height;
    const bool vertical = style == Style::TwoValueVertical || style == Style::ThreeValueVertical;
    const bool horizontal =
        style == Style::TwoValueHorizontal || style == Style::ThreeValueHorizontal;

    if (style == Style::ThreeValueVertical)
        juce::LookAndFeel_V2::drawGlassSphere(g, fx + w * 0.5f - radius, sliderPos - radius,
                                              radius * 2.0f, knobColour, outlineThickness);
    else if (style == Style::ThreeValueHorizontal)
        juce::LookAndFeel_V2::drawGlassSphere(g, sliderPos - radius, fy + h * 0.5f - radius,
                                              radius * 2.0f, knobColour, outlineThickness);

    if (vertical)
    {
        // The minimum's pointer lies left of the centre line and the maximum's right of it, so
        // they remain distinguishable when the values meet. The clamps hold them in on narrow
        // tracks: with x 0, width 20 and radius 7 they start at 0 and 6. The last argument turns
        // the pointer in quarter circles, so 1 and 3 face opposite ways.
        juce::LookAndFeel_V2::drawGlassPointer(g, juce::jmax(0.0f, fx + w * 0.5f - radius * 2.0f),
                                               minSliderPos - radius, radius * 2.0f, knobColour,
                                               outlineThickness, 1);
        juce::LookAndFeel_V2::drawGlassPointer(g, juce::jmin(fx + w - radius * 2.0f, fx + w * 0.5f),
                                               maxSliderPos - juce::jmin(radius, w * 0.4f),
                                               radius * 2.0f, knobColour, outlineThickness, 3);
    }
    else if (horizontal)
    {
        // The same layout with the axes swapped: minimum above the centre line, maximum below.
        juce::LookAndFeel_V2::drawGlassPointer(g, minSliderPos - juce::jmin(radius, h * 0.4f),
                                               juce::jmax(0.0f, fy + h * 0.5f - radius * 2.0f),
                                               radius * 2.0f, knobColour, outlineThickness, 2);
        juce::LookAndFeel_V2::drawGlassPointer(g, maxSliderPos - radius,
                                               juce::jmin(fy + h - radius * 2.0f, fy + h * 0.5f),
                                               radius * 2.0f, knobColour, outlineThickness, 4);
    }
}

void drawLinearSliderThumb(BaseTheme& theme, juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider, bool flat)
{
    // Whole-pixel halves, so a slider 11 pixels high gets radius 5.
    const float radius = (float)juce::jmin(7, slider.getHeight() / 2, slider.getWidth() / 2);
    const bool enabled = slider.isEnabled();
    // The enabled flag masks each state, so a disabled slider keeps its resting colour. Focus
    // counts for the slider itself and not for its text box.
    const auto knobColour = theme.createBaseColour(
        slider.findColour(juce::Slider::thumbColourId), slider.hasKeyboardFocus(false) && enabled,
        slider.isMouseOverOrDragging() && enabled, slider.isMouseButtonDown() && enabled);
    const float outlineThickness = enabled ? 0.8f : 0.3f;

    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        const bool horizontal = style == juce::Slider::LinearHorizontal;
        // sliderPos is already a pixel coordinate along the travel; the other axis takes the
        // middle of the track.
        const float centreX = horizontal ? sliderPos : (float)x + (float)width * 0.5f;
        const float centreY = horizontal ? (float)y + (float)height * 0.5f : sliderPos;
        const juce::Rectangle<float> knob(centreX - radius, centreY - radius, radius * 2.0f,
                                          radius * 2.0f);
        // The flat knob has no outline, so the thickness above matters for the glass knob and the
        // range thumbs.
        if (flat)
        {
            g.setColour(knobColour);
            g.fillRoundedRectangle(knob, 3.0f);
        }
        else
        {
            drawGlassRoundedRectangle(g, knob, 3.0f, knobColour, outlineThickness);
        }
        return;
    }
    drawMultiValueThumbs(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                         radius, knobColour, outlineThickness);
}

void drawGroupComponentOutline(juce::Graphics& g, int width, int height, const juce::String& text,
                               juce::GroupComponent& group, float toggleTextHeight)
{
    const auto font = boldDefaultFont(toggleTextHeight);
    const float textHeight = font.getHeight();
    const float textWidth = font.getStringWidthFloat(text);
    // The caption is centred in the tab, so the extra 24 and 12 become margins of 12 pixels at the
    // sides and 6 above and below.
    const float tabWidth = textWidth + 24.0f;
    const float tabHeight = textHeight + 12.0f;

    g.setColour(juce::Colour(0x40ffffff));
    g.fillRoundedRectangle(0.0f, 0.0f, tabWidth, tabHeight, 3.0f);
    // Starts exactly where the tab ends. The white is only 25% opaque, so an overlap would show as
    // a brighter strip.
    g.fillRoundedRectangle(0.0f, tabHeight, (float)width, (float)height - tabHeight, 3.0f);

    g.setColour(group.findColour(juce::GroupComponent::textColourId));
    g.setFont(font);
    g.drawText(text, 0, 0, (int)tabWidth, (int)tabHeight, juce::Justification::centred, false);
}

RotaryGeometry rotaryGeometry(int x, int y, int width, int height, float sliderPos,
                              float rotaryStartAngle, float rotaryEndAngle)
{
    RotaryGeometry geometry{};
    // Integer halving and a 2-pixel margin: 61 by 80 gives 30 - 2 = 28, while the centre keeps its
    // half pixel at 30.5.
    geometry.radius = (float)(juce::jmin(width / 2, height / 2) - 2);
    geometry.centreX = (float)x + (float)width * 0.5f;
    geometry.centreY = (float)y + (float)height * 0.5f;
    // Linear between the end angles. From 1.2 pi to 2.8 pi, position 0.5 gives 2 pi, which points
    // straight up.
    geometry.angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    return geometry;
}

void drawRotaryArcs(juce::Graphics& g, juce::Slider& slider, const RotaryGeometry& geometry,
                    float rotaryStartAngle, float rotaryEndAngle, float innerCircle,
                    juce::Colour restColour)
{
    const bool enabled = slider.isEnabled();
    const bool over = slider.isMouseOverOrDragging() && enabled;
    const auto square = geometry.square();

    // withAlpha replaces the alpha stored in the colour table, so the arc is 70% opaque at rest
    // and solid under the mouse.
    if (enabled)
        g.setColour(slider.findColour(juce::Slider::rotarySliderFillColourId)
                        .withAlpha(over ? 1.0f : 0.7f));
    else
        g.setColour(juce::Colour(0x80808080));
    {
        juce::Path valueArc;
        // The value arc ends at the angle where the rest arc begins, so the two translucent pieces
        // join without a gap or a doubled strip. At position 0 this arc is empty and the rest arc
        // fills the whole range.
        valueArc.addPieSegment(square, rotaryStartAngle, geometry.angle, innerCircle);
        g.fillPath(valueArc);
    }

    g.setColour(restColour);
    juce::Path restArc;
    restArc.addPieSegment(square, geometry.angle, rotaryEndAngle, innerCircle);
    g.fillPath(restArc);
}
} // namespace ThemeRecipes
