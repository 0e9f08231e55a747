// Build-time generator of the editor's two images ("Tonrak.png", "SelScale.png"): writes the
// PNG files and a C++ source that compiles them into the plug-in and registers them by name.
// Usage: tonrak_skin_images <output directory> <output source>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct Image
{
    int width, height, channels;
    std::vector<uint8_t> bytes;
    uint8_t* at(int x, int y) { return &bytes[(size_t(y) * width + x) * channels]; }
};

void put(Image& im, int x, int y, int r, int g, int b, double a = 1.0)
{
    if (x < 0 || y < 0 || x >= im.width || y >= im.height)
        return;
    uint8_t* p = im.at(x, y);
    const int c[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        p[i] = uint8_t(std::lround(p[i] + (c[i] - p[i]) * a));
    if (im.channels == 4)
        p[3] = uint8_t(std::max<double>(p[3], 255.0 * a));
}

void box(Image& im, int x0, int y0, int w, int h, int r, int g, int b, double a)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            put(im, x, y, r, g, b, a);
}

void frameBox(Image& im, int x0, int y0, int w, int h, int r, int g, int b)
{
    box(im, x0, y0, w, 1, r, g, b, 1.0);
    box(im, x0, y0 + h - 1, w, 1, r, g, b, 1.0);
    box(im, x0, y0, 1, h, r, g, b, 1.0);
    box(im, x0 + w - 1, y0, 1, h, r, g, b, 1.0);
}

void ring(Image& im, double cx, double cy, double radius, double thickness, int r, int g, int b)
{
    for (int y = int(cy - radius - 2); y <= int(cy + radius + 2); ++y)
        for (int x = int(cx - radius - 2); x <= int(cx + radius + 2); ++x)
        {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::clamp(thickness / 2 + 0.5 - std::fabs(d - radius), 0.0, 1.0);
            if (cover > 0)
                put(im, x, y, r, g, b, cover);
        }
}

void disc(Image& im, double cx, double cy, double radius, int r, int g, int b)
{
    for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
        for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x)
        {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
            if (cover > 0)
                put(im, x, y, r, g, b, cover);
        }
}

void background(Image& im, int x0, int w)
{
    for (int y = 0; y < im.height; ++y)
        for (int x = x0; x < x0 + w; ++x)
        {
            const double t = double(y) / im.height;
            put(im, x, y, int(52 - 22 * t), int(66 - 24 * t), int(84 - 26 * t));
        }
}

Image mainImage()
{
    Image im{1100, 425, 3, std::vector<uint8_t>(size_t(1100) * 425 * 3)};
    background(im, 0, 550);
    background(im, 550, 550);
    // Page 1: graph frame, note column, dial panels.
    frameBox(im, 14, 24, 150, 362, 20, 26, 34);
    box(im, 170, 24, 30, 362, 20, 26, 34, 0.35);
    for (int i = 0; i < 12; ++i)
        ring(im, 185, 40 + 30 * i, 9, 1.0, 90, 105, 120);
    const int rows[3] = {80, 235, 340};
    for (int r = 0; r < 3; ++r)
        box(im, 265, rows[r], 275, r == 2 ? 75 : 72, 12, 16, 22, 0.35);
    box(im, 270, 168, 180, 46, 12, 16, 22, 0.35);
    const int dialX[3][4] = {{290, 355, 420, 485}, {290, 355, 420, 485}, {285, 350, 415, 490}};
    const int dialY[3] = {90, 245, 350};
    for (int r = 0; r < 3; ++r)
        for (int d = 0; d < 4; ++d)
        {
            const double cx = dialX[r][d] + 20, cy = dialY[r] + 20;
            disc(im, cx, cy, 17, 150, 160, 170);
            disc(im, cx, cy, 14, 175, 185, 195);
            ring(im, cx, cy, 17, 1.0, 30, 36, 44);
        }
    // Page tabs at the bottom, on both frames.
    for (int f = 0; f < 2; ++f)
        for (int t = 0; t < 2; ++t)
        {
            const int x = 550 * f + (t == 0 ? 8 : 83);
            box(im, x, 406, 64, 16, 80, 95, 112, t == f ? 0.9 : 0.45);
            frameBox(im, x, 406, 64, 16, 20, 26, 34);
        }
    // Page 2: one panel for the information texts.
    box(im, 550 + 15, 70, 520, 270, 12, 16, 22, 0.35);
    return im;
}

