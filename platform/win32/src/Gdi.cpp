// GDI subset: bitmaps and DIB sections, device contexts, clip regions, BitBlt, brushes.
#include "platform/win32/src/Gdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vorn::win32
{
namespace detail
{

namespace
{

// Keeps bitmaps, DCs, regions, brushes and fonts in one slot table and hands out handles that
// encode a slot index and a generation. Calls turn a handle back into an object through gdiLookup,
// which rejects stale handles and wrong kinds. Drawing calls then go through dcBounds, which finds
// the target surface (a window's or the selected bitmap's) and narrows it by the DC's clip
// rectangle. Bitmaps carry a count of the DCs holding them, kept by SelectObject and DeleteDC and
// checked by DeleteObject.
constexpr uintptr_t kGdiTag = uintptr_t(1) << 47;

// The object sits behind a pointer, so its address stays the same when the table grows and slots
// move. An empty pointer marks a free slot, whose generation is kept for the next user.
struct GdiSlot
{
    uint32_t generation = 1;
    std::unique_ptr<GdiObject> object;
};

std::vector<GdiSlot>& slots()
{
    static std::vector<GdiSlot> table;
    return table;
}

// Undoes the packing in gdiAdd: bits 0-15 hold the index, bits 16-46 the generation, and bit 47
// the tag. Index 3 with generation 1 is 0x800000010003. Null and values with higher bits set fail
// the tag test, and a handle from an earlier use of the slot fails the generation test.
int gdiIndex(HGDIOBJ handle)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    if ((v >> 47) != 1)
        return -1;
    size_t index = v & 0xFFFF;
    uint32_t generation = uint32_t((v >> 16) & 0x7FFFFFFFu);
    auto& table = slots();
    if (index >= table.size() || table[index].generation != generation || !table[index].object)
        return -1;
    return int(index);
}

} // namespace

// Destroys the object, so pointers obtained earlier from gdiLookup dangle afterwards. A stale or
// null handle is ignored.
void gdiRemove(HGDIOBJ handle)
{
    int index = gdiIndex(handle);
    if (index < 0)
        return;
    auto& slot = slots()[size_t(index)];
    slot.object.reset();
    // The new generation invalidates old copies of the handle once the slot is reused. It wraps
    // within 31 bits and skips 0, so 0x7FFFFFFF is followed by 1.
    slot.generation = (slot.generation + 1) & 0x7FFFFFFFu;
    if (slot.generation == 0)
        slot.generation = 1;
}

GdiObject* gdiLookup(HGDIOBJ handle, GdiKind kind)
{
    int index = gdiIndex(handle);
    if (index < 0)
        return nullptr;
    GdiObject* object = slots()[size_t(index)].object.get();
    return object->kind == kind ? object : nullptr;
}

// Takes ownership and reuses the first free slot before growing the table. When it returns null
// the object is destroyed with the argument.
HGDIOBJ gdiAdd(std::unique_ptr<GdiObject> object)
{
    auto& table = slots();
    size_t index = 0;
    while (index < table.size() && table[index].object)
        ++index;
    // The highest index handed out is 65534, which fits the 16 index bits of the handle.
    if (index >= 0xFFFF)
        return nullptr;
    if (index == table.size())
        table.emplace_back();
    table[index].object = std::move(object);
    return reinterpret_cast<HGDIOBJ>(kGdiTag | (uintptr_t(table[index].generation) << 16) | index);
}

// Ignores the clip region; drawing that must respect it goes through dcBounds. The window or
// bitmap is looked up again on each call, so the DC holds no surface pointer that could go stale.
Surface* surfaceOf(HDC handle)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    if (dc == nullptr)
        return nullptr;
    if (!dc->memory)
    {
        WindowRecord* record = lookup(dc->window);
        return record ? &record->surface : nullptr;
    }
    BitmapObject* bitmap = gdiAs<BitmapObject>(dc->bitmap, GdiKind::Bitmap);
    return bitmap ? &bitmap->surface : nullptr;
}

