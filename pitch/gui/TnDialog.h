// Modal dialog base: runs a dialog template through the framework's dialog procedure.
#pragma once

#include "pitch/gui/TnWindow.h"

class TnDialog : public TnWindow
{
public:
    // Shows the dialog modally over the parent; the dialog's end code.
    vorn::win32::INT_PTR run(HWND parent);

    LRESULT defaultHandler(UINT, WPARAM, LPARAM) override { return 0; }

    int templateId() const { return dialogTemplate; }

protected:
    int dialogTemplate = 101;
};
