// Tolvex's editor: view set-up, parameter forwarding and the meter hand-off on idle.
#include "limiter/TolvexEditor.h"

#include "limiter/CDraw.h"
#include "limiter/Tolvex.h"
#include "limiter/TolvexBitmaps.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CHorizontalSlider.h"
#include "platform/vstgui/COnOffButton.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/vstgui/CSplashScreen.h"

#include <cstdio>

namespace
{

// Builds the editor window from bitmaps and controls, and keeps it in step with the effect in both
// directions. A user's move enters through valueChanged, goes to the effect as automation and
// returns through setParameter to apply, which shows the value the effect really stored. Changes
// from other threads only set a bit in pendingParameters, and idle applies them on the GUI thread.
// idle also collects the meter values from the effect's atomics. The view pointers are valid only
// between a successful open and close, and frame is the one that gets tested.
constexpr float kInitialPeak = 1.0f / 1024.0f;
constexpr std::uint16_t kMeterTake = 50;
// A take needs a countdown below 50 and then adds 75: 49 becomes 124, which has to fall by 75
// before the next take.
constexpr std::uint16_t kMeterWait = 75;

// The limit of 32 includes the terminator, so the caller's buffer must hold at least 32 bytes.
void dbText(float value, char* text)
{
    std::snprintf(text, 32, "%.1f", static_cast<double>(value * 30.0f - 30.0f));
}

// Snaps to the two switch states with the same 0.5 limit the effect uses, so 0.7 shows as on.
float switchValue(float parameter)
{
    return parameter >= 0.5f ? 1.0f : 0.0f;
}

} // namespace

TolvexEditor::TolvexEditor(Tolvex* owner) : AEffGUIEditor(owner), tolvex(owner)
{
    // The pictures are registered before the first CBitmap is made, because bitmaps are asked for
    // by number.
    setBitmapResources(tolvexBitmaps, tolvexBitmapCount);
    backgroundBitmap = new CBitmap(128);
    // The background's size is the editor's size; a picture that did not load keeps the
    // designed size so that hosts still get a usable rectangle.
    const bool loaded = backgroundBitmap->isLoaded();
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<std::int16_t>(loaded ? backgroundBitmap->getHeight() : kHeight);
    rect.right = static_cast<std::int16_t>(loaded ? backgroundBitmap->getWidth() : kWidth);
}

TolvexEditor::~TolvexEditor()
{
    // The effect closes an open editor before it goes; this is only a safety net that must not
    // touch the effect.
    delete frame;
    frame = nullptr;
    // Drops the reference held since the constructor. The background outlives each close, so
    // reopening does not load it again.
    backgroundBitmap->forget();
}

bool TolvexEditor::open(void* parent)
{
    // A second open keeps the existing window and ignores the new parent.
    if (frame != nullptr)
    {
        return true;
    }
    AEffGUIEditor::open(parent);
    tolvex->editorOpen.store(true);
    guiThread.store(std::this_thread::get_id());
    // Flags left from an earlier session can be dropped, since the controls below are filled from
    // the current parameters.
    pendingParameters.store(0);

    CBitmap* handle = new CBitmap(130);
    CBitmap* link = new CBitmap(131);
    CBitmap* isp = new CBitmap(132);
    CBitmap* splash = new CBitmap(129);

    frame = new CFrame(CRect(0, 0, kWidth, kHeight), parent, this);
    const bool made = frame->isOpen();
    if (made)
    {
        frame->setBackground(backgroundBitmap);

        // Covers the whole editor and is added first, so the controls added later lie above it.
        meters = new CDraw(CRect(0, 0, kWidth, kHeight));
        frame->addView(meters);

        const CRect faderRects[2] = {CRect(26, 71, 268, 88), CRect(26, 128, 268, 145)};
        const CRect displayRects[2] = {CRect(70, 99, 98, 111), CRect(220, 99, 248, 111)};
        for (int i = 0; i < 2; ++i)
        {
            // The tag i is also the parameter index, which valueChanged passes straight to the
            // effect; faders[0] must stay the threshold and faders[1] the output.
            faders[i] =
                new CHorizontalSlider(faderRects[i], this, i, handle, nullptr, CPoint(0, 0));
            faders[i]->setValue(tolvex->getParameter(i));
            faders[i]->setDefaultValue(1.0f);
            faders[i]->setTransparency(true);
            frame->addView(faders[i]);
        }
        for (int i = 0; i < 2; ++i)
        {
            displays[i] = new CParamDisplay(displayRects[i]);
            displays[i]->setFontColor(CColor{150, 150, 150, 255});
            displays[i]->setBackColor(CColor{30, 30, 30, 255});
            displays[i]->setFrameColor(CColor{30, 30, 30, 255});
            displays[i]->setValue(tolvex->getParameter(i));
            displays[i]->setStringConvert(dbText);
            frame->addView(displays[i]);
        }
        // The switches are the bitmap's width and half its height.
        CBitmap* switchBitmaps[2] = {link, isp};
        for (int i = 0; i < 2; ++i)
        {
            const int left = i == 0 ? 123 : 160;
            // The fallback sizes equal those of the generated pictures: 30 or 25 wide and 28 high,
            // which gives 14 for one state.
            const int w =
                switchBitmaps[i]->isLoaded() ? switchBitmaps[i]->getWidth() : (i == 0 ? 30 : 25);
            const int h = switchBitmaps[i]->isLoaded() ? switchBitmaps[i]->getHeight() / 2 : 14;
            switches[i] =
                new COnOffButton(CRect(left, 99, left + w, 99 + h), this, 2 + i, switchBitmaps[i]);
            switches[i]->setValue(switchValue(tolvex->getParameter(2 + i)));
            switches[i]->setTransparency(true);
            frame->addView(switches[i]);
        }
        // The tag 10 lies outside 0..3, so valueChanged does not mistake a click here for a
        // parameter. The second rectangle is the full editor area that the credits cover.
        credits = new CSplashScreen(CRect(130, 185, 210, 205), this, kCreditsTag, splash,
                                    CRect(0, 0, kWidth, kHeight), CPoint(0, 0));
        frame->addView(credits);

        // The effect forwards no changes while the editor is closed, so the offsets are fetched
        // here once.
        meters->thresholdOffset = tolvex->thresholdPosition();
        meters->outputOffset = tolvex->outputPosition();
    }
    // The views keep their own references.
    handle->forget();
    link->forget();
    isp->forget();
    splash->forget();

    if (!made)
    {
        // close also undoes a half-made open: it deletes the frame and clears editorOpen, so a
        // later open starts afresh.
        close();
        return false;
    }
    frame->redrawDirty();
    return true;
}

