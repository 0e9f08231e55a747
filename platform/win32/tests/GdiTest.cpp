// GDI subset: DIB sections, BitBlt clipping, the font height rule and DrawTextA's layout.
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace vorn::win32;

namespace
{

// Exercises the GDI subset by drawing into memory and reading back the pixels or measured sizes.
// Dib creates a memory DC with a 32-bit bitmap selected into it, so a test draws through dc and
// reads the pixel at bits[y * width + x]. The negative height makes row 0 the top row. The
// destructor deletes the DC first, because a bitmap that is still selected cannot be deleted. The
// pixels belong to the bitmap, so bits must not be used after the Dib is gone.
struct Dib
{
    explicit Dib(int w, int h)
    {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                                  nullptr, 0);
        SelectObject(dc, bitmap);
    }
    ~Dib()
    {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
};

TEST(GdiTest, DibSectionLimits)
{
    BITMAPINFO info{};
    void* bits = reinterpret_cast<void*>(1);
    // A negative height means top-down rows and is valid. INT32_MIN is listed because it has no
    // positive counterpart in 32 bits, so a limit check that merely negates the height would
    // overflow.
    const struct
    {
        LONG w, h;
        WORD bpp;
        bool ok;
    } cases[] = {{4, -4, 32, true},      {4, 4, 32, true},   {0, -4, 32, false},
                 {4, 0, 32, false},      {-4, 4, 32, false}, {16385, 1, 32, false},
                 {1, -16385, 32, false}, {4, -4, 24, false}, {1, INT32_MIN, 32, false}};
    for (const auto& c : cases)
    {
        info.bmiHeader = BITMAPINFOHEADER{40, c.w, c.h, 1, c.bpp, BI_RGB, 0, 0, 0, 0, 0};
        HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_EQ(b != nullptr, c.ok) << c.w << "x" << c.h;
        // The cases share one pointer, so the first refusal after a success has to reset it to
        // null, not just leave it untouched.
        EXPECT_EQ(bits != nullptr, c.ok);
        DeleteObject(b);
    }
}

TEST(GdiTest, BitBltClipsToBothSurfacesAndTheClip)
{
    Dib src(4, 4), dst(6, 6);
    // Each source pixel holds its index plus one, so a copied value tells where it came from and 0
    // means untouched.
    for (int i = 0; i < 16; ++i)
        src.bits[i] = 0xFF000000u | uint32_t(i + 1);
    std::fill(dst.bits, dst.bits + 36, 0u);
    // The left edge at -1 cuts off one source column, so target (x, y) receives source (x + 1, y -
    // 4). Target (2, 5) gets source (3, 1), which is 1 * 4 + 3 + 1 = 8.
    EXPECT_TRUE(BitBlt(dst.dc, -1, 4, 10, 10, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.bits[4 * 6 + 0], 2u | 0xFF000000u); // source column 1 at x 0
    EXPECT_EQ(dst.bits[5 * 6 + 2], 0xFF000000u | 8u); // source (3, 1)
    EXPECT_EQ(dst.bits[4 * 6 + 3], 0u);               // source has only 4 columns
    // The right and bottom edges are exclusive: pixels 1 and 2 are inside on both axes, while (3,
    // 3) must stay 0.
    HRGN clip = CreateRectRgn(1, 1, 3, 3);
    SelectClipRgn(dst.dc, clip);
    DeleteObject(clip); // the DC keeps a copy
    BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.bits[0], 0u);
    EXPECT_EQ(dst.bits[1 * 6 + 1], 0xFF000000u | 6u);
    EXPECT_EQ(dst.bits[3 * 6 + 3], 0u);
    EXPECT_FALSE(DeleteObject(src.bitmap)); // still selected
}

TEST(GdiTest, FontHeightRuleAndTextLayout)
{
    Dib d(200, 60);
    LOGFONTA lf{};
    lf.lfHeight = 20; // cell height
    HFONT cell = CreateFontIndirectA(&lf);
    lf.lfHeight = -20; // em height: a larger cell
    HFONT em = CreateFontIndirectA(&lf);
    RECT r{0, 0, 0, 0};
    SelectObject(d.dc, cell);
    EXPECT_NEAR(DrawTextA(d.dc, "Hg", -1, &r, DT_CALCRECT | DT_SINGLELINE), 20, 1);
    int cellWidth = r.right;
    SelectObject(d.dc, em);
    // A non-zero origin shows that measuring keeps left and top and moves only the far edges.
    r = RECT{5, 7, 0, 0};
    int emHeight = DrawTextA(d.dc, "Hg", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(emHeight, 21);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 7 + emHeight);
    EXPECT_GT(r.right - r.left, cellWidth);

    // Right-aligned text ends at the right edge; opaque mode paints the background.
    std::fill(d.bits, d.bits + 200 * 60, 0xFF000000u);
    SetTextColor(d.dc, RGB(255, 255, 255));
    SetBkMode(d.dc, OPAQUE);
    SetBkColor(d.dc, RGB(0, 0, 255));
    RECT box{0, 0, 200, 60};
    DrawTextA(d.dc, "Hg", -1, &box, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    // The low byte is blue, and it is 0xFF in both the white text and the blue background, so the
    // check holds whichever covers this pixel.
    EXPECT_EQ(d.bits[30 * 200 + 199] & 0xFF, 0xFFu); // inside the opaque box
    EXPECT_EQ(d.bits[30 * 200 + 10], 0xFF000000u);
    DeleteObject(cell);
    DeleteObject(em);
}

TEST(GdiTest, TextIsWindows1252)
{
    Dib d(10, 10);
    SIZE euro{}, control{}, copyright{}, none{};
    GetTextExtentPoint32A(d.dc, "\x80", 1, &euro);      // the euro sign
    GetTextExtentPoint32A(d.dc, "\x81", 1, &control);   // no character in the code page
    GetTextExtentPoint32A(d.dc, "\xA9", 1, &copyright); // Latin-1 as it stands
    GetTextExtentPoint32A(d.dc, "", 0, &none);
    EXPECT_GT(euro.cx, 0);
    EXPECT_GT(copyright.cx, 0);
    EXPECT_EQ(none.cx, 0);
    // Read as Latin-1, 0x80 would be a control character just like 0x81; differing widths show
    // that it was mapped.
    EXPECT_NE(euro.cx, control.cx);
}

TEST(GdiTest, MemoryFontsAreFoundByFamily)
{
    FILE* f = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<char> data(1 << 20);
    size_t n = std::fread(data.data(), 1, data.size(), f);
    std::fclose(f);
    DWORD count = 0;
    // Ten bytes cannot hold a font, so this must fail.
    EXPECT_EQ(AddFontMemResourceEx(data.data(), 10, nullptr, &count), nullptr);
    HANDLE fonts = AddFontMemResourceEx(data.data(), DWORD(n), nullptr, &count);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(count, 1u);
    Dib d(10, 10);
    LOGFONTA lf{};
    lf.lfHeight = -12;
    HFONT liberation = CreateFontIndirectA(&lf);
    // Only the face name changes, in lower case, so the lookup has to ignore case and the widths
    // differ by family alone.
    std::strcpy(lf.lfFaceName, "dejavu sans");
    HFONT dejavu = CreateFontIndirectA(&lf);
    SIZE a{}, b{};
    SelectObject(d.dc, liberation);
    GetTextExtentPoint32A(d.dc, "value 60", 8, &a);
    SelectObject(d.dc, dejavu);
    GetTextExtentPoint32A(d.dc, "value 60", 8, &b);
    EXPECT_LT(a.cx, b.cx); // Liberation Sans is the narrower default
    // Removal has to succeed while a font made from this data is still selected.
    EXPECT_TRUE(RemoveFontMemResourceEx(fonts));
    DeleteObject(liberation);
    DeleteObject(dejavu);
}

} // namespace
