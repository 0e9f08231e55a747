// Drawing context: a DIB section in a memory DC, filled directly and written on through GDI text.
#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cstring>

namespace w = vorn::win32;

CDrawContext::CDrawContext(int w_, int h_)
{
    // A refused size returns before any GDI object is created; the drawing methods then stop at
    // their null checks on bits.
    if (w_ < 1 || h_ < 1 || w_ > 16384 || h_ > 16384)
    {
        return;
    }
    w::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(w::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w_;
    // A negative height puts row 0 first in memory, so y grows downwards as in the view
    // coordinates.
    info.bmiHeader.biHeight = -h_; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = w::BI_RGB;
    void* pixels = nullptr;
    bitmap = w::CreateDIBSection(nullptr, &info, w::DIB_RGB_COLORS, &pixels, nullptr, 0);
    dc = w::CreateCompatibleDC(nullptr);
    // Either object may exist without the other, so each one is released on its own and its handle
    // cleared, which keeps the destructor from deleting it twice.
    if (bitmap == nullptr || dc == nullptr || pixels == nullptr)
    {
        if (dc != nullptr)
        {
            w::DeleteDC(dc);
            dc = nullptr;
        }
        if (bitmap != nullptr)
        {
            w::DeleteObject(bitmap);
            bitmap = nullptr;
        }
        return;
    }
    // The DC's original bitmap is kept because the destructor must select it back before ours can
    // be deleted.
    previousBitmap = w::SelectObject(dc, bitmap);
    width = w_;
    height = h_;
    bits = static_cast<std::uint32_t*>(pixels);
    std::fill(bits, bits + static_cast<std::size_t>(width) * height, 0xFF000000u);
    // Comes after the DC exists, as setFontSize only stores the size when there is none.
    setFontSize(fontSize);
}

CDrawContext::~CDrawContext()
{
    if (dc != nullptr)
    {
        w::SelectObject(dc, previousBitmap);
        w::DeleteDC(dc);
    }
    if (bitmap != nullptr)
    {
        w::DeleteObject(bitmap);
    }
    // Deleted after the DC, which still had this font selected.
    if (font != nullptr)
    {
        w::DeleteObject(font);
    }
}

void CDrawContext::setFontSize(int pixels)
{
    fontSize = std::clamp(pixels, 1, 200);
    if (dc == nullptr)
    {
        return;
    }
    w::LOGFONTA lf{};
    // A negative height asks GDI for character height instead of cell height, so 12 becomes -12.
    lf.lfHeight = -fontSize;
    lf.lfWeight = w::FW_NORMAL;
    w::HFONT made = w::CreateFontIndirectA(&lf);
    if (made == nullptr)
    {
        return;
    }
    // The new font is selected first, so the old one is no longer in use by the DC when it is
    // deleted.
    w::SelectObject(dc, made);
    if (font != nullptr)
    {
        w::DeleteObject(font);
    }
    font = made;
}

// Takes buffer coordinates: the drawing offset is not added here, so drawRect applies it before
// calling.
void CDrawContext::fill(const CRect& rect, std::uint32_t argb)
{
    const CRect r = rect.intersection(CRect(0, 0, width, height));
    for (int y = r.top; y < r.bottom; ++y)
    {
        std::fill(row(y) + r.left, row(y) + r.right, argb);
    }
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    if (bits == nullptr)
    {
        return;
    }
    CRect r = rect;
    r.offset(offset.x, offset.y);
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
    {
        fill(r, fillColor.argb() | 0xFF000000u);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked)
    {
        const std::uint32_t c = frameColor.argb() | 0xFF000000u;
        fill(CRect(r.left, r.top, r.right, r.top + 1), c);
        // Right and bottom are exclusive, so the edges lie one pixel inside: a rectangle from 10
        // to 20 has its last row and column at 19.
        fill(CRect(r.left, r.bottom - 1, r.right, r.bottom), c);
        fill(CRect(r.left, r.top, r.left + 1, r.bottom), c);
        fill(CRect(r.right - 1, r.top, r.right, r.bottom), c);
    }
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align)
{
    if (bits == nullptr || text == nullptr)
    {
        return;
    }
    w::RECT r{rect.left + offset.x, rect.top + offset.y, rect.right + offset.x,
              rect.bottom + offset.y};
    w::SetBkMode(dc, w::TRANSPARENT);
    w::SetTextColor(dc, w::RGB(fontColor.red, fontColor.green, fontColor.blue));
    // DT_VCENTER works only together with DT_SINGLELINE.
    w::UINT format = w::DT_SINGLELINE | w::DT_VCENTER;
    format |= align == kLeftText ? w::DT_LEFT : (align == kRightText ? w::DT_RIGHT : w::DT_CENTER);
    w::DrawTextA(dc, text, -1, &r, format);
}