// Returns false when there is nothing to draw on: no surface, no pixels or an empty intersection.
// Callers must not use the surface then, as it may be null. A 100x50 surface with clip {-10, 20,
// 200, 60} gives {0, 20, 100, 50}.
bool dcBounds(DCObject& dc, Surface*& surface, RECT& bounds)
{
    if (!dc.memory)
    {
        WindowRecord* record = lookup(dc.window);
        surface = record ? &record->surface : nullptr;
    }
    else
    {
        BitmapObject* bitmap = gdiAs<BitmapObject>(dc.bitmap, GdiKind::Bitmap);
        surface = bitmap ? &bitmap->surface : nullptr;
    }
    if (surface == nullptr || surface->pixels == nullptr)
        return false;
    bounds = RECT{0, 0, surface->width, surface->height};
    if (dc.hasClip)
    {
        bounds.left = std::max(bounds.left, dc.clip.left);
        bounds.top = std::max(bounds.top, dc.clip.top);
        bounds.right = std::min(bounds.right, dc.clip.right);
        bounds.bottom = std::min(bounds.bottom, dc.clip.bottom);
    }
    return bounds.left < bounds.right && bounds.top < bounds.bottom;
}

HDC createWindowDC(HWND window)
{
    auto dc = std::make_unique<DCObject>();
    dc->memory = false;
    dc->window = window;
    return reinterpret_cast<HDC>(gdiAdd(std::move(dc)));
}

// Memory DCs are left alone here; they also own a default bitmap, which DeleteDC removes.
void releaseWindowDC(HDC handle)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    if (dc != nullptr && !dc->memory)
        gdiRemove(handle);
}

void fillSurface(Surface& surface, int x, int y, int w, int h, uint32_t argb)
{
    int l = std::max(0, x), t = std::max(0, y);
    int r = std::min(surface.width, x + w), b = std::min(surface.height, y + h);
    // If the rectangle lies beside the surface, r can be smaller than l; std::max(l, r) then makes
    // the range empty instead of reversed. With x = -5 and w = 20, columns 0 to 14 are filled.
    for (int row = t; row < b; ++row)
        std::fill(surface.row(row) + l, surface.row(row) + std::max(l, r), argb);
}

} // namespace detail

using namespace detail;

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD)
{
    // Cleared first so that each failure below leaves the caller with a null pixel pointer.
    if (bits != nullptr)
        *bits = nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int width = h.biWidth;
    // A negative height means rows run top to bottom. It is negated in 64 bits because the
    // smallest int has no positive int counterpart; that value becomes 0 here and is rejected
    // below.
    int height = h.biHeight < 0 ? -int64_t(h.biHeight) > kMaxSize ? 0 : -h.biHeight : h.biHeight;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 32 || h.biCompression != BI_RGB ||
        width <= 0 || width > kMaxSize || height <= 0 || height > kMaxSize)
        return nullptr;
    auto bitmap = std::make_unique<BitmapObject>();
    if (!bitmap->surface.allocate(width, height) || bitmap->surface.pixels == nullptr)
        return nullptr;
    bitmap->surface.bottomUp = h.biHeight > 0;
    // The pixels belong to the bitmap object, so this pointer is valid until the bitmap is
    // deleted. For a positive height it addresses the bottom row.
    if (bits != nullptr)
        *bits = bitmap->surface.pixels;
    return reinterpret_cast<HBITMAP>(gdiAdd(std::move(bitmap)));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    if (width <= 0 || width > kMaxSize || height <= 0 || height > kMaxSize)
        return nullptr;
    auto bitmap = std::make_unique<BitmapObject>();
    if (!bitmap->surface.allocate(width, height) || bitmap->surface.pixels == nullptr)
        return nullptr;
    return reinterpret_cast<HBITMAP>(gdiAdd(std::move(bitmap)));
}

// A new memory DC starts with its own 1x1 bitmap, so SelectObject has a previous bitmap to return.
// The count of 1 stands for this DC and makes DeleteObject refuse the bitmap while it is selected.
HDC CreateCompatibleDC(HDC)
{
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->surface.allocate(1, 1);
    bitmap->selections = 1;
    HBITMAP defaultBitmap = reinterpret_cast<HBITMAP>(gdiAdd(std::move(bitmap)));
    auto dc = std::make_unique<DCObject>();
    dc->bitmap = defaultBitmap;
    dc->defaultBitmap = defaultBitmap;
    return reinterpret_cast<HDC>(gdiAdd(std::move(dc)));
}