Image scaleButton()
{
    Image im{140, 70, 4, std::vector<uint8_t>(size_t(140) * 70 * 4)};
    for (int f = 0; f < 2; ++f)
    {
        const int y0 = 35 * f;
        const int shade = f == 0 ? 0 : 30;
        for (int y = 2; y < 33; ++y)
            for (int x = 2; x < 138; ++x)
            {
                const double t = double(y) / 35.0;
                put(im, x, y0 + y, int(120 - 40 * t) + shade, int(140 - 40 * t) + shade,
                    int(70 - 20 * t) + shade / 2);
            }
        frameBox(im, 2, y0 + 2, 136, 31, 30, 36, 20);
        // A small staff of notes as the button's symbol.
        for (int i = 0; i < 5; ++i)
            box(im, 20, y0 + 10 + 4 * i, 100, 1, 30, 36, 20, 0.8);
        for (int i = 0; i < 7; ++i)
            disc(im, 30 + 13 * i, y0 + 26 - 2.0 * i, 2.6, 30, 36, 20);
    }
    return im;
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    const uint32_t n = uint32_t(data.size());
    for (int s : {24, 16, 8, 0})
        out.push_back(uint8_t(n >> s));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, &out[start], uInt(out.size() - start));
    for (int s : {24, 16, 8, 0})
        out.push_back(uint8_t(crc >> s));
}

std::vector<uint8_t> encode(const Image& im)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t v : {uint32_t(im.width), uint32_t(im.height)})
        for (int s : {24, 16, 8, 0})
            header.push_back(uint8_t(v >> s));
    header.insert(header.end(), {8, uint8_t(im.channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(out, "IHDR", header);
    std::vector<uint8_t> raw;
    const size_t row = size_t(im.width) * im.channels;
    for (int y = 0; y < im.height; ++y)
    {
        raw.push_back(0);
        raw.insert(raw.end(), im.bytes.begin() + y * row, im.bytes.begin() + (y + 1) * row);
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 9);
    packed.resize(size);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <image directory> <source file>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    struct Named
    {
        const char* name;
        const char* symbol;
        std::vector<uint8_t> png;
    } images[] = {{"Tonrak.png", "tonrakImage", encode(mainImage())},
                  {"SelScale.png", "selScaleImage", encode(scaleButton())}};
    std::string source = "// Generated by MakeSkinImages; do not edit.\n"
                         "#include \"pitch/framework/TnResources.h\"\n\nnamespace\n{\n";
    for (const Named& image : images)
    {
        if (!writeFile(dir + "/" + image.name, image.png))
            return 1;
        source += "const unsigned char " + std::string(image.symbol) + "Data[] = {";
        for (size_t i = 0; i < image.png.size(); ++i)
        {
            if (i % 20 == 0)
                source += "\n    ";
            source += std::to_string(image.png[i]) + ",";
        }
        source += "};\nconst TnEmbeddedFile " + std::string(image.symbol) + "File = {\"" +
                  image.name + "\", " + std::to_string(image.png.size()) + ", " + image.symbol +
                  "Data};\nconst TnEmbeddedFileRegistration " + image.symbol + "Registration(&" +
                  image.symbol + "File);\n";
    }
    source += "} // namespace\n";
    return writeFile(argv[2], std::vector<uint8_t>(source.begin(), source.end())) ? 0 : 1;
}
