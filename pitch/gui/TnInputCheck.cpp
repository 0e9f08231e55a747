// Control base and the shared knob, switch, radio, button, page and command behaviour.
#include "pitch/gui/TnInputCheck.h"

#include "pitch/framework/TnEffect.h"
#include "pitch/framework/TnParam.h"
#include "pitch/framework/TnUtilities.h"
#include "pitch/gui/TnCanvas.h"
#include "pitch/gui/TnView.h"

#include <cmath>

// Drives the mouse and redraw cycle shared by the skin controls. A press sets pressed, acts on the
// effect or view and returns true, which asks for the mouse capture; the release does its work
// only if pressed is set, then returns true to give the capture up. Knobs, switches and radios
// enclose their changes in beginEdit and endEdit, while the momentary button only notifies the
// host around each change. Changes raise redrawFlag, and paintIfNeeded later erases the old
// picture and draws the new one. Controls that touch parameters need a non-null effect.
TnInputCheck::TnInputCheck(const TnPlacement& p)
    : x(p.x), y(p.y), width(p.width), height(p.height), page(p.page), effect(p.effect), view(p.view)
{
    if (p.conditions != nullptr)
        conditions.copyFrom(*p.conditions);
}

void TnInputCheck::erase(TnCanvas& canvas)
{
    if (!drawn)
        return;
    // The snapshot is the control's own copy of what lay beneath; without one the view redraws its
    // background in the clip area.
    if (snapshot)
        canvas.blit(*snapshot, 0, 0, snapshot->width, snapshot->height, 0, 0);
    else if (view != nullptr)
        view->drawBackgroundUnderClip(canvas);
    redrawFlag = true;
    // Erased once: a hidden control must not wipe what shown controls draw later.
    drawn = false;
}

void TnInputCheck::paintIfNeeded(TnCanvas& canvas)
{
    if (!needsRedraw())
        return;
    // erase raises redrawFlag and clears drawn, so both are set to their final state only after
    // drawBody.
    if (drawn)
        erase(canvas);
    drawBody(canvas);
    redrawFlag = false;
    drawn = true;
}

void TnInputCheck::redraw()
{
    redrawFlag = true;
    if (view != nullptr)
        view->requestRepaint();
}

int TnInputCheck::cursorAt(int, int)
{
    return 0;
}
bool TnInputCheck::leftDown(bool, bool, int, int)
{
    return false;
}
bool TnInputCheck::leftUp(bool, bool, int, int)
{
    return false;
}
bool TnInputCheck::rightDown(bool, bool, int, int)
{
    return false;
}
bool TnInputCheck::rightUp(bool, bool, int, int)
{
    return false;
}
void TnInputCheck::mouseMove(bool, bool, int, int) {}

void TnInputCheck::takeSnapshot(TnCanvas& canvas)
{
    // The first call allocates; later calls reuse the image, and only when the clip covers all of
    // it, so a partly visible control keeps its older complete background.
    if (!snapshot)
        snapshot = canvas.snapshot(width, height);
    else if (canvas.clipWidth() >= snapshot->width && canvas.clipHeight() >= snapshot->height)
        canvas.copyToImage(snapshot->width, snapshot->height, *snapshot);
}

void TnInputCheck::automate(int index)
{
    // Sends the host the value the effect holds at this moment, so a change is reported only by a
    // call made after setValue.
    audioMasterCallback host = effect->getAudioMaster();
    if (host != nullptr)
        host(effect->getAeffect(), audioMasterAutomate, index, 0, nullptr,
             effect->getParameter(index));
}

void TnInputCheck::beginEdit(int index)
{
    effect->beginEdit(index);
}

void TnInputCheck::endEdit(int index)
{
    effect->endEdit(index);
}

double TnInputCheck::quantised(int index) const
{
    return effect->getParamQuantised(index);
}

double TnInputCheck::stored(int index) const
{
    return effect->getParameter(index);
}

double TnInputCheck::defaultValue(int index) const
{
    TnParam* p = effect->parameter(index);
    // An index without a parameter yields 0.0.
    return p != nullptr ? p->getNormalised() : 0.0;
}

void TnInputCheck::setValue(int index, double value)
{
    effect->setParamNormalised(index, value);
}

// ---- Knob -------------------------------------------------------------------------------------

bool TnPotControl::leftDown(bool shift, bool control, int px, int py)
{
    // A second press during a drag keeps the capture but must not open a second edit, since one
    // release ends only one.
    if (pressed)
        return true;
    pressed = true;
    if (resetClick(shift, control))
    {
        // A reset click stays pressed, so the release still closes the edit, but moves no longer
        // change the value.
        dragging = false;
        beginEdit(param);
        automate(param);
        setValue(param, defaultValue(param));
    }
    else
    {
        dragging = true;
        lastX = px;
        lastY = py;
        beginEdit(param);
    }
    automate(param);
    redraw();
    return true;
}

