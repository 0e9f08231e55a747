// Fonts and text through FreeType: GDI's height rule, DrawTextA, fonts installed from memory.
#include "platform/win32/src/Gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

namespace vorn::win32
{
namespace detail
{

// Finds font faces through FreeType, sizes them by GDI's height rule and draws single lines of
// text with them. CreateFontIndirectA picks a face from the fonts installed from memory or from
// the system files and stores it in a font object with pixel metrics. DrawTextA and
// GetTextExtentPoint32A fetch the DC's font, and glyphOf renders each character once into that
// font's cache. Faces are shared between fonts and font sets, so a face lives until its last
// holder is gone.
struct FontFace
{
    FT_Face face = nullptr;
    std::shared_ptr<std::vector<uint8_t>> data; // memory fonts keep their bytes
    std::string family;
    bool bold = false;
    int unitsPerEm = 2048;
    int winAscent = 0;
    int winDescent = 0;

    ~FontFace();
};

namespace
{

// False once the library is done (it then has released every face itself).
bool gLibraryAlive = false;

// Released when the module unloads, so a plug-in loaded and unloaded by a host leaks nothing.
struct Library
{
    FT_Library handle = nullptr;
    Library()
    {
        if (FT_Init_FreeType(&handle) != 0)
            handle = nullptr;
        gLibraryAlive = handle != nullptr;
    }
    ~Library()
    {
        gLibraryAlive = false;
        if (handle != nullptr)
            FT_Done_FreeType(handle);
    }
};

// The library is created on the first call. A failed start is remembered as null, which callers
// must check before loading a face.
FT_Library library()
{
    static Library lib;
    return lib.handle;
}

} // namespace

FontFace::~FontFace()
{
    // FT_Done_FreeType also releases its faces, so freeing one after that would be a double
    // release. This body runs before the data member is destroyed, so a memory face is closed
    // while its bytes still exist.
    if (face != nullptr && gLibraryAlive)
        FT_Done_Face(face);
}

namespace
{

// Takes over the FreeType face; the returned object closes it. The ascent and descent are in font
// units and come from the OS/2 table when its sum is positive, otherwise from the face's general
// metrics.
std::shared_ptr<FontFace> wrapFace(FT_Face face, std::shared_ptr<std::vector<uint8_t>> data)
{
    auto f = std::make_shared<FontFace>();
    f->face = face;
    f->data = std::move(data);
    f->family = face->family_name ? face->family_name : "";
    f->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    f->unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0)
    {
        f->winAscent = os2->usWinAscent;
        f->winDescent = os2->usWinDescent;
    }
    else
    {
        f->winAscent = face->ascender;
        // FreeType gives the descender as a negative distance below the baseline; the field stores
        // it as positive.
        f->winDescent = -face->descender;
    }
    // CreateFontIndirectA divides by this sum, so it must be positive. With 2048 units per em the
    // fallback is 1843 and 409.
    if (f->winAscent + f->winDescent <= 0)
    {
        f->winAscent = f->unitsPerEm * 9 / 10;
        f->winDescent = f->unitsPerEm / 5;
    }
    return f;
}

std::shared_ptr<FontFace> loadFile(const char* path)
{
    if (library() == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library(), path, 0, &face) != 0)
        return nullptr;
    return wrapFace(face, nullptr);
}

struct SystemFaces
{
    std::shared_ptr<FontFace> regular;
    std::shared_ptr<FontFace> bold;
};

// Both families are loaded once, on the first call, and a file that cannot be opened stays a null
// pointer from then on.
const SystemFaces& systemFaces(bool dejaVu)
{
    static SystemFaces liberation = []
    {
        SystemFaces f;
        f.regular = loadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
        f.bold = loadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf");
        return f;
    }();
    static SystemFaces dejavu = []
    {
        SystemFaces f;
        f.regular = loadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        f.bold = loadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        return f;
    }();
    return dejaVu ? dejavu : liberation;
}

struct FontSetObject : GdiObject
{
    FontSetObject() : GdiObject(GdiKind::FontSet) {}
    std::vector<std::shared_ptr<FontFace>> faces;
};

// These pointers do not own the sets; the GDI table does. A set must be taken off this list before
// its handle is removed, or pick would read freed memory.
std::vector<FontSetObject*>& installedSets()
{
    static std::vector<FontSetObject*> sets;
    return sets;
}

// Searches installed fonts by family name, then DejaVu Sans if asked for by name, then Liberation
// and finally DejaVu as general fallbacks. The result is null if no face could be loaded.
std::shared_ptr<FontFace> pick(const char* faceName, bool bold)
{
    std::shared_ptr<FontFace> best;
    if (faceName != nullptr && faceName[0] != 0)
    {
        // The first name match is taken whatever its weight, and later ones replace it only if
        // their weight fits. For a bold request, regular then bold yields the bold face; regular
        // alone yields regular.
        for (FontSetObject* set : installedSets())
            for (auto& f : set->faces)
                if (strcasecmp(f->family.c_str(), faceName) == 0 && (!best || f->bold == bold))
                    best = f;
        if (best)
            return best;
        if (strcasecmp(faceName, "DejaVu Sans") == 0)
        {
            const SystemFaces& d = systemFaces(true);
            // A missing bold file falls back to the regular face; if both are missing, the search
            // goes on below.
            if (auto f = bold && d.bold ? d.bold : d.regular)
                return f;
        }
    }
    for (bool dejaVu : {false, true})
    {
        const SystemFaces& s = systemFaces(dejaVu);
        auto f = bold && s.bold ? s.bold : s.regular;
        if (f)
            return f;
    }
    return nullptr;
}

// Fonts of different sizes can share one FreeType face, and the size is a property of the face, so
// it has to be set again before each glyph is loaded.
bool setSize(FontObject& font)
{
    return font.face && font.face->face &&
           FT_Set_Pixel_Sizes(font.face->face, 0, FT_UInt(font.emPixels)) == 0;
}

// Windows-1252, the code page of the A functions: Latin-1 with printable characters in
// 0x80..0x9F (0 where the code page has none).
uint32_t codePoint(char c)
{
    // clang-format off
    static constexpr uint16_t kHigh[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    // clang-format on
    uint8_t b = uint8_t(c);
    // Byte 0x80 becomes 0x20AC through the table, while 0xE9 stays 0xE9. The unsigned conversion
    // above matters because char may be signed.
    return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
}

} // namespace

FontObject* fontOf(DCObject& dc)
{
    // An unset font handle, or one whose font was deleted, falls back to the default. The result
    // is null if no default font could be made.
    if (FontObject* f = gdiAs<FontObject>(dc.font, GdiKind::Font))
        return f;
    return gdiAs<FontObject>(defaultFont(), GdiKind::Font);
}

namespace
{
// Renders a glyph once per font; later uses copy from the cache.
const Glyph& glyphOf(FontObject& font, char c)
{
    Glyph& g = font.glyphs[uint8_t(c)];
    if (g.loaded)
        return g;
    // Marked before rendering, so a glyph that fails to load stays blank with zero advance and is
    // not tried again.
    g.loaded = true;
    if (!setSize(font) || FT_Load_Char(font.face->face, codePoint(c), FT_LOAD_RENDER) != 0)
        return g;
    // The glyph slot belongs to the face and is overwritten by its next load, so everything needed
    // is copied out.
    FT_GlyphSlot slot = font.face->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // The advance is in 1/64 pixel; adding 32 rounds to the nearest pixel. 416 (6.5 pixels) gives
    // 448 >> 6 = 7.
    g.advance = int((slot->advance.x + 32) >> 6);
    // For another pixel mode the glyph keeps its advance but has no coverage, so it takes up space
    // without drawing.
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
    {
        g.width = int(bm.width);
        g.rows = int(bm.rows);
        g.coverage.resize(size_t(g.width) * size_t(g.rows));
        // Rows are copied one at a time because the pitch of FreeType's bitmap can differ from its
        // width.
        for (int row = 0; row < g.rows; ++row)
            std::memcpy(g.coverage.data() + size_t(row) * size_t(g.width),
                        bm.buffer + row * bm.pitch, size_t(g.width));
    }
    return g;
}
} // namespace

// Adds the same rounded advances that drawTextRun moves its pen by, so measured and drawn widths
// agree.
int textWidth(FontObject& font, const char* text, int length)
{
    int width = 0;
    for (int i = 0; i < length; ++i)
        width += glyphOf(font, text[i]).advance;
    return width;
}

// Writes pixels inside bounds without a further check against the surface, so bounds must lie
// within it, as the result of dcBounds does.
void drawTextRun(Surface& surface, const RECT& bounds, FontObject& font, const char* text,
                 int length, int x, int baseline, uint32_t colour)
{
    int pen = x;
    int cr = int((colour >> 16) & 0xFF), cg = int((colour >> 8) & 0xFF), cb = int(colour & 0xFF);
    for (int i = 0; i < length; ++i)
    {
        const Glyph& g = glyphOf(font, text[i]);
        int gx = pen + g.left;
        // The glyph's top is its height above the baseline: with baseline 20 and top 9, the first
        // row lands on 11.
        int gy = baseline - g.top;
        for (int row = 0; row < g.rows; ++row)
        {
            int y = gy + row;
            if (y < bounds.top || y >= bounds.bottom)
                continue;
            const uint8_t* src = g.coverage.data() + size_t(row) * size_t(g.width);
            uint32_t* dst = surface.row(y);
            for (int col = 0; col < g.width; ++col)
            {
                int px = gx + col;
                int a = src[col];
                if (px < bounds.left || px >= bounds.right || a == 0)
                    continue;
                uint32_t d = dst[px];
                int dr = int((d >> 16) & 0xFF), dg = int((d >> 8) & 0xFF), db = int(d & 0xFF);
                // Moves each channel towards the text colour in proportion to coverage. From 255
                // to 0 at coverage 128: 255 - 255 * 128 / 255 = 127.
                dr += (cr - dr) * a / 255;
                dg += (cg - dg) * a / 255;
                db += (cb - db) * a / 255;
                dst[px] = 0xFF000000u | (uint32_t(dr) << 16) | (uint32_t(dg) << 8) | uint32_t(db);
            }
        }
        pen += g.advance;
    }
}

HFONT defaultFont()
{
    // Made once and shared by all callers; a null result is kept as well. The negative height
    // requests an em of 11 pixels.
    static HFONT font = []
    {
        LOGFONTA lf{};
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        return CreateFontIndirectA(&lf);
    }();
    return font;
}

void releaseFontSet(GdiObject& set)
{
    auto& sets = installedSets();
    sets.erase(std::remove(sets.begin(), sets.end(), &set), sets.end());
}

} // namespace detail

