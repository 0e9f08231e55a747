// Drawing surface: pixel checks of fills, blits, lines, discs, clipping, frames and text.
#include "pitch/gui/TnCanvas.h"
#include "pitch/gui/TnFontResource.h"
#include "pitch/gui/TnImageResource.h"
#include "pitch/gui/TnWinFace.h"
#include "pitch/gui/tests/PngOracle.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

constexpr uint32_t kPoison = 0xFF123456u;

uint32_t at(const TnCanvas& c, int x, int y)
{
    return c.pixels()[size_t(y) * size_t(c.width()) + size_t(x)];
}

void poison(TnCanvas& c)
{
    std::fill(c.pixels(), c.pixels() + size_t(c.width()) * c.height(), kPoison);
}

std::unique_ptr<TnPixelImage> image(int w, int h, uint32_t value)
{
    auto img = std::make_unique<TnPixelImage>();
    img->width = w;
    img->height = h;
    img->pixels.reset(new uint32_t[size_t(w) * h]);
    std::fill(img->pixels.get(), img->pixels.get() + size_t(w) * h, value);
    return img;
}

int channel(uint32_t p, int shift)
{
    return int((p >> shift) & 0xFF);
}

TEST(TnCanvasTest, FillIgnoresAlphaAndFillBlendMixes)
{
    TnCanvas c(8, 4);
    poison(c);
    c.fill(1, 1, 2, 2, TnColour{200, 100, 50, 0});
    EXPECT_EQ(at(c, 1, 1), 0xFFC86432u);
    EXPECT_EQ(at(c, 2, 2), 0xFFC86432u);
    EXPECT_EQ(at(c, 3, 1), kPoison);
    EXPECT_EQ(at(c, 0, 0), kPoison);
    c.fillBlend(0, 0, 8, 4, TnColour{255, 255, 255, 0});
    EXPECT_EQ(at(c, 0, 0), kPoison); // alpha 0 changes nothing
    c.fill(0, 0, 8, 4, TnColour{0, 0, 0, 255});
    c.fillBlend(0, 0, 1, 1, TnColour{255, 101, 0, 128});
    // truncate((s - d) * a + d) with a = 128/255
    EXPECT_EQ(at(c, 0, 0), 0xFF000000u | (128u << 16) | (50u << 8));
}

TEST(TnCanvasTest, ClipIsTheOriginAndClampsToTheCanvas)
{
    TnCanvas c(10, 10);
    poison(c);
    c.setClip(4, 5, 3, 100);
    EXPECT_EQ(c.clipHeight(), 5);
    c.fill(0, 0, 100, 100, TnColour{1, 2, 3, 255});
    EXPECT_EQ(at(c, 4, 5), 0xFF010203u);
    EXPECT_EQ(at(c, 6, 9), 0xFF010203u);
    EXPECT_EQ(at(c, 7, 5), kPoison);
    EXPECT_EQ(at(c, 3, 5), kPoison);
    EXPECT_EQ(at(c, 4, 4), kPoison);
    c.setClip(20, 0, 5, 5); // x beyond the width: nothing draws
    EXPECT_EQ(c.clipWidth(), 0);
    c.fill(0, 0, 5, 5, TnColour{9, 9, 9, 255});
    c.drawLine(0, 0, 5, 5, TnColour{9, 9, 9, 255});
    c.drawDisc(2, 2, 3, TnColour{9, 9, 9, 255});
    c.setClip(-5, -5, -3, 4);
    EXPECT_EQ(c.clipX(), 0);
    EXPECT_EQ(c.clipWidth(), 0);
    c.resetClip();
    EXPECT_EQ(c.clipWidth(), 10);
    EXPECT_EQ(at(c, 0, 0), kPoison);
}

