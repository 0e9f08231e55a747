// Tolvex's editor: two faders, two value displays, two switches, a credits picture and the
// meter view, on the GUI kit.
#pragma once

#include "platform/vstgui/AEffGUIEditor.h"
#include "platform/vstgui/CControl.h"

#include <atomic>
#include <thread>

class CBitmap;
class CDraw;
class CHorizontalSlider;
class COnOffButton;
class CParamDisplay;
class CSplashScreen;
class Tolvex;

// Made by the effect, which owns it. open, close, idle and valueChanged run on the host's GUI
// thread. setParameter may come from any thread: on the thread that opened the editor it
// updates the controls at once, from another thread it only flags the parameter for the next
// idle (no allocation, no lock).
class TolvexEditor : public AEffGUIEditor, public CControlListener
{
public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 215;
    static constexpr long kCreditsTag = 10;

    explicit TolvexEditor(Tolvex* owner);
    ~TolvexEditor() override;

    bool open(void* parent) override;
    void close() override;
    void idle() override;
    void setParameter(VstInt32 index, float value) override;
    void valueChanged(CControl* control) override;

    // The views while open (else NULL); index 0 Thresh, 1 Output.
    CDraw* meterView() const { return meters; }
    CHorizontalSlider* fader(int index) const { return faders[index & 1]; }
    CParamDisplay* valueDisplay(int index) const { return displays[index & 1]; }
    // index 0 Fader Link, 1 ISP Detection.
    COnOffButton* switchButton(int index) const { return switches[index & 1]; }
    CSplashScreen* creditsView() const { return credits; }

private:
    void apply(VstInt32 index);
    void applyPending();

    Tolvex* tolvex;
    CBitmap* backgroundBitmap = nullptr;
    CDraw* meters = nullptr;
    CHorizontalSlider* faders[2] = {};
    CParamDisplay* displays[2] = {};
    COnOffButton* switches[2] = {};
    CSplashScreen* credits = nullptr;
    std::atomic<unsigned> pendingParameters{0};
    std::atomic<std::thread::id> guiThread{};
};
