// Off-screen drawing surface: a 32-bit top-down DIB section in a memory device context, with a
// clip rectangle that is also the origin of all drawing coordinates.
#pragma once

#include "pitch/gui/TnPixelImage.h"
#include "platform/win32/Win32.h"

#include <cstdint>
#include <memory>

class TnFontResource;

// Red, green, blue, alpha bytes.
struct TnColour
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
};

class TnCanvas
{
public:
    static constexpr int kMaxSize = 16384;

    // Sizes are clamped to 1..kMaxSize. GUI thread.
    TnCanvas(int width, int height);
    ~TnCanvas();
    TnCanvas(const TnCanvas&) = delete;
    TnCanvas& operator=(const TnCanvas&) = delete;

    vorn::win32::HDC getDC() const { return dc; }
    int width() const { return canvasWidth; }
    int height() const { return canvasHeight; }
    // 0xAARRGGBB values, width() per row, top row first; NULL when the DIB could not be made.
    uint32_t* pixels() const { return bits; }

    int clipX() const { return clipLeft; }
    int clipY() const { return clipTop; }
    int clipWidth() const { return clipW; }
    int clipHeight() const { return clipH; }
    // Absolute canvas coordinates; clamped into the canvas.
    void setClip(int x, int y, int w, int h);
    void resetClip();

    // Everything below is relative to the clip origin and stays inside the clip.
    void fill(int x, int y, int w, int h, TnColour colour); // opaque, alpha ignored
    void fillBlend(int x, int y, int w, int h, TnColour colour);
    // Alpha-blended copy of the source rectangle (clipped to the image) to (dx, dy).
    void blit(const TnPixelImage& image, int sx, int sy, int w, int h, int dx, int dy);
    // Copies the w x h area at the clip origin into the image (alpha forced to 0xFF).
    void copyToImage(int w, int h, TnPixelImage& image) const;
    // A copy of the w x h area at the clip origin; null when the clip is smaller.
    std::unique_ptr<TnPixelImage> snapshot(int w, int h) const;
    // alignment: 1 centre, 2 right, anything else left; single line, vertically centred.
    void drawText(const char* text, int x, int y, int w, int h, const TnFontResource* font,
                  int alignment);
    int textWidth(const char* text, const TnFontResource* font);
    void drawVLine(int x, int y1, int y2, TnColour colour);
    void drawHLine(int y, int length, TnColour colour);
    // Anti-aliased stroke of half width 0.75 with round ends.
    void drawLine(double x1, double y1, double x2, double y2, TnColour colour);
    // Anti-aliased filled circle.
    void drawDisc(double cx, double cy, double radius, TnColour colour);

    // Device-context wrappers.
    void copyFrom(vorn::win32::HDC source, int w, int h);
    void selectClipRegion(vorn::win32::HRGN region);
    void setTextColour(vorn::win32::COLORREF colour);
    void transparentBackground();
    // DrawTextA with the flags; the rectangle DrawTextA leaves, negative extents made 0.
    vorn::win32::RECT drawTextRect(const char* text, vorn::win32::RECT rect, unsigned flags);
    vorn::win32::HGDIOBJ selectObject(vorn::win32::HGDIOBJ object);

    // Squared distance from P to the segment S-E.
    static double segmentDistanceSquared(double px, double py, double sx, double sy, double ex,
                                         double ey);

private:
    void blendPixel(int x, int y, TnColour colour, double a);

    vorn::win32::BITMAPINFO info{};
    int canvasWidth;
    int canvasHeight;
    vorn::win32::HDC dc = nullptr;
    vorn::win32::HBITMAP dib = nullptr;
    uint32_t* bits = nullptr;
    vorn::win32::HGDIOBJ savedBitmap = nullptr;
    vorn::win32::HGDIOBJ savedFont = nullptr;
    vorn::win32::HGDIOBJ savedPen = nullptr;
    vorn::win32::HGDIOBJ savedBrush = nullptr;
    vorn::win32::HRGN clipRegion = nullptr;
    int clipLeft = 0;
    int clipTop = 0;
    int clipW = 0;
    int clipH = 0;
};
