// Modal dialogs through the framework's dialog procedure.
#include "pitch/gui/TnDialog.h"

using namespace vorn::win32;

INT_PTR TnDialog::run(HWND parent)
{
    return DialogBoxParamA(tnModuleInstance(), MAKEINTRESOURCEA(dialogTemplate), parent,
                           &TnWindow::dialogProc, LPARAM(static_cast<TnWindow*>(this)));
}
