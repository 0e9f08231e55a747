// View and control bases.
#include "platform/vstgui/CControl.h"

#include "platform/vstgui/AEffGUIEditor.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CFrame.h"

#include <algorithm>
#include <cmath>

CView::CView(const CRect& rect) : size(rect) {}

CView::~CView()
{
    if (background != nullptr)
    {
        background->forget();
    }
}

void CView::setViewSize(const CRect& rect)
{
    size = rect;
    setDirty();
}

void CView::setBackground(CBitmap* bitmap)
{
    // The new bitmap is remembered before the old one is forgotten. If both are the same object
    // and the view holds its last reference, the other order would delete it and then store a
    // dangling pointer.
    if (bitmap != nullptr)
    {
        bitmap->remember();
    }
    if (background != nullptr)
    {
        background->forget();
    }
    background = bitmap;
    setDirty();
}

CControl::CControl(const CRect& rect, CControlListener* owner, long id, CBitmap* bitmap)
    : CView(rect), listener(owner), tag(id)
{
    setBackground(bitmap);
}

void CControl::setValue(float v)
{
    // NaN would pass through the clamp and compare unequal to every value, so it would be stored.
    if (std::isnan(v))
    {
        return;
    }
    // Needs vmin <= vmax. The listener is not told here; that takes a separate notifyValue call.
    v = std::clamp(v, vmin, vmax);
    if (v != value)
    {
        value = v;
        setDirty();
    }
}

void CControl::beginEdit()
{
    if (editing)
    {
        return;
    }
    // Set even without a frame or editor, so endEdit still pairs up.
    editing = true;
    if (frame != nullptr && frame->getEditor() != nullptr)
    {
        frame->getEditor()->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    if (!editing)
    {
        return;
    }
    editing = false;
    if (frame != nullptr && frame->getEditor() != nullptr)
    {
        frame->getEditor()->endEdit(tag);
    }
}

void CControl::notifyValue()
{
    if (listener != nullptr)
    {
        listener->valueChanged(this);
    }
}
