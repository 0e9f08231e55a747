// Fonts installed from memory: one record per AddFontMemResourceEx handle, in a process list.
#pragma once

#include "pitch/framework/TnObject.h"
#include "pitch/framework/TnOwningList.h"
#include "platform/win32/Win32.h"

class TnWinFace : public TnObject
{
public:
    TnWinFace(const char* faceName, vorn::win32::HANDLE fonts);
    const char* getClassName() const override { return "TnWinFace"; }
    vorn::win32::HANDLE fonts() const { return handle; }

private:
    vorn::win32::HANDLE handle;
};

// The process-wide list (made on first use). GUI thread; no lock.
TnOwningList& winFaces();
// Nothing for an empty handle; otherwise records the handle under the name (35 characters).
void registerWinFace(const char* name, vorn::win32::HANDLE fonts);
// Module unload: every handle goes to RemoveFontMemResourceEx, the list is emptied.
void removeWinFaces();
