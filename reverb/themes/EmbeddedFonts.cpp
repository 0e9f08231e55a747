// Typefaces made from the fonts compiled into the library, and the process-wide icon typeface.
#include "reverb/themes/EmbeddedFonts.h"

#include "reverb/themes/BaseTheme.h"

#include <ThemeResources.h>

namespace EmbeddedFonts
{
juce::Typeface::Ptr createIconTypeface()
{
    return juce::Typeface::createSystemTypefaceFor(ThemeResources::IconFont_ttf,
                                                   (size_t)ThemeResources::IconFont_ttfSize);
}

juce::Typeface::Ptr createTextTypeface(bool bold)
{
    if (bold)
        return juce::Typeface::createSystemTypefaceFor(
            ThemeResources::TextFontBold_ttf, (size_t)ThemeResources::TextFontBold_ttfSize);
    return juce::Typeface::createSystemTypefaceFor(ThemeResources::TextFontRegular_ttf,
                                                   (size_t)ThemeResources::TextFontRegular_ttfSize);
}
} // namespace EmbeddedFonts

juce::Typeface::Ptr iconTypeface()
{
    // Made on first use: the library's static initialisers run before JUCE's own globals (its
    // string pool) exist, so the typeface cannot be built there. Released by the library's static
    // destruction when it is unloaded, before JUCE's globals go.
    static const juce::Typeface::Ptr typeface = EmbeddedFonts::createIconTypeface();
    return typeface;
}
