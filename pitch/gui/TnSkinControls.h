// The framework's skin control types, built by TnSkinFactory::createControl from skin lines.
#pragma once

#include "pitch/framework/TnString.h"
#include "pitch/gui/TnCanvas.h"
#include "pitch/gui/TnInputCheck.h"

#include <cstdint>

// Declares the controls a skin can contain, as thin layers over shared bases for knobs, switches,
// radios, buttons, page selectors and commands. Most pair needsRedraw with drawBody through
// drawn... members: drawBody records what it painted, and needsRedraw reports a difference from
// the live state. Parameters are held by index, while value sources, images and fonts are plain
// pointers that no class here deletes, so they must outlive the control. The starting values of
// the drawn... members mostly lie outside the normal range, so that the first check finds a
// change.
class TnFontResource;
class TnHistory;
class TnImageResource;

// round half away from zero, range-safe.
int tnRound(double v);

// Knob drawn by code: a dot or line shows the value, with a press disc or an optional image behind
// it.
class TnPotDot : public TnPotControl
{
public:
    // lineMode: a line of length `distance` instead of the dot (TnPotLine).
    TnPotDot(const TnPlacement& p, int index, TnColour press, double distance, TnColour dot,
             bool lineMode = false, const TnImageResource* background = nullptr);
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    TnColour pressColour;
    // From the centre of the control to the dot, or to the end of the line, in pixels.
    double distance;
    TnColour dotColour;
    bool line;
    // May be null; then a press is shown by a disc in pressColour.
    const TnImageResource* image;
    double drawnValue = -1.0;
    bool drawnPressed = false;
};

// Image knob, switch, radio, button and page selector: a frame of an image strip.
class TnImgPot : public TnPotControl
{
public:
    TnImgPot(const TnPlacement& p, int index, const TnImageResource* newImage)
        : TnPotControl(p, index), image(newImage)
    {
    }
    // Frame for the present value, limited to the frames of the image.
    int currentState();
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    const TnImageResource* image;
    // No real frame has number -1, so the first comparison with currentState() differs.
    int drawnFrame = -1;
};

// On/off switch whose strip may also hold one pressed frame (3 frames) or one for each state (4
// frames).
class TnImgSwitch : public TnSwitchControl
{
public:
    TnImgSwitch(const TnPlacement& p, int index, const TnImageResource* newImage)
        : TnSwitchControl(p, index), image(newImage)
    {
    }
    int currentState();
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    const TnImageResource* image;
    int drawnFrame = -1;
};

// A disc when on, a cross when off, in a symbol box; a blend while pressed.
void tnDrawSymbol(TnCanvas& canvas, int bx, int by, int bw, int bh, bool on, TnColour cross,
                  TnColour disc);

// Switch without an image: tnDrawSymbol paints the state and a blend over the whole control shows
// the press.
class TnHlSwitch : public TnSwitchControl
{
public:
    TnHlSwitch(const TnPlacement& p, int index, const int box[4], TnColour cross, TnColour disc,
               TnColour press);
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    // Left, top, width and height of the symbol, relative to the control.
    int box[4];
    TnColour crossColour, discColour, pressColour;
    // Holds 0 or 1 after a drawing; -1 means not drawn yet.
    int drawnOn = -1;
    bool drawnPressed = false;
};

// One choice of a radio group, at position pos of 0..last, with the same strip layouts as
// TnImgSwitch.
class TnImgRadio : public TnRadioControl
{
public:
    TnImgRadio(const TnPlacement& p, int index, int pos, int last, const TnImageResource* newImage)
        : TnRadioControl(p, index, pos, last), image(newImage)
    {
    }
    int currentState();
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    const TnImageResource* image;
    int drawnFrame = -1;
};

// The radio counterpart of TnHlSwitch, where the disc marks the selected position.
class TnHlRadio : public TnRadioControl
{
public:
    TnHlRadio(const TnPlacement& p, int index, int pos, int last, const int box[4], TnColour cross,
              TnColour disc, TnColour press);
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    int box[4];
    TnColour crossColour, discColour, pressColour;
    int drawnSelected = -1;
    bool drawnPressed = false;
};

// Button that lights up while pressed or while its stored value is at least 0.5; a third frame
// gives the press its own look.
class TnImgButton : public TnButtonControl
{
public:
    TnImgButton(const TnPlacement& p, int index, const TnImageResource* newImage)
        : TnButtonControl(p, index), image(newImage)
    {
    }
    int currentState();
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    const TnImageResource* image;
    int drawnFrame = -1;
};

// Jumps to a page and shows frame 1 while that page is current, so it also reacts to page changes
// made by other means.
class TnImgPageSel : public TnPageSelControl
{
public:
    TnImgPageSel(const TnPlacement& p, const TnImageResource* newImage, int pageNumber)
        : TnPageSelControl(p, pageNumber), image(newImage)
    {
    }
    int currentState();
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    const TnImageResource* image;
    int drawnFrame = -1;
};

