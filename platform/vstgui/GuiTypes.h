// Geometry and colour types of the GUI kit.
#pragma once

#include <cstdint>

struct CPoint
{
    int x = 0;
    int y = 0;

    CPoint() = default;
    CPoint(int px, int py) : x(px), y(py) {}
};

// Pixel rectangle: left and top inside, right and bottom outside.
struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    CRect() = default;
    CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool pointInside(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool isEmpty() const { return right <= left || bottom <= top; }
    CRect& offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    // The overlap of both rectangles (empty when they do not meet).
    CRect intersection(const CRect& other) const
    {
        CRect r(left > other.left ? left : other.left, top > other.top ? top : other.top,
                right < other.right ? right : other.right,
                bottom < other.bottom ? bottom : other.bottom);
        if (r.isEmpty())
        {
            r.right = r.left;
            r.bottom = r.top;
        }
        return r;
    }
};

// 8-bit components; alpha 255 is opaque.
struct CColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    // 0xAARRGGBB.
    std::uint32_t argb() const
    {
        return (std::uint32_t(alpha) << 24) | (std::uint32_t(red) << 16) |
               (std::uint32_t(green) << 8) | std::uint32_t(blue);
    }
};

inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};

enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText
};

// Mouse buttons and modifiers of a mouse event.
enum CButtonState : long
{
    kLButton = 1,
    kRButton = 2,
    kShift = 4,
    kControl = 8
};
