// Switch parameter.
#include "pitch/framework/TnSwitchParam.h"

#include <cstdio>
#include <strings.h>

// Turns the stored switch value into a text and back; valueText writes nothing without a buffer,
// and storeText treats a null text like any word other than "on".
void TnSwitchParam::valueText(const unsigned char* field, char* buffer, std::size_t size) const
{
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, size, "%s", storedNormalised(field) >= 0.5 ? "On" : "Off");
}

void TnSwitchParam::storeText(unsigned char* field, const char* text) const
{
    storeNormalised(field, (text != nullptr && strcasecmp(text, "on") == 0) ? 1.0 : 0.0);
}