TEST(TnCanvasTest, BlitBlendsPerPixelAndClips)
{
    TnCanvas c(6, 3);
    c.fill(0, 0, 6, 3, TnColour{0, 0, 0, 255});
    auto src = image(4, 2, 0xFF0000FFu);
    src->pixels[1] = 0x80FF0000u; // half-transparent red
    src->pixels[2] = 0x00FFFFFFu; // transparent
    src->pixels[3] = 0xFF00FF00u;
    // Negative destination x copies only the right part of the source.
    c.blit(*src, 0, 0, 4, 2, -2, 0);
    EXPECT_EQ(at(c, 0, 0), 0xFF000000u); // source column 2: transparent
    EXPECT_EQ(at(c, 1, 0), 0xFF00FF00u); // source column 3
    EXPECT_EQ(at(c, 2, 0), 0xFF000000u);
    c.blit(*src, 0, 0, 4, 2, 3, 2); // cut at the canvas edge
    EXPECT_EQ(at(c, 3, 2), 0xFF0000FFu);
    EXPECT_EQ(channel(at(c, 4, 2), 16), 128);
    // A source rectangle beyond the image is cut to it.
    c.fill(0, 0, 6, 3, TnColour{0, 0, 0, 255});
    c.blit(*src, 2, 1, 10, 10, 0, 0);
    EXPECT_EQ(at(c, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(at(c, 2, 0), 0xFF000000u);
    EXPECT_EQ(at(c, 0, 1), 0xFF000000u);
    c.blit(*src, -3, -3, 4, 4, 0, 0);
    EXPECT_EQ(at(c, 3, 0), 0xFF000000u);
    EXPECT_EQ(at(c, 4, 0), 0xFF000000u);
}

TEST(TnCanvasTest, VerticalAndHorizontalLines)
{
    TnCanvas c(12, 12);
    poison(c);
    c.drawVLine(3, 10, 5, TnColour{255, 0, 0, 255});
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(at(c, 3, y) == 0xFFFF0000u, y >= 5 && y <= 9) << y;
    c.drawVLine(12, 0, 5, TnColour{0, 0, 0, 255});
    c.drawVLine(-1, 0, 5, TnColour{0, 0, 0, 255});
    c.drawHLine(11, 99, TnColour{0, 255, 0, 255});
    EXPECT_EQ(at(c, 11, 11), 0xFF00FF00u);
    c.drawHLine(12, 5, TnColour{0, 0, 0, 255});
    c.drawHLine(0, -4, TnColour{0, 0, 0, 255});
    EXPECT_EQ(at(c, 0, 0), kPoison);
}

TEST(TnCanvasTest, AntiAliasedHorizontalLine)
{
    TnCanvas c(10, 6);
    c.fill(0, 0, 10, 6, TnColour{0, 0, 0, 255});
    c.drawLine(2, 3, 5, 3, TnColour{255, 255, 255, 255});
    // Row 2 has its centres at 0.5 from the axis: no centre is within 0.0429, so every pixel is
    // supersampled: 6 of 9 samples lie within 0.75 of the axis.
    EXPECT_EQ(channel(at(c, 3, 2), 0), 255 * 6 / 9);
    EXPECT_EQ(channel(at(c, 3, 3), 0), 255 * 6 / 9);
    EXPECT_EQ(channel(at(c, 3, 1), 0), 0);
    EXPECT_EQ(channel(at(c, 3, 4), 0), 0);
    EXPECT_EQ(channel(at(c, 8, 3), 0), 0);
    // A line through the row centres: full coverage where a centre lies within 0.0429 of the
    // axis, 3 of 9 samples in the rows above and below.
    c.fill(0, 0, 10, 6, TnColour{0, 0, 0, 255});
    c.drawLine(2, 2.5, 5, 2.5, TnColour{255, 255, 255, 255});
    EXPECT_EQ(channel(at(c, 3, 2), 0), 255);
    EXPECT_EQ(channel(at(c, 4, 2), 0), 255);
    EXPECT_EQ(channel(at(c, 3, 1), 0), 255 * 3 / 9);
    EXPECT_EQ(channel(at(c, 3, 3), 0), 255 * 3 / 9);
    EXPECT_EQ(channel(at(c, 3, 0), 0), 0);
    // Line from a point to itself is a disc of radius 0.75.
    TnCanvas a(8, 8), b(8, 8);
    a.fill(0, 0, 8, 8, TnColour{0, 0, 0, 255});
    b.fill(0, 0, 8, 8, TnColour{0, 0, 0, 255});
    a.drawLine(4, 4, 4, 4, TnColour{255, 255, 255, 255});
    b.drawDisc(4, 4, 0.75, TnColour{255, 255, 255, 255});
    EXPECT_TRUE(std::equal(a.pixels(), a.pixels() + 64, b.pixels()));
    EXPECT_NE(at(a, 4, 4), 0xFF000000u);
}

TEST(TnCanvasTest, DiscCoverage)
{
    TnCanvas c(20, 20);
    c.fill(0, 0, 20, 20, TnColour{0, 0, 0, 255});
    c.drawDisc(10, 10, 5, TnColour{255, 255, 255, 255});
    EXPECT_EQ(at(c, 10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(at(c, 0, 0), 0xFF000000u);
    EXPECT_EQ(at(c, 16, 10), 0xFF000000u);
    int edge = channel(at(c, 13, 13), 0); // between the inner and outer bounds
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
    // Symmetric.
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ(at(c, 10 + d, 10), at(c, 9 - d, 10)) << d;
    EXPECT_DOUBLE_EQ(TnCanvas::segmentDistanceSquared(0, 1, -1, 0, 1, 0), 1.0);
    EXPECT_DOUBLE_EQ(TnCanvas::segmentDistanceSquared(3, 0, -1, 0, 1, 0), 4.0);
}

TEST(TnCanvasTest, SnapshotAndCopyToImage)
{
    TnCanvas c(10, 10);
    c.fill(0, 0, 10, 10, TnColour{7, 8, 9, 255});
    c.setClip(2, 2, 4, 4);
    EXPECT_EQ(c.snapshot(5, 4), nullptr);
    auto snap = c.snapshot(4, 4);
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->pixels[0], 0xFF070809u);
    auto small = image(2, 2, 0);
    c.copyToImage(9, 9, *small); // cut to the image
    EXPECT_EQ(small->pixels[3], 0xFF070809u);
}

TEST(TnCanvasTest, ImageFrames)
{
    // Two columns, two rows of 2 x 2 frames, three frames used; frame n filled with n + 1.
    auto strip = image(4, 4, 0);
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                strip->pixels[size_t((f / 2 * 2 + y) * 4 + f % 2 * 2 + x)] = 0xFF000000u | (f + 1);
    TnImageResource res(std::move(strip), 2, 2, 3);
    EXPECT_EQ(res.columns(), 2);
    EXPECT_EQ(res.rows(), 2);
    TnCanvas c(4, 4);
    for (int frame : {-1, 3, 99})
    {
        poison(c);
        res.drawFrame(c, 0, frame); // frames outside the strip draw nothing
        EXPECT_EQ(at(c, 0, 0), kPoison) << frame;
    }
    res.drawFrame(c, 1, 2);
    EXPECT_EQ(at(c, 0, 1), 0xFF000003u);
    EXPECT_EQ(at(c, 1, 2), 0xFF000003u);
    EXPECT_EQ(at(c, 2, 1), kPoison);
    poison(c);
    res.drawFramePart(c, 1, 1, 0, 5, 5, 3, 3); // the part is cut to the frame
    EXPECT_EQ(at(c, 3, 3), 0xFF000002u);
    EXPECT_EQ(at(c, 2, 3), kPoison);
    TnImageResource tooFew(image(4, 2, 0xFF000001u), 2, 2, 3); // a 2 x 1 grid for 3 frames
    poison(c);
    tooFew.drawFrame(c, 0, 0);
    EXPECT_EQ(at(c, 0, 0), kPoison);
    TnImageResource none(nullptr, 2, 2, 1);
    none.drawFrame(c, 0, 0);
    TnImageResource zero(image(4, 4, 0), 0, 2, 1);
    EXPECT_EQ(zero.columns(), 0);
}

TEST(TnCanvasTest, TextExtentsAndAlignment)
{
    TnCanvas c(200, 40);
    TnFontResource font(16, TnColour{255, 255, 255, 255}, nullptr);
    int w = c.textWidth("Gain 12.5 dB", &font);
    EXPECT_GT(w, 40);
    EXPECT_LT(w, 120);
    EXPECT_EQ(c.textWidth("", &font), 0);
    EXPECT_EQ(c.textWidth("x", nullptr), 0);
    // Liberation Sans fits a typical value into a 60-pixel box at the skin's 12-pixel size.
    TnFontResource small(12, TnColour{}, nullptr);
    EXPECT_LT(c.textWidth("-12.5 dB", &small), 60);

    auto inkColumns = [&](int& first, int& last, int& top, int& bottom)
    {
        first = 1000, last = -1, top = 1000, bottom = -1;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                if (at(c, x, y) != 0xFF000000u)
                {
                    first = std::min(first, x);
                    last = std::max(last, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    };
    const struct
    {
        int alignment;
        int expectedLeft; // approximate start of the ink
    } cases[] = {{0, 0}, {1, (200 - w) / 2}, {2, 200 - w}};
    for (const auto& k : cases)
    {
        c.fill(0, 0, 200, 40, TnColour{0, 0, 0, 255});
        c.drawText("Gain 12.5 dB", 0, 0, 200, 40, &font, k.alignment);
        int first, last, top, bottom;
        inkColumns(first, last, top, bottom);
        ASSERT_GE(last, 0);
        EXPECT_NEAR(first, k.expectedLeft, 3) << k.alignment;
        EXPECT_LE(last, k.expectedLeft + w + 1);
        // Vertically centred: ink around the middle row.
        EXPECT_NEAR((top + bottom) / 2.0, 20, 4);
    }
    // Text is cut to the clip even without DT_NOCLIP's rectangle clip.
    c.fill(0, 0, 200, 40, TnColour{0, 0, 0, 255});
    c.setClip(0, 0, 20, 40);
    c.drawText("Gain 12.5 dB", 0, 0, 200, 40, &font, 0);
    c.resetClip();
    int first, last, top, bottom;
    inkColumns(first, last, top, bottom);
    EXPECT_LT(last, 20);
}

// A sample picture written through libpng (into the build tree, to look at) and read back: it
// holds the pixels that the drawing must produce.
TEST(TnCanvasTest, RenderedSampleWrittenAsPng)
{
    TnCanvas c(240, 64);
    c.fill(0, 0, 240, 64, TnColour{40, 44, 52, 255});
    TnFontResource title(18, TnColour{240, 240, 240, 255}, nullptr);
    TnFontResource value(12, TnColour{255, 200, 80, 255}, nullptr);
    c.drawText("Tonrak pitch", 8, 4, 224, 24, &title, 0);
    c.fillBlend(8, 32, 60, 16, TnColour{0, 0, 0, 160});
    c.drawText("-12.5 dB", 8, 32, 60, 16, &value, 1);
    c.drawLine(80, 40, 230, 30, TnColour{120, 220, 120, 255});
    c.drawDisc(210, 48, 6, TnColour{220, 90, 90, 200});
    pngtest::WriteOptions options;
    options.width = 240;
    options.height = 64;
    options.colourType = 2;
    std::vector<uint8_t> rows;
    for (int i = 0; i < 240 * 64; ++i)
    {
        uint32_t p = c.pixels()[i];
        rows.push_back(uint8_t(p >> 16));
        rows.push_back(uint8_t(p >> 8));
        rows.push_back(uint8_t(p));
    }
    auto png = pngtest::libpngWrite(options, rows);
    ASSERT_FALSE(png.empty());
    std::ofstream("canvas_text_sample.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    pngtest::Decoded d = pngtest::libpngDecode(pngtest::readFile("canvas_text_sample.png"));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 240);
    ASSERT_EQ(d.height, 64);
    auto rgb = [&](int x, int y)
    {
        const uint8_t* b = &d.bgra[(size_t(y) * 240 + size_t(x)) * 4];
        return uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    };
    struct Expected
    {
        int x, y;
        uint32_t rgb;
        const char* what;
    };
    const Expected expected[] = {
        {0, 0, 0x282C34, "background"},
        {239, 63, 0x282C34, "background"},
        // truncate((0 - d) x 160 / 255 + d) for d = 40, 44, 52
        {9, 33, 0x0E1013, "shaded box"},
        // The line's axis runs through this pixel's centre: full coverage.
        {87, 39, 0x78DC78, "line"},
        // The disc's inside at alpha 200: truncate((s - d) x 200 / 255 + d).
        {210, 48, 0xB55051, "disc"},
        {205, 48, 0xB55051, "disc"},
        {200, 57, 0x282C34, "outside the disc"},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(rgb(e.x, e.y), e.rgb) << e.what << " at " << e.x << "," << e.y;

    // Text ink: pixels between the ground and the text colour (anti-aliased edges included),
    // where the texts stand and nowhere else.
    auto ink = [&](int x0, int y0, int w, int h, uint32_t ground, uint32_t colour)
    {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
            {
                const uint32_t p = rgb(x, y);
                bool between = p != ground;
                for (int shift : {0, 8, 16})
                {
                    const int v = channel(p, shift), a = channel(ground, shift),
                              b = channel(colour, shift);
                    between = between && v >= std::min(a, b) - 1 && v <= std::max(a, b) + 1;
                }
                n += between;
            }
        return n;
    };
    constexpr uint32_t kGround = 0x282C34, kBox = 0x0E1013;
    EXPECT_GT(ink(8, 4, 120, 24, kGround, 0xF0F0F0), 150); // the title
    EXPECT_EQ(ink(130, 4, 100, 24, kGround, 0xF0F0F0), 0); // past its end
    EXPECT_GT(ink(8, 32, 60, 16, kBox, 0xFFC850), 60);     // the value, inside its box
    EXPECT_EQ(ink(8, 32, 6, 16, kBox, 0xFFC850), 0);       // centred: the box's ends are free
    EXPECT_EQ(ink(62, 32, 6, 16, kBox, 0xFFC850), 0);
    for (int i = 0; i < 240 * 64; ++i) // the file holds the canvas
        ASSERT_EQ(rgb(i % 240, i / 240), c.pixels()[i] & 0xFFFFFFu) << i;
}

TEST(TnCanvasTest, WinFaceRegistry)
{
    int before = winFaces().count();
    registerWinFace("Empty", nullptr);
    EXPECT_EQ(winFaces().count(), before);
    std::vector<uint8_t> ttf =
        pngtest::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    ASSERT_FALSE(ttf.empty());
    vorn::win32::DWORD count = 1;
    vorn::win32::HANDLE fonts = vorn::win32::AddFontMemResourceEx(
        ttf.data(), vorn::win32::DWORD(ttf.size()), nullptr, &count);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(count, 1u);
    registerWinFace("Bold", fonts);
    EXPECT_EQ(winFaces().count(), before + 1);
    TnFontResource named(14, TnColour{}, "DejaVu Sans");
    EXPECT_NE(named.font(), nullptr);
    removeWinFaces();
    EXPECT_EQ(winFaces().count(), 0);
    EXPECT_FALSE(vorn::win32::RemoveFontMemResourceEx(fonts)); // already removed
}

} // namespace
