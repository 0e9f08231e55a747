// View and control bases of the GUI kit, and the listener that controls report value changes to.
#pragma once

#include "platform/vstgui/GuiTypes.h"

class CBitmap;
class CControl;
class CDrawContext;
class CFrame;

// Receives a control's value after each change the user makes. GUI thread.
class CControlListener
{
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
};

// A rectangle of a frame that draws itself. Views belong to the frame they are added to, which
// deletes them. GUI thread only.
class CView
{
public:
    explicit CView(const CRect& size);
    virtual ~CView();

    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    virtual void draw(CDrawContext* context) { (void)context; }
    // A press inside the view: true takes the mouse until the button is released (moves and
    // the release then come here). The default lets the press through to views below.
    virtual bool onMouseDown(const CPoint& where, long buttons)
    {
        (void)where;
        (void)buttons;
        return false;
    }
    virtual void onMouseMoved(const CPoint& where, long buttons)
    {
        (void)where;
        (void)buttons;
    }
    virtual void onMouseUp(const CPoint& where, long buttons)
    {
        (void)where;
        (void)buttons;
    }
    // Whether presses inside hitTest go to this view (else they reach the views below).
    virtual bool takesMouse() const { return false; }
    // The area that takes mouse presses (the view's rectangle unless a view says otherwise).
    virtual bool hitTest(const CPoint& where) const { return size.pointInside(where); }

    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& rect);
    virtual void setDirty(bool state = true) { dirty = state; }
    virtual bool isDirty() const { return dirty; }
    void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }

    CFrame* getFrame() const { return frame; }
    void attached(CFrame* owner) { frame = owner; }

    // Background bitmap drawn under the view's content (remembered while set).
    void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

protected:
    CRect size;
    bool dirty = true;
    bool transparent = false;
    CFrame* frame = nullptr;
    CBitmap* background = nullptr;
};

// A view with a value (min 0, max 1 unless set), a tag and a listener.
class CControl : public CView
{
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = -1,
             CBitmap* background = nullptr);

    // Clamped to min..max; a change marks the control dirty.
    virtual void setValue(float value);
    float getValue() const { return value; }
    void setMin(float v) { vmin = v; }
    float getMin() const { return vmin; }
    void setMax(float v) { vmax = v; }
    float getMax() const { return vmax; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    long getTag() const { return tag; }
    CControlListener* getListener() const { return listener; }

    // The host's begin and end of an edit gesture for this control's tag (through the frame's
    // editor); a begin during an edit is ignored, so every begin gets exactly one end.
    void beginEdit();
    void endEdit();
    bool isEditing() const { return editing; }
    // Tells the listener of the current value.
    void notifyValue();

protected:
    CControlListener* listener;
    long tag;
    float value = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float defaultValue = 0.5f;
    bool editing = false;
};
