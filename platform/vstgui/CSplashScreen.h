// Splash picture of the GUI kit: a click area that shows a bitmap over a larger rectangle until
// the next click.
#pragma once

#include "platform/vstgui/CControl.h"

// Value 0: only the click area, drawn as nothing. A press there sets the value to 1 and shows
// the bitmap (from `offset`) over `toDisplay`; a press anywhere in `toDisplay` hides it again.
// The listener hears of both changes.
class CSplashScreen : public CControl
{
public:
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    bool takesMouse() const override { return true; }
    bool onMouseDown(const CPoint& where, long buttons) override;
    bool hitTest(const CPoint& where) const override;
    bool isShown() const { return value >= 0.5f; }

private:
    CRect clickArea;
    CRect toDisplay;
    CPoint offset;
};
