// Editor base of the GUI kit: a VST 2 editor whose window is a CFrame.
#pragma once

#include "platform/vst2/AudioEffect.h"

class CFrame;

// Attaches itself to the effect on construction (which sets effFlagsHasEditor; the effect
// deletes it). A subclass sets `rect` and makes `frame` in open, deletes it in close. All
// calls come from the host's GUI thread.
class AEffGUIEditor : public AEffEditor
{
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    // The editor's rectangle (valid while the editor lives).
    bool getRect(ERect** rect) override;
    // parent: the host's native window; stored for the subclass.
    bool open(void* parent) override;
    void close() override;
    // Redraws dirty views and runs the window layer's pending messages, unless a pass is
    // already running (a host that idles from inside our own message handling).
    void idle() override;

    // The effect tells the editor of a parameter change.
    virtual void setParameter(VstInt32 index, float value)
    {
        (void)index;
        (void)value;
    }
    // The host's edit gesture around a control's changes (audioMasterBeginEdit / EndEdit).
    virtual void beginEdit(VstInt32 index);
    virtual void endEdit(VstInt32 index);

    CFrame* getFrame() const { return frame; }

protected:
    ERect rect{};
    CFrame* frame = nullptr;

private:
    bool inIdle = false;
};
