// File-name dialogs.
#include "pitch/gui/TnFileDialog.h"

#include "pitch/gui/TnWindow.h"

using namespace vorn::win32;

// Prepares one dialog record that writes into this object's own buffer, so the last chosen name is
// the next dialog's initial one; cancelling or an error returns false.
TnFileDialog::TnFileDialog()
{
    ofn.lStructSize = 152;
    ofn.hInstance = tnModuleInstance();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
}

bool TnFileDialog::chooseSaveFile(HWND owner)
{
    ofn.hwndOwner = owner;
    return GetSaveFileNameA(&ofn) != FALSE;
}

bool TnFileDialog::chooseOpenFile(HWND owner)
{
    ofn.hwndOwner = owner;
    return GetOpenFileNameA(&ofn) != FALSE;
}
