// A standard control whose window procedure is taken over by the framework.
#pragma once

#include "pitch/gui/TnWindow.h"

class TnSubclassedWindow : public TnWindowMaker, public TnWindow
{
public:
    ~TnSubclassedWindow() override;

    // Creates the control, binds it to this object and replaces its procedure.
    HWND create(HWND parent) override;
    virtual HWND afterSubclass() { return hwnd; }

    LRESULT handleAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT handleCommand(unsigned id, unsigned code, LPARAM control) override;
    // The control's own procedure.
    LRESULT defaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Puts the control's procedure back and unbinds the object.
    void restoreProcedure();

    vorn::win32::WNDPROC previousProc = nullptr;
};