// Page selector without a picture: it paints a colour blend while pressed and nothing otherwise.
class TnPageSelHlt : public TnPageSelControl
{
public:
    TnPageSelHlt(const TnPlacement& p, int pageNumber, TnColour c)
        : TnPageSelControl(p, pageNumber), colour(c)
    {
    }
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    TnColour colour;
    bool drawnPressed = false;
};

// Command button that shows frame 1 while pressed. It adds no needsRedraw of its own and relies on
// the one it inherits.
class TnImgCommand : public TnCommandControl
{
public:
    TnImgCommand(const TnPlacement& p, int commandIndex, const TnImageResource* newImage)
        : TnCommandControl(p, commandIndex), image(newImage)
    {
    }
    void drawBody(TnCanvas& canvas) override;
    bool isPressed() const { return pressed; }

private:
    const TnImageResource* image;
};

// Frame 0 of an image.
class TnImg : public TnInputCheck
{
public:
    TnImg(const TnPlacement& p, const TnImageResource* newImage) : TnInputCheck(p), image(newImage)
    {
    }
    void drawBody(TnCanvas& canvas) override;

private:
    const TnImageResource* image;
};

// A link opened with the system's open action; TnImgUrl also shows frame 0 of an image.
class TnUrl : public TnInputCheck
{
public:
    TnUrl(const TnPlacement& p, const char* link, const TnImageResource* image = nullptr);
    int cursorAt(int, int) override { return 2; }
    bool leftDown(bool shift, bool control, int x, int y) override;
    void drawBody(TnCanvas& canvas) override;

private:
    TnString target;
    // Null for a plain TnUrl, which then draws nothing.
    const TnImageResource* image;
};

// Plain meter base of the meters.
class TnMeter : public TnInputCheck
{
public:
    using TnInputCheck::TnInputCheck;
};

// Bar that fills a fraction of the control, from the side given by orientation.
class TnBarFracMeter : public TnMeter
{
public:
    TnBarFracMeter(const TnPlacement& p, const double* newSource, int newOrientation, TnColour c)
        : TnMeter(p), source(newSource), orientation(newOrientation), colour(c)
    {
    }
    const char* getClassName() const override { return "TnBarFracMeter"; }
    // The source limited to 0..1; a null source or NaN gives 0.
    double currentState() const;
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    const double* source;
    // 1 left to right, 2 right to left, 3 top to bottom, 4 bottom to top; another value draws no
    // bar.
    int orientation;
    TnColour colour;
    double drawn = -1.0;
};

class TnImgFracMeter : public TnMeter
{
public:
    TnImgFracMeter(const TnPlacement& p, const double* newSource, const TnImageResource* newImage)
        : TnMeter(p), source(newSource), image(newImage)
    {
    }
    // Accepts a null source, which gives frame 0.
    int currentState() const;
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    const double* source;
    const TnImageResource* image;
    int drawnFrame = -1;
};

// Picks a frame from an integer source as source * scale + offset, rounded and limited to the
// strip.
class TnImgMeter : public TnMeter
{
public:
    TnImgMeter(const TnPlacement& p, const int32_t* newSource, double newScale, double newOffset,
               const TnImageResource* newImage)
        : TnMeter(p), source(newSource), scale(newScale), offset(newOffset), image(newImage)
    {
    }
    int currentState() const;
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    // Read without a null check, so it must point to a live value for as long as the control
    // exists.
    const int32_t* source;
    double scale, offset;
    const TnImageResource* image;
    int drawnFrame = -1;
};

// Peak displays: a click runs the command.
class TnImgPeak : public TnInputCheck
{
public:
    TnImgPeak(const TnPlacement& p, const double* newSource, int newCommand,
              const TnImageResource* newImage)
        : TnInputCheck(p), source(newSource), command(newCommand), image(newImage)
    {
    }
    int cursorAt(int, int) override { return 2; }
    bool leftDown(bool shift, bool control, int x, int y) override;
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    const double* source;
    int command;
    const TnImageResource* image;
    // 1 when the source was at or above 1.0 at the last drawing, otherwise 0.
    int drawnFrame = -1;
};

// Shows the peak as text in decibels, and in a second font once it goes above 1.0, that is 0 dB.
class TnTextPeak : public TnInputCheck
{
public:
    TnTextPeak(const TnPlacement& p, const double* newSource, int newCommand,
               const TnFontResource* newNormal, const TnFontResource* newOver)
        : TnInputCheck(p), source(newSource), command(newCommand), normal(newNormal), over(newOver)
    {
    }
    int cursorAt(int, int) override { return 2; }
    bool leftDown(bool shift, bool control, int x, int y) override;
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;
    // "Peak: <dB> dB" for a source value.
    static void peakText(double value, char* buffer, std::size_t size);

private:
    const double* source;
    int command;
    const TnFontResource* normal;
    const TnFontResource* over;
    // Last source value shown, with anything under 1e-6 stored as 0, so -1 cannot match a live
    // one.
    double drawn = -1.0;
};

