// GDI object records shared by the drawing and the text code.
#pragma once

#include "platform/win32/src/Internal.h"

#include <vector>

namespace vorn::win32::detail
{

enum class GdiKind
{
    Bitmap,
    Font,
    Brush,
    Region,
    DC,
    FontSet,
};

struct GdiObject
{
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiKind kind;
};

struct BitmapObject : GdiObject
{
    BitmapObject() : GdiObject(GdiKind::Bitmap) {}
    Surface surface;
    int selections = 0;
};

struct BrushObject : GdiObject
{
    BrushObject() : GdiObject(GdiKind::Brush) {}
    COLORREF colour = 0;
};

struct RegionObject : GdiObject
{
    RegionObject() : GdiObject(GdiKind::Region) {}
    RECT rect{0, 0, 0, 0};
};

struct FontFace; // FreeType face (Text.cpp)

// A rendered glyph of one font: coverage bitmap, its offset from the pen and the advance.
struct Glyph
{
    bool loaded = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

struct FontObject : GdiObject
{
    FontObject() : GdiObject(GdiKind::Font) {}
    std::shared_ptr<FontFace> face;
    int emPixels = 16;
    int ascent = 0;
    int descent = 0;
    Glyph glyphs[256]; // by code-page byte, rendered on first use
};

struct DCObject : GdiObject
{
    DCObject() : GdiObject(GdiKind::DC) {}
    bool memory = true;
    HWND window = nullptr;    // window DCs draw into the window's surface
    HBITMAP bitmap = nullptr; // memory DCs draw into the selected bitmap
    HBITMAP defaultBitmap = nullptr;
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    COLORREF textColour = 0;
    COLORREF backColour = 0xFFFFFF;
    int backMode = OPAQUE;
    bool hasClip = false;
    RECT clip{0, 0, 0, 0};
};

GdiObject* gdiLookup(HGDIOBJ handle, GdiKind kind);
template <class T> T* gdiAs(HGDIOBJ handle, GdiKind kind)
{
    return static_cast<T*>(gdiLookup(handle, kind));
}
HGDIOBJ gdiAdd(std::unique_ptr<GdiObject> object);
void gdiRemove(HGDIOBJ handle);

// Effective drawing bounds of a DC: the surface clipped by the clip region.
bool dcBounds(DCObject& dc, Surface*& surface, RECT& bounds);

// Text (Text.cpp).
FontObject* fontOf(DCObject& dc);
int textWidth(FontObject& font, const char* text, int length);
void drawTextRun(Surface& surface, const RECT& bounds, FontObject& font, const char* text,
                 int length, int x, int baseline, uint32_t colour);
void releaseFontSet(GdiObject& set);

inline uint32_t argbOf(COLORREF c)
{
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
           GetBValue(c);
}

} // namespace vorn::win32::detail
