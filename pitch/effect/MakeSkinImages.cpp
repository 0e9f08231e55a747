// Build-time generator of the editor's two images ("Tonrak.png", "SelScale.png"): draws the
// labelled pictures (text through FreeType from the fonts given), writes the PNG files and a C++
// source that compiles them into the plug-in and registers them by name. The places follow the
// embedded skin (TonrakSkin.txt): every label sits where the skin puts its control.
// Usage: tonrak_skin_images <image directory> <source file> <regular font> <bold font>
#include "pitch/effect/PngEncoder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct Rgb
{
    int r, g, b;
};

// clang-format off
constexpr Rgb kGroundTop{46, 58, 74}, kGroundBottom{28, 35, 46};
constexpr Rgb kPanel{18, 23, 31}, kPanelEdge{84, 100, 120}, kTitle{150, 176, 204};
constexpr Rgb kLabel{206, 216, 228}, kValueBox{10, 13, 18}, kValueEdge{60, 72, 88};
constexpr Rgb kGraphGround{214, 221, 230}, kGraphSharp{192, 201, 213}, kGraphEdge{84, 100, 120};
constexpr Rgb kSocket{12, 15, 20}, kRadioSocket{214, 220, 228};
// clang-format on

struct Image
{
    int width, height, channels;
    std::vector<uint8_t> bytes;
    uint8_t* at(int x, int y) { return &bytes[(size_t(y) * width + x) * channels]; }
};

void put(Image& im, int x, int y, Rgb c, double a = 1.0)
{
    if (x < 0 || y < 0 || x >= im.width || y >= im.height || a <= 0.0)
        return;
    uint8_t* p = im.at(x, y);
    const int v[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
        p[i] = uint8_t(std::lround(p[i] + (v[i] - p[i]) * a));
    if (im.channels == 4)
        p[3] = uint8_t(std::lround(p[3] + (255 - p[3]) * a));
}

void box(Image& im, int x0, int y0, int w, int h, Rgb c, double a = 1.0)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            put(im, x, y, c, a);
}

void frameBox(Image& im, int x0, int y0, int w, int h, Rgb c)
{
    box(im, x0, y0, w, 1, c);
    box(im, x0, y0 + h - 1, w, 1, c);
    box(im, x0, y0, 1, h, c);
    box(im, x0 + w - 1, y0, 1, h, c);
}

// Anti-aliased ring (annulus of the given thickness) or, with thickness 0, a filled disc.
void circle(Image& im, double cx, double cy, double radius, double thickness, Rgb c)
{
    for (int y = int(cy - radius - 2); y <= int(cy + radius + 2); ++y)
        for (int x = int(cx - radius - 2); x <= int(cx + radius + 2); ++x)
        {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover =
                thickness > 0.0 ? std::clamp(thickness / 2 + 0.5 - std::fabs(d - radius), 0.0, 1.0)
                                : std::clamp(radius + 0.5 - d, 0.0, 1.0);
            put(im, x, y, c, cover);
        }
}

// Anti-aliased line of the given width (distance to the segment, one pixel of fall-off).
void line(Image& im, double x1, double y1, double x2, double y2, double width, Rgb c)
{
    const double dx = x2 - x1, dy = y2 - y1, length2 = dx * dx + dy * dy;
    for (int y = int(std::min(y1, y2) - width - 1); y <= int(std::max(y1, y2) + width + 1); ++y)
        for (int x = int(std::min(x1, x2) - width - 1); x <= int(std::max(x1, x2) + width + 1); ++x)
        {
            const double px = x + 0.5 - x1, py = y + 0.5 - y1;
            const double t =
                length2 > 0.0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0;
            const double d = std::hypot(px - t * dx, py - t * dy);
            put(im, x, y, c, std::clamp(width / 2 + 0.5 - d, 0.0, 1.0));
        }
}

// The page's ground: a vertical gradient over the 425 rows.
Rgb groundAt(int y)
{
    const double t = y / 425.0;
    return Rgb{int(std::lround(kGroundTop.r + (kGroundBottom.r - kGroundTop.r) * t)),
               int(std::lround(kGroundTop.g + (kGroundBottom.g - kGroundTop.g) * t)),
               int(std::lround(kGroundTop.b + (kGroundBottom.b - kGroundTop.b) * t))};
}

