// Common base of the plug-in's look-and-feels.
#include "reverb/themes/BaseTheme.h"

#include "reverb/themes/DarkTheme.h"
#include "reverb/themes/SteelTheme.h"

// Chooses the concrete theme for a setting and holds the defaults the themes share. An unknown id
// falls through to the dark theme, so a damaged setting still yields a theme. createBaseColour
// adjusts saturation for focus first, then contrast, where pressed wins over hovered.
std::unique_ptr<BaseTheme> BaseTheme::createForThemeId(int themeId)
{
    if (themeId == steelThemeId)
        return std::make_unique<SteelTheme>();
    return std::make_unique<DarkTheme>();
}

BaseTheme::BaseTheme() = default;

BaseTheme::~BaseTheme() = default;

juce::Colour BaseTheme::getTopShadowColour()
{
    return juce::Colour(0x00000000);
}

juce::Colour BaseTheme::createBaseColour(juce::Colour colour, bool hasKeyboardFocus,
                                         bool isMouseOver, bool isButtonDown) const
{
    const auto base = colour.withMultipliedSaturation(hasKeyboardFocus ? 1.3f : 0.9f);
    if (isButtonDown)
        return base.contrasting(0.2f);
    if (isMouseOver)
        return base.contrasting(0.1f);
    return base;
}
