// Value display of the GUI kit: a framed box with the control's value as text.
#pragma once

#include "platform/vstgui/CControl.h"

// Turns a value into the text shown (at most 255 characters plus the terminator).
using CParamDisplayConvert = void (*)(float value, char* text);

class CParamDisplay : public CControl
{
public:
    static constexpr int kTextSize = 256;

    explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr);

    void setFontColor(const CColor& colour) { fontColor = colour; }
    void setBackColor(const CColor& colour) { backColor = colour; }
    void setFrameColor(const CColor& colour) { frameColor = colour; }
    // NULL shows the value with two decimals.
    void setStringConvert(CParamDisplayConvert convert) { stringConvert = convert; }
    // The text the display shows for its current value.
    void getDisplayText(char text[kTextSize]) const;

    void draw(CDrawContext* context) override;

private:
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CParamDisplayConvert stringConvert = nullptr;
};
