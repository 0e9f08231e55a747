// The plug-in's VST 2 editor: owns the view and the editor window, answers the host's
// rectangle, open, close and idle calls and turns refresh requests into throttled repaints.
#pragma once

#include "platform/vst2/AudioEffect.h"
#include "platform/win32/Win32.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TnEditorWindow;
class TnEffect;
class TnView;

class TnEditor : public AEffEditor
{
public:
    // Takes the view. GUI thread.
    TnEditor(TnEffect* effect, TnView* view);
    ~TnEditor() override;

    bool getRect(ERect** rect) override;
    // parent: the host's window (an X11 window id, or one of our windows).
    bool open(void* parent) override;
    void close() override;
    // Runs the window layer's messages and a pending refresh.
    void idle() override;

    TnEffect* tnEffect() const { return fx; }
    // Throttled repaint request: any thread (the audio thread calls it after each block).
    // Allocates nothing and takes no lock.
    void refresh();

    TnView* view() const { return shownView.get(); }
    TnEditorWindow* editorWindow() const { return window.get(); }
    bool refreshPending() const { return pending.load(std::memory_order_relaxed); }

private:
    TnEffect* fx;
    std::unique_ptr<TnView> shownView;
    std::unique_ptr<TnEditorWindow> window;
    ERect rectangle{};
    std::atomic<bool> pending{false};
    std::atomic<uint32_t> lastTick{0};
};
