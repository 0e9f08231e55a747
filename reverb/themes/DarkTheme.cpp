// The framework's default theme, "Simplistic dark".
#include "reverb/themes/DarkTheme.h"

#include "reverb/editor/IconButton.h"
#include "reverb/themes/EmbeddedFonts.h"
#include "reverb/themes/ThemeRecipes.h"

#include <cmath>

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

// Sets up everything the drawing methods read later: the title font, the header's tab shape, the
// palette and the component colours derived from it. The order matters from the palette on,
// because the derived colours are looked up from it.
DarkTheme::DarkTheme() : titleFont(juce::Font::getDefaultSansSerifFontName(), "Bold", 24.0f)
{
    titleFont.setHorizontalScale(1.0f);
    titleFont.setExtraKerningFactor(0.0f);
    titleFont.setUnderline(false);

    // A 40 pixel high tab whose right side comes to a point at (112, 20). The coordinates are
    // fixed and don't follow the header's size; the title starts at x = 120, just clear of the
    // point.
    tabShape.startNewSubPath(0.0f, 40.0f);
    tabShape.lineTo(96.0f, 40.0f);
    tabShape.lineTo(112.0f, 20.0f);
    tabShape.lineTo(96.0f, 0.0f);
    tabShape.lineTo(0.0f, 0.0f);
    tabShape.closeSubPath();

    // The palette has to be set before the findColour calls below read it back. An id that isn't
    // set yet would come back as black.
    setColour(widgetColourId, juce::Colour(0xffc3c6cc));
    setColour(widgetTextColourId, juce::Colour(0xff000000));
    setColour(highlightColourId, juce::Colour(0xffeeac18));
    setColour(backgroundColourId, juce::Colour(0xff454954));
    setColour(darkBackgroundColourId, juce::Colour(0xff16161c));
    setColour(redColourId, juce::Colour(0xffcd5c5c));
    setColour(yellowColourId, juce::Colour(0xffffde6f));
    setColour(greenColourId, juce::Colour(0xff40d040));

    const auto widget = findColour(widgetColourId);
    const auto highlight = findColour(highlightColourId);
    const auto background = findColour(backgroundColourId);
    const auto white = juce::Colour(0xffffffff);
    // White at 30 % brightness is an opaque dark grey, not a translucent white, so grid and
    // outline look the same on any background.
    const auto dimWhite = juce::Colours::white.withBrightness(0.3f);

    setColour(juce::Label::textColourId, white);
    setColour(juce::Slider::thumbColourId, widget);
    setColour(juce::Slider::rotarySliderFillColourId, highlight);
    setColour(juce::Slider::textBoxHighlightColourId, highlight);
    setColour(juce::Slider::textBoxBackgroundColourId, widget);
    // A fifth of the widget colour's own alpha, which leaves a faint outline.
    setColour(juce::Slider::textBoxOutlineColourId, widget.withMultipliedAlpha(0.2f));
    setColour(juce::TextButton::buttonColourId, widget);
    setColour(juce::TextButton::buttonOnColourId, highlight);
    setColour(juce::TextEditor::backgroundColourId, widget);
    setColour(juce::TextEditor::highlightColourId, highlight);
    setColour(juce::TextEditor::focusedOutlineColourId, highlight);
    setColour(juce::ComboBox::buttonColourId, highlight);
    setColour(juce::ComboBox::backgroundColourId, widget);
    setColour(juce::ListBox::backgroundColourId, juce::Colour(0xff16161c));
    setColour(juce::ListBox::textColourId, white);
    setColour(juce::ToggleButton::textColourId, white);
    setColour(juce::GroupComponent::outlineColourId, juce::Colour(0x10ffffff));
    setColour(juce::GroupComponent::textColourId, white);
    setColour(juce::PopupMenu::highlightedTextColourId, white);
    setColour(juce::PopupMenu::headerTextColourId, white);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, highlight);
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
    // Mostly transparent, so the grid behind the filled curve remains visible.
    setColour(equalizerCurveFillColourId, highlight.withAlpha(0.15f));
    setColour(frameworkColourId2001200, juce::Colour(0xff232429));
    setColour(frameworkColourId2001204, dimWhite);
    setColour(frameworkColourId2001203, dimWhite);
    setColour(frameworkColourId2001205, white);
    setColour(frameworkColourId2001500, white);
    setColour(juce::ScrollBar::backgroundColourId, juce::Colours::white.withAlpha(0.15f));
    setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xffc3c6cc));
    setColour(frameworkColourId2001c00, background.brighter(0.1f));
}

