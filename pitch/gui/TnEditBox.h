// In-place text entry for a parameter value: an "Edit" control that commits on Return or when
// it loses the focus, and cancels on Escape.
#pragma once

#include "pitch/gui/TnSubclassedWindow.h"

class TnEditorView;
class TnFontResource;

class TnEditBox : public TnSubclassedWindow
{
public:
    explicit TnEditBox(TnEditorView* view) : owner(view) {}
    ~TnEditBox() override;

    const char* getWindowClassName() override { return "Edit"; }
    void fillCreateParams(vorn::win32::CREATESTRUCTA& params) override;

    // Opens the entry over the rectangle (window coordinates) for the parameter.
    void startTextEntry(int x, int y, int width, int height, const TnFontResource* font, int index);

    LRESULT handleDestroy() override;
    LRESULT handleKeyDown(uint32_t key, uint32_t data) override;
    LRESULT handleKillFocus(WPARAM gaining) override;

    int editedIndex() const { return index; }
    bool isCancelled() const { return cancelled; }

    // The keyboard hook: one per process at a time.
    static void installHook();
    static void removeHook();
    static bool hookInstalled();

private:
    void commit();

    TnEditorView* owner;
    int index = -1;
    char text[256] = {};
    bool cancelled = false;
};