void TolvexEditor::close()
{
    // The views go with their frame, so the pointers are cleared right after it. A parameter
    // flagged by another thread in the meantime stays a bit, which the next open clears.
    delete frame;
    frame = nullptr;
    meters = nullptr;
    faders[0] = faders[1] = nullptr;
    displays[0] = displays[1] = nullptr;
    switches[0] = switches[1] = nullptr;
    credits = nullptr;
    tolvex->editorOpen.store(false);
    AEffGUIEditor::close();
}

void TolvexEditor::idle()
{
    if (frame == nullptr)
    {
        return;
    }
    // Runs before the base idle, so controls changed from other threads are up to date before it
    // does its work.
    applyPending();
    if (tolvex->meterCountdown.load(std::memory_order_relaxed) < kMeterTake)
    {
        meters->inputPeakL = tolvex->inputPeaks[0].load(std::memory_order_relaxed);
        meters->inputPeakR = tolvex->inputPeaks[1].load(std::memory_order_relaxed);
        meters->gainValue = tolvex->gainMeter.load(std::memory_order_relaxed);
        meters->setDirty();
        // Restarts the peaks at the value the effect's constructor uses, so the next reading
        // covers only audio since this take.
        tolvex->inputPeaks[0].store(kInitialPeak, std::memory_order_relaxed);
        tolvex->inputPeaks[1].store(kInitialPeak, std::memory_order_relaxed);
        tolvex->meterCountdown.fetch_add(kMeterWait, std::memory_order_relaxed);
    }
    AEffGUIEditor::idle();
}

void TolvexEditor::setParameter(VstInt32 index, float value)
{
    (void)value; // the effect's value is read back
    if (index < 0 || index > 3 || !tolvex->editorOpen.load())
    {
        return;
    }
    if (std::this_thread::get_id() != guiThread.load())
    {
        // Repeated changes to one parameter merge into one bit, and nothing is lost because apply
        // reads the latest value. Index 2 sets bit value 4.
        pendingParameters.fetch_or(1u << index);
        return;
    }
    apply(index);
}

void TolvexEditor::applyPending()
{
    // Reading and clearing in one step keeps a flag that arrives during the loop for the next
    // idle. A value of 5 applies parameters 0 and 2.
    const unsigned pending = pendingParameters.exchange(0);
    for (VstInt32 index = 0; index < 4; ++index)
    {
        if (pending & (1u << index))
        {
            apply(index);
        }
    }
}

// Shows what the effect holds, not what was requested, so the effect must store its value and
// position before it calls the editor.
void TolvexEditor::apply(VstInt32 index)
{
    if (frame == nullptr)
    {
        return;
    }
    switch (index)
    {
    case 0:
    case 1:
        if (index == 0)
            meters->thresholdOffset = tolvex->thresholdPosition();
        else
            meters->outputOffset = tolvex->outputPosition();
        faders[index]->setValue(tolvex->getParameter(index) * 1.0000005f);
        displays[index]->setValue(tolvex->getParameter(index));
        break;
    case 2:
    case 3:
        switches[index - 2]->setValue(switchValue(tolvex->getParameter(index)));
        break;
    default:
        break;
    }
}

void TolvexEditor::valueChanged(CControl* control)
{
    const long tag = control->getTag();
    if (tag < 0 || tag > 3)
    {
        return; // the credits picture
    }
    // With linked faders the effect may stop short of the dragged value; the call then returns
    // through apply and puts the control back to the stored one.
    tolvex->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
    control->setDirty();
}