DarkTheme::~DarkTheme() = default;

// Vertical shading for buttons, knobs and boxes: the colour is brightened by k at top and darkened
// by 1/k at bottom. A bottom of 16 gives k = 1.1, and from 32 on k stays at its cap of 1.2, with
// 1/k about 0.83.
juce::ColourGradient DarkTheme::shadingGradient(juce::Colour colour, int top, int bottom)
{
    // The factor grows with the bottom coordinate itself, not with the height.
    const float k = juce::jmin(1.0f + (float)bottom / 160.0f, 1.2f);
    return juce::ColourGradient(colour.withMultipliedBrightness(k), 0.0f, (float)top,
                                colour.withMultipliedBrightness(1.0f / k), 0.0f, (float)bottom,
                                false);
}

bool DarkTheme::areScrollbarButtonsVisible()
{
    return true;
}

void DarkTheme::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar&, int width, int height,
                                    int buttonDirection, bool, bool isMouseOverButton,
                                    bool isButtonDown)
{
    // Used as a margin here, not as a line width: the face is inset by half of it on each side, so
    // a hovered or pressed button is slightly smaller.
    const float thickness = (isMouseOverButton || isButtonDown) ? 1.2f : 0.7f;
    const auto base =
        createBaseColour(findColour(widgetColourId), false, isMouseOverButton, isButtonDown);
    // Both possible half margins, 0.35 and 0.6, truncate to 0, so the shading starts at the top
    // edge. For a height of 20 at rest it ends at 19.
    g.setGradientFill(
        shadingGradient(base, (int)(thickness * 0.5f), (int)((float)height - thickness)));
    g.fillRect(thickness * 0.5f, thickness * 0.5f, (float)width - thickness,
               (float)height - thickness);

    // Up, right, down, left.
    static constexpr juce::juce_wchar glyphs[] = {0xf0d8, 0xf0da, 0xf0d7, 0xf0d9};
    // Keeps the index within glyphs. Any other direction leaves a plain face without an arrow.
    if (buttonDirection < 0 || buttonDirection > 3)
        return;
    // Without the icon font the arrow is left out, since these code points lie in the private use
    // area and mean nothing in a text font.
    if (auto typeface = iconTypeface())
    {
        g.setFont(juce::Font(typeface).withHeight((float)height * 0.76f));
        g.setColour(findColour(widgetTextColourId));
        g.drawText(juce::String::charToString(glyphs[buttonDirection]), 0, 0, width, height,
                   juce::Justification::centred, false);
    }
}

void DarkTheme::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                              int height, bool isScrollbarVertical, int thumbStartPosition,
                              int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // Looked up through the bar and, because of the true argument, its parents, so a colour set on
    // either wins over the theme's.
    g.setColour(bar.findColour(juce::ScrollBar::backgroundColourId, true));
    g.fillRect(x, y, width, height);

    auto thumb = bar.findColour(juce::ScrollBar::thumbColourId, true);
    // Hovering or dragging doubles the thumb's alpha, and jmin keeps it valid: 0.4 becomes 0.8,
    // while 0.7 becomes 1.
    if (isMouseOver || isMouseDown)
        thumb = thumb.withAlpha(juce::jmin(1.0f, thumb.getFloatAlpha() * 2.0f));
    g.setColour(thumb);
    // The thumb is inset by 4 pixels at both ends of its travel. Across the bar it leaves 4 pixels
    // on one side and 5 on the other, so a 20 pixel wide bar shows an 11 pixel thumb.
    if (isScrollbarVertical)
        g.fillRect(x + 4, thumbStartPosition + 4, width - 9, thumbSize - 8);
    else
        g.fillRect(thumbStartPosition + 4, y + 4, thumbSize - 8, height - 9);
}

int DarkTheme::getDefaultScrollbarWidth()
{
    return 20;
}

