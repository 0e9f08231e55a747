// Horizontal fader of the GUI kit: a handle bitmap that the mouse drags along the control.
#pragma once

#include "platform/vstgui/CControl.h"

// The handle's left edge runs from the rectangle's left + handleOffset.x (value min) to that
// plus the range (value max); the range is the control's width minus the handle's width. A
// press on the handle drags it from where it was taken, a press beside it moves the handle's
// centre there first; Ctrl+press sets the default value. Each change goes to the listener,
// between one begin and one end of an edit gesture.
class CHorizontalSlider : public CControl
{
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, CBitmap* handle,
                      CBitmap* background = nullptr, const CPoint& handleOffset = CPoint());
    ~CHorizontalSlider() override;

    void draw(CDrawContext* context) override;
    bool takesMouse() const override { return true; }
    bool onMouseDown(const CPoint& where, long buttons) override;
    void onMouseMoved(const CPoint& where, long buttons) override;
    void onMouseUp(const CPoint& where, long buttons) override;

    // The handle's rectangle for the current value.
    CRect handleRect() const;
    int handleRange() const;

private:
    float valueAt(int handleLeft) const;

    CBitmap* handle;
    CPoint handleOffset;
    int grab = 0; // pointer x minus the handle's left edge during a drag
};
