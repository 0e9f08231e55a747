// Build tool: draws the editor's five pictures, writes them as PNG files and as a C++ source that
// compiles the PNG bytes into the plug-in (resource ids 128 to 132).
//   MakeTolvexBitmaps <output.cpp> <png folder>
#include "platform/vstgui/CDrawContext.h"
#include "platform/win32/Win32Platform.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Draws the five editor pictures in memory as rows of 0xAARRGGBB pixels, packs each as PNG and
// writes the bytes both as picture files and as arrays in a generated C++ source. Picture holds
// the pixels and the plain rectangle drawing; text borrows a drawing context for lettering and
// copies the result back. main selects the headless backend before any picture is drawn, because
// text depends on it, and writes the generated source last, once every picture has been encoded.
// Sizes and positions here must agree with the rectangles in TolvexEditor.cpp.
struct Picture
{
    int id;
    int width;
    int height;
    std::vector<std::uint32_t> argb;

    // The right and bottom edges are exclusive, and the area is clipped to the picture, so an
    // empty or outside rectangle draws nothing. Pixels are replaced, not blended, alpha included.
    void fill(int l, int t, int r, int b, std::uint32_t c)
    {
        for (int y = std::max(t, 0); y < std::min(b, height); ++y)
            for (int x = std::max(l, 0); x < std::min(r, width); ++x)
                argb[size_t(y) * width + x] = c;
    }
    // The border is one pixel wide and lies inside the rectangle: for 0, 0, 340, 215 the last
    // column is x 339 and the last row y 214.
    void frame(int l, int t, int r, int b, std::uint32_t c)
    {
        fill(l, t, r, t + 1, c);
        fill(l, b - 1, r, b, c);
        fill(l, t, l + 1, b, c);
        fill(r - 1, t, r, b, c);
    }
};