// Replaces JUCE's default sans-serif with the embedded text face, so text looks the same whatever
// fonts the system has. Fonts asked for by another name go to JUCE unchanged.
juce::Typeface::Ptr DarkTheme::getTypefaceForFont(const juce::Font& font)
{
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        // Matches a whole word, so "Bold Italic" takes the bold face and "Semibold" does not.
        const bool bold = font.getTypefaceStyle().indexOfWholeWord("Bold") >= 0;
        // A null typeface falls through to JUCE's own lookup, so text still gets a font.
        if (auto typeface = EmbeddedFonts::createTextTypeface(bold))
            return typeface;
    }
    return juce::LookAndFeel::getTypefaceForFont(font);
}

// Draws the face of a text button. Thickness and area come from ThemeRecipes and the state colour
// from createBaseColour; this method adds the corners and the shading.
void DarkTheme::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                     const juce::Colour& backgroundColour, bool isMouseOverButton,
                                     bool isButtonDown)
{
    const float thickness =
        ThemeRecipes::buttonOutlineThickness(button.isEnabled(), isMouseOverButton, isButtonDown);
    const auto base = createBaseColour(backgroundColour, button.hasKeyboardFocus(true),
                                       isMouseOverButton, isButtonDown);
    const auto area = ThemeRecipes::buttonArea(button, thickness);
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    juce::Path path;
    // A corner is rounded only when neither of its two edges touches a neighbouring button. With a
    // neighbour on the left, both left corners are square and the right ones stay round, so a row
    // of connected buttons reads as one strip.
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), 5.0f,
                             5.0f, !(left || top), !(right || top), !(left || bottom),
                             !(right || bottom));
    // From the top indent to h - top indent - bottom indent (the area's height).
    g.setGradientFill(shadingGradient(base, (int)area.getY(), (int)area.getHeight()));
    g.fillPath(path);
}

void DarkTheme::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                 bool isMouseOverButton, bool isButtonDown)
{
    const float height = (float)button.getHeight();
    // Text and tick box shrink together on low buttons. At a height of 16, unless toggleTextHeight
    // caps it lower, size is 12, tickWidth is 14.4 and the box starts at y = 0.8.
    const float size = juce::jmin(toggleTextHeight, height * 0.75f);
    const float tickWidth = size * 1.2f;
    drawTickBox(g, button, 4.0f, (height - tickWidth) * 0.5f, tickWidth, tickWidth,
                button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    g.setFont(juce::Font(size));
    // Must follow setColour, which would otherwise replace the reduced opacity.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    // Leaves a gap after the box, which itself starts at x = 4. With a tickWidth of 14.4 the text
    // starts at 21.
    const int textX = (int)tickWidth + 7;
    const int textWidth = button.getWidth() - textX - 2;
    // A button too narrow for any text shows just its box; with textX at 21 that means a width of
    // 23 or less.
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), textX, 0, textWidth, button.getHeight(),
                         juce::Justification::centredLeft, 10);
}

// Draws the box and, when ticked, a solid mark of 60 % of its size in the middle. With w = h = 20
// the box is 18 wide at y + 1, and the mark is 10.8 wide at x + 3.6, y + 4.6.
void DarkTheme::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y,
                            float w, float h, bool ticked, bool isEnabled, bool isMouseOverButton,
                            bool isButtonDown)
{
    const float boxSize = w * 0.9f;
    const juce::Rectangle<float> box(x, y + (h - boxSize) * 0.5f, boxSize, boxSize);
    const juce::Rectangle<float> tick(x + boxSize * 0.2f, y + (h - boxSize * 0.6f) * 0.5f,
                                      boxSize * 0.6f, boxSize * 0.6f);
    const float thickness =
        ThemeRecipes::buttonOutlineThickness(isEnabled, isMouseOverButton, isButtonDown);
    // This findColour is the theme's own, so a slider fill colour set on the component has no
    // effect on the tick. Disabling halves the alpha.
    const auto tickColour =
        createBaseColour(findColour(juce::Slider::rotarySliderFillColourId),
                         component.hasKeyboardFocus(true), isMouseOverButton, isButtonDown)
            .withMultipliedAlpha(isEnabled ? 1.0f : 0.5f);
    const auto outline = juce::Colours::white.withMultipliedAlpha(0.2f);

    // The caller may pass any component. One that is no button gives null here and gets the square
    // box; buttons in a radio group get the round one.
    const auto* button = dynamic_cast<juce::Button*>(&component);
    if (button != nullptr && button->getRadioGroupId() > 0)
    {
        g.setColour(juce::Colour(0x33000000));
        g.fillEllipse(box);
        g.setColour(outline);
        g.drawEllipse(box, thickness);
        if (ticked)
        {
            g.setColour(tickColour);
            g.fillEllipse(tick);
        }
    }
    else
    {
        g.setColour(juce::Colour(0x33000000));
        g.fillRect(box);
        g.setColour(outline);
        g.drawRect(box, thickness);
        if (ticked)
        {
            g.setColour(tickColour);
            g.fillRect(tick);
        }
    }
}

