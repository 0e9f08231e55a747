// Note buttons and the pitch graph.
#include "pitch/effect/TonrakControls.h"

#include "pitch/effect/TonrakEffect.h"
#include "pitch/gui/TnSkinControls.h"
#include "pitch/gui/TnView.h"

#include <algorithm>
#include <cmath>

// Shows the correction state in the editor: buttons that toggle a note's parameter or mirror held
// MIDI notes, and a graph of detected and corrected pitch over the target lanes. The button base
// class handles mouse and state, while its two derived classes paint. Each drawBody records what
// it painted, and needsRedraw compares that with the present state. The graph takes its lanes from
// the engine's target table and its traces from the pitch history, and maps both to rows through
// rowOf.
TonrakNoteButton::TonrakNoteButton(const TnPlacement& p, TonrakEffect& owner, int n)
    : TnInputCheck(p), tonrak(owner), param(TonrakEffect::kNote00 + n), note(n)
{
}

bool TonrakNoteButton::midiMode() const
{
    return tonrak.getParamPlain(TonrakEffect::kMidiMode) >= 0.5;
}

bool TonrakNoteButton::isLit() const
{
    if (midiMode())
        return tonrak.engine().heldCount(note) > 0;
    return tonrak.getParamQuantised(param) >= 0.5;
}

int TonrakNoteButton::cursorAt(int, int)
{
    return midiMode() ? 0 : 2;
}

bool TonrakNoteButton::leftDown(bool shift, bool control, int, int)
{
    // In MIDI mode the button mirrors held notes, so a click must not change the parameter behind
    // it.
    if (midiMode())
        return false;
    if (resetClick(shift, control))
    {
        setValue(param, defaultValue(param));
        invalidate();
        return false;
    }
    pressed = true;
    const double v = quantised(param);
    beginEdit(param);
    // The old value is automated before the change and the new one after it, both inside one edit.
    automate(param);
    setValue(param, v >= 0.5 ? 0.0 : 1.0);
    automate(param);
    endEdit(param);
    view->requestRepaint();
    invalidate();
    return true;
}

bool TonrakNoteButton::leftUp(bool, bool, int, int)
{
    if (!pressed)
        return false;
    pressed = false;
    invalidate();
    view->requestRepaint();
    return true;
}

bool TonrakNoteButton::needsRedraw()
{
    return TnInputCheck::needsRedraw() || int(isLit()) != drawnLit || drawnPressed != pressed;
}

TnHlNoteBtn::TnHlNoteBtn(const TnPlacement& p, TonrakEffect& owner, int n, const int b[4],
                         TnColour cross, TnColour disc, TnColour press)
    : TonrakNoteButton(p, owner, n), crossColour(cross), discColour(disc), pressColour(press)
{
    std::copy(b, b + 4, box);
}

void TnHlNoteBtn::drawBody(TnCanvas& canvas)
{
    // One reading of isLit serves both the drawing and needsRedraw, since a held count can change
    // on the audio thread meanwhile.
    drawnLit = isLit() ? 1 : 0;
    drawnPressed = pressed;
    tnDrawSymbol(canvas, box[0], box[1], box[2], box[3], drawnLit != 0, crossColour, discColour);
    if (pressed)
        canvas.fillBlend(0, 0, width, height, pressColour);
}

TnDefNoteBtn::TnDefNoteBtn(const TnPlacement& p, TonrakEffect& owner, int n, TnColour frame,
                           TnColour off, TnColour on, TnColour press)
    : TonrakNoteButton(p, owner, n), frameColour(frame), offColour(off), onColour(on),
      pressColour(press)
{
}

void TnDefNoteBtn::drawBody(TnCanvas& canvas)
{
    drawnLit = isLit() ? 1 : 0;
    drawnPressed = pressed;
    canvas.fillBlend(0, 0, width, height, frameColour);
    // The inset leaves a frame of 2 pixels; pressed wins over lit.
    canvas.fillBlend(2, 2, width - 4, height - 4,
                     pressed    ? pressColour
                     : drawnLit ? onColour
                                : offColour);
}

// ---- Pitch graph ------------------------------------------------------------------------------

TonrakGraph::TonrakGraph(const TnPlacement& p, TonrakEffect& owner, const TnColour c[5])
    : TnInputCheck(p), tonrak(owner), background(c[0]), lanes(c[1]), edges(c[2]), detected(c[3]),
      corrected(c[4])
{
}