void ground(Image& im, int x0, int w)
{
    for (int y = 0; y < im.height; ++y)
        box(im, x0, y, w, 1, groundAt(y));
}

enum class Align
{
    Left,
    Centre,
    Right
};

// Text through FreeType: one face at one pixel size, kerned, centred on the capital height.
class Font
{
public:
    Font(FT_Library library, const char* path, int pixels)
    {
        if (FT_New_Face(library, path, 0, &face) != 0)
        {
            face = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        if (FT_Load_Char(face, 'H', FT_LOAD_RENDER) == 0)
            capHeight = face->glyph->bitmap_top;
    }
    ~Font()
    {
        if (face != nullptr)
            FT_Done_Face(face);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool usable() const { return face != nullptr && capHeight > 0; }

    int width(const std::string& text) { return run(nullptr, 0, 0, text, Rgb{}); }

    // Draws the text in the box, vertically centred on its capital letters.
    void draw(Image& im, int x, int y, int w, int h, const std::string& text, Rgb c,
              Align align = Align::Centre)
    {
        const int tw = width(text);
        const int left = align == Align::Left    ? x
                         : align == Align::Right ? x + w - tw
                                                 : x + (w - tw) / 2;
        run(&im, left, y + (h + capHeight) / 2, text, c);
    }

private:
    // Lays out the text from the pen position; draws when given an image. Answers the advance.
    int run(Image* im, int penX, int baseline, const std::string& text, Rgb c)
    {
        if (!usable())
            return 0;
        long pen = long(penX) * 64;
        FT_UInt previous = 0;
        for (unsigned char ch : text)
        {
            const FT_UInt glyph = FT_Get_Char_Index(face, ch);
            if (previous != 0 && FT_HAS_KERNING(face))
            {
                FT_Vector kern{};
                FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern);
                pen += kern.x;
            }
            if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
            if (im != nullptr)
            {
                const FT_Bitmap& bitmap = slot->bitmap;
                const int x0 = int((pen + 32) / 64) + slot->bitmap_left;
                const int y0 = baseline - slot->bitmap_top;
                for (unsigned row = 0; row < bitmap.rows; ++row)
                    for (unsigned col = 0; col < bitmap.width; ++col)
                        put(*im, x0 + int(col), y0 + int(row), c,
                            bitmap.buffer[row * unsigned(bitmap.pitch) + col] / 255.0);
            }
            pen += slot->advance.x;
            previous = glyph;
        }
        return int((pen + 32) / 64) - penX;
    }

    FT_Face face = nullptr;
    int capHeight = 0;
};

struct Fonts
{
    Font& label;  // control names
    Font& title;  // group titles
    Font& letter; // note letters
    Font& big;    // the information page's heading
};

// A group: a shaded panel with a frame and its title set into the top edge.
void group(Image& im, Fonts& f, int x, int y, int w, int h, const std::string& title)
{
    box(im, x, y, w, h, kPanel, 0.5);
    frameBox(im, x, y, w, h, kPanelEdge);
    if (title.empty())
        return;
    const int tw = f.title.width(title);
    box(im, x + 8, y, tw + 8, 1, groundAt(y)); // a gap in the edge behind the title
    box(im, x + 8, y, tw + 8, 1, kPanel, 0.5);
    f.title.draw(im, x + 12, y - 7, tw, 14, title, kTitle, Align::Left);
}

// A dial the skin puts at (x, y) in a 40 x 40 box, with its name above and the dark box under
// its value text (60 x 15 at x - 10, y + 45).
void dial(Image& im, Fonts& f, int x, int y, const std::string& name)
{
    const double cx = x + 20, cy = y + 20;
    // The 270-degree travel: ticks at the two ends and a thin arc between them.
    for (int step = 0; step <= 60; ++step)
    {
        const double a = step / 60.0 * 1.5 * M_PI + M_PI / 4;
        put(im, int(cx - std::sin(a) * 19.5), int(cy + std::cos(a) * 19.5), kPanelEdge, 0.8);
    }
    for (double value : {0.0, 1.0})
    {
        const double a = value * 1.5 * M_PI + M_PI / 4;
        line(im, cx - std::sin(a) * 17, cy + std::cos(a) * 17, cx - std::sin(a) * 21,
             cy + std::cos(a) * 21, 1.2, kLabel);
    }
    circle(im, cx, cy, 16.5, 0.0, Rgb{150, 160, 172});
    circle(im, cx, cy, 14, 0.0, Rgb{184, 193, 204});
    circle(im, cx, cy, 16.5, 1.0, Rgb{26, 32, 40});
    f.label.draw(im, x - 12, y - 15, 64, 14, name, kLabel);
    box(im, x - 10, y + 45, 60, 15, kValueBox);
    frameBox(im, x - 10, y + 45, 60, 15, kValueEdge);
}

Image mainImage(Fonts& f)
{
    Image im{1100, 425, 3, std::vector<uint8_t>(size_t(1100) * 425 * 3)};
    ground(im, 0, 550);
    ground(im, 550, 550);

    // Page 1. The pitch graph (15,25 148 x 360): a light ground with a lane per note, B at the
    // top and C at the bottom, the sharps a shade darker, so the dark correction lanes and the
    // red and green traces stand out.
    static const char* const kNotes[12] = {"B", "A#", "A",  "G#", "G",  "F#",
                                           "F", "E",  "D#", "D",  "C#", "C"};
    for (int i = 0; i < 12; ++i)
    {
        const bool sharp = kNotes[i][1] == '#';
        box(im, 15, 25 + 30 * i, 148, 30, sharp ? kGraphSharp : kGraphGround);
    }
    frameBox(im, 14, 24, 150, 362, kGraphEdge);
    f.title.draw(im, 14, 8, 150, 14, "Pitch", kTitle, Align::Left);

    // The note buttons (175, 30 + 30 i, 20 x 20; symbol box 4,4 12 x 12), their letters beside.
    group(im, f, 168, 22, 66, 366, "");
    for (int i = 0; i < 12; ++i)
    {
        const int y = 30 + 30 * i;
        circle(im, 185, y + 10, 8.5, 0.0, kSocket);
        circle(im, 185, y + 10, 8.5, 1.0, kPanelEdge);
        f.letter.draw(im, 199, y + 3, 30, 14, kNotes[i], kLabel, Align::Left);
    }

    // Detection, target, correction and modulation groups around the dial rows.
    group(im, f, 262, 60, 283, 96, "Detection");
    const char* const detection[4] = {"Min Freq", "Max Freq", "Gate", "Speed"};
    for (int d = 0; d < 4; ++d)
        dial(im, f, 290 + 65 * d, 90, detection[d]);

    group(im, f, 262, 166, 283, 50, "Correct towards");
    const char* const modes[2] = {"the scale (lit notes)", "MIDI notes played"};
    for (int r = 0; r < 2; ++r)
    {
        const int y = 175 + 20 * r; // radio at 280,y 165 x 15; symbol box 9,4 7 x 7
        circle(im, 292.5, y + 7.5, 6.5, 0.0, kRadioSocket);
        f.label.draw(im, 304, y, 140, 15, modes[r], kLabel, Align::Left);
    }

    group(im, f, 262, 224, 283, 87, "Correction");
    const char* const correction[4] = {"Threshold", "Amount", "Attack", "Release"};
    for (int d = 0; d < 4; ++d)
        dial(im, f, 290 + 65 * d, 245, correction[d]);

    group(im, f, 262, 322, 283, 94, "Modulation");
    const char* const modulation[4] = {"Pitch Bend", "Vibrato", "Vib Speed", "Calibrate"};
    const int modulationX[4] = {285, 350, 415, 490};
    for (int d = 0; d < 4; ++d)
        dial(im, f, modulationX[d], 350, modulation[d]);

    // The page selectors (8,406 and 83,406, 64 x 16) on both frames; the current one is lit.
    for (int frame = 0; frame < 2; ++frame)
        for (int t = 0; t < 2; ++t)
        {
            const int x = 550 * frame + (t == 0 ? 8 : 83);
            box(im, x, 406, 64, 16, Rgb{96, 114, 136}, t == frame ? 0.95 : 0.35);
            frameBox(im, x, 406, 64, 16, kPanelEdge);
            f.title.draw(im, x, 406, 64, 16, t == 0 ? "Main" : "Info",
                         t == frame ? Rgb{245, 248, 252} : kLabel);
        }

    // Page 2: a heading, then a panel under each group of the skin's texts (lines at y 80 and
    // 100, 160, and 260 to 310, from x 25, in the 15-pixel label font).
    const int p = 550;
    f.big.draw(im, p + 25, 18, 500, 30, "Tonrak", Rgb{235, 240, 246}, Align::Left);
    f.label.draw(im, p + 25 + f.big.width("Tonrak") + 10, 22, 300, 26, "pitch correction", kTitle,
                 Align::Left);
    group(im, f, p + 15, 68, 520, 60, "Version");
    group(im, f, p + 15, 148, 520, 44, "Session");
    group(im, f, p + 15, 248, 520, 90, "Tips");
    return im;
}

// The scale button (140 x 35, two frames one above the other: up and pressed).
Image scaleButton(Fonts& f)
{
    Image im{140, 70, 4, std::vector<uint8_t>(size_t(140) * 70 * 4)};
    for (int frame = 0; frame < 2; ++frame)
    {
        const int y0 = 35 * frame, shift = frame;
        for (int y = 2; y < 33; ++y)
        {
            const double t = double(y) / 35.0;
            const int dim = frame == 0 ? 0 : 44;
            box(im, 2, y0 + y, 136, 1,
                Rgb{int(196 - 60 * t) - dim, int(206 - 60 * t) - dim, int(120 - 40 * t) - dim});
        }
        frameBox(im, 2, y0 + 2, 136, 31, Rgb{40, 46, 24});
        f.title.draw(im, 2 + shift, y0 + 3 + shift, 136, 15, "Key and Scale...", Rgb{24, 28, 14});
        f.label.draw(im, 2 + shift, y0 + 17 + shift, 136, 14, "sets the notes", Rgb{48, 54, 30});
    }
    return im;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr,
                     "usage: %s <image directory> <source file> <regular font> <bold font>\n",
                     argv[0]);
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return 1;
    int status = 1;
    {
        Font label(library, argv[3], 11), title(library, argv[4], 11), letter(library, argv[4], 12),
            big(library, argv[4], 24);
        if (!label.usable() || !title.usable() || !big.usable())
        {
            std::fprintf(stderr, "%s: cannot use the fonts %s and %s\n", argv[0], argv[3], argv[4]);
        }
        else
        {
            Fonts fonts{label, title, letter, big};
            const Image main = mainImage(fonts), button = scaleButton(fonts);
            const std::string dir = argv[1];
            struct Named
            {
                const char* name;
                const char* symbol;
                std::vector<uint8_t> png;
            } images[] = {{"Tonrak.png", "tonrakImage",
                           encodePng(main.width, main.height, main.channels, main.bytes)},
                          {"SelScale.png", "selScaleImage",
                           encodePng(button.width, button.height, button.channels, button.bytes)}};
            std::string source = "// Generated by MakeSkinImages; do not edit.\n"
                                 "#include \"pitch/framework/TnResources.h\"\n\nnamespace\n{\n";
            bool written = true;
            for (const Named& image : images)
            {
                written =
                    written && !image.png.empty() && writeFile(dir + "/" + image.name, image.png);
                source += "const unsigned char " + std::string(image.symbol) + "Data[] = {";
                for (size_t i = 0; i < image.png.size(); ++i)
                {
                    if (i % 20 == 0)
                        source += "\n    ";
                    source += std::to_string(image.png[i]) + ",";
                }
                source += "};\nconst TnEmbeddedFile " + std::string(image.symbol) + "File = {\"" +
                          image.name + "\", " + std::to_string(image.png.size()) + ", " +
                          image.symbol + "Data};\nconst TnEmbeddedFileRegistration " +
                          image.symbol + "Registration(&" + image.symbol + "File);\n";
            }
            source += "} // namespace\n";
            if (written && writeFile(argv[2], std::vector<uint8_t>(source.begin(), source.end())))
                status = 0;
        }
    }
    FT_Done_FreeType(library);
    return status;
}
