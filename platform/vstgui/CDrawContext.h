// Drawing context of the GUI kit: an off-screen 32-bit picture that views draw into and the
// frame copies to its window.
#pragma once

#include "platform/vstgui/GuiTypes.h"
#include "platform/win32/Win32.h"

#include <cstdint>

// GUI thread only. Coordinates are relative to the context's origin (getOffset), which is the
// frame's top-left corner.
class CDrawContext
{
public:
    // A picture of width x height pixels (1..16384 each), opaque black at first.
    CDrawContext(int width, int height);
    ~CDrawContext();

    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    bool isValid() const { return bits != nullptr; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    CPoint getOffset() const { return offset; }

    void setFillColor(const CColor& colour) { fillColor = colour; }
    CColor getFillColor() const { return fillColor; }
    void setFrameColor(const CColor& colour) { frameColor = colour; }
    void setFontColor(const CColor& colour) { fontColor = colour; }
    // Em height in pixels.
    void setFontSize(int pixels);

    // Filled: every pixel of the rectangle in the fill colour. Stroked: a one-pixel outline just
    // inside it in the frame colour. Clipped to the picture.
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    // One line of text, vertically centred in the rectangle and clipped to it.
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText);

    // Direct pixel access (0xAARRGGBB, rows top to bottom) for bitmaps.
    std::uint32_t* row(int y) const { return bits + static_cast<std::size_t>(y) * width; }
    // The memory device context that holds the picture.
    vorn::win32::HDC getSystemContext() const { return dc; }

private:
    void fill(const CRect& rect, std::uint32_t argb);

    int width = 0;
    int height = 0;
    std::uint32_t* bits = nullptr;
    vorn::win32::HDC dc = nullptr;
    vorn::win32::HBITMAP bitmap = nullptr;
    vorn::win32::HGDIOBJ previousBitmap = nullptr;
    vorn::win32::HFONT font = nullptr;
    CPoint offset;
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kWhiteCColor;
    int fontSize = 10;
};
