// Value display.
#include "platform/vstgui/CParamDisplay.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"

#include <cstdio>

// Shows the control's value as centred text over a bitmap or, without one, a filled and framed
// box. It has no listener, and draw fetches its text through getDisplayText.
CParamDisplay::CParamDisplay(const CRect& rect, CBitmap* bitmap)
    : CControl(rect, nullptr, -1, bitmap)
{
}

void CParamDisplay::getDisplayText(char text[kTextSize]) const
{
    // Leaves an empty string if the converter writes nothing.
    text[0] = '\0';
    if (stringConvert != nullptr)
    {
        stringConvert(value, text);
        // Ends the text even if the converter filled all 256 bytes.
        text[kTextSize - 1] = '\0';
    }
    else
    {
        std::snprintf(text, kTextSize, "%.2f", static_cast<double>(value));
    }
}

void CParamDisplay::draw(CDrawContext* context)
{
    if (background != nullptr)
    {
        background->draw(context, size);
    }
    else
    {
        context->setFillColor(backColor);
        context->setFrameColor(frameColor);
        context->drawRect(size, kDrawFilledAndStroked);
    }
    char text[kTextSize];
    getDisplayText(text);
    context->setFontColor(fontColor);
    context->drawString(text, size, kCenterText);
    setDirty(false);
}
