// Font resources over CreateFontIndirectA.
#include "pitch/gui/TnFontResource.h"

#include <cstring>

using namespace vorn::win32;

// Creates a GDI font on construction and deletes it on destruction, so the handle must not be used
// after the resource is gone.
TnFontResource::TnFontResource(int size, TnColour colour, const char* faceName)
    : height(size), textColour(colour)
{
    LOGFONTA lf{};
    lf.lfHeight = size;
    if (faceName != nullptr && faceName[0] != 0)
    {
        face.assign(faceName);
        // Copying one byte less than the field leaves the zeroed last byte as terminator.
        std::strncpy(lf.lfFaceName, faceName, sizeof lf.lfFaceName - 1);
    }
    else
    {
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = FF_SWISS;
    }
    handle = CreateFontIndirectA(&lf);
}

TnFontResource::~TnFontResource()
{
    if (handle != nullptr)
        DeleteObject(handle);
}
