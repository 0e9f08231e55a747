// Drawing surface: fills, blended copies, text through GDI, supersampled lines and discs.
#include "pitch/gui/TnCanvas.h"

#include "pitch/gui/TnFontResource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace vorn::win32;

namespace
{

constexpr double kInsideLine = 0.0018398282201787092; // (0.75 - sqrt(2)/2)^2
constexpr double kOutsideLine = 2.123160171779821;    // (0.75 + sqrt(2)/2)^2
constexpr double kHalfWidthSquared = 0.5625;          // 0.75^2
constexpr double kHalfDiagonal = 0.7071067811865476;

int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// First row or column of a stroke's bounding range: truncated, and 0 when below 1.
int rangeStart(double v)
{
    int t = int(std::trunc(v));
    return t < 1 ? 0 : t;
}

} // namespace

TnCanvas::TnCanvas(int width, int height)
    : canvasWidth(clampInt(width, 1, kMaxSize)), canvasHeight(clampInt(height, 1, kMaxSize))
{
    BITMAPINFOHEADER& h = info.bmiHeader;
    h.biSize = 40;
    h.biWidth = canvasWidth;
    h.biHeight = -canvasHeight; // top-down rows
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(canvasWidth) * DWORD(canvasHeight) * 4;
    dc = CreateCompatibleDC(nullptr);
    void* data = nullptr;
    dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &data, nullptr, 0);
    bits = static_cast<uint32_t*>(data);
    if (dib == nullptr)
    {
        bits = nullptr;
        canvasWidth = canvasHeight = 0;
    }
    else
    {
        savedBitmap = SelectObject(dc, dib);
    }
    // Selecting nothing keeps the slots for the font, pen and brush in place.
    savedFont = SelectObject(dc, nullptr);
    savedPen = SelectObject(dc, nullptr);
    savedBrush = SelectObject(dc, nullptr);
    resetClip();
}

TnCanvas::~TnCanvas()
{
    resetClip();
    if (savedBitmap != nullptr)
        SelectObject(dc, savedBitmap);
    if (savedFont != nullptr)
        SelectObject(dc, savedFont);
    if (dib != nullptr)
        DeleteObject(dib);
    if (dc != nullptr)
        DeleteDC(dc);
}

void TnCanvas::setClip(int x, int y, int w, int h)
{
    if (clipRegion != nullptr)
    {
        SelectClipRgn(dc, nullptr);
        DeleteObject(clipRegion);
        clipRegion = nullptr;
    }
    x = clampInt(x, 0, canvasWidth);
    y = clampInt(y, 0, canvasHeight);
    w = clampInt(w, 0, canvasWidth - x);
    h = clampInt(h, 0, canvasHeight - y);
    clipRegion = CreateRectRgn(x, y, x + w, y + h);
    SelectClipRgn(dc, clipRegion);
    clipLeft = x;
    clipTop = y;
    clipW = w;
    clipH = h;
}

void TnCanvas::resetClip()
{
    if (clipRegion != nullptr)
    {
        SelectClipRgn(dc, nullptr);
        DeleteObject(clipRegion);
        clipRegion = nullptr;
    }
    clipLeft = 0;
    clipTop = 0;
    clipW = canvasWidth;
    clipH = canvasHeight;
}

void TnCanvas::blendPixel(int x, int y, TnColour colour, double a)
{
    uint32_t& p = bits[size_t(clipTop + y) * size_t(canvasWidth) + size_t(clipLeft + x)];
    auto mix = [a](int s, int d) { return uint32_t(int((s - d) * a + d)) & 0xFF; };
    uint32_t r = mix(colour.red, int((p >> 16) & 0xFF));
    uint32_t g = mix(colour.green, int((p >> 8) & 0xFF));
    uint32_t b = mix(colour.blue, int(p & 0xFF));
    p = 0xFF000000u | (r << 16) | (g << 8) | b;
}

void TnCanvas::fill(int x, int y, int w, int h, TnColour colour)
{
    if (bits == nullptr)
        return;
    int l = std::max(0, x), t = std::max(0, y);
    int r = std::min<int64_t>(clipW, int64_t(x) + std::max(0, w));
    int b = std::min<int64_t>(clipH, int64_t(y) + std::max(0, h));
    uint32_t value =
        0xFF000000u | (uint32_t(colour.red) << 16) | (uint32_t(colour.green) << 8) | colour.blue;
    for (int row = t; row < b; ++row)
    {
        uint32_t* line = bits + size_t(clipTop + row) * size_t(canvasWidth) + size_t(clipLeft);
        std::fill(line + l, line + std::max(l, r), value);
    }
}

