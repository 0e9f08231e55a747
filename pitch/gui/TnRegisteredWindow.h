// A window of the framework's own window class (one class per module and window procedure).
#pragma once

#include "pitch/gui/TnWindow.h"

class TnRegisteredWindow : public TnWindowMaker, public TnWindow
{
public:
    ~TnRegisteredWindow() override;

    HWND create(HWND parent) override;
    // Registers the class on first use; the name is "TnWinClass_<instance>_<procedure>".
    const char* getWindowClassName() override;

    LRESULT handleAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT handleCommand(unsigned id, unsigned code, LPARAM control) override;
    LRESULT defaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    char className[64] = {};
};