void DarkTheme::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    // Covers the whole clip region, which is why the width and height go unused.
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

juce::Font DarkTheme::getPopupMenuFont()
{
    return juce::Font(15.0f);
}

void DarkTheme::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

int DarkTheme::getDefaultMenuBarHeight()
{
    return 24;
}

juce::Font DarkTheme::getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&)
{
    return juce::Font(15.0f);
}

void DarkTheme::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                bool, juce::MenuBarComponent& bar)
{
    // Tested first, so a disabled bar shows no highlight even when an item is hovered or marked as
    // open.
    if (!bar.isEnabled())
    {
        g.setColour(findColour(juce::PopupMenu::textColourId).withMultipliedAlpha(0.5f));
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        g.fillAll(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.setColour(findColour(juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour(findColour(juce::PopupMenu::textColourId));
    }
    // Asked through the virtual method, so a derived theme that changes the menu bar font changes
    // the drawing as well.
    g.setFont(getMenuBarFont(bar, itemIndex, itemText));
    g.drawText(itemText, 0, 0, width, height, juce::Justification::centred, true);
}

void DarkTheme::drawComboBox(juce::Graphics& g, int width, int height, bool, int buttonX,
                             int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // Colours are taken from the box, which lets a single box override the theme.
    g.setGradientFill(
        shadingGradient(box.findColour(juce::ComboBox::backgroundColourId), 0, height));
    g.fillRect(0, 0, width, height);

    // The false argument counts focus on the box itself and not on a child such as its text label.
    // Focus is shown by a 2 pixel frame instead of the usual 1 pixel outline.
    if (box.isEnabled() && box.hasKeyboardFocus(false))
    {
        g.setColour(box.findColour(juce::ComboBox::buttonColourId));
        g.drawRect(0, 0, width, height, 2);
    }
    else
    {
        g.setColour(box.findColour(juce::ComboBox::outlineColourId));
        g.drawRect(0, 0, width, height, 1);
    }

    const float bx = (float)buttonX, by = (float)buttonY;
    const float bw = (float)buttonW, bh = (float)buttonH;
    juce::Path arrows;
    // Two triangles, up and down, placed as fractions of the button area. In a 20 x 20 button at
    // the origin the upper one has its tip at (10, 5) and its base at y = 9, the lower one its
    // base at y = 11 and its tip at (10, 15).
    arrows.addTriangle(bx + bw * 0.5f, by + bh * 0.25f, bx + bw * 0.7f, by + bh * 0.45f,
                       bx + bw * 0.3f, by + bh * 0.45f);
    arrows.addTriangle(bx + bw * 0.5f, by + bh * 0.75f, bx + bw * 0.7f, by + bh * 0.55f,
                       bx + bw * 0.3f, by + bh * 0.55f);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId)
                    .withMultipliedAlpha(box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath(arrows);
}

int DarkTheme::getSliderThumbRadius(juce::Slider& slider)
{
    // Tied to drawLinearSliderThumb, which takes the same minimum and subtracts 4: a slider 20
    // pixels high and wider than that gives 12 here and 6 there. Change the two together.
    // drawLinearSliderBackground also uses this value as the thickness of its groove.
    return juce::jmin(12, slider.getHeight() / 2, slider.getWidth() / 2) + 2;
}

// Draws the groove and the filled part up to the current value; the thumb is drawn separately. The
// minimum and maximum positions are ignored.
void DarkTheme::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float, float,
                                           const juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float size = (float)getSliderThumbRadius(slider);
    // A disabled slider does not brighten under the mouse.
    const bool active = slider.isMouseOverOrDragging() && slider.isEnabled();
    // withAlpha replaces the colour's own alpha, so a translucent fill colour is also drawn at 0.7
    // or 1.
    const auto valueColour =
        slider.findColour(juce::Slider::rotarySliderFillColourId).withAlpha(active ? 1.0f : 0.7f);
    const float fx = (float)x, fy = (float)y, w = (float)width, h = (float)height;
    const auto dark = juce::Colours::black.withAlpha(0.25f);
    const auto light = juce::Colours::black.withAlpha(0.15f);

    if (slider.isHorizontal())
    {
        // The groove is centred on the slider's height. With y = 0, a height of 24 and a size of
        // 14, top is 5 and the value bar runs from 8 to 16.
        const float top = fy + h * 0.5f - size * 0.5f;
        g.setGradientFill(
            juce::ColourGradient(dark, 0.0f, top, light, 0.0f, top + size * 0.5f, false));
        // Reaches 3 pixels past both ends of the travel, matching the 3 pixel rim above and below
        // the value bar.
        g.fillRect(fx - 3.0f, top, w + 6.0f, size);
        g.setColour(valueColour);
        g.fillRect(fx, top + 3.0f, sliderPos - fx, size - 6.0f);
    }
    else
    {
        const float left = fx + w * 0.5f - size * 0.5f;
        g.setGradientFill(
            juce::ColourGradient(dark, left, 0.0f, light, left + size * 0.5f, 0.0f, false));
        g.fillRect(left, fy - 3.0f, size, h + 6.0f);
        g.setColour(valueColour);
        // sliderPos is a y coordinate and the minimum lies at the bottom, so the filled part runs
        // from the thumb down.
        g.fillRect(left + 3.0f, sliderPos, size - 6.0f, fy + h - sliderPos);
    }
}

void DarkTheme::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float minSliderPos, float maxSliderPos,
                                      const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Becomes zero or negative when the slider's smaller side is below 10 pixels: 9 / 2 - 4 is 0.
    // The centre line below tests for that.
    const int r = juce::jmin(12, slider.getHeight() / 2, slider.getWidth() / 2) - 4;
    const float radius = (float)r;
    const bool enabled = slider.isEnabled();
    // Each state is combined with enabled, so a disabled slider keeps the resting colour whatever
    // the mouse or focus does.
    const auto knobColour = createBaseColour(
        slider.findColour(juce::Slider::thumbColourId), slider.hasKeyboardFocus(false) && enabled,
        slider.isMouseOverOrDragging() && enabled, slider.isMouseButtonDown() && enabled);
    const float outlineThickness = enabled ? 0.8f : 0.3f;

    // The two single-value styles are finished here and return early. The other styles go to the
    // shared multi-value drawing at the end.
    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        juce::Path knob;
        // Built around the origin so that one shape serves both directions. For a radius of 6 it
        // measures 12 x 16.8, and its long side lies along the direction of travel.
        knob.addRoundedRectangle(-radius, -1.4f * radius, 2.0f * radius, 2.8f * radius, 3.0f);
        if (style == juce::Slider::LinearVertical)
        {
            // The gradient moves with the knob. As shadingGradient depends on the bottom
            // coordinate, the contrast is weaker near the top: position 10 with radius 6 ends at
            // 16 and gives k = 1.1.
            g.setGradientFill(
                shadingGradient(knobColour, (int)(sliderPos - radius), (int)(sliderPos + radius)));
            g.fillPath(knob, juce::AffineTransform::translation((float)x + (float)width * 0.5f,
                                                                sliderPos));
        }
        else
        {
            g.setGradientFill(shadingGradient(knobColour, y, y + height));
            // The quarter turn comes before the move. In the opposite order the knob would swing
            // around the component's origin.
            g.fillPath(knob, juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi)
                                 .translated(sliderPos, (float)y + (float)height * 0.5f));
        }
        // A line of length r across the knob marks the exact position. A knob with no radius gets
        // none.
        if (r > 0)
        {
            g.setColour(juce::Colours::black.withAlpha(0.4f));
            if (style == juce::Slider::LinearVertical)
                g.fillRect(x + (width - r) / 2, (int)sliderPos, r, 1);
            else
                g.fillRect((int)sliderPos, y + (height - r) / 2, 1, r);
        }
        return;
    }
    ThemeRecipes::drawMultiValueThumbs(g, x, y, width, height, sliderPos, minSliderPos,
                                       maxSliderPos, style, radius, knobColour, outlineThickness);
}