BOOL DeleteDC(HDC handle)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    if (dc == nullptr)
        return FALSE;
    // A bitmap the caller left selected survives the DC and merely loses one selection, after
    // which DeleteObject can accept it.
    if (BitmapObject* b = gdiAs<BitmapObject>(dc->bitmap, GdiKind::Bitmap))
        --b->selections;
    // Copied out first because gdiRemove(handle) destroys the DC. For a window DC this is null and
    // the second removal does nothing.
    HBITMAP defaultBitmap = dc->defaultBitmap;
    gdiRemove(handle);
    gdiRemove(defaultBitmap);
    return TRUE;
}

// The kind of the object decides which DC slot changes. The previous object is returned so the
// caller can restore it, except for regions, where the result is the region type cast to a handle.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    if (dc == nullptr || object == nullptr)
        return nullptr;
    if (BitmapObject* bitmap = gdiAs<BitmapObject>(object, GdiKind::Bitmap))
    {
        if (!dc->memory)
            return nullptr;
        HBITMAP old = dc->bitmap;
        // The old bitmap is released before the new one is counted, so selecting the bitmap that
        // is already selected leaves its count unchanged.
        if (BitmapObject* previous = gdiAs<BitmapObject>(old, GdiKind::Bitmap))
            --previous->selections;
        ++bitmap->selections;
        dc->bitmap = reinterpret_cast<HBITMAP>(object);
        return old;
    }
    if (gdiLookup(object, GdiKind::Font) != nullptr)
    {
        HFONT old = dc->font;
        dc->font = reinterpret_cast<HFONT>(object);
        // A DC with no font chosen draws with the default font, so that handle is reported as the
        // previous one.
        return old ? HGDIOBJ(old) : GetStockObject(DEFAULT_GUI_FONT);
    }
    if (gdiLookup(object, GdiKind::Brush) != nullptr)
    {
        HBRUSH old = dc->brush;
        dc->brush = reinterpret_cast<HBRUSH>(object);
        return old;
    }
    if (gdiLookup(object, GdiKind::Region) != nullptr)
        return reinterpret_cast<HGDIOBJ>(
            uintptr_t(SelectClipRgn(handle, reinterpret_cast<HRGN>(object))));
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    // DCs and font sets are not in this list, so their handles yield FALSE; they have their own
    // removal calls.
    int kinds[] = {int(GdiKind::Bitmap), int(GdiKind::Font), int(GdiKind::Brush),
                   int(GdiKind::Region)};
    for (int k : kinds)
        if (GdiObject* o = gdiLookup(object, GdiKind(k)))
        {
            if (o->kind == GdiKind::Bitmap && static_cast<BitmapObject*>(o)->selections > 0)
                return FALSE;
            // The default font is shared and its handle is cached for good by defaultFont(), so
            // the call reports success but keeps the object.
            if (object == GetStockObject(DEFAULT_GUI_FONT))
                return TRUE;
            gdiRemove(object);
            return TRUE;
        }
    return FALSE;
}

HGDIOBJ GetStockObject(int index)
{
    if (index == DEFAULT_GUI_FONT)
        return defaultFont();
    return nullptr;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto region = std::make_unique<RegionObject>();
    // Swapped corners are put in order: (10, 20, 0, 5) becomes {0, 5, 10, 20}.
    region->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                        std::max(top, bottom)};
    return reinterpret_cast<HRGN>(gdiAdd(std::move(region)));
}

int SelectClipRgn(HDC handle, HRGN regionHandle)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    if (dc == nullptr)
        return ERROR_REGION;
    // A null region removes clipping, whereas an empty region keeps clipping on and suppresses all
    // drawing through dcBounds.
    if (regionHandle == nullptr)
    {
        dc->hasClip = false;
        return SIMPLEREGION;
    }
    RegionObject* region = gdiAs<RegionObject>(regionHandle, GdiKind::Region);
    if (region == nullptr)
        return ERROR_REGION;
    dc->hasClip = true;
    // The rectangle is copied, so the region can be deleted or selected elsewhere without
    // affecting this DC.
    dc->clip = region->rect;
    return region->rect.left < region->rect.right && region->rect.top < region->rect.bottom
               ? SIMPLEREGION
               : NULLREGION;
}

int GetClipBox(HDC handle, RECT* rect)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    if (dc == nullptr || rect == nullptr)
        return ERROR_REGION;
    Surface* surface = nullptr;
    RECT bounds{0, 0, 0, 0};
    // A DC without a usable surface is reported like an empty clip: NULLREGION and a zero
    // rectangle.
    bool any = dcBounds(*dc, surface, bounds);
    *rect = any ? bounds : RECT{0, 0, 0, 0};
    return any ? SIMPLEREGION : NULLREGION;
}

