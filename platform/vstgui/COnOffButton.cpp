// Two-state switch.
#include "platform/vstgui/COnOffButton.h"

#include "platform/vstgui/CBitmap.h"

// Draws one half of a bitmap according to the value and flips the value on a left press, opening
// and closing the gesture at once because no release is awaited.
COnOffButton::COnOffButton(const CRect& rect, CControlListener* owner, long id, CBitmap* bitmap)
    : CControl(rect, owner, id, bitmap)
{
}

void COnOffButton::draw(CDrawContext* context)
{
    if (background != nullptr)
    {
        // An 8-pixel-high bitmap is drawn from row 0 or row 4.
        const int state = value >= vmax ? 1 : 0;
        background->draw(context, size, CPoint(0, state * (background->getHeight() / 2)));
    }
    setDirty(false);
}

bool COnOffButton::onMouseDown(const CPoint& where, long buttons)
{
    (void)where;
    if (!(buttons & kLButton))
    {
        return false;
    }
    beginEdit();
    setValue(value >= vmax ? vmin : vmax);
    notifyValue();
    endEdit();
    return false;
}