// Draws arcs, knob and pointer in that order, so the knob covers the middle of the arcs. All three
// share one geometry, which keeps the pointer's angle in step with the value arc.
void DarkTheme::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                 float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                 juce::Slider& slider)
{
    const auto geometry = ThemeRecipes::rotaryGeometry(x, y, width, height, sliderPos,
                                                       rotaryStartAngle, rotaryEndAngle);
    const bool enabled = slider.isEnabled();
    const bool over = slider.isMouseOverOrDragging() && enabled;
    ThemeRecipes::drawRotaryArcs(g, slider, geometry, rotaryStartAngle, rotaryEndAngle, 0.8f,
                                 juce::Colour(0x20000000));

    const float radius = geometry.radius;
    // The knob takes 72 % of the outer radius and leaves the rest for the arcs.
    const float diameter = radius * 1.44f;
    // Pressed is passed as false, so dragging looks the same as hovering.
    const auto knobColour = createBaseColour(slider.findColour(juce::Slider::thumbColourId),
                                             slider.hasKeyboardFocus(true), over, false);
    g.setGradientFill(shadingGradient(knobColour, 0, height));
    g.fillEllipse(geometry.centreX - diameter * 0.5f, geometry.centreY - diameter * 0.5f, diameter,
                  diameter);

    if (enabled)
    {
        juce::Path pointer;
        // A small triangle whose centre sits half a radius above the origin, so an angle of 0
        // points straight up. For a radius of 50 its tip is 33.5 from the centre, inside the
        // knob's edge at 36.
        pointer.addPolygon({0.0f, -0.5f * radius}, 3, 0.17f * radius, 0.0f);
        g.setColour(juce::Colours::black);
        g.fillPath(pointer, juce::AffineTransform::rotation(geometry.angle)
                                .translated(geometry.centreX, geometry.centreY));
    }
}

