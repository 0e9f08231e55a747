// Two-state switch of the GUI kit: a bitmap with the off state above the on state.
#pragma once

#include "platform/vstgui/CControl.h"

// Shows the lower half of the bitmap when the value is at max, else the upper half. A press
// toggles between min and max in one edit gesture.
class COnOffButton : public CControl
{
public:
    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background);

    void draw(CDrawContext* context) override;
    bool takesMouse() const override { return true; }
    bool onMouseDown(const CPoint& where, long buttons) override;
};
