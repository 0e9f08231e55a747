// Icon button painting: background by the look-and-feel, then the recoloured picture or glyphs.
#include "reverb/editor/IconButton.h"

#include "reverb/themes/BaseTheme.h"

// Draws a button whose face is a tinted picture or icon-font glyphs, the picture winning when both
// are set. The setters store the content and ask for a repaint. Painting then derives an icon box
// from the button height and insetProportion, takes its width from getIconWidthForHeight, and
// centres it across the button.
IconButton::IconButton(const juce::String& buttonName) : juce::TextButton(buttonName) {}

IconButton::~IconButton() = default;

void IconButton::setDrawable(std::unique_ptr<juce::Drawable> newDrawable)
{
    drawable = std::move(newDrawable);
    repaint();
}

void IconButton::setIconText(const juce::String& glyphs)
{
    iconText = glyphs;
    repaint();
}

void IconButton::setFlatStyle()
{
    iconStyle = flatStyle;
}

// Integer arithmetic, so the result is truncated: a 24 x 16 picture at height 12 gives 12 * 24 /
// 16 = 18.
int IconButton::getIconWidthForHeight(int height) const
{
    if (drawable != nullptr)
    {
        const auto bounds = drawable->getDrawableBounds();
        const int w = static_cast<int>(bounds.getWidth());
        const int h = static_cast<int>(bounds.getHeight());
        // A picture less than one unit high truncates to h = 0; the test avoids dividing by it.
        return h != 0 ? height * w / h : 0;
    }
    if (iconText.isNotEmpty())
    {
        const auto typeface = iconTypeface();
        if (typeface == nullptr)
            return 0;
        return juce::Font(typeface).withHeight(static_cast<float>(height)).getStringWidth(iconText);
    }
    return 0;
}

void IconButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool on = getToggleState();
    if (iconStyle != flatStyle)
        getLookAndFeel().drawButtonBackground(g, *this,
                                              findColour(on ? buttonOnColourId : buttonColourId),
                                              isMouseOver, isButtonDown);

    const int width = getWidth();
    const int height = getHeight();
    const int inset = juce::roundToInt(static_cast<float>(height) * insetProportion);
    const int iconHeight = height - 2 * inset;
    // A 32 x 24 button at the default proportion has inset 6 and icon height 12, so the icon may
    // be at most 20 wide. A square picture takes 12 and starts at x = 10.
    const int iconWidth = juce::jmin(width - 2 * inset, getIconWidthForHeight(iconHeight));
    const juce::Rectangle<int> iconArea((width - iconWidth) / 2, inset, iconWidth, iconHeight);

    auto colour = findColour(on ? textColourOnId : textColourOffId);
    if (!isEnabled())
        colour = colour.withMultipliedAlpha(0.5f);
    else if (iconStyle == flatStyle && isButtonDown)
        colour = colour.darker(0.4f);
    else if (iconStyle == flatStyle && isMouseOver)
        colour = colour.brighter(0.4f);

    if (drawable != nullptr)
    {
        if (colour != juce::Colours::black)
        {
            // replaceColour changes the drawable in place. Tinting a copy keeps the stored picture
            // black, so the next paint can still find the black and replace it with another
            // colour.
            auto tinted = drawable->createCopy();
            tinted->replaceColour(juce::Colours::black, colour);
            tinted->drawWithin(g, iconArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
        else
        {
            drawable->drawWithin(g, iconArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
    }
    else if (iconText.isNotEmpty())
    {
        if (const auto typeface = iconTypeface())
        {
            g.setFont(juce::Font(typeface).withHeight(static_cast<float>(iconHeight)));
            g.setColour(colour);
            g.drawText(iconText, iconArea, juce::Justification::centredTop, true);
        }
    }
}