using namespace detail;

HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (lf == nullptr)
        return nullptr;
    // The extra byte guarantees a terminator even when all 32 characters of the name are used.
    char faceName[33] = {};
    std::memcpy(faceName, lf->lfFaceName, 32);
    auto face = pick(faceName, lf->lfWeight >= 600);
    if (!face)
        return nullptr;
    auto font = std::make_unique<FontObject>();
    font->face = face;
    int cell = face->winAscent + face->winDescent;
    long em = 0;
    // A negative height gives the em size directly, and a positive one the full cell of ascent
    // plus descent. With 2048 units per em, ascent 1900 and descent 500, height 16 gives 16 * 2048
    // / 2400 = 13.65, so em 14. Zero is treated as a cell of 16.
    if (lf->lfHeight < 0)
        em = -int64_t(lf->lfHeight);
    else if (lf->lfHeight > 0)
        em = std::lround(double(lf->lfHeight) * face->unitsPerEm / cell);
    else
        em = std::lround(16.0 * face->unitsPerEm / cell);
    font->emPixels = int(std::clamp<long>(em, 1, 2048));
    // Derived from the rounded and clamped em so that the metrics match the glyphs actually
    // rendered. In the example above, ascent is 13 and descent 3, again 16 in total.
    font->ascent = int(std::lround(double(face->winAscent) * font->emPixels / face->unitsPerEm));
    font->descent = int(std::lround(double(face->winDescent) * font->emPixels / face->unitsPerEm));
    return reinterpret_cast<HFONT>(gdiAdd(std::move(font)));
}