// Always opaque. Each part must be 0..255, or it spills into its neighbour; rgb(221, 88, 0) gives
// 0xFFDD5800.
constexpr std::uint32_t rgb(int r, int g, int b)
{
    return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// Text through the window layer's GDI, copied onto the picture where it differs from the
// context's background.
void text(Picture& p, const char* s, int l, int t, int r, int b, CColor colour, int size,
          CHoriTxtAlign align = kCenterText)
{
    // The context has the picture's size, so text coordinates are picture coordinates. Without a
    // valid context the picture stays as it was.
    CDrawContext dc(p.width, p.height);
    if (!dc.isValid())
        return;
    // The picture is copied in first so that the letters' smoothed edges mix with its real
    // background. Fills must therefore come before the text that lies on them.
    for (int y = 0; y < p.height; ++y)
        std::memcpy(dc.row(y), &p.argb[size_t(y) * p.width], size_t(p.width) * 4);
    dc.setFontSize(size);
    dc.setFontColor(colour);
    dc.drawString(s, CRect(l, t, r, b), align);
    // Every pixel is copied back with alpha forced to 255, because GDI does not maintain alpha.
    // Text would thus make a see-through picture opaque, which is why handle draws none.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.argb[size_t(y) * p.width + x] = dc.row(y)[x] | 0xFF000000u;
}

Picture background()
{
    // The editor takes its size from this picture, so 340 by 215 must stay equal to kWidth and
    // kHeight.
    Picture p{128, 340, 215, std::vector<std::uint32_t>(340 * 215, rgb(38, 40, 46))};
    p.frame(0, 0, 340, 215, rgb(70, 74, 84));
    p.fill(1, 1, 339, 18, rgb(28, 29, 34));
    text(p, "TOLVEX  LOUDNESS MAXIMISER", 8, 1, 300, 18, CColor{200, 200, 205, 255}, 11, kLeftText);
    // Meter slots: input rows 29..44, output rows 167..182, from x 35 to 256; scale ticks every
    // 3 dB (7.35 pixels per dB, -30 dB at x 37).
    for (int top : {28, 166})
    {
        p.fill(34, top, 258, top + 18, rgb(16, 16, 18));
        for (int db = 0; db <= 30; db += 3)
        {
            // For 15 dB below full scale, 15 * 7.35 + 2 is 112.25, which rounds to 112 and puts
            // the tick at x 146. The 0 dB tick lands on x 257, the last column of the slot.
            const int x = 35 + int(std::lround((30 - db) * 7.35 + 2)) - 1;
            // Ticks point away from the middle of the window: rows 24..27 above the input slot and
            // 184..187 below the output slot.
            const int tickTop = top == 28 ? top - 4 : top + 18;
            p.fill(x, tickTop, x + 1, tickTop + 4, rgb(120, 124, 130));
        }
    }
    text(p, "IN", 8, 28, 32, 46, CColor{170, 170, 175, 255}, 10);
    text(p, "OUT", 4, 166, 33, 184, CColor{170, 170, 175, 255}, 10);
    text(p, "-30", 26, 46, 50, 56, CColor{120, 124, 130, 255}, 8);
    text(p, "0 dB", 240, 46, 272, 56, CColor{120, 124, 130, 255}, 8);
    // Gain-reduction slot, x 301..311, rows 30..181.
    p.fill(300, 29, 313, 183, rgb(16, 16, 18));
    text(p, "GR", 292, 184, 322, 196, CColor{170, 170, 175, 255}, 10);
    // Fader grooves: the handle's centre runs from x 35 to 258.
    for (int top : {71, 128})
    {
        // The editor's fader is 242 wide and the handle 19, so the handle's left edge travels from
        // 26 to 249; its centre, 9 further on, covers 35 to 258. The tops 71 and 128 are the fader
        // rectangles' tops.
        p.fill(35, top + 8, 259, top + 10, rgb(12, 12, 14));
        p.fill(35, top + 10, 259, top + 11, rgb(80, 84, 92));
    }
    text(p, "THRESH", 26, 58, 120, 70, CColor{170, 170, 175, 255}, 10, kLeftText);
    text(p, "OUTPUT", 26, 146, 120, 158, CColor{170, 170, 175, 255}, 10, kLeftText);
    text(p, "LINK", 118, 113, 158, 124, CColor{150, 150, 155, 255}, 8);
    text(p, "ISP", 152, 113, 192, 124, CColor{150, 150, 155, 255}, 8);
    // Uses the same rectangle as the clickable credits area in the editor, so the word marks where
    // to click.
    text(p, "about", 130, 185, 210, 205, CColor{120, 124, 130, 255}, 10);
    return p;
}

Picture credits()
{
    // As large as the whole editor, because the credits are shown over all of it.
    Picture p{129, 340, 215, std::vector<std::uint32_t>(340 * 215, rgb(14, 18, 30))};
    p.frame(0, 0, 340, 215, rgb(221, 88, 0));
    p.frame(3, 3, 337, 212, rgb(90, 60, 30));
    text(p, "Tolvex", 0, 40, 340, 80, CColor{240, 240, 240, 255}, 30);
    text(p, "look-ahead brick-wall limiter", 0, 88, 340, 104, CColor{200, 200, 205, 255}, 12);
    text(p, "with inter-sample-peak detection", 0, 104, 340, 120, CColor{200, 200, 205, 255}, 12);
    text(p, "Kestrum", 0, 140, 340, 160, CColor{222, 170, 90, 255}, 14);
    text(p, "click to close", 0, 180, 340, 196, CColor{130, 130, 140, 255}, 10);
    return p;
}

Picture handle()
{
    // A rounded cap with soft (half-transparent) corners.
    Picture p{130, 19, 18, std::vector<std::uint32_t>(19 * 18, 0)};
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 19; ++x)
        {
            // Darkens from 190 in the top row to 122 in the bottom row, with a slight blue tint.
            const int shade = 190 - y * 4;
            std::uint32_t c = rgb(shade, shade, shade + 6);
            const bool cornerX = x == 0 || x == 18;
            const bool cornerY = y == 0 || y == 17;
            // The four corner pixels become fully clear and the rest of the outer edge half clear.
            // The colour is kept unscaled next to its alpha, as the PNG format used in encode
            // expects.
            if (cornerX && cornerY)
                c = 0;
            else if (cornerX || cornerY)
                c = (c & 0x00FFFFFFu) | 0x80000000u;
            p.argb[size_t(y) * 19 + x] = c;
        }
    // Column 9 is the middle of 19, so the mark sits exactly on the handle's centre.
    p.fill(9, 2, 10, 16, rgb(30, 30, 34)); // centre mark
    return p;
}

