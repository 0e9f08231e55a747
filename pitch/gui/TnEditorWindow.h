// The editor's child window: shows the view's canvas and feeds the view mouse input.
#pragma once

#include "pitch/gui/TnCanvas.h"
#include "pitch/gui/TnEditBox.h"
#include "pitch/gui/TnRegisteredWindow.h"

#include <memory>

// Shows a view in a child window through an off-screen canvas: creation draws the view into it,
// painting refreshes and copies it, and mouse messages go to the view, whose answers drive capture
// and cursor. The view is borrowed and may be null.
class TnEditorView;

class TnEditorWindow : public TnRegisteredWindow
{
public:
    // Binds the view to this window.
    explicit TnEditorWindow(TnEditorView* view);
    ~TnEditorWindow() override;

    void fillCreateParams(vorn::win32::CREATESTRUCTA& params) override;

    LRESULT handleCaptureChanged(LPARAM gaining) override;
    LRESULT handleCreate(LPARAM params) override;
    LRESULT handleKillFocus(WPARAM gaining) override;
    LRESULT handleLButtonDown(WPARAM keys, int x, int y) override;
    LRESULT handleLButtonUp(WPARAM keys, int x, int y) override;
    LRESULT handleMouseMove(WPARAM keys, int x, int y) override;
    LRESULT handlePaint() override;
    LRESULT handleRButtonDown(WPARAM keys, int x, int y) override;
    LRESULT handleRButtonUp(WPARAM keys, int x, int y) override;

    void startTextEntry(int x, int y, int width, int height, const TnFontResource* font, int index);

    // Null until handleCreate has run with a view.
    TnCanvas* canvas() const { return surface.get(); }
    TnEditBox& editBox() { return edit; }
    int cursorKind() const { return lastCursor; }

private:
    void updateCursor(int x, int y);
    void setCursorKind(int kind);
    LRESULT lostMouse();

    // Not owned; it must outlive this window, whose destructor still calls it.
    TnEditorView* view;
    std::unique_ptr<TnCanvas> surface;
    // Starts at 0, which is no cursor kind, so the first request is applied.
    int lastCursor = 0;
    TnEditBox edit;
};