// Once a font is found, the text height is returned on every path, even if clipping leaves nothing
// to draw.
int DrawTextA(HDC handle, LPCSTR text, int length, RECT* rect, UINT format)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    if (dc == nullptr || text == nullptr || rect == nullptr)
        return 0;
    if (length < 0)
        length = int(std::strlen(text));
    // One line: stop at a line break.
    for (int i = 0; i < length; ++i)
        if (text[i] == '\n' || text[i] == '\r')
        {
            length = i;
            break;
        }
    FontObject* font = fontOf(*dc);
    if (font == nullptr)
        return 0;
    int width = textWidth(*font, text, length);
    int height = font->ascent + font->descent;
    // Measures only: left and top stay as they are, and nothing is drawn.
    if (format & DT_CALCRECT)
    {
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    int x = rect->left;
    // For a rectangle from 10 to 110 and width 30, centred text starts at 10 + 70 / 2 = 45. Text
    // wider than the rectangle starts left of it.
    if (format & DT_CENTER)
        x = rect->left + (rect->right - rect->left - width) / 2;
    else if (format & DT_RIGHT)
        x = rect->right - width;
    int y = rect->top;
    // Vertical alignment applies only together with DT_SINGLELINE; otherwise the text stays at the
    // top.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect->bottom - height;
    Surface* surface = nullptr;
    RECT bounds{0, 0, 0, 0};
    if (!dcBounds(*dc, surface, bounds))
        return height;
    // DT_NOCLIP lifts just the limit of the caller's rectangle; the surface and the DC's clip
    // still apply.
    if (!(format & DT_NOCLIP))
    {
        bounds.left = std::max(bounds.left, rect->left);
        bounds.top = std::max(bounds.top, rect->top);
        bounds.right = std::min(bounds.right, rect->right);
        bounds.bottom = std::min(bounds.bottom, rect->bottom);
    }
    if (bounds.left >= bounds.right || bounds.top >= bounds.bottom)
        return height;
    // The background covers the text's own cell, not the whole rectangle.
    if (dc->backMode == OPAQUE)
    {
        int l = std::max<int>(bounds.left, x), t = std::max<int>(bounds.top, y);
        int r = std::min<int>(bounds.right, x + width),
            b = std::min<int>(bounds.bottom, y + height);
        if (l < r && t < b)
            fillSurface(*surface, l, t, r - l, b - t, argbOf(dc->backColour));
    }
    drawTextRun(*surface, bounds, *font, text, length, x, y + font->ascent, argbOf(dc->textColour));
    return height;
}

