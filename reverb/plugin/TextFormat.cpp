// Locale-independent number formatting and parsing.
#include "reverb/plugin/TextFormat.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace halvane
{
namespace
{
// Returns an empty string when the text does not fit into 64 characters, as with 1e70 in fixed
// format.
juce::String toChars(double v, std::chars_format format, int precision)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), v, format, precision);
    if (result.ec != std::errc())
        return {};
    // std::to_chars writes no terminating zero, so the length has to be passed.
    return juce::String(buffer, static_cast<size_t>(result.ptr - buffer));
}
} // namespace

juce::String formatFixed2(double v)
{
    return toChars(v, std::chars_format::fixed, 2);
}

juce::String formatSignificant20(double v)
{
    return toChars(v, std::chars_format::general, 20);
}

int parseLeadingInt(const juce::String& text)
{
    const auto s = text.trimStart().toStdString();
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    {
        value = value * 10 + (s[i] - '0');
        // Checking after each digit keeps value within INT_MAX before the next multiplication, so
        // the long long cannot overflow. Larger numbers saturate: "3000000000" gives INT_MAX.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

double parseDouble(const juce::String& text)
{
    auto s = text.trimStart().toStdString();
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // std::from_chars does not accept a leading plus sign.
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    // A number out of range, such as "1e999", also gives 0.0; text after the number is ignored.
    if (result.ec != std::errc())
        return 0.0;
    return value;
}
} // namespace halvane
