// Editor base of a VST 2 effect: the host asks for its size, opens it in a parent window,
// gives it idle time and closes it. All calls come from the host's GUI thread.
#pragma once

#include "platform/vst2/VstAbi.h"

class AudioEffect;

class AEffEditor
{
public:
    // The effect is not owned; attach the editor with effect->setEditor(this).
    explicit AEffEditor(AudioEffect* owner = nullptr) : effect(owner) {}
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual AudioEffect* getEffect() { return effect; }
    // Sets *rect to a rectangle the editor owns (valid while the editor lives) and returns true;
    // the default has no size.
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    // parent: the host's native parent window (an X11 Window id on Linux), valid until close.
    virtual bool open(void* parent)
    {
        systemWindow = parent;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode& keyCode)
    {
        (void)keyCode;
        return false;
    }
    virtual bool onKeyUp(VstKeyCode& keyCode)
    {
        (void)keyCode;
        return false;
    }
    virtual bool onWheel(float distance)
    {
        (void)distance;
        return false;
    }
    virtual bool setKnobMode(VstInt32 mode)
    {
        (void)mode;
        return false;
    }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
