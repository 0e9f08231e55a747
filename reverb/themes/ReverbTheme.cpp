// The product editor's look-and-feel, a light variant of the brushed-steel theme.
#include "reverb/themes/ReverbTheme.h"

#include "reverb/themes/ThemeRecipes.h"

#include <cmath>

namespace
{
// Framework component id that this product does not build; the theme still sets it.
constexpr int frameworkColourId2001500 = 0x2001500;
} // namespace

// The base constructor has already run, so a colour set here replaces one stored under the same
// id, and ids not listed keep what the base gave them.
ReverbTheme::ReverbTheme() : titleFont(juce::Font::getDefaultSansSerifFontName(), "Bold", 24.0f)
{
    titleFont.setHorizontalScale(1.0f);

    const auto sandyBrown = juce::Colour(0xfff4a460);
    setColour(juce::Label::textColourId, juce::Colour(0xff000000));
    setColour(juce::Slider::thumbColourId, juce::Colour(0xffd27900));
    setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xffd27900));
    // Sandy brown already has a brightness of 244/255, about 0.96. Multiplied by 1.3 it passes 1
    // and is capped there, giving about 0xffffab64: the same hue at full brightness, not 30 %
    // brighter.
    setColour(juce::Slider::textBoxHighlightColourId, sandyBrown.withMultipliedBrightness(1.3f));
    // Alpha 0x60 is 96 of 255, so about 38 % white is laid over whatever is behind the text box;
    // the outline below is black at about 13 %.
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
    setColour(curveEditorGridColourId, juce::Colours::black.withMultipliedAlpha(0.15f));
    setColour(curveEditorOutlineColourId, juce::Colour(0xff828282));
    setColour(curveEditorTextColourId, juce::Colour(0xffffffff));
    setColour(equalizerCurveColourId, juce::Colour(0xff000000));
    // Zero alpha: the area under the curve stays unfilled, in agreement with getCurveColours.
    setColour(equalizerCurveFillColourId, juce::Colour(0x00000000));
    setColour(frameworkColourId2001500, juce::Colour(0xff000000));
}

ReverbTheme::~ReverbTheme() = default;

void ReverbTheme::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                       const juce::Colour& backgroundColour, bool isMouseOverButton,
                                       bool isButtonDown)
{
    // The state-dependent thickness only goes into buttonArea below; the outline itself is stroked
    // at a constant 1.0.
    const float thickness =
        ThemeRecipes::buttonOutlineThickness(button.isEnabled(), isMouseOverButton, isButtonDown);
    // Passing true counts focus held by a child component as focus of the button.
    const auto colour = createBaseColour(backgroundColour, button.hasKeyboardFocus(true),
                                         isMouseOverButton, isButtonDown);
    const auto area = ThemeRecipes::buttonArea(button, thickness);
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    juce::Path path;
    // A corner is rounded only if neither of the edges meeting there is joined to a neighbour. A
    // button connected only on its right keeps round left corners and gets square right ones, so a
    // row of joined buttons reads as one shape.
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), 10.0f,
                             10.0f, !(left || top), !(right || top), !(left || bottom),
                             !(right || bottom));
    g.setColour(colour);
    g.fillPath(path);
    g.setColour(juce::Colour(0xff424142));
    // Stroked after the fill, because the line is centred on the path and its inner half would
    // otherwise be painted over.
    g.strokePath(path, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered,
                                            juce::PathStrokeType::butt));
}

// toggleTextHeight is also handed to drawGroupComponentOutline, so changing it affects group
// headings as well as toggles.
void ReverbTheme::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                   bool isMouseOverButton, bool isButtonDown)
{
    ThemeRecipes::drawToggleButton(*this, g, button, toggleTextHeight, isMouseOverButton,
                                   isButtonDown);
}

void ReverbTheme::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y,
                              float w, float h, bool ticked, bool isEnabled, bool isMouseOverButton,
                              bool isButtonDown)
{
    ThemeRecipes::drawTickBox(*this, g, component, x, y, w, h, ticked, isEnabled, isMouseOverButton,
                              isButtonDown);
}

// The positions and the style are unnamed because they are not passed on; the recipe gets just the
// bounds and the slider itself.
void ReverbTheme::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                             float, float, float, const juce::Slider::SliderStyle,
                                             juce::Slider& slider)
{
    ThemeRecipes::drawLinearSliderBackground(g, x, y, width, height, slider);
}