void TnPotControl::mouseMove(bool shift, bool, int px, int py)
{
    if (!dragging)
        return;
    // Moving 10 pixels up and 8 right gives (10 + 8 * 0.25) * 0.01 = 0.12; with Shift it becomes
    // 0.012.
    double delta = ((lastY - py) + (px - lastX) * 0.25) * 0.01;
    if (shift)
        delta *= 0.1;
    setValue(param, sanitiseNormalised(stored(param) + delta));
    automate(param);
    // The next move measures from here, so each delta is added once and pressing or releasing
    // Shift in mid-drag causes no jump.
    lastX = px;
    lastY = py;
    redraw();
}

bool TnPotControl::leftUp(bool, bool, int, int)
{
    if (!pressed)
        return false;
    pressed = false;
    dragging = false;
    endEdit(param);
    redraw();
    return true;
}

void TnPotControl::captureLost()
{
    // Losing the capture ends the edit like a release; after a normal release pressed is already
    // false and nothing happens twice.
    leftUp(false, false, 0, 0);
}

// ---- Switch -----------------------------------------------------------------------------------

bool TnSwitchControl::leftDown(bool shift, bool control, int, int)
{
    pressed = true;
    double value;
    if (resetClick(shift, control))
    {
        beginEdit(param);
        automate(param);
        value = defaultValue(param);
    }
    else
    {
        // The toggle looks at the quantised value, so a stored value between the two ends counts
        // as whichever state it quantises to.
        value = quantised(param) >= 0.5 ? 0.0 : 1.0;
        beginEdit(param);
        // The host hears the old value first, then the new one after setValue.
        automate(param);
    }
    setValue(param, value);
    automate(param);
    redraw();
    return true;
}

bool TnSwitchControl::leftUp(bool, bool, int, int)
{
    if (!pressed)
        return false;
    pressed = false;
    endEdit(param);
    redraw();
    return true;
}

// ---- Radio ------------------------------------------------------------------------------------

TnRadioControl::TnRadioControl(const TnPlacement& p, int index, int pos, int last)
    : TnInputCheck(p), param(index), position(pos), lastPosition(last)
{
    // The range 0..1 is split into last + 1 equal slices and a click stores the middle of one.
    // With last = 2 and pos = 1, span is 6, the value 3/6 = 0.5 and the slice 2/6 up to 4/6.
    const double span = 2.0 * last + 2.0;
    positionValue = (2.0 * pos + 1.0) / span;
    lower = 2.0 * pos / span;
    upper = (2.0 * pos + 2.0) / span;
}

bool TnRadioControl::leftDown(bool shift, bool control, int, int)
{
    pressed = true;
    beginEdit(param);
    automate(param);
    setValue(param, resetClick(shift, control) ? defaultValue(param) : positionValue);
    automate(param);
    redraw();
    return true;
}

bool TnRadioControl::leftUp(bool, bool, int, int)
{
    if (!pressed)
        return false;
    pressed = false;
    endEdit(param);
    redraw();
    return true;
}

bool TnRadioControl::isSelected() const
{
    const double v = quantised(param);
    // Slices exclude their upper end so that neighbours never both match; the last slice must also
    // take 1.0, or a full value would select nothing.
    return (v >= lower && v < upper) || (v == 1.0 && upper == 1.0);
}

// ---- Momentary button -------------------------------------------------------------------------

bool TnButtonControl::leftDown(bool, bool, int, int)
{
    pressed = true;
    automate(param);
    setValue(param, 1.0);
    automate(param);
    redraw();
    return true;
}

bool TnButtonControl::leftUp(bool, bool, int, int)
{
    if (!pressed)
        return false;
    pressed = false;
    // The host gets 1 and then 0, mirroring the pair sent on the press.
    automate(param);
    setValue(param, 0.0);
    automate(param);
    redraw();
    return true;
}

void TnButtonControl::captureLost()
{
    // A normal release has cleared pressed already, so the capture loss that follows it sends
    // nothing more; otherwise the value would stay at 1.
    if (!pressed)
        return;
    automate(param);
    setValue(param, 0.0);
    automate(param);
    pressed = false;
    redraw();
}

// ---- Page selection ---------------------------------------------------------------------------

bool TnPageSelControl::leftDown(bool, bool, int, int)
{
    pressed = true;
    view->showPage(target);
    // invalidate only raises the flag; the release asks the view for the repaint.
    invalidate();
    return true;
}

bool TnPageSelControl::leftUp(bool, bool, int, int)
{
    if (!pressed)
        return false;
    pressed = false;
    invalidate();
    view->requestRepaint();
    return true;
}

// ---- Command ----------------------------------------------------------------------------------

bool TnCommandControl::leftDown(bool shift, bool control, int, int)
{
    pressed = true;
    pressShift = shift;
    pressControl = control;
    redraw();
    return true;
}

bool TnCommandControl::leftUp(bool, bool, int, int)
{
    if (!pressed)
        return false;
    // The state is cleared before the command runs: a command may run a modal dialog.
    pressed = pressShift = pressControl = false;
    redraw();
    effect->runCommand(command);
    return true;
}

void TnCommandControl::captureLost()
{
    // Losing the capture cancels the press: the command runs only from leftUp.
    if (!pressed)
        return;
    pressed = false;
    redraw();
}
