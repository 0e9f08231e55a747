// Horizontal fader.
#include "platform/vstgui/CHorizontalSlider.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>

// Maps a value to a handle position and back, and turns a mouse drag into value changes.
// handleRect derives the position from the value for drawing and for hit checks, while valueAt
// does the reverse for presses and moves. A press opens the edit gesture and stores the grab
// distance that later moves subtract; the release closes it.
CHorizontalSlider::CHorizontalSlider(const CRect& rect, CControlListener* owner, long id,
                                     CBitmap* handleBitmap, CBitmap* backgroundBitmap,
                                     const CPoint& offset)
    : CControl(rect, owner, id, backgroundBitmap), handle(handleBitmap), handleOffset(offset)
{
    if (handle != nullptr)
    {
        handle->remember();
    }
}

CHorizontalSlider::~CHorizontalSlider()
{
    if (handle != nullptr)
    {
        handle->forget();
    }
}

int CHorizontalSlider::handleRange() const
{
    const int handleWidth = handle != nullptr ? handle->getWidth() : 0;
    // A 100-pixel control with a 10-pixel handle and no offset gives 90; a handle wider than the
    // control gives 0.
    return std::max(0, size.width() - handleOffset.x - handleWidth);
}

CRect CHorizontalSlider::handleRect() const
{
    const float span = vmax - vmin;
    const float normalised = span > 0.0f ? (value - vmin) / span : 0.0f;
    const int left =
        size.left + handleOffset.x + static_cast<int>(std::lround(normalised * handleRange()));
    const int top = size.top + handleOffset.y;
    const int w = handle != nullptr ? handle->getWidth() : 0;
    const int h = handle != nullptr ? handle->getHeight() : 0;
    return CRect(left, top, left + w, top + h);
}

float CHorizontalSlider::valueAt(int handleLeft) const
{
    const int range = handleRange();
    if (range <= 0)
    {
        return vmin;
    }
    // With left 10, range 90 and values 0 to 1, a handle left of 55 gives 45/90 = 0.5.
    const int position = std::clamp(handleLeft - size.left - handleOffset.x, 0, range);
    return vmin + (vmax - vmin) * static_cast<float>(position) / static_cast<float>(range);
}

void CHorizontalSlider::draw(CDrawContext* context)
{
    if (background != nullptr)
    {
        background->draw(context, size);
    }
    if (handle != nullptr)
    {
        handle->draw(context, handleRect());
    }
    setDirty(false);
}

bool CHorizontalSlider::onMouseDown(const CPoint& where, long buttons)
{
    if (!(buttons & kLButton))
    {
        return false;
    }
    beginEdit();
    // Returning false means no release will follow, so the gesture is closed here.
    if (buttons & kControl)
    {
        setValue(defaultValue);
        notifyValue();
        endEdit();
        return false;
    }
    const CRect h = handleRect();
    // Only x is compared, so a press above or below the handle in its columns also grabs it.
    if (where.x >= h.left && where.x < h.right)
    {
        grab = where.x - h.left;
    }
    else
    {
        grab = h.width() / 2;
        setValue(valueAt(where.x - grab));
        notifyValue();
    }
    return true;
}

void CHorizontalSlider::onMouseMoved(const CPoint& where, long buttons)
{
    (void)buttons;
    if (!isEditing())
    {
        return;
    }
    const float before = value;
    setValue(valueAt(where.x - grab));
    // Moves past an end clamp to the same value and are not reported again.
    if (value != before)
    {
        notifyValue();
    }
}

void CHorizontalSlider::onMouseUp(const CPoint& where, long buttons)
{
    // Applies the release point before the gesture closes, so its change still belongs to it.
    onMouseMoved(where, buttons);
    endEdit();
}
