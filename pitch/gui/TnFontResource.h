// A font resource: a GDI font of a given height with a text colour and an optional face.
#pragma once

#include "pitch/framework/TnString.h"
#include "pitch/gui/TnCanvas.h"
#include "pitch/gui/TnResource.h"

class TnFontResource : public TnResource
{
public:
    // size: the font height (GDI cell height); face: NULL or empty for the swiss default.
    TnFontResource(int size, TnColour colour, const char* face);
    ~TnFontResource() override;
    TnFontResource(const TnFontResource&) = delete;
    TnFontResource& operator=(const TnFontResource&) = delete;

    const char* getClassName() const override { return "TnFontResource"; }

    vorn::win32::HFONT font() const { return handle; }
    TnColour colour() const { return textColour; }
    int size() const { return height; }

private:
    int height;
    TnColour textColour;
    TnString face;
    vorn::win32::HFONT handle = nullptr;
};