COLORREF SetTextColor(HDC handle, COLORREF colour)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    // The error value cannot be mistaken for an earlier colour set here, because stored colours
    // are masked to 24 bits.
    if (dc == nullptr)
        return 0xFFFFFFFFu;
    COLORREF old = dc->textColour;
    dc->textColour = colour & 0xFFFFFF;
    return old;
}

COLORREF SetBkColor(HDC handle, COLORREF colour)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    if (dc == nullptr)
        return 0xFFFFFFFFu;
    COLORREF old = dc->backColour;
    dc->backColour = colour & 0xFFFFFF;
    return old;
}

int SetBkMode(HDC handle, int mode)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int old = dc->backMode;
    dc->backMode = mode;
    return old;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop)
{
    DCObject* d = gdiAs<DCObject>(dest, GdiKind::DC);
    DCObject* s = gdiAs<DCObject>(source, GdiKind::DC);
    if (d == nullptr || s == nullptr || rop != SRCCOPY)
        return FALSE;
    Surface* ds = nullptr;
    RECT db{0, 0, 0, 0};
    // An empty or fully clipped destination counts as success, and the source surface is not
    // examined.
    if (!dcBounds(*d, ds, db))
        return TRUE;
    Surface* ss = surfaceOf(source);
    if (ss == nullptr || ss->pixels == nullptr)
        return FALSE;
    // Clip the source rectangle to the source surface, then the destination to its bounds.
    int64_t w = std::clamp(width, 0, kMaxSize), h = std::clamp(height, 0, kMaxSize);
    // 64-bit coordinates keep the additions and subtractions in clipAxis from overflowing for
    // extreme int arguments.
    int64_t sx = sourceX, sy = sourceY, dx = x, dy = y;
    // Trims one axis and moves source and destination together so pixels stay aligned. With s0 =
    // -3, d0 = 5, len = 10 and dMin = 10, the first step gives 0, 8, 7 and the second 2, 10, 5. A
    // source limit of 4 then cuts len to 2.
    auto clipAxis =
        [](int64_t& s0, int64_t& d0, int64_t& len, int64_t sLimit, int64_t dMin, int64_t dMax)
    {
        if (s0 < 0)
        {
            d0 -= s0;
            len += s0;
            s0 = 0;
        }
        if (d0 < dMin)
        {
            s0 += dMin - d0;
            len -= dMin - d0;
            d0 = dMin;
        }
        len = std::min({len, sLimit - s0, dMax - d0});
    };
    clipAxis(sx, dx, w, ss->width, db.left, db.right);
    clipAxis(sy, dy, h, ss->height, db.top, db.bottom);
    // The length can go negative when the rectangles miss each other, so this test must precede
    // the size_t conversions below.
    if (w <= 0 || h <= 0)
        return TRUE;
    std::vector<uint32_t> rowCopy(static_cast<size_t>(w));
    for (int64_t row = 0; row < h; ++row)
    {
        // row() resolves the row order of each surface, so a bottom-up bitmap copies correctly to
        // a top-down one.
        std::memcpy(rowCopy.data(), ss->row(int(sy + row)) + sx, size_t(w) * 4);
        std::memcpy(ds->row(int(dy + row)) + dx, rowCopy.data(), size_t(w) * 4);
    }
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto brush = std::make_unique<BrushObject>();
    brush->colour = colour & 0xFFFFFF;
    return reinterpret_cast<HBRUSH>(gdiAdd(std::move(brush)));
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle)
{
    DCObject* dc = gdiAs<DCObject>(handle, GdiKind::DC);
    BrushObject* brush = gdiAs<BrushObject>(brushHandle, GdiKind::Brush);
    if (dc == nullptr || brush == nullptr || rect == nullptr)
        return 0;
    Surface* surface = nullptr;
    RECT b{0, 0, 0, 0};
    // Returns 1 although nothing is visible; 0 is kept for invalid arguments.
    if (!dcBounds(*dc, surface, b))
        return 1;
    int l = std::max(b.left, rect->left), t = std::max(b.top, rect->top);
    int r = std::min(b.right, rect->right), btm = std::min(b.bottom, rect->bottom);
    if (l < r && t < btm)
        fillSurface(*surface, l, t, r - l, btm - t, argbOf(brush->colour));
    return 1;
}

} // namespace vorn::win32