// The final true is a constant of this theme and does not depend on the slider's state.
void ReverbTheme::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float minSliderPos, float maxSliderPos,
                                        const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    ThemeRecipes::drawLinearSliderThumb(*this, g, x, y, width, height, sliderPos, minSliderPos,
                                        maxSliderPos, style, slider, true);
}

// Paints from back to front: arcs, knob disc, pointer dot. All three use the one geometry result,
// so they share a centre and radius.
void ReverbTheme::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                   float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                   juce::Slider& slider)
{
    const auto geometry = ThemeRecipes::rotaryGeometry(x, y, width, height, sliderPos,
                                                       rotaryStartAngle, rotaryEndAngle);
    // A disabled slider never counts as hovered, so its dot does not react to the mouse.
    const bool over = slider.isMouseOverOrDragging() && slider.isEnabled();
    ThemeRecipes::drawRotaryArcs(g, slider, geometry, rotaryStartAngle, rotaryEndAngle, 0.9f,
                                 juce::Colours::black.withMultipliedAlpha(0.1f));

    const float radius = geometry.radius;
    const float cx = geometry.centreX, cy = geometry.centreY;
    // The disc takes 0.9 of the radius: a radius of 40 gives a diameter of 72 and leaves 4 pixels
    // free all round.
    const float diameter = 0.9f * 2.0f * radius;
    // Light grey disc with a darker ring and a white rim.
    juce::ColourGradient knob(juce::Colours::white.withBrightness(0.9f), cx, cy,
                              juce::Colours::white, cx, cy - diameter * 0.5f, true);
    // The gradient is radial and ends at the rim, so stops are fractions of the disc's radius. At
    // 36 pixels the grey is flat out to 28.8, darkest at 32.4 and white at 36.
    knob.addColour(0.8, juce::Colours::white.withBrightness(0.9f));
    knob.addColour(0.9, juce::Colours::white.withBrightness(0.8f));
    g.setGradientFill(knob);
    g.fillEllipse(cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter);

    // The pointer dot is 20 pixels across at any size, and is drawn also when disabled.
    g.setColour(createBaseColour(findColour(juce::Slider::thumbColourId),
                                 slider.hasKeyboardFocus(true), over, false));
    // Sine for x and minus cosine for y make angle 0 point up, since y grows downwards;
    // subtracting 10 turns the dot's centre into its top left corner. With radius 40 and angle
    // pi/2 the centre is at cx + 24 and the dot spans cx + 14 to cx + 34, inside the disc's edge
    // at cx + 36.
    g.fillEllipse(cx + 0.6f * radius * std::sin(geometry.angle) - 10.0f,
                  cy - 0.6f * radius * std::cos(geometry.angle) - 10.0f, 20.0f, 20.0f);
}

// The justification is ignored, so a group's own text position setting has no effect through this
// method.
void ReverbTheme::drawGroupComponentOutline(juce::Graphics& g, int width, int height,
                                            const juce::String& text, const juce::Justification&,
                                            juce::GroupComponent& group)
{
    ThemeRecipes::drawGroupComponentOutline(g, width, height, text, group, toggleTextHeight);
}

// Opaque white over the full size, so nothing painted earlier shows through; call it before
// drawing other content.
void ReverbTheme::drawEditorBackground(juce::Graphics& g, int width, int height)
{
    g.setColour(juce::Colours::white);
    g.fillRect(0, 0, width, height);
}

void ReverbTheme::drawHeader(juce::Graphics& g, int width, int height, const juce::String& title)
{
    g.setColour(juce::Colour(0xffdfe1db));
    g.fillRect(0, 0, width, height);
    g.setColour(juce::Colours::black);
    g.setFont(titleFont);
    // Leaves 120 pixels free on the left and 80 on the right: at width 600 the title may run from
    // 120 to 520. A longer title is cut with an ellipsis, and at width 200 or less there is no
    // room for it. The 30-pixel row does not follow the header's height.
    g.drawText(title, juce::Rectangle<int>(120, 4, width - 200, 30), juce::Justification::left,
               true);
}

// Measures with the font drawHeader uses, so the two must stay in step. The result is the full
// text width and can exceed the room drawHeader has.
float ReverbTheme::getHeaderTitleWidth(const juce::String& title)
{
    return titleFont.getStringWidthFloat(title);
}

float ReverbTheme::getCurveLineThickness()
{
    return 1.0f;
}

// Both outputs are always written. The line takes the curve's colour unchanged, alpha included,
// while the fill is fully transparent whatever colour comes in.
void ReverbTheme::getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                                  juce::Colour& fillColour)
{
    lineColour = curveColour;
    fillColour = juce::Colour(0x00000000);
}
