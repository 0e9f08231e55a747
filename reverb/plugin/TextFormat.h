// Number texts that do not depend on the process locale (hosts call setlocale).
#pragma once

#include <juce_core/juce_core.h>

namespace halvane
{
// v with two decimals, like "%.2f" in the C locale.
juce::String formatFixed2(double v);
// v with 20 significant digits, shortest form ("%.20g" in the C locale).
juce::String formatSignificant20(double v);
// Leading decimal digits of text as an int (optional sign; no digits gives 0), like atoi.
int parseLeadingInt(const juce::String& text);
// The double at the start of text (C locale); 0.0 when there is none.
double parseDouble(const juce::String& text);
} // namespace halvane