BOOL GetTextExtentPoint32A(HDC handle, LPCSTR text, int length, SIZE* size)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    if (dc == nullptr || size == nullptr || text == nullptr)
        return FALSE;
    FontObject* font = fontOf(*dc);
    if (font == nullptr)
        return FALSE;
    // A negative length measures as 0 here, whereas DrawTextA takes it to mean a terminated
    // string.
    size->cx = textWidth(*font, text, std::max(0, length));
    size->cy = font->ascent + font->descent;
    return TRUE;
}

HANDLE AddFontMemResourceEx(void* data, DWORD size, void*, DWORD* count)
{
    if (count != nullptr)
        *count = 0;
    if (data == nullptr || size == 0 || library() == nullptr)
        return nullptr;
    // FreeType reads from this memory for as long as a face is open, so the bytes are copied and
    // shared by the faces. The caller may free its own buffer after the call.
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<uint8_t*>(data),
                                                        static_cast<uint8_t*>(data) + size);
    auto set = std::make_unique<FontSetObject>();
    FT_Long faces = 1;
    for (FT_Long i = 0; i < faces; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library(), bytes->data(), FT_Long(bytes->size()), i, &face) != 0)
            break;
        // The face count is known only after the first face opens, so the loop starts with a limit
        // of 1 and raises it here, up to 64.
        faces = std::min<FT_Long>(face->num_faces, 64);
        set->faces.push_back(wrapFace(face, bytes));
    }
    if (set->faces.empty())
        return nullptr;
    if (count != nullptr)
        *count = DWORD(set->faces.size());
    // The plain pointer is taken before ownership moves to the table, and it is listed only if a
    // handle was granted.
    FontSetObject* raw = set.get();
    HANDLE handle = gdiAdd(std::move(set));
    if (handle != nullptr)
        installedSets().push_back(raw);
    return handle;
}

BOOL RemoveFontMemResourceEx(HANDLE fonts)
{
    GdiObject* set = gdiLookup(fonts, GdiKind::FontSet);
    if (set == nullptr)
        return FALSE;
    // Must come before gdiRemove, which destroys the set this reference points to.
    releaseFontSet(*set);
    // Fonts made from the set keep their faces alive until they are deleted.
    gdiRemove(fonts);
    return TRUE;
}

} // namespace vorn::win32
