// Typefaces made from the fonts compiled into the library: the icon font and the two text faces
// of the dark theme.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace EmbeddedFonts
{
// Each call makes a new typeface from the embedded data (null if the data cannot be read).
juce::Typeface::Ptr createIconTypeface();
juce::Typeface::Ptr createTextTypeface(bool bold);
} // namespace EmbeddedFonts
