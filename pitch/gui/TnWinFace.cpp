// Registry of fonts installed from memory.
#include "pitch/gui/TnWinFace.h"

TnWinFace::TnWinFace(const char* faceName, vorn::win32::HANDLE fonts) : handle(fonts)
{
    setName(faceName);
}

TnOwningList& winFaces()
{
    static TnOwningList list(16);
    return list;
}

void registerWinFace(const char* name, vorn::win32::HANDLE fonts)
{
    if (fonts == nullptr)
        return;
    winFaces().add(static_cast<TnRoot*>(new TnWinFace(name, fonts)));
}

void removeWinFaces()
{
    TnOwningList& list = winFaces();
    for (int i = 0; i < list.count(); ++i)
        if (auto* face = static_cast<TnWinFace*>(list.object(i)))
            vorn::win32::RemoveFontMemResourceEx(face->fonts());
    list.clear();
}