int TonrakGraph::rowOf(double c, int h)
{
    if (c < 0.0 || !std::isfinite(c))
        return -1;
    // The circle is cut at 2.5, between B and C, so C lies at the bottom and B at the top. With h
    // = 120, A (0) gives u = 9.5 and row 24.
    double u = c - 2.5;
    if (u < 0.0)
        u += 12.0;
    return tnRound((h - 1) - u / 12.0 * h);
}

bool TonrakGraph::needsRedraw()
{
    return TnInputCheck::needsRedraw() || tonrak.engine().history().pointsWritten() != drawnCounter;
}

namespace
{
double wrapClass(double c)
{
    // fmod keeps the sign, so -0.5 needs the added 12 to become 11.5.
    c = std::fmod(c, 12.0);
    return c < 0.0 ? c + 12.0 : c;
}
} // namespace

void TonrakGraph::drawBody(TnCanvas& canvas)
{
    const int h = height, w = width;
    drawnCounter = tonrak.engine().history().pointsWritten();
    canvas.fillBlend(0, 0, w, h, background);
    const PitchEngine& engine = tonrak.engine();
    const int count = engine.targetCount();
    if (count > 1)
    {
        // Lane i runs from the boundary of entry i - 1 up to its own, so the loop starts at 1.
        for (int i = 1; i < count; ++i)
        {
            if (engine.targetValue(i) == PitchEngine::kNoCorrection)
                continue;
            const int lower = rowOf(wrapClass(engine.targetBoundary(i - 1)), h);
            const int upper = rowOf(wrapClass(engine.targetBoundary(i)), h);
            if (upper < lower)
                canvas.fillBlend(0, upper, w, lower - upper, lanes);
            else
            {
                // The lane crosses the cut in rowOf and is filled in two parts: boundaries 2 and 3
                // with h = 120 give rows 4 and 114, so the fills cover 0 to 3 and 114 to 119.
                canvas.fillBlend(0, 0, w, lower, lanes);
                canvas.fillBlend(0, upper, w, h - upper, lanes);
            }
        }
        for (int i = 0; i < count; ++i)
        {
            const int row = rowOf(wrapClass(engine.targetBoundary(i)), h);
            if (row >= 0 && row < h)
                canvas.drawHLine(row, w, edges);
        }
    }
    drawTrace(canvas, false, detected);
    drawTrace(canvas, true, corrected);
}

void TonrakGraph::drawTrace(TnCanvas& canvas, bool useCorrected, TnColour colour)
{
    const PitchHistory& history = tonrak.engine().history();
    const int h = height;
    auto at = [&](int n)
    { return useCorrected ? history.correctedAgo(n) : history.detectedAgo(n); };
    // The loop also reads the point at i + 1. This limit keeps it at 179 or below; 180 would wrap
    // round to the newest point.
    const int last = std::min(width, PitchHistory::kPoints - 1);
    for (int i = 1; i < last; ++i)
    {
        const double p = at(i);
        const int yp = rowOf(p, h);
        if (p == -1.0 || yp < 0)
            continue;
        // Joining to the older neighbour makes the line continuous; the newer one serves where the
        // trace starts again after a gap.
        const int older = rowOf(at(i + 1), h), newer = rowOf(at(i - 1), h);
        int start = yp, end = yp;
        if (older >= 0)
        {
            start = std::min(yp, older);
            end = std::max(yp, older);
        }
        else if (newer >= 0)
        {
            start = std::min(yp, newer);
            end = std::max(yp, newer);
        }
        start -= 1;
        end += 1;
        // Widening past an edge wraps to the opposite one: a lone point in row 0 of 120 gives -1
        // and 1, then 119 and 1, which the swap puts in order.
        if (start < 0)
            start += h;
        if (end >= h)
            end -= h;
        if (start > end)
            std::swap(start, end);
        const int column = width - i - 1;
        // A span of half the height or more counts as a step across the octave cut and is drawn
        // outwards to both edges: 4 and 116 of 120 give 0 to 4 and 116 to 120 instead of a line
        // through the whole graph.
        if (end - start >= h / 2)
        {
            canvas.drawVLine(column, 0, start, colour);
            canvas.drawVLine(column, end, h, colour);
        }
        else
            canvas.drawVLine(column, start, end, colour);
    }
}