void TnCanvas::fillBlend(int x, int y, int w, int h, TnColour colour)
{
    if (bits == nullptr)
        return;
    double a = colour.alpha / 255.0;
    int l = std::max(0, x), t = std::max(0, y);
    int r = std::min<int64_t>(clipW, int64_t(x) + std::max(0, w));
    int b = std::min<int64_t>(clipH, int64_t(y) + std::max(0, h));
    for (int row = t; row < b; ++row)
        for (int col = l; col < r; ++col)
            blendPixel(col, row, colour, a);
}

void TnCanvas::blit(const TnPixelImage& image, int sx, int sy, int w, int h, int dx, int dy)
{
    if (bits == nullptr || !image.pixels)
        return;
    if (dx < 0)
    {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0)
    {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    // The source is cut to the image as well.
    if (sx < 0)
    {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0)
    {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min({w, image.width - sx, clipW - dx});
    h = std::min({h, image.height - sy, clipH - dy});
    for (int row = 0; row < h; ++row)
    {
        const uint32_t* src = image.row(sy + row) + sx;
        for (int col = 0; col < w; ++col)
        {
            uint32_t s = src[col];
            TnColour c{uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s), uint8_t(s >> 24)};
            blendPixel(dx + col, dy + row, c, c.alpha / 255.0);
        }
    }
}

void TnCanvas::copyToImage(int w, int h, TnPixelImage& image) const
{
    if (bits == nullptr || !image.pixels)
        return;
    w = std::min({w, image.width, canvasWidth - clipLeft});
    h = std::min({h, image.height, canvasHeight - clipTop});
    for (int row = 0; row < h; ++row)
    {
        const uint32_t* src = bits + size_t(clipTop + row) * size_t(canvasWidth) + size_t(clipLeft);
        uint32_t* dst = image.row(row);
        for (int col = 0; col < w; ++col)
            dst[col] = src[col] | 0xFF000000u;
    }
}

std::unique_ptr<TnPixelImage> TnCanvas::snapshot(int w, int h) const
{
    if (bits == nullptr || w <= 0 || h <= 0 || clipW < w || clipH < h)
        return nullptr;
    auto image = std::unique_ptr<TnPixelImage>(new (std::nothrow) TnPixelImage);
    if (!image)
        return nullptr;
    image->pixels.reset(new (std::nothrow) uint32_t[size_t(w) * size_t(h)]);
    if (!image->pixels)
        return nullptr;
    image->width = w;
    image->height = h;
    copyToImage(w, h, *image);
    return image;
}

void TnCanvas::drawText(const char* text, int x, int y, int w, int h, const TnFontResource* font,
                        int alignment)
{
    if (text == nullptr || font == nullptr || font->font() == nullptr)
        return;
    HGDIOBJ previous = SelectObject(dc, font->font());
    SetBkMode(dc, TRANSPARENT);
    TnColour c = font->colour();
    SetTextColor(dc, RGB(c.red, c.green, c.blue));
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;
    if (alignment == 1)
        flags |= DT_CENTER;
    else if (alignment == 2)
        flags |= DT_RIGHT;
    RECT r{clipLeft + x, clipTop + y, clipLeft + x + w, clipTop + y + h};
    DrawTextA(dc, text, -1, &r, flags);
    SelectObject(dc, previous);
}

int TnCanvas::textWidth(const char* text, const TnFontResource* font)
{
    if (text == nullptr || font == nullptr || font->font() == nullptr)
        return 0;
    HGDIOBJ previous = SelectObject(dc, font->font());
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    SelectObject(dc, previous);
    return std::max(0, int(r.right - r.left));
}

void TnCanvas::drawVLine(int x, int y1, int y2, TnColour colour)
{
    if (bits == nullptr || x < 0 || x > clipW - 1)
        return;
    y1 = clampInt(y1, 0, clipH);
    y2 = clampInt(y2, 0, clipH);
    double a = colour.alpha / 255.0;
    for (int row = std::min(y1, y2); row < std::max(y1, y2); ++row)
        blendPixel(x, row, colour, a);
}

void TnCanvas::drawHLine(int y, int length, TnColour colour)
{
    if (bits == nullptr || y < 0 || y > clipH - 1)
        return;
    int end = clampInt(length, 0, clipW);
    double a = colour.alpha / 255.0;
    for (int col = 0; col < end; ++col)
        blendPixel(col, y, colour, a);
}

double TnCanvas::segmentDistanceSquared(double px, double py, double sx, double sy, double ex,
                                        double ey)
{
    double l = (ex - sx) * (ex - sx) + (ey - sy) * (ey - sy);
    double ds = (px - sx) * (px - sx) + (py - sy) * (py - sy);
    double de = (px - ex) * (px - ex) + (py - ey) * (py - ey);
    if (l <= 0)
        return ds;
    double t = (ds - de + l) / (2 * l);
    if (t <= 0)
        return ds;
    if (t >= 1)
        return de;
    double d = ds - t * t * l;
    return d > 0 ? d : 0;
}

void TnCanvas::drawLine(double x1, double y1, double x2, double y2, TnColour colour)
{
    if (bits == nullptr)
        return;
    if (x1 == x2 && y1 == y2)
    {
        drawDisc(x1, y1, 0.75, colour);
        return;
    }
    int row0 = rangeStart(std::min(y1, y2) - 0.75);
    int row1 = std::min<double>(clipH, std::trunc(std::max(y1, y2) + 0.75 + 1));
    int col0 = rangeStart(std::min(x1, x2) - 0.75);
    int col1 = std::min<double>(clipW, std::trunc(std::max(x1, x2) + 0.75 + 1));
    double a = colour.alpha / 255.0;
    for (int row = row0; row < row1; ++row)
        for (int col = col0; col < col1; ++col)
        {
            double cx = col + 0.5, cy = row + 0.5;
            double d = segmentDistanceSquared(cx, cy, x1, y1, x2, y2);
            if (d <= kInsideLine)
            {
                blendPixel(col, row, colour, a);
                continue;
            }
            if (d >= kOutsideLine)
                continue;
            int hits = 0;
            for (int sy = -1; sy <= 1; ++sy)
                for (int sx = -1; sx <= 1; ++sx)
                    if (segmentDistanceSquared(cx + sx / 3.0, cy + sy / 3.0, x1, y1, x2, y2) <=
                        kHalfWidthSquared)
                        ++hits;
            if (hits > 0)
                blendPixel(col, row, colour, a * hits / 9.0);
        }
}

void TnCanvas::drawDisc(double cx, double cy, double radius, TnColour colour)
{
    if (bits == nullptr)
        return;
    int row0 = rangeStart(cy - radius);
    int row1 = std::min<double>(clipH, std::trunc(cy + radius + 1));
    int col0 = rangeStart(cx - radius);
    int col1 = std::min<double>(clipW, std::trunc(cx + radius + 1));
    double inner = (radius - kHalfDiagonal) * (radius - kHalfDiagonal);
    double outer = (radius + kHalfDiagonal) * (radius + kHalfDiagonal);
    double r2 = radius * radius;
    double a = colour.alpha / 255.0;
    for (int row = row0; row < row1; ++row)
        for (int col = col0; col < col1; ++col)
        {
            double px = col + 0.5, py = row + 0.5;
            double u = (px - cx) * (px - cx) + (py - cy) * (py - cy);
            if (u < inner)
            {
                blendPixel(col, row, colour, a);
                continue;
            }
            if (u >= outer)
                continue;
            int hits = 0;
            for (int sy = -1; sy <= 1; ++sy)
                for (int sx = -1; sx <= 1; ++sx)
                {
                    double qx = px + sx / 3.0 - cx, qy = py + sy / 3.0 - cy;
                    if (qx * qx + qy * qy <= r2)
                        ++hits;
                }
            if (hits > 0)
                blendPixel(col, row, colour, a * hits / 9.0);
        }
}

void TnCanvas::copyFrom(HDC source, int w, int h)
{
    BitBlt(dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
}

void TnCanvas::selectClipRegion(HRGN region)
{
    SelectClipRgn(dc, region);
}

void TnCanvas::setTextColour(COLORREF colour)
{
    SetTextColor(dc, colour);
}

void TnCanvas::transparentBackground()
{
    SetBkMode(dc, TRANSPARENT);
}

RECT TnCanvas::drawTextRect(const char* text, RECT rect, unsigned flags)
{
    if (text != nullptr)
        DrawTextA(dc, text, -1, &rect, flags);
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;
    return rect;
}

HGDIOBJ TnCanvas::selectObject(HGDIOBJ object)
{
    return SelectObject(dc, object);
}
