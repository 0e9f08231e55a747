// The framework's skin control types and the control factory.
#include "pitch/gui/TnSkinControls.h"

#include "pitch/framework/TnEffect.h"
#include "pitch/framework/TnParam.h"
#include "pitch/framework/TnTokenizer.h"
#include "pitch/framework/TnUtilities.h"
#include "pitch/gui/TnEditorWindow.h"
#include "pitch/gui/TnFontResource.h"
#include "pitch/gui/TnImageResource.h"
#include "pitch/gui/TnSkin.h"
#include "pitch/gui/TnView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>
#include <strings.h>

using namespace vorn::win32;

// Builds skin controls from script lines, then paints them and handles their mouse input.
// createControl reads a type name and its items in order, looks up parameters, sources, commands,
// images, colours and fonts by name, and gives NULL when a required one is missing. Afterwards
// needsRedraw compares the live parameter or source with what drawBody last recorded, so both must
// compute the state the same way or a control repaints for nothing or shows an old state. For the
// slider and the zoom bar, flags set in leftDown carry a gesture through mouseMove to leftUp. The
// rounding and frame helpers bound their results, so NaN or huge values still give usable pixels
// and frame numbers.
int tnRound(double v)
{
    // The negated test also catches NaN, which becomes 0; values at or below -1e9 become
    // -1000000000. Casting a double that does not fit in an int is undefined, so the limits must
    // come before the cast.
    if (!(v > -1e9))
        return v != v ? 0 : -1000000000;
    if (v > 1e9)
        return 1000000000;
    // The cast drops the fraction, so the half is added away from zero: 2.5 gives 3 and -2.5 gives
    // -3.
    return static_cast<int>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

namespace
{
// Brings a frame number into 0..frames - 1. With no frames the result is 0, because the upper
// limit is kept from falling to -1, below the lower one, which std::clamp does not allow.
int clampFrame(long long frame, int frames)
{
    return int(std::clamp<long long>(frame, 0, std::max(frames - 1, 0)));
}

// Drops the fraction toward zero, with the same limits and NaN result as tnRound. Callers that
// want rounding add 0.5 themselves.
int truncated(double v)
{
    if (!(v > -1e9))
        return v != v ? 0 : -1000000000;
    return v > 1e9 ? 1000000000 : static_cast<int>(v);
}

// Finds the point at distance d from the centre for a knob value, on a 270 degree sweep that
// leaves its gap at the bottom.
void knobPoint(double value, double cx, double cy, double d, double& px, double& py)
{
    // Value 0 gives pi/4, the lower left; 0.5 gives pi, straight up at (cx, cy - d); 1 gives
    // 7pi/4, the lower right.
    const double a = value * 1.5 * std::numbers::pi + std::numbers::pi / 4.0;
    px = cx - std::sin(a) * d;
    py = cy + std::cos(a) * d;
}
} // namespace

void tnDrawSymbol(TnCanvas& canvas, int bx, int by, int bw, int bh, bool on, TnColour cross,
                  TnColour disc)
{
    // The shorter side sets the radius, so the symbol stays round and centred: a 20 x 10 box gives
    // r = 5.
    const double cx = bx + bw / 2.0, cy = by + bh / 2.0, r = std::min(bw, bh) / 2.0;
    if (on)
        canvas.drawDisc(cx, cy, r, disc);
    else
    {
        // 0.7 is just under 1/sqrt(2), so the ends of the cross lie at about 0.99 r, within the
        // circle that the disc would fill.
        const double h = 0.7 * r;
        canvas.drawLine(cx - h, cy - h, cx + h, cy + h, cross);
        canvas.drawLine(cx - h, cy + h, cx + h, cy - h, cross);
    }
}

// ---- Knobs ------------------------------------------------------------------------------------

TnPotDot::TnPotDot(const TnPlacement& p, int index, TnColour press, double d, TnColour dot,
                   bool lineMode, const TnImageResource* background)
    : TnPotControl(p, index), pressColour(press), distance(d), dotColour(dot), line(lineMode),
      image(background)
{
}

bool TnPotDot::needsRedraw()
{
    // The tolerance ignores floating-point noise in the value; drawnValue starts at -1, outside
    // the 0..1 range of a knob, so a first drawing is due.
    return TnPotControl::needsRedraw() || std::fabs(quantised(param) - drawnValue) >= 1e-7 ||
           drawnPressed != pressed;
}

void TnPotDot::drawBody(TnCanvas& canvas)
{
    const double value = quantised(param);
    const double cx = width / 2.0, cy = height / 2.0;
    // A background image takes the place of the press disc: its frame 1 shows the press if it has
    // one, and with a single frame a press looks the same.
    if (image != nullptr)
        image->drawFrame(canvas, 0, pressed && image->frameCount() > 1 ? 1 : 0);
    else if (pressed)
        canvas.drawDisc(cx, cy, (width - 1) / 2.0, pressColour);
    double px, py;
    knobPoint(value, cx, cy, distance, px, py);
    // Line mode joins the centre to the point; otherwise a disc of radius 2 marks the point alone.
    if (line)
        canvas.drawLine(cx, cy, px, py, dotColour);
    else
        canvas.drawDisc(px, py, 2.0, dotColour);
    drawnValue = value;
    drawnPressed = pressed;
}

// Spreads the value over the frames with rounding: with 64 frames, 0.5 gives 63 * 0.5 + 0.5 = 32
// and 1.0 gives 63.5, cut to 63, the last frame.
int TnImgPot::currentState()
{
    const int frames = image->frameCount();
    return clampFrame(truncated((frames - 1) * quantised(param) + 0.5), frames);
}

bool TnImgPot::needsRedraw()
{
    return TnPotControl::needsRedraw() || currentState() != drawnFrame;
}

void TnImgPot::drawBody(TnCanvas& canvas)
{
    // The frame is stored before drawing, so the next needsRedraw compares against exactly what is
    // on screen.
    drawnFrame = currentState();
    image->drawFrame(canvas, 0, drawnFrame);
}

// ---- Switches and radios ----------------------------------------------------------------------

int TnImgSwitch::currentState()
{
    const int on = quantised(param) >= 0.5 ? 1 : 0;
    // A three-frame strip has one pressed picture for both states. A four-frame strip has two: 2
    // for pressed while off, 3 for pressed while on. Other strips do not show the press.
    if (pressed && image->frameCount() == 3)
        return 2;
    if (pressed && image->frameCount() == 4)
        return 2 + on;
    return on;
}

bool TnImgSwitch::needsRedraw()
{
    return TnSwitchControl::needsRedraw() || currentState() != drawnFrame;
}

void TnImgSwitch::drawBody(TnCanvas& canvas)
{
    drawnFrame = currentState();
    image->drawFrame(canvas, 0, drawnFrame);
}

TnHlSwitch::TnHlSwitch(const TnPlacement& p, int index, const int b[4], TnColour cross,
                       TnColour disc, TnColour press)
    : TnSwitchControl(p, index), crossColour(cross), discColour(disc), pressColour(press)
{
    std::copy(b, b + 4, box);
}

bool TnHlSwitch::needsRedraw()
{
    // Compares the on/off state instead of the raw value, so a change from 0.6 to 0.9 causes no
    // repaint.
    const int on = quantised(param) >= 0.5 ? 1 : 0;
    return TnSwitchControl::needsRedraw() || on != drawnOn || drawnPressed != pressed;
}

void TnHlSwitch::drawBody(TnCanvas& canvas)
{
    drawnOn = quantised(param) >= 0.5 ? 1 : 0;
    drawnPressed = pressed;
    tnDrawSymbol(canvas, box[0], box[1], box[2], box[3], drawnOn != 0, crossColour, discColour);
    // The blend goes on after the symbol and covers the whole control, not just the symbol box.
    if (pressed)
        canvas.fillBlend(0, 0, width, height, pressColour);
}

int TnImgRadio::currentState()
{
    const int selected = isSelected() ? 1 : 0;
    if (pressed && image->frameCount() == 3)
        return 2;
    // Same frame layout as TnImgSwitch, with the selection in place of the on state: 3 is pressed
    // while selected, 2 pressed while not.
    if (pressed && image->frameCount() == 4)
        return selected ? 3 : 2;
    return selected;
}

bool TnImgRadio::needsRedraw()
{
    return TnRadioControl::needsRedraw() || currentState() != drawnFrame;
}

void TnImgRadio::drawBody(TnCanvas& canvas)
{
    drawnFrame = currentState();
    image->drawFrame(canvas, 0, drawnFrame);
}

TnHlRadio::TnHlRadio(const TnPlacement& p, int index, int pos, int last, const int b[4],
                     TnColour cross, TnColour disc, TnColour press)
    : TnRadioControl(p, index, pos, last), crossColour(cross), discColour(disc), pressColour(press)
{
    std::copy(b, b + 4, box);
}

bool TnHlRadio::needsRedraw()
{
    return TnRadioControl::needsRedraw() || int(isSelected()) != drawnSelected ||
           drawnPressed != pressed;
}

void TnHlRadio::drawBody(TnCanvas& canvas)
{
    drawnSelected = isSelected() ? 1 : 0;
    drawnPressed = pressed;
    tnDrawSymbol(canvas, box[0], box[1], box[2], box[3], drawnSelected != 0, crossColour,
                 discColour);
    if (pressed)
        canvas.fillBlend(0, 0, width, height, pressColour);
}

// ---- Buttons, pages, commands, images, links --------------------------------------------------

int TnImgButton::currentState()
{
    // A single-frame image cannot light up, so it stays at frame 0. Otherwise a stored value of
    // 0.5 or more, or a press, lights the button.
    const bool lit = image->frameCount() > 1 && (stored(param) >= 0.5 || pressed);
    if (image->frameCount() < 3)
        return lit ? 1 : 0;
    // With three or more frames the press has its own picture and wins over the lit one; with two
    // frames both share frame 1.
    return pressed ? 2 : lit ? 1 : 0;
}

bool TnImgButton::needsRedraw()
{
    return TnButtonControl::needsRedraw() || currentState() != drawnFrame;
}

void TnImgButton::drawBody(TnCanvas& canvas)
{
    drawnFrame = currentState();
    image->drawFrame(canvas, 0, drawnFrame);
}

int TnImgPageSel::currentState()
{
    if (pressed && image->frameCount() == 3)
        return 2;
    // Frame 1 marks the selector of the page now shown, so a page change made elsewhere also
    // alters this state and triggers a redraw through needsRedraw.
    return view->currentPage() == target ? 1 : 0;
}

bool TnImgPageSel::needsRedraw()
{
    return TnPageSelControl::needsRedraw() || currentState() != drawnFrame;
}

void TnImgPageSel::drawBody(TnCanvas& canvas)
{
    drawnFrame = currentState();
    image->drawFrame(canvas, 0, drawnFrame);
}

bool TnPageSelHlt::needsRedraw()
{
    return TnPageSelControl::needsRedraw() || drawnPressed != pressed;
}

void TnPageSelHlt::drawBody(TnCanvas& canvas)
{
    drawnPressed = pressed;
    // Released, the control paints nothing of its own; it is a highlight over whatever the skin
    // shows there.
    if (pressed)
        canvas.fillBlend(0, 0, width, height, colour);
}

void TnImgCommand::drawBody(TnCanvas& canvas)
{
    // Uses frame 1 while pressed, without checking the frame count here.
    image->drawFrame(canvas, 0, pressed ? 1 : 0);
}

void TnImg::drawBody(TnCanvas& canvas)
{
    image->drawFrame(canvas, 0, 0);
}

TnUrl::TnUrl(const TnPlacement& p, const char* link, const TnImageResource* i)
    : TnInputCheck(p), target(link), image(i)
{
}

bool TnUrl::leftDown(bool, bool, int, int)
{
    // The shell picks the program registered for the link. Its result is ignored, so a link that
    // cannot be opened fails silently.
    ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return false;
}

void TnUrl::drawBody(TnCanvas& canvas)
{
    // A plain TnUrl has no image and is just a clickable area.
    if (image != nullptr)
        image->drawFrame(canvas, 0, 0);
}

// ---- Meters and peaks -------------------------------------------------------------------------

double TnBarFracMeter::currentState() const
{
    // A meter without a source reads as 0, an empty bar.
    const double v = source != nullptr ? *source : 0.0;
    // Limits the fraction to 0..1. NaN fails the test and becomes 0, which also keeps the
    // comparison in needsRedraw from staying unequal for ever.
    return v > 0.0 ? std::min(v, 1.0) : 0.0;
}

bool TnBarFracMeter::needsRedraw()
{
    return TnMeter::needsRedraw() || currentState() != drawn;
}

void TnBarFracMeter::drawBody(TnCanvas& canvas)
{
    const double f = drawn = currentState();
    // Rounds to whole pixels: a width of 50 at 0.25 gives 12.5 + 0.5 = 13. Just one of the two
    // lengths is used, depending on the direction.
    const int w = truncated(width * f + 0.5), h = truncated(height * f + 0.5);
    // The numbers come from orientationOf. Cases 2 and 4 move the start so that the bar grows from
    // the right or bottom edge; 0, an unknown word, draws nothing.
    switch (orientation)
    {
    case 1:
        canvas.fillBlend(0, 0, w, height, colour);
        break;
    case 2:
        canvas.fillBlend(width - w, 0, w, height, colour);
        break;
    case 3:
        canvas.fillBlend(0, 0, width, h, colour);
        break;
    case 4:
        canvas.fillBlend(0, height - h, width, h, colour);
        break;
    default:
        break;
    }
}

int TnImgFracMeter::currentState() const
{
    const int frames = image->frameCount();
    // No 0.5 is added here, so the last frame needs a full source: with 11 frames, 0.99 gives 9.9,
    // frame 9, and 1.0 gives frame 10. Values outside 0..1 end at the first or last frame.
    return source != nullptr ? clampFrame(truncated((frames - 1) * *source), frames) : 0;
}

bool TnImgFracMeter::needsRedraw()
{
    return TnMeter::needsRedraw() || currentState() != drawnFrame;
}

void TnImgFracMeter::drawBody(TnCanvas& canvas)
{
    drawnFrame = currentState();
    image->drawFrame(canvas, 0, drawnFrame);
}

int TnImgMeter::currentState() const
{
    // Maps an integer linearly to a frame and rounds: source 7, scale 0.5 and offset 0 give 4.0,
    // frame 4. The source must not be null; createControl makes sure of that.
    return clampFrame(truncated(*source * scale + offset + 0.5), image->frameCount());
}

bool TnImgMeter::needsRedraw()
{
    return TnMeter::needsRedraw() || currentState() != drawnFrame;
}

void TnImgMeter::drawBody(TnCanvas& canvas)
{
    drawnFrame = currentState();
    image->drawFrame(canvas, 0, drawnFrame);
}

// Runs the command and asks for a redraw at once; there is no pressed state to keep until release.
bool TnImgPeak::leftDown(bool, bool, int, int)
{
    effect->runCommand(command);
    redraw();
    return false;
}

bool TnImgPeak::needsRedraw()
{
    // Just the two states count, below 1.0 and at or above it, so level changes on one side of the
    // limit cause no repaint.
    return TnInputCheck::needsRedraw() || (*source >= 1.0 ? 1 : 0) != drawnFrame;
}

void TnImgPeak::drawBody(TnCanvas& canvas)
{
    drawnFrame = *source >= 1.0 ? 1 : 0;
    image->drawFrame(canvas, 0, drawnFrame);
}

void TnTextPeak::peakText(double value, char* buffer, std::size_t size)
{
    // Values under 1e-6 (-120 dB), negative values and NaN become 0, whose logarithm is minus
    // infinity and prints as "-Inf".
    const double v = value >= 1e-6 ? value : 0.0;
    // Amplitude to decibels: 1.0 gives "0.0", and 0.5 gives -6.02, printed as "-6.0".
    const double dB = 20.0 * std::log10(v);
    char number[64];
    if (std::isinf(dB) || std::isnan(dB))
        std::snprintf(number, sizeof number, "%s", dB > 0 ? "Inf" : "-Inf");
    else
        std::snprintf(number, sizeof number, "%.1f", dB);
    std::snprintf(buffer, size, "Peak: %s dB", number);
}

bool TnTextPeak::leftDown(bool, bool, int, int)
{
    effect->runCommand(command);
    redraw();
    return false;
}

bool TnTextPeak::needsRedraw()
{
    // Applies the same floor as drawBody, so changes below 1e-6 cause no repaint.
    const double v = *source >= 1e-6 ? *source : 0.0;
    return TnInputCheck::needsRedraw() || std::fabs(v - drawn) >= 1e-7;
}

void TnTextPeak::drawBody(TnCanvas& canvas)
{
    drawn = *source >= 1e-6 ? *source : 0.0;
    char text[64];
    peakText(drawn, text, sizeof text);
    // The second font starts strictly above 1.0, so exactly 0 dB still uses the normal one, while
    // TnImgPeak already switches at 1.0.
    canvas.drawText(text, 0, 0, width, height, drawn > 1.0 ? over : normal, 1);
}

// ---- Values and labels ------------------------------------------------------------------------

int TnValue::cursorAt(int, int)
{
    TnParam* p = effect->parameter(param);
    // Returns 3 where the parameter exists and takes typed text, otherwise 0.
    return p != nullptr && p->canSetFromText() ? 3 : 0;
}

bool TnValue::leftDown(bool, bool, int, int)
{
    // The entry field takes the place and font of this control. A view without a window cannot
    // host it, so the click then does nothing.
    if (TnEditorWindow* w = view->window())
        w->startTextEntry(x, y, width, height, font, param);
    return false;
}

bool TnValue::needsRedraw()
{
    return TnInputCheck::needsRedraw() || std::fabs(quantised(param) - drawn) >= 1e-7;
}

void TnValue::drawBody(TnCanvas& canvas)
{
    drawn = quantised(param);
    if (image != nullptr)
        image->drawFrame(canvas, 0, 0);
    // Starts out empty, so an index without a parameter draws an empty text instead of
    // uninitialised memory.
    char text[300] = {};
    // The text is made from the value held in the current program, while the redraw test uses the
    // quantised one.
    if (TnParam* p = effect->parameter(param))
        p->valueTextWithLabel(effect->programBank().field(effect->getProgram(), param), text,
                              sizeof text);
    canvas.drawText(text, 0, 0, width, height, font, 1);
}

TnLabel::TnLabel(const TnPlacement& p, int alignment, const char* text, const TnFontResource* f,
                 int intervalMs)
    : TnInputCheck(p), align(alignment), source(text), font(f), interval(intervalMs)
{
    // Text without a '$' has nothing to expand and is shown straight from source.
    if (std::strchr(source.c_str(), '$') != nullptr)
    {
        effect->expandText(buffer, sizeof buffer, source.c_str());
        expanded = true;
        // An interval of 0 means the variables are expanded once, here, and the text then stays
        // fixed.
        dynamic = interval != 0;
    }
}

bool TnLabel::needsRedraw()
{
    if (TnInputCheck::needsRedraw())
        return true;
    if (!dynamic)
        return false;
    // Unsigned subtraction stays right when the tick count wraps after about 49.7 days: from
    // 0xFFFFFFF0 to 0x10 gives 32 ms.
    const auto elapsed = static_cast<int32_t>(GetTickCount() - lastTick);
    // A gap of more than about 24.8 days turns negative as a signed number and counts as due. A
    // negative interval makes the label due at each check.
    return elapsed > interval || elapsed < 0;
}

void TnLabel::drawBody(TnCanvas& canvas)
{
    // New text would mix with the old, so the old must be wiped first. The snapshot of the
    // background has to be taken before text is painted; later it is copied back, or the view
    // repaints its background if there is none.
    if (!isDrawn())
        takeSnapshot(canvas);
    else if (snapshot)
        canvas.blit(*snapshot, 0, 0, snapshot->width, snapshot->height, 0, 0);
    else
        view->drawBackgroundUnderClip(canvas);
    // Expanding must come before drawing, as shownText() returns this buffer.
    if (dynamic)
        effect->expandText(buffer, sizeof buffer, source.c_str());
    canvas.drawText(shownText(), 0, 0, width, height, font, align);
    // The interval counts from the last drawing, whatever caused it.
    lastTick = GetTickCount();
}

// ---- Wave displays ----------------------------------------------------------------------------

bool TnWave::needsRedraw()
{
    // A missing source reads as -1, the same as the initial drawnA and drawnB, so it causes no
    // redraw.
    const double a = sourceA ? *sourceA : -1.0, b = sourceB ? *sourceB : -1.0;
    return TnInputCheck::needsRedraw() || std::fabs(a - drawnA) >= 1e-7 ||
           std::fabs(b - drawnB) >= 1e-7 || history->changeCounter() != drawnCounter;
}

// Puts the newest history entry in the rightmost column and walks back in time to the left, until
// either the columns or the entries run out. Columns without an entry are left as they are.
void TnWave::drawWave(TnCanvas& canvas, int waveHeight, double zoom)
{
    const int c = waveHeight / 2, s = c - 1, n = history->length();
    // Positive values go up from the middle. With waveHeight 100, c is 50 and s is 49: 1.0 gives
    // row 1 and -1.0 row 99 at zoom 1. tnRound's limits keep the subtraction within int, and the
    // clamp holds zoomed peaks inside the display.
    auto yOf = [&](double v) { return std::clamp(c - tnRound(s * v * zoom), 0, waveHeight); };
    const int count = std::min(width, n);
    for (int i = 0; i < count; ++i)
    {
        int k = history->writePosition() - i - 1;
        // The % operator keeps the sign, so n is added before the second one. With n = 8, write
        // position 2 and i = 3, k is -2, which becomes 6.
        k = ((k % n) + n) % n;
        double l1, u1, l2, u2;
        history->entry(k, l1, u1, l2, u2);
        const int column = width - i - 1;
        canvas.drawVLine(column, yOf(l1), yOf(u1), c1);
        // Drawn after the first range, so the second covers it where they overlap.
        canvas.drawVLine(column, yOf(l2), yOf(u2), c2);
    }
    canvas.drawHLine(c, width, c3);
    for (const double* src : {sourceA, sourceB})
    {
        // Level lines need a source in 0..1; the negated test also skips NaN.
        if (src == nullptr || !(*src >= 0.0 && *src <= 1.0))
            continue;
        const int d = tnRound(*src * zoom * s);
        // When zoomed, a level that rounds to 0 would fall on the centre line and is skipped.
        if (zoom != 1.0 && d <= 0)
            continue;
        // Mirrors the level around the centre. Rows outside are skipped, not clamped, so a level
        // zoomed out of view leaves no false line at the edge.
        for (int yy : {c - d, c + d})
            if (yy >= 0 && yy <= waveHeight)
                canvas.drawHLine(yy, width, c3);
    }
    // Stored even though a level line may have been skipped, since needsRedraw compares the raw
    // source values.
    drawnA = sourceA ? *sourceA : -1.0;
    drawnB = sourceB ? *sourceB : -1.0;
    drawnCounter = history->changeCounter();
}

void TnWave::drawBody(TnCanvas& canvas)
{
    drawWave(canvas, height, 1.0);
}

TnZoomWave::TnZoomWave(const TnPlacement& p, const TnHistory* h, const double* a, const double* b,
                       const TnColour colours[6], const TnFontResource* f)
    : TnWave(p, h, a, b, colours[0], colours[1], colours[2]), bar(colours[3]), thumb(colours[4]),
      thumbActive(colours[5]), font(f)
{
}

bool TnZoomWave::needsRedraw()
{
    const double a = sourceA ? *sourceA : -1.0, b = sourceB ? *sourceB : -1.0;
    // Uses a coarser tolerance than TnWave. The zoom and the thumb state are not compared, which
    // is why the mouse handlers call invalidate() themselves.
    return TnInputCheck::needsRedraw() || std::fabs(a - drawnA) > 0.001 ||
           std::fabs(b - drawnB) > 0.001 || history->changeCounter() != drawnCounter;
}

void TnZoomWave::drawBody(TnCanvas& canvas)
{
    // The bottom 16 rows belong to the zoom bar; the wave is centred in what is left.
    drawWave(canvas, height - 16, z);
    const int travel = width - 41;
    // Inverse of setZoomFrom: the thumb position follows the logarithm of the zoom, and the
    // divisor is practically log2(100), for the range 0.1 to 10. With width 241, travel is 200 and
    // zoom 1.0 gives offset 100, the middle.
    const int offset =
        tnRound(std::log2(10.0 * z) / std::log2(99.9999985098839) * std::max(travel, 0));
    canvas.fillBlend(0, height - 16, width, 16, bar);
    canvas.fillBlend(1 + offset, height - 15, 40, 14, dragging || reset ? thumbActive : thumb);
    // Zoom stays within 0.1..10, so the longest label, "10.00x", fits with its terminator.
    char label[8];
    std::snprintf(label, sizeof label, "%.2fx", z);
    canvas.drawText(label, 1 + offset, height - 15, 40, 14, font, 1);
}

int TnZoomWave::cursorAt(int, int py)
{
    return dragging || reset || py >= height - 16 ? 2 : 0;
}

void TnZoomWave::setZoomFrom(int px)
{
    // The thumb is 40 wide with 1 pixel before it, hence 41. At least 1 keeps a narrow control
    // from dividing by zero.
    const int travel = std::max(width - 41, 1);
    // Taking off 20, half the thumb, centres it on the pointer. With travel 200, px 20 gives 0.1,
    // px 120 gives 0.1 * 100^0.5 = 1.0 and px 220 gives 10. The clamp covers a pointer dragged
    // past the ends.
    z = std::clamp(0.1 * std::pow(100.0, double(px - 20) / travel), 0.1, 10.0);
}

bool TnZoomWave::leftDown(bool shift, bool control, int px, int py)
{
    if (py < height - 16)
        return false;
    if (resetClick(shift, control))
    {
        z = 1.0;
        // Keeps the thumb in its active colour until release, but without dragging, so that mouse
        // moves do not change the zoom that was just reset.
        reset = true;
    }
    else
    {
        setZoomFrom(px);
        dragging = true;
    }
    view->requestRepaint();
    invalidate();
    return true;
}

void TnZoomWave::mouseMove(bool, bool, int px, int)
{
    if (!dragging)
        return;
    setZoomFrom(px);
    view->requestRepaint();
    invalidate();
}

bool TnZoomWave::leftUp(bool, bool, int, int)
{
    // A release that belongs to no press on the bar is not handled.
    if (!dragging && !reset)
        return false;
    dragging = reset = false;
    view->requestRepaint();
    invalidate();
    return true;
}

// ---- Slider -----------------------------------------------------------------------------------

TnSlide::TnSlide(const TnPlacement& p, int index, const TnImageResource* t, TnColour press,
                 const int rect[4])
    : TnInputCheck(p), param(index), thumb(t), pressColour(press)
{
    std::copy(rect, rect + 4, pressRect);
}

int TnSlide::thumbPosition() const
{
    const int travel = height - thumb->frameHeight();
    // Higher values sit higher up. With height 120 and a thumb of 20, travel is 100: value 0 gives
    // 100, 0.5 gives 50 and 1 gives 100 - 99 = 1, so the top row stays free.
    return travel - truncated((travel - 1) * quantised(param) + 0.5);
}

// Tests the area of the thumb image where it stands now; the right and bottom limits are
// exclusive.
bool TnSlide::onThumb(int px, int py) const
{
    const int t = thumbPosition();
    return px >= 0 && px < thumb->frameWidth() && py >= t && py < t + thumb->frameHeight();
}

int TnSlide::cursorAt(int px, int py)
{
    return pressed || onThumb(px, py) ? 2 : 0;
}

bool TnSlide::leftDown(bool shift, bool control, int px, int py)
{
    if (!onThumb(px, py))
        return false;
    pressed = true;
    // Opens the edit that leftUp closes with endEdit; value changes of the gesture must lie
    // between the two.
    beginEdit(param);
    // A reset click sets the default and leaves dragging off, so mouse moves until release do not
    // disturb it. automate is called both before and after the change.
    if (resetClick(shift, control))
    {
        automate(param);
        setValue(param, defaultValue(param));
    }
    else
    {
        dragging = true;
        lastY = py;
    }
    automate(param);
    redraw();
    return true;
}

void TnSlide::mouseMove(bool shift, bool, int, int py)
{
    if (!dragging)
        return;
    // At least 1, so a thumb as tall as the control does not cause a division by zero.
    const int travel = std::max(height - thumb->frameHeight(), 1);
    double delta = double(lastY - py) / travel;
    // Shift gives fine control: with travel 100, moving up 5 pixels adds 0.05, or 0.005 with
    // shift.
    if (shift)
        delta *= 0.1;
    // Adds to the stored value, not the quantised one; otherwise small moves on a stepped
    // parameter would be rounded away.
    setValue(param, sanitiseNormalised(stored(param) + delta));
    automate(param);
    // The delta is taken from the last move, not from the press, so pressing or releasing shift
    // during a drag does not make the value jump.
    lastY = py;
    redraw();
}

bool TnSlide::leftUp(bool, bool, int, int)
{
    // Without this test a stray release would call endEdit with no matching beginEdit.
    if (!pressed)
        return false;
    pressed = dragging = false;
    endEdit(param);
    redraw();
    return true;
}

void TnSlide::captureLost()
{
    // Losing the capture means no release will come, so the edit is closed here. If the release
    // came first, leftUp finds pressed false and does nothing.
    leftUp(false, false, 0, 0);
}

bool TnSlide::needsRedraw()
{
    // Compares pixel positions, so value changes too small to move the thumb cause no repaint.
    return TnInputCheck::needsRedraw() || thumbPosition() != drawnPosition ||
           drawnPressed != pressed;
}

void TnSlide::drawBody(TnCanvas& canvas)
{
    drawnPosition = thumbPosition();
    drawnPressed = pressed;
    thumb->drawFrame(canvas, drawnPosition, 0);
    // The rectangle's top is relative to the thumb and moves with it; its left edge is relative to
    // the control.
    if (pressed)
        canvas.fillBlend(pressRect[0], pressRect[1] + drawnPosition, pressRect[2], pressRect[3],
                         pressColour);
}

// ---- Factory ----------------------------------------------------------------------------------

namespace
{
// Gives 1 to 4 in the order of the table, which must match the cases in TnBarFracMeter::drawBody.
// An unknown word gives 0 and still makes a meter, one that draws no bar.
int orientationOf(const char* text)
{
    static constexpr const char* kWords[] = {"LeftToRight", "RightToLeft", "TopToBottom",
                                             "BottomToTop"};
    for (int i = 0; i < 4; ++i)
        if (strcasecmp(text, kWords[i]) == 0)
            return i + 1;
    return 0;
}

// Looks at the first letter alone; an empty text or another letter gives 0.
int alignmentOf(const char* text)
{
    if (text[0] == 'C' || text[0] == 'c')
        return 1;
    if (text[0] == 'R' || text[0] == 'r')
        return 2;
    return 0;
}

// Returns NULL when memory runs out, which the caller sees just like a bad skin line. The new
// control is handed over as a raw pointer.
template <typename T, typename... Args> TnInputCheck* make(Args&&... args)
{
    return new (std::nothrow) T(std::forward<Args>(args)...);
}
} // namespace

TnInputCheck* TnSkinFactory::createControl(const TnPlacement& p, TnTokenizer& line)
{
    // The pointer must stay valid while later items are read, since the TnImgPot branch compares
    // it again after reading two more.
    const char* type = line.nextItem();
    // Items left after the type name. Each reader below takes the next one, so reads stand in the
    // order of the script line and in separate statements, because C++ does not fix the order in
    // which function arguments are evaluated.
    const int left = line.count() - line.cursor();
    // Without an effect this gives -1 and reads nothing; the branches that use it refuse a
    // negative index.
    auto param = [&] { return fx != nullptr ? fx->findParameter(line.nextItem()) : -1; };
    auto image = [&] { return findImage(line.nextItem()); };
    // Leaves c unchanged and returns false when the colour is missing.
    auto colour = [&](TnColour& c)
    {
        const TnColourResource* r = findColour(line.nextItem());
        if (r != nullptr)
            c = r->colour();
        return r != nullptr;
    };
    auto font = [&] { return findFont(line.nextItem()); };
    auto number = [&] { return line.nextNumber(); };
    // The limit keeps later coordinate sums well inside int.
    auto integer = [&] { return int(std::clamp<long>(line.nextInt(), -1000000, 1000000)); };
    // needs is a minimum: extra items are ignored, while a line with too few matches no branch and
    // ends in NULL.
    auto is = [&](const char* name, int needs)
    { return strcasecmp(type, name) == 0 && left >= needs; };

    if (is("TnBarFracMeter", 3))
    {
        const double* s = findDoubleSource(line.nextItem());
        const int o = orientationOf(line.nextItem());
        TnColour c;
        const bool ok = colour(c);
        return s && ok ? make<TnBarFracMeter>(p, s, o, c) : nullptr;
    }
    if (is("TnPotDot", 4) || is("TnPotLine", 4))
    {
        const bool lineMode = strcasecmp(type, "TnPotLine") == 0;
        const int index = param();
        TnColour press, dot;
        const bool okPress = colour(press);
        const double d = number();
        const bool okDot = colour(dot);
        // A dot needs a positive distance, but a line may have zero or a negative one, which
        // points it the opposite way. NaN and infinity are refused for both.
        if (index < 0 || !okPress || !okDot || (!lineMode && !(d > 0.0)) || !std::isfinite(d))
            return nullptr;
        return make<TnPotDot>(p, index, press, d, dot, lineMode);
    }
    if (is("TnBgPotDot", 4))
    {
        const int index = param();
        const TnImageResource* img = image();
        const double d = number();
        TnColour dot;
        const bool okDot = colour(dot);
        if (index < 0 || img == nullptr || !okDot || !(d > 0.0) || !std::isfinite(d))
            return nullptr;
        // The press colour can stay a default, because drawBody does not use it when there is an
        // image.
        return make<TnPotDot>(p, index, TnColour{}, d, dot, false, img);
    }
    if (is("TnTextPeak", 4))
    {
        const double* s = findDoubleSource(line.nextItem());
        const int command = findCommand(line.nextItem());
        const TnFontResource* normal = font();
        const TnFontResource* over = font();
        return s && command >= 0 && normal && over ? make<TnTextPeak>(p, s, command, normal, over)
                                                   : nullptr;
    }
    if (is("TnUrl", 1))
        return make<TnUrl>(p, line.nextItem());
    if (is("TnImgUrl", 2))
    {
        const TnImageResource* img = image();
        const char* link = line.nextItem();
        return img ? make<TnUrl>(p, link, img) : nullptr;
    }
    if (is("TnImgCommand", 2))
    {
        const int command = findCommand(line.nextItem());
        const TnImageResource* img = image();
        return command >= 0 && img ? make<TnImgCommand>(p, command, img) : nullptr;
    }
    if (is("TnImgFracMeter", 2))
    {
        const double* s = findDoubleSource(line.nextItem());
        const TnImageResource* img = image();
        return s && img ? make<TnImgFracMeter>(p, s, img) : nullptr;
    }
    if (is("TnImgMeter", 4))
    {
        const int32_t* s = findInt32Source(line.nextItem());
        const double scale = number(), offset = number();
        const TnImageResource* img = image();
        return s && scale > 0.0 && std::isfinite(scale) && std::isfinite(offset) && img
                   ? make<TnImgMeter>(p, s, scale, offset, img)
                   : nullptr;
    }
    if (is("TnImgPot", 2) || is("TnImgButton", 2) || is("TnImgSwitch", 2))
    {
        const int index = param();
        const TnImageResource* img = image();
        if (index < 0 || img == nullptr)
            return nullptr;
        if (strcasecmp(type, "TnImgPot") == 0)
            return make<TnImgPot>(p, index, img);
        if (strcasecmp(type, "TnImgButton") == 0)
            return make<TnImgButton>(p, index, img);
        return make<TnImgSwitch>(p, index, img);
    }
    if (is("TnImgPageSel", 2))
    {
        const TnImageResource* img = image();
        const int pageNumber = integer();
        return img && pageNumber > 0 ? make<TnImgPageSel>(p, img, pageNumber) : nullptr;
    }
    if (is("TnImgRadio", 4))
    {
        const int index = param();
        const int pos = integer(), last = integer();
        const TnImageResource* img = image();
        // Positions count from 0 to last inclusive.
        return index >= 0 && pos >= 0 && pos <= last && img
                   ? make<TnImgRadio>(p, index, pos, last, img)
                   : nullptr;
    }
    if (is("TnImgPeak", 3))
    {
        const double* s = findDoubleSource(line.nextItem());
        const int command = findCommand(line.nextItem());
        const TnImageResource* img = image();
        return s && command >= 0 && img ? make<TnImgPeak>(p, s, command, img) : nullptr;
    }
    if (is("TnImg", 1))
    {
        const TnImageResource* img = image();
        return img ? make<TnImg>(p, img) : nullptr;
    }
    if (is("TnLabel", 4))
    {
        const int align = alignmentOf(line.nextItem());
        const char* text = line.nextItem();
        const TnFontResource* f = font();
        const int interval = integer();
        return f ? make<TnLabel>(p, align, text, f, interval) : nullptr;
    }
    if (is("TnValue", 2))
    {
        const int index = param();
        const TnFontResource* f = font();
        return index >= 0 && f ? make<TnValue>(p, index, f) : nullptr;
    }
    if (is("TnBgValue", 3))
    {
        const int index = param();
        const TnImageResource* img = image();
        const TnFontResource* f = font();
        return index >= 0 && img && f ? make<TnValue>(p, index, f, img) : nullptr;
    }
    if (is("TnPageSelHlt", 2))
    {
        const int pageNumber = integer();
        TnColour c;
        const bool ok = colour(c);
        return pageNumber > 0 && ok ? make<TnPageSelHlt>(p, pageNumber, c) : nullptr;
    }
    // Ten items are a history, two sources, six colours and a font; the plain wave needs the first
    // six of them.
    if (is("TnZoomWave", 10) || is("TnWave", 6))
    {
        const bool zoom = strcasecmp(type, "TnZoomWave") == 0;
        const TnHistory* h = findHistorySource(line.nextItem());
        const double* a = findDoubleSource(line.nextItem());
        const double* b = findDoubleSource(line.nextItem());
        TnColour colours[6];
        bool ok = true;
        // colour() stands before && so that it still runs after a failure and the cursor keeps
        // moving item by item.
        for (int i = 0; i < (zoom ? 6 : 3); ++i)
            ok = colour(colours[i]) && ok;
        const TnFontResource* f = zoom ? font() : nullptr;
        // An empty history is refused. Missing level sources a and b are accepted and just leave
        // out their lines.
        if (h == nullptr || h->length() <= 0 || !ok || (zoom && f == nullptr))
            return nullptr;
        if (zoom)
            return make<TnZoomWave>(p, h, a, b, colours, f);
        return make<TnWave>(p, h, a, b, colours[0], colours[1], colours[2]);
    }
    if (is("TnHlSwitch", 8) || is("TnHlRadio", 10))
    {
        const bool radio = strcasecmp(type, "TnHlRadio") == 0;
        const int index = param();
        int pos = 0, last = 0;
        // The radio has two more items between the parameter and the box, so they must be read
        // here or the box would take their values.
        if (radio)
        {
            pos = integer();
            last = integer();
        }
        int box[4];
        for (int& v : box)
            v = integer();
        TnColour cross, disc, press;
        const bool okCross = colour(cross);
        const bool okDisc = colour(disc);
        const bool okPress = colour(press);
        if (index < 0 || !okCross || !okDisc || !okPress)
            return nullptr;
        if (radio)
            return pos >= 0 && pos <= last
                       ? make<TnHlRadio>(p, index, pos, last, box, cross, disc, press)
                       : nullptr;
        return make<TnHlSwitch>(p, index, box, cross, disc, press);
    }
    if (is("TnSlide", 7))
    {
        const int index = param();
        const TnImageResource* img = image();
        TnColour press;
        const bool ok = colour(press);
        int rect[4];
        for (int& v : rect)
            v = integer();
        return index >= 0 && img && ok ? make<TnSlide>(p, index, img, press, rect) : nullptr;
    }
    return nullptr;
}
