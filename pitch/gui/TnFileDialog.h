// Common file dialogs (the plug-in itself never shows one).
#pragma once

#include "platform/win32/Win32.h"

class TnFileDialog
{
public:
    TnFileDialog();

    bool chooseSaveFile(vorn::win32::HWND owner);
    bool chooseOpenFile(vorn::win32::HWND owner);

    const char* fileName() const { return file; }
    vorn::win32::OPENFILENAMEA& record() { return ofn; }

private:
    vorn::win32::OPENFILENAMEA ofn{};
    char file[260] = {};
};
