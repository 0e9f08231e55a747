// Base of every skin control: a rectangle on one page (or every page), shown while its
// conditions hold, drawn into the canvas when it needs to and optionally reacting to the mouse.
// GUI thread only.
#pragma once

#include "pitch/framework/TnObject.h"
#include "pitch/gui/TnCondition.h"
#include "pitch/gui/TnPixelImage.h"

#include <memory>

class TnCanvas;
class TnEffect;
class TnView;

// Where a skin line places a control.
struct TnPlacement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int page = 0; // 0: every page
    const TnCondition* conditions = nullptr;
    TnEffect* effect = nullptr;
    TnView* view = nullptr;
};

class TnInputCheck : public TnObject
{
public:
    explicit TnInputCheck(const TnPlacement& placement);

    const char* getClassName() const override { return "TnInputCheck"; }

    virtual void invalidate() { redrawFlag = true; }
    // Puts back what lay under the control (only once drawn); then it counts as not drawn.
    virtual void erase(TnCanvas& canvas);
    virtual void paintIfNeeded(TnCanvas& canvas);
    virtual bool needsRedraw() { return !drawn || redrawFlag; }
    virtual void drawBody(TnCanvas& canvas) { (void)canvas; }
    // needs-redraw, then the view's repaint request.
    virtual void redraw();
    // Coordinates relative to the control. 0/1 arrow, 2 hand, 3 text beam.
    virtual int cursorAt(int x, int y);
    virtual bool leftDown(bool shift, bool control, int x, int y);
    virtual bool leftUp(bool shift, bool control, int x, int y);
    virtual bool rightDown(bool shift, bool control, int x, int y);
    virtual bool rightUp(bool shift, bool control, int x, int y);
    virtual void mouseMove(bool shift, bool control, int x, int y);
    virtual void captureLost() {}

    bool contains(int px, int py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool conditionsHold() const { return conditions.holds(); }
    bool isDrawn() const { return drawn; }

    int x, y, width, height, page;

protected:
    // Takes (or refreshes) the snapshot of what lies under the control.
    void takeSnapshot(TnCanvas& canvas);
    // Host notifications and parameter access on the effect.
    void automate(int index);
    void beginEdit(int index);
    void endEdit(int index);
    double quantised(int index) const;
    double stored(int index) const;
    double defaultValue(int index) const;
    void setValue(int index, double value);
    // A click that resets to the default: Shift, or Control as the information page says.
    static bool resetClick(bool shift, bool control) { return shift || control; }

    std::unique_ptr<TnPixelImage> snapshot;
    TnCondition conditions;
    TnEffect* effect;
    TnView* view;
    bool redrawFlag = true;
    bool drawn = false;
};

// Knob: dragging up (and right, at a quarter) changes the value; shift-click sets the default.
class TnPotControl : public TnInputCheck
{
public:
    TnPotControl(const TnPlacement& p, int index) : TnInputCheck(p), param(index) {}
    int cursorAt(int, int) override { return 2; }
    bool leftDown(bool shift, bool control, int x, int y) override;
    void mouseMove(bool shift, bool control, int x, int y) override;
    bool leftUp(bool shift, bool control, int x, int y) override;
    void captureLost() override;

protected:
    int param;
    int lastX = 0, lastY = 0;
    bool pressed = false;
    bool dragging = false;
};

// Switch: a click toggles the value between 0 and 1.
class TnSwitchControl : public TnInputCheck
{
public:
    TnSwitchControl(const TnPlacement& p, int index) : TnInputCheck(p), param(index) {}
    int cursorAt(int, int) override { return 2; }
    bool leftDown(bool shift, bool control, int x, int y) override;
    bool leftUp(bool shift, bool control, int x, int y) override;

protected:
    int param;
    bool pressed = false;
};

// One position p of a radio group with positions 0..n.
class TnRadioControl : public TnInputCheck
{
public:
    TnRadioControl(const TnPlacement& p, int index, int position, int last);
    int cursorAt(int, int) override { return 2; }
    bool leftDown(bool shift, bool control, int x, int y) override;
    bool leftUp(bool shift, bool control, int x, int y) override;
    bool isSelected() const;

protected:
    int param;
    int position;
    int lastPosition;
    bool pressed = false;
    double positionValue, lower, upper;
};

// Momentary button: 1 while held, 0 on release.
class TnButtonControl : public TnInputCheck
{
public:
    TnButtonControl(const TnPlacement& p, int index) : TnInputCheck(p), param(index) {}
    int cursorAt(int, int) override { return 2; }
    bool leftDown(bool shift, bool control, int x, int y) override;
    bool leftUp(bool shift, bool control, int x, int y) override;
    void captureLost() override;

protected:
    int param;
    bool pressed = false;
};

// Shows its page when pressed.
class TnPageSelControl : public TnInputCheck
{
public:
    TnPageSelControl(const TnPlacement& p, int pageNumber) : TnInputCheck(p), target(pageNumber) {}
    int cursorAt(int, int) override { return 2; }
    bool leftDown(bool shift, bool control, int x, int y) override;
    bool leftUp(bool shift, bool control, int x, int y) override;

protected:
    int target;
    bool pressed = false;
};

// Runs an effect command when released (wherever the pointer is).
class TnCommandControl : public TnInputCheck
{
public:
    TnCommandControl(const TnPlacement& p, int index) : TnInputCheck(p), command(index) {}
    int cursorAt(int, int) override { return 2; }
    bool leftDown(bool shift, bool control, int x, int y) override;
    bool leftUp(bool shift, bool control, int x, int y) override;
    void captureLost() override;

protected:
    int command;
    bool pressed = false;
    bool pressShift = false;
    bool pressControl = false;
};