// A parameter's value text with its label; a click opens the text entry.
class TnValue : public TnInputCheck
{
public:
    TnValue(const TnPlacement& p, int index, const TnFontResource* newFont,
            const TnImageResource* newImage = nullptr)
        : TnInputCheck(p), param(index), font(newFont), image(newImage)
    {
    }
    int cursorAt(int, int) override;
    bool leftDown(bool shift, bool control, int x, int y) override;
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    int param;
    const TnFontResource* font;
    // Optional background, drawn before the text; null for TnValue and set for TnBgValue.
    const TnImageResource* image;
    double drawn = -1.0;
};

// A text, optionally with ${} variables expanded (again at every drawing when dynamic).
class TnLabel : public TnInputCheck
{
public:
    TnLabel(const TnPlacement& p, int alignment, const char* text, const TnFontResource* font,
            int intervalMs);
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;
    const char* shownText() const { return expanded ? buffer : source.c_str(); }
    int alignment() const { return align; }

private:
    int align;
    TnString source;
    const TnFontResource* font;
    // Milliseconds between refreshes of an expanded text; 0 expands it once at construction.
    int interval;
    // Selects buffer over source in shownText(); set when the text contains a '$'.
    bool expanded = false;
    bool dynamic = false;
    char buffer[384] = {};
    // Tick count at the last drawing, from which needsRedraw measures the interval.
    uint32_t lastTick = 0;
};

// Scrolling display of two value ranges per column, with the newest entry at the right and
// optional level lines for two sources.
class TnWave : public TnInputCheck
{
public:
    TnWave(const TnPlacement& p, const TnHistory* newHistory, const double* a, const double* b,
           TnColour newC1, TnColour newC2, TnColour newC3)
        : TnInputCheck(p), history(newHistory), sourceA(a), sourceB(b), c1(newC1), c2(newC2),
          c3(newC3)
    {
    }
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

protected:
    // Shared with TnZoomWave, which passes a smaller height and its zoom factor. Also records
    // drawnA, drawnB and drawnCounter.
    void drawWave(TnCanvas& canvas, int waveHeight, double zoom);
    const TnHistory* history;
    // Either source may be null, which leaves out its pair of level lines.
    const double* sourceA;
    const double* sourceB;
    // First range, second range, and the centre and level lines.
    TnColour c1, c2, c3;
    double drawnA = -1.0, drawnB = -1.0;
    // Change counter of the history at the last drawing; a different one means new entries.
    unsigned drawnCounter = 0;
};

// Wave with a 16 pixel bar at the bottom whose thumb sets the vertical zoom.
class TnZoomWave : public TnWave
{
public:
    TnZoomWave(const TnPlacement& p, const TnHistory* history, const double* a, const double* b,
               const TnColour colours[6], const TnFontResource* font);
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;
    int cursorAt(int x, int y) override;
    bool leftDown(bool shift, bool control, int x, int y) override;
    void mouseMove(bool shift, bool control, int x, int y) override;
    bool leftUp(bool shift, bool control, int x, int y) override;
    double zoom() const { return z; }

private:
    // Turns a pointer position into a zoom on a logarithmic scale, so equal distances multiply the
    // zoom by equal factors.
    void setZoomFrom(int x);
    TnColour bar, thumb, thumbActive;
    const TnFontResource* font;
    // Vertical zoom, kept within 0.1..10.
    double z = 1.0;
    bool dragging = false;
    // Set from a reset click until release: the thumb looks active but does not follow the mouse.
    bool reset = false;
};

// Vertical slider: a thumb image dragged up and down.
class TnSlide : public TnInputCheck
{
public:
    TnSlide(const TnPlacement& p, int index, const TnImageResource* thumb, TnColour press,
            const int pressRect[4]);
    // Top row of the thumb: the largest value is near the top, and value 0 rests at the bottom.
    int thumbPosition() const;
    int cursorAt(int x, int y) override;
    bool leftDown(bool shift, bool control, int x, int y) override;
    void mouseMove(bool shift, bool control, int x, int y) override;
    bool leftUp(bool shift, bool control, int x, int y) override;
    void captureLost() override;
    bool needsRedraw() override;
    void drawBody(TnCanvas& canvas) override;

private:
    bool onThumb(int x, int y) const;
    int param;
    const TnImageResource* thumb;
    TnColour pressColour;
    // Left, top, width and height of the press highlight; the top is measured from the thumb, not
    // from the control.
    int pressRect[4];
    // True from a press on the thumb until release or loss of capture, the time during which the
    // parameter edit is open.
    bool pressed = false;
    // Set together with pressed, except for a reset click, where the thumb must not follow the
    // mouse.
    bool dragging = false;
    // Pointer row at the last press or move; mouseMove works with the difference from it.
    int lastY = 0;
    int drawnPosition = -1;
    bool drawnPressed = false;
};