// Stacks two states of 14 rows each, dim above and lit below. The editor takes half the picture's
// height as the switch height, so both halves must stay equal.
Picture toggle(int id, int width, const char* label)
{
    Picture p{id, width, 28, std::vector<std::uint32_t>(size_t(width) * 28, rgb(20, 20, 24))};
    p.frame(0, 0, width, 14, rgb(70, 74, 84));
    p.fill(1, 15, width - 1, 27, rgb(60, 40, 20));
    p.frame(0, 14, width, 28, rgb(240, 160, 60));
    text(p, label, 0, 0, width, 14, CColor{110, 110, 115, 255}, 9);
    text(p, label, 0, 14, width, 28, CColor{255, 200, 120, 255}, 9);
    return p;
}

bool encode(const Picture& p, std::vector<unsigned char>& out)
{
    png_image image;
    // libpng's simplified interface requires a zeroed structure with only the version and the
    // picture's description filled in.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(p.width);
    image.height = png_uint_32(p.height);
    // A 0xAARRGGBB value lies in little-endian memory as blue, green, red, alpha, which is the
    // order this format names.
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first pass only finds the size, so the buffer can be allocated before the real write.
    // The row stride of 0 means that rows follow each other without gaps.
    if (!png_image_write_get_memory_size(image, size, 0, p.argb.data(), 0, nullptr))
        return false;
    out.resize(size);
    // Trims the buffer to the size reported by the write; the comma expression turns that step
    // into true.
    return png_image_write_to_memory(&image, out.data(), &size, 0, p.argb.data(), 0, nullptr) &&
           (out.resize(size), true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeTolvexBitmaps <output.cpp> <png folder>\n");
        return 2;
    }
    vorn::win32::platform::selectBackend(vorn::win32::platform::BackendKind::Headless);
    // This order is also the order of the entries in the generated table.
    const Picture pictures[] = {background(), credits(), handle(), toggle(131, 30, "LINK"),
                                toggle(132, 25, "ISP")};
    std::string source = "// Generated by MakeTolvexBitmaps: the editor's PNG pictures.\n"
                         "#include \"limiter/TolvexBitmaps.h\"\n\nnamespace\n{\n";
    for (const Picture& p : pictures)
    {
        std::vector<unsigned char> png;
        if (!encode(p, png))
        {
            std::fprintf(stderr, "cannot encode picture %d\n", p.id);
            return 1;
        }
        const std::string path = std::string(argv[2]) + "/" + std::to_string(p.id) + ".png";
        // These files are copies for viewing, and the plug-in uses the bytes in the generated
        // source. A file that cannot be opened is passed over.
        if (FILE* f = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
        // The arrays are named after the picture number, for example png128, and the table below
        // refers to them by that name.
        source += "const unsigned char png" + std::to_string(p.id) + "[] = {";
        for (size_t i = 0; i < png.size(); ++i)
            source += (i % 20 == 0 ? "\n    " : " ") + std::to_string(png[i]) + ",";
        source += "\n};\n";
    }
    // A const array at namespace scope is normally private to its source; the extern declaration
    // in the included TolvexBitmaps.h is what lets the editor link to this table.
    source += "} // namespace\n\nconst CBitmapResource tolvexBitmaps[] = {\n";
    for (const Picture& p : pictures)
        source += "    {" + std::to_string(p.id) + ", png" + std::to_string(p.id) + ", sizeof png" +
                  std::to_string(p.id) + "},\n";
    source += "};\nconst std::size_t tolvexBitmapCount = sizeof tolvexBitmaps / sizeof "
              "tolvexBitmaps[0];\n";
    // Binary mode keeps the line ends as written. The null test comes first, so a failed open
    // never reaches fwrite.
    FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr || std::fwrite(source.data(), 1, source.size(), f) != source.size())
    {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::fclose(f);
    return 0;
}
