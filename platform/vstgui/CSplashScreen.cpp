// Splash picture.
#include "platform/vstgui/CSplashScreen.h"

#include "platform/vstgui/CBitmap.h"

// Switches between an invisible click area and a displayed picture, with the value as the only
// record of which is active. A left press flips the value, and hitTest and draw follow it through
// isShown.
CSplashScreen::CSplashScreen(const CRect& rect, CControlListener* owner, long id, CBitmap* bitmap,
                             const CRect& display, const CPoint& from)
    : CControl(rect, owner, id, bitmap), clickArea(rect), toDisplay(display), offset(from)
{
}

bool CSplashScreen::hitTest(const CPoint& where) const
{
    return isShown() ? toDisplay.pointInside(where) : clickArea.pointInside(where);
}

void CSplashScreen::draw(CDrawContext* context)
{
    if (isShown() && background != nullptr)
    {
        background->draw(context, toDisplay, offset);
    }
    setDirty(false);
}

bool CSplashScreen::onMouseDown(const CPoint& where, long buttons)
{
    (void)where;
    if (!(buttons & kLButton))
    {
        return false;
    }
    // From here isShown gives the new state, so size below takes the rectangle now active.
    setValue(isShown() ? vmin : vmax);
    // The whole area it covered needs drawing again.
    size = isShown() ? toDisplay : clickArea;
    setDirty();
    notifyValue();
    return false;
}