void DarkTheme::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w,
                                           int h, int titleSpaceX, int titleSpaceW,
                                           const juce::Image* icon, bool drawTitleTextOnLeft)
{
    const bool active = window.isActiveWindow();
    g.fillAll(window.getBackgroundColour());

    const juce::Font font((float)h * 0.6f);
    g.setFont(font);
    const int textWidth = (int)std::ceil(font.getStringWidthFloat(window.getName()));
    int iconWidth = 0, iconHeight = 0;
    // The height test prevents a division by zero below. The icon is scaled to the font's height
    // with its proportions kept, plus 4 pixels: a square icon beside a 15 pixel font gets 19.
    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconHeight = (int)font.getHeight();
        iconWidth = icon->getWidth() * iconHeight / icon->getHeight() + 4;
    }

    int width = juce::jmin(titleSpaceW, textWidth + iconWidth);
    // Centred on the whole bar rather than on the title space, then held to the title space at
    // both ends. With w = 300, a title space of 200 from x = 4 and a block of 150, x starts at 75,
    // would end at 225, and is moved back to 54.
    int x = drawTitleTextOnLeft ? titleSpaceX : juce::jmax(titleSpaceX, (w - width) / 2);
    if (x + width > titleSpaceX + titleSpaceW)
        x = titleSpaceX + titleSpaceW - width;

    if (icon != nullptr && iconWidth > 0)
    {
        g.setOpacity(active ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, x, (h - iconHeight) / 2, iconWidth, iconHeight,
                          juce::RectanglePlacement::centred, false);
        x += iconWidth + 4;
        width -= iconWidth;
    }

    auto colour = window.findColour(juce::DocumentWindow::textColourId);
    if (!active)
        colour = colour.withAlpha(0.6f);
    g.setColour(colour);
    // The true argument shortens a title that doesn't fit with an ellipsis.
    g.drawText(window.getName(), x, 0, width, h, juce::Justification::centredLeft, true);
}

// Makes a flat button showing one glyph of the icon font. The caller receives a new object and has
// to take ownership of it; an unknown type gives null.
juce::Button* DarkTheme::createDocumentWindowButton(int buttonType)
{
    const char* name = nullptr;
    juce::juce_wchar glyph = 0;
    switch (buttonType)
    {
    case juce::DocumentWindow::closeButton:
        name = "close";
        glyph = 0xf00d; // cross
        break;
    case juce::DocumentWindow::minimiseButton:
        name = "minimize";
        glyph = 0xf068; // minus
        break;
    case juce::DocumentWindow::maximiseButton:
        name = "maximize";
        glyph = 0xf096; // empty square
        break;
    default:
        return nullptr;
    }
    auto* button = new IconButton(name);
    button->setIconText(juce::String::charToString(glyph));
    // The colours are copied into the button now, so later changes to the theme's palette don't
    // reach buttons that already exist.
    button->setColour(juce::TextButton::textColourOffId, findColour(widgetColourId));
    button->setColour(juce::TextButton::textColourOnId, findColour(highlightColourId));
    button->setFlatStyle();
    return button;
}

// Draws a filled tab holding the title and a body joined below it, not a stroked frame. The
// requested text position is ignored, and the title stays at the top left.
void DarkTheme::drawGroupComponentOutline(juce::Graphics& g, int width, int height,
                                          const juce::String& text, const juce::Justification&,
                                          juce::GroupComponent& group)
{
    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), "Bold", toggleTextHeight);
    const float textHeight = font.getHeight();
    const float textWidth = font.getStringWidthFloat(text);
    // 12 pixels of padding on each side of the title, and 6 above and below it.
    const float tabWidth = textWidth + 24.0f;
    const float tabHeight = textHeight + 12.0f;
    const float cornerX = juce::jmin(5.0f, tabWidth * 0.5f);
    const float cornerY = juce::jmin(5.0f, tabHeight * 0.5f);

    juce::Path path;
    path.startNewSubPath(0.0f, cornerY);
    // Control points at 0.45 of the corner size bring the curve close to a quarter circle.
    path.cubicTo(0.0f, 0.45f * cornerY, 0.45f * cornerX, 0.0f, cornerX, 0.0f);
    path.lineTo(tabWidth - cornerX, 0.0f);
    path.cubicTo(tabWidth - 0.45f * cornerX, 0.0f, tabWidth, 0.45f * cornerY, tabWidth, cornerY);
    path.lineTo(tabWidth, tabHeight);
    path.lineTo(0.0f, tabHeight);
    path.closeSubPath();
    // The body overlaps the tab's lowest 6 pixels. For a text height of 14 the tab ends at 26, and
    // the body runs from 20 to height - 6.
    path.addRectangle(0.0f, textHeight + 6.0f, (float)width, (float)height - tabHeight);

    g.setColour(group.findColour(juce::GroupComponent::outlineColourId));
    // Filled as one path, so the translucent colour covers the overlap once. Two separate fills
    // would show a brighter stripe there.
    g.fillPath(path);
    g.setColour(group.findColour(juce::GroupComponent::textColourId));
    g.setFont(font);
    g.drawText(text, 0, 0, (int)tabWidth, (int)tabHeight, juce::Justification::centred, false);
}

void DarkTheme::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const auto background = findColour(backgroundColourId);
    auto area = header.getLocalBounds();
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // removeFromBottom also shrinks area, so the background fill below leaves this line alone.
    g.fillRect(area.removeFromBottom(1));
    g.setColour(background);
    g.fillRect(area);
    g.setColour(background.darker(0.2f));
    // Visible columns only. The separators come after the background, which would otherwise paint
    // over them.
    for (int i = header.getNumColumns(true); --i >= 0;)
        g.fillRect(header.getColumnPosition(i).removeFromRight(1));
}

void DarkTheme::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent&,
                                      const juce::String& columnName, int, int width, int height,
                                      bool isMouseOver, bool isMouseDown, int columnFlags)
{
    // Pressed wins over hovered. In the resting state nothing is filled and the header's
    // background shows through.
    if (isMouseDown)
        g.fillAll(findColour(highlightColourId));
    else if (isMouseOver)
        g.fillAll(findColour(backgroundColourId));

    juce::Rectangle<int> area(4, 0, width - 8, height);
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        juce::Path arrow;
        // Drawn at unit size and scaled later. A negative y is up on the screen, so an ascending
        // sort points up and a descending one down.
        arrow.addTriangle(0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        g.setColour(juce::Colour(0x99000000));
        // Taking the arrow's space out of area also narrows the name, so the two don't overlap. At
        // a height of 24 the arrow gets 12 pixels, 8 after the margin.
        g.fillPath(arrow, arrow.getTransformToScaleToFit(
                              area.removeFromRight(height / 2).reduced(2).toFloat(), true));
    }

    // Black text on the bright highlight fill, white on the dark backgrounds.
    g.setColour(isMouseDown ? juce::Colours::black : juce::Colours::white);
    g.setFont(juce::Font((float)height * 0.5f));
    g.drawFittedText(columnName, area, juce::Justification::centredLeft, 1);
}

void DarkTheme::paintToolbarBackground(juce::Graphics& g, int width, int height,
                                       juce::Toolbar& toolbar)
{
    const auto background = toolbar.findColour(juce::Toolbar::backgroundColourId);
    const bool vertical = toolbar.isVertical();
    // The shading runs across the bar's thickness: left to right on a vertical toolbar, top to
    // bottom on a horizontal one.
    g.setGradientFill(juce::ColourGradient(background.withMultipliedBrightness(1.1f), 0.0f, 0.0f,
                                           background.withMultipliedBrightness(0.9f),
                                           vertical ? (float)(width - 1) : 0.0f,
                                           vertical ? 0.0f : (float)(height - 1), false));
    g.fillAll();
}

void DarkTheme::drawEditorBackground(juce::Graphics& g, int width, int height)
{
    const auto background = findColour(backgroundColourId);
    // The gradient starts at half height, and above that point its first colour continues. The
    // upper half is therefore an even 0.75 of the background, and the lower half fades to 0.5 at
    // the bottom edge.
    g.setGradientFill(juce::ColourGradient(
        background.withMultipliedBrightness(0.75f), 0.0f, (float)(height / 2),
        background.withMultipliedBrightness(0.5f), 0.0f, (float)height, false));
    g.fillRect(0, 0, width, height);
}

// Paints in layers: bar, tab, title, and last the bottom line, which has to cover the lower edge
// of the tab as well.
void DarkTheme::drawHeader(juce::Graphics& g, int width, int height, const juce::String& title)
{
    const auto background = findColour(backgroundColourId);
    // Both points share x = 288, so the gradient is purely vertical and the x value itself has no
    // effect.
    g.setGradientFill(juce::ColourGradient(background, 288.0f, 0.0f,
                                           background.withMultipliedBrightness(0.6f), 288.0f,
                                           (float)height, false));
    // Starts at 96, where the tab begins to narrow, so the bar shows beside the tab's slanted
    // edges. The last pixel row is left for the line.
    g.fillRect(96, 0, width - 96, height - 1);

    g.setGradientFill(juce::ColourGradient(juce::Colours::white, 64.0f, 0.0f,
                                           juce::Colours::white.withBrightness(0.8f), 64.0f,
                                           (float)height, false));
    g.fillPath(tabShape);

    g.setColour(juce::Colours::white);
    // The same font that getHeaderTitleWidth measures. If the two differed, whatever is placed
    // after the title would overlap it or leave a gap.
    g.setFont(titleFont);
    g.drawText(title, juce::Rectangle<int>(120, 0, width - 120, height - 2),
               juce::Justification::centredLeft, true);

    g.setColour(background.withMultipliedBrightness(0.9f));
    g.fillRect(0, height - 1, width, 1);
}

juce::Colour DarkTheme::getTopShadowColour()
{
    // Black at an alpha of 50 out of 255, about 20 %, in place of the base class's transparent
    // colour that draws no shadow.
    return juce::Colour(0x32000000);
}

float DarkTheme::getHeaderTitleWidth(const juce::String& title)
{
    return titleFont.getStringWidthFloat(title);
}

float DarkTheme::getCurveLineThickness()
{
    return 1.5f;
}

void DarkTheme::getCurveColours(juce::Colour curveColour, juce::Colour& lineColour,
                                juce::Colour& fillColour)
{
    // Both factors scale the curve's own alpha: an opaque curve gets 0.5 for the line and 0.2 for
    // the fill, and one at half alpha gets 0.25 and 0.1.
    lineColour = curveColour.withMultipliedAlpha(0.5f);
    fillColour = curveColour.withMultipliedAlpha(0.2f);
}
