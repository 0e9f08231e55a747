// TnPngDecoder against libpng on generated and installed images, and on hostile input.
#include "pitch/gui/TnPngDecoder.h"
#include "pitch/gui/tests/PngOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

using namespace pngtest;

namespace
{

// A null result means the decoder refused the file. Tests for bad input compare with nullptr, and
// the others assert a non-null image before they read it.
std::unique_ptr<TnPixelImage> decode(const std::vector<uint8_t>& file)
{
    return TnPngDecoder::decode(file.data(), file.size());
}

// Reads the 32-bit pixels as raw bytes in memory order. On a little-endian machine pixel
// 0xFF010203 gives 3, 2, 1, 255, the blue, green, red, alpha order of the oracle's bgra bytes. The
// image must not be null.
std::vector<uint8_t> bytesOf(const TnPixelImage& image)
{
    const auto* p = reinterpret_cast<const uint8_t*>(image.pixels.get());
    return std::vector<uint8_t>(p, p + size_t(image.width) * image.height * 4);
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// A complete file around the given zlib stream.
std::vector<uint8_t> fileWith(const std::vector<uint8_t>& header, const std::vector<uint8_t>& z)
{
    // The header must already hold the signature and the IHDR chunk. No PLTE or tRNS is added, so
    // tests that need those put their files together by hand.
    std::vector<uint8_t> file = header;
    append(file, chunk("IDAT", z));
    append(file, chunk("IEND", {}));
    return file;
}

// LSB-first bit writer for hand-made deflate streams.
class BitWriter
{
public:
    // Writes the low count bits of value, lowest first. put(1, 1) followed by put(2, 2) sends the
    // bits 1, 0, 1, which makes the byte 0x05. Unused bits of the last byte stay zero, so a stream
    // needs no closing step.
    void put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (bit == 0)
                bytes.push_back(0);
            bytes.back() |= uint8_t(((value >> i) & 1) << bit);
            bit = (bit + 1) % 8;
        }
    }
    // Huffman codes go most significant bit first.
    void code(uint32_t value, int length)
    {
        // Reverses the order that put uses by sending single bits from the top: code(0b0000001, 7)
        // writes six zeros and then a one.
        for (int i = length - 1; i >= 0; --i)
            put((value >> i) & 1, 1);
    }
    // Starts with a valid zlib header: deflate, no preset dictionary, and 0x7801 = 30721 = 31 *
    // 991, so the header check passes. The deflate bits begin in the third byte.
    std::vector<uint8_t> bytes = {0x78, 0x01};

private:
    // Next free bit in the last byte. Zero makes the next put open a new byte, which is also why
    // the first put leaves the two header bytes alone.
    int bit = 0;
};

struct OracleCase
{
    int colourType;
    int depth;
    int width;
    int height;
    int alphaEntries; // palette images: tRNS entries, -1 none
    // Adds a tRNS colour key, for grey and RGB images. The test picks the key from the image data,
    // so that the first pixel matches it.
    bool withKey;
};

std::string describe(const OracleCase& c, bool interlace, int level)
{
    return "type " + std::to_string(c.colourType) + " depth " + std::to_string(c.depth) + " " +
           std::to_string(c.width) + "x" + std::to_string(c.height) + " alpha " +
           std::to_string(c.alphaEntries) + " key " + std::to_string(c.withKey) + " interlace " +
           std::to_string(interlace) + " level " + std::to_string(level);
}

} // namespace

// Every colour type and depth, with and without transparency, at several compression levels
// (stored, fixed and dynamic blocks), all filters and small IDAT chunks.
TEST(TnPngDecoderTest, MatchesLibpngOnGeneratedImages)
{
    // Odd widths leave spare bits at the row end: 13 pixels at depth 1 fill two bytes and leave 3
    // bits over. Palette rows with fewer alpha entries than colours check that the rest stay
    // opaque. The 300x40 RGBA image has 40 rows of 1201 bytes, 48040 in all, more than the 32 KiB
    // deflate window.
    const OracleCase cases[] = {
        {0, 1, 13, 5, -1, false},  {0, 1, 9, 3, -1, true},     {0, 2, 7, 4, -1, false},
        {0, 2, 7, 4, -1, true},    {0, 4, 5, 6, -1, false},    {0, 4, 5, 6, -1, true},
        {0, 8, 17, 9, -1, false},  {0, 8, 17, 9, -1, true},    {0, 16, 6, 5, -1, false},
        {0, 16, 6, 5, -1, true},   {2, 8, 19, 7, -1, false},   {2, 8, 4, 4, -1, true},
        {2, 16, 9, 3, -1, false},  {2, 16, 3, 3, -1, true},    {3, 1, 11, 4, -1, false},
        {3, 1, 11, 4, 1, false},   {3, 2, 9, 5, 3, false},     {3, 4, 7, 7, 9, false},
        {3, 8, 23, 11, -1, false}, {3, 8, 23, 11, 200, false}, {3, 8, 1, 1, 3, false},
        {4, 8, 12, 6, -1, false},  {4, 16, 5, 5, -1, false},   {6, 8, 31, 17, -1, false},
        {6, 16, 10, 4, -1, false}, {6, 8, 300, 40, -1, false},
    };
    // The fixed seed gives the same images on every run, so a failure named by the trace can be
    // repeated. Adding or moving a case changes the data of the cases after it.
    std::mt19937 random(1234);
    for (const OracleCase& c : cases)
        for (bool interlace : {false, true})
            for (int level : {0, 1, 9})
            {
                // Built anew for each combination, so a key set for one image does not carry over
                // to the next.
                WriteOptions options;
                options.width = c.width;
                options.height = c.height;
                options.colourType = c.colourType;
                options.depth = c.depth;
                options.interlace = interlace;
                options.compressionLevel = level;
                options.filters = level == 9 ? 0xF8 : -1; // PNG_ALL_FILTERS
                // Small chunks make the zlib stream cross many IDAT boundaries, so Huffman codes
                // and matches get cut at arbitrary places.
                options.idatSize = 37;
                options.alphaEntries = c.alphaEntries;
                // The palette gets an entry for each index the depth can express, such as 4 at
                // depth 2, so random rows cannot point beyond it. Indices past the palette are
                // tested in PaletteEdgesGiveBlackAndOpaque.
                options.paletteEntries = c.colourType == 3 ? std::min(256, 1 << c.depth) : 0;
                // The rows hold bare samples without filter bytes, which lets the key code below
                // find the first pixel at offset 0.
                std::vector<uint8_t> rows(rowBytes(options) * size_t(options.height));
                // Few distinct values, so keys match and matches occur in the stream.
                for (auto& b : rows)
                    b = uint8_t(random() % 4 == 0 ? random() : 0x55);
                if (c.withKey)
                {
                    // A key equal to the first pixel's samples.
                    int depthMask = c.depth == 16 ? 0xFFFF : (1 << c.depth) - 1;
                    // All three entries are filled for grey images too, so at depth 16 the rows
                    // must hold at least six bytes whatever the colour type.
                    for (int i = 0; i < 3; ++i)
                    {
                        uint16_t v = 0;
                        if (c.depth == 16)
                        {
                            // PNG stores 16-bit samples high byte first: the bytes 0x55, 0x12 make
                            // the key 0x5512.
                            v = uint16_t((rows[size_t(2 * i)] << 8) | rows[size_t(2 * i + 1)]);
                        }
                        else if (c.depth == 8)
                        {
                            v = rows[size_t(i)];
                        }
                        else
                        {
                            // Below depth 8 the first pixel sits in the top bits of the byte. At
                            // depth 2 the byte 0x55 is shifted by 6 and gives 1.
                            v = uint16_t(rows[0] >> (8 - c.depth));
                        }
                        options.key[i] = uint16_t(v & depthMask);
                    }
                    options.withKey = true;
                }
                std::vector<uint8_t> file = libpngWrite(options, rows);
                SCOPED_TRACE(describe(c, interlace, level));
                // The oracle has to write and read the file before the decoder is judged, so a
                // failure here or at expected.ok points to the set-up and not to TnPngDecoder.
                ASSERT_FALSE(file.empty());
                Decoded expected = libpngDecode(file);
                ASSERT_TRUE(expected.ok);
                auto image = decode(file);
                if (interlace)
                {
                    EXPECT_EQ(image, nullptr); // interlaced files are not accepted
                    continue;
                }
                // An assertion and not an expectation, because the checks below dereference the
                // image. It ends the whole test, so later combinations do not run after a failure
                // here.
                ASSERT_NE(image, nullptr);
                EXPECT_EQ(image->width, expected.width);
                EXPECT_EQ(image->height, expected.height);
                EXPECT_EQ(bytesOf(*image), expected.bgra);
                if (c.withKey)
                {
                    // Alpha is the top byte of the pixel word. This check does not depend on
                    // libpng, so it also catches a key that both sides ignore.
                    EXPECT_EQ(image->pixels[0] >> 24, 0u) << "first pixel matches the key";
                }
            }
}

TEST(TnPngDecoderTest, MatchesLibpngOnInstalledFiles)
{
    std::vector<std::string> paths;
    for (const char* root : {"/usr/share/icons", "/usr/share/doc", "/usr/share/pixmaps",
                             "/usr/share/gitweb", "/usr/share/cmake-3.25", "/usr/share/help"})
    {
        // With an error code the filesystem calls report a missing or unreadable directory instead
        // of throwing, so a machine without these folders just finds fewer files.
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec))
            continue;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 root, std::filesystem::directory_options::skip_permission_denied, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        {
            // A failed step ends the walk of this root and leaves the paths found so far in use.
            // The other roots are still searched.
            if (ec)
                break;
            if (it->is_regular_file(ec) && it->path().extension() == ".png")
                paths.push_back(it->path().string());
        }
    }
    if (paths.empty())
        GTEST_SKIP() << "no installed PNG files found";
    // Directory order is unspecified. Sorting makes the stepped choice below pick the same files
    // each time on an unchanged machine.
    std::sort(paths.begin(), paths.end());
    // An even spread of at most 400 files keeps the run short under sanitizers.
    size_t step = std::max<size_t>(1, paths.size() / 400);
    int compared = 0;
    int interlaced = 0;
    for (size_t i = 0; i < paths.size(); i += step)
    {
        std::vector<uint8_t> file = readFile(paths[i]);
        if (file.size() > 2'000'000)
            continue;
        Decoded expected = libpngDecode(file);
        // Without an answer from libpng there is nothing to compare, so the decoder is not asked
        // about such files.
        if (!expected.ok)
            continue;
        SCOPED_TRACE(paths[i]);
        auto image = decode(file);
        // Byte 28 is the interlace field of IHDR: 8 signature bytes, 8 for chunk length and type,
        // then 12 for width, height, depth, colour type, compression and filter. The size check
        // guards the index.
        if (file.size() > 28 && file[28] == 1)
        {
            EXPECT_EQ(image, nullptr);
            ++interlaced;
            continue;
        }
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, expected.width);
        ASSERT_EQ(image->height, expected.height);
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole images. The
        // trace already names the file.
        EXPECT_TRUE(bytesOf(*image) == expected.bgra);
        ++compared;
    }
    // Fails when all the chosen files were skipped or interlaced, since the test would otherwise
    // pass without comparing a single image.
    EXPECT_GT(compared, 0);
    RecordProperty("compared", compared);
    RecordProperty("interlaced", interlaced);
}

TEST(TnPngDecoderTest, SixteenBitRgbaKeepsHighBytesInBgraOrder)
{
    auto header = signatureAndHeader(1, 1, 16, 6);
    // One row: filter byte 0, then red 18,1, green 86,2, blue 154,3 and alpha 222,4, each high
    // byte first. The low bytes 1 to 4 are dropped, not rounded in, and must not show up in the
    // result.
    std::vector<uint8_t> raw = {0, 18, 1, 86, 2, 154, 3, 222, 4};
    auto image = decode(fileWith(header, zlibCompress(raw)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(bytesOf(*image), (std::vector<uint8_t>{154, 86, 18, 222}));
}

TEST(TnPngDecoderTest, PaletteEdgesGiveBlackAndOpaque)
{
    // Three palette entries, alpha for two of them; indices 0, 1, 2 and 5 (beyond both).
    auto file = signatureAndHeader(4, 1, 8, 3);
    append(file, chunk("PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}));
    append(file, chunk("tRNS", {100, 110}));
    std::vector<uint8_t> raw = {0, 0, 1, 2, 5};
    append(file, chunk("IDAT", zlibCompress(raw)));
    append(file, chunk("IEND", {}));
    auto image = decode(file);
    ASSERT_NE(image, nullptr);
    // Index 0 has colour 10, 20, 30 and alpha 100, so it gives 30, 20, 10, 100. Index 2 has a
    // colour but no alpha entry and becomes opaque. Index 5 has neither and becomes opaque black
    // instead of failing the image.
    EXPECT_EQ(bytesOf(*image), (std::vector<uint8_t>{30, 20, 10, 100, 60, 50, 40, 110, 90, 80, 70,
                                                     255, 0, 0, 0, 255}));
}

// The key has only as many significant bits as the samples.
TEST(TnPngDecoderTest, TransparencyKeyIsMaskedToBitDepth)
{
    struct Case
    {
        int depth;
        uint16_t key;
        uint8_t packedRow; // first byte of the single row
        bool transparent;
    };
    // Key 0x0106 at depth 2 keeps its low two bits, 2, and the row byte 0x80 also starts with
    // sample 2, so the pixel is transparent. Key 0xFFFE at depth 1 is masked to 0 while the sample
    // is 1, so the pixel stays opaque. At depth 8 key 0x1234 matches 0x34 and not 0x12.
    const Case cases[] = {
        {1, 0x0001, 0x80, true},  {1, 0xFFFE, 0x80, false}, {2, 0x0106, 0x80, true},
        {4, 0x0F15, 0x50, true},  {4, 0x0015, 0x40, false}, {8, 0x1234, 0x34, true},
        {8, 0x1234, 0x12, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.depth) + " key " + std::to_string(c.key));
        auto file = signatureAndHeader(1, 1, c.depth, 0);
        // For grey images tRNS holds one two-byte value, high byte first, at all depths. That
        // leaves room for the surplus high bits this test is about.
        append(file, chunk("tRNS", {uint8_t(c.key >> 8), uint8_t(c.key)}));
        append(file, chunk("IDAT", zlibCompress({0, c.packedRow})));
        append(file, chunk("IEND", {}));
        auto image = decode(file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixels[0] >> 24, c.transparent ? 0u : 255u);
        Decoded expected = libpngDecode(file);
        ASSERT_TRUE(expected.ok);
        EXPECT_EQ(bytesOf(*image), expected.bgra);
    }
}

TEST(TnPngDecoderTest, RowsTheStreamDoesNotFillAreZero)
{
    auto header = signatureAndHeader(2, 3, 8, 2);
    // One filter byte and two RGB pixels make a row of 7 bytes, while the image needs 21. The zlib
    // stream itself is complete, unlike the cut ones in RejectsBadStreams, so the decoder accepts
    // it.
    std::vector<uint8_t> firstRow = {0, 1, 2, 3, 4, 5, 6};
    auto image = decode(fileWith(header, zlibCompress(firstRow)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels[0], 0xFF010203u);
    EXPECT_EQ(image->pixels[1], 0xFF040506u);
    // Pixels 2 to 5 are rows 1 and 2. Zero bytes there read as filter type 0 with black samples,
    // and RGB without a key is opaque, hence 0xFF000000.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(image->pixels[i], 0xFF000000u);
}

TEST(TnPngDecoderTest, RejectsBadHeaders)
{
    struct Case
    {
        const char* what;
        uint32_t width, height;
        int depth, colourType, compression, filter, interlace;
    };
    // Each entry spoils one property of the header. Depth has to fit the colour type: 4 is allowed
    // for grey but not for RGB, and 16 for RGB but not for a palette.
    const Case cases[] = {
        {"zero width", 0, 4, 8, 2, 0, 0, 0},
        {"zero height", 4, 0, 8, 2, 0, 0, 0},
        {"width above 2^31", 0x80000000u, 1, 8, 0, 0, 0, 0},
        {"too many pixels", 10000, 10000, 8, 0, 0, 0, 0},
        {"colour type 5", 1, 1, 8, 5, 0, 0, 0},
        {"colour type 7", 1, 1, 8, 7, 0, 0, 0},
        {"grey depth 3", 1, 1, 3, 0, 0, 0, 0},
        {"RGB depth 4", 1, 1, 4, 2, 0, 0, 0},
        {"grey+alpha depth 1", 1, 1, 1, 4, 0, 0, 0},
        {"palette depth 16", 1, 1, 16, 3, 0, 0, 0},
        {"compression 1", 1, 1, 8, 0, 1, 0, 0},
        {"filter method 1", 1, 1, 8, 0, 0, 1, 0},
        {"interlaced", 1, 1, 8, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto header = signatureAndHeader(c.width, c.height, c.depth, c.colourType, c.compression,
                                         c.filter, c.interlace);
        EXPECT_EQ(decode(fileWith(header, zlibCompress({0, 0, 0, 0, 0, 0, 0, 0, 0}))), nullptr);
    }
}

TEST(TnPngDecoderTest, RejectsBrokenChunkStructure)
{
    auto header = signatureAndHeader(1, 1, 8, 0);
    auto idat = chunk("IDAT", zlibCompress({0, 7}));
    auto good = fileWith(header, zlibCompress({0, 7}));
    // The unspoiled file must decode first, otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_NE(decode(good), nullptr);

    std::vector<std::pair<const char*, std::vector<uint8_t>>> files;
    auto noIend = header;
    append(noIend, idat);
    files.push_back({"no IEND", noIend});
    auto noIdat = header;
    append(noIdat, chunk("IEND", {}));
    files.push_back({"no IDAT", noIdat});
    auto huge = header;
    // The chunk starts at offset 33, after the signature and IHDR. In 32 bits 33 + 0xFFFFFFF0
    // wraps round to 17, so a bounds check that adds position and length in that width would let
    // it through.
    append(huge, {0xFF, 0xFF, 0xFF, 0xF0, 'a', 'b', 'c', 'd'});
    append(huge, idat);
    append(huge, chunk("IEND", {}));
    files.push_back({"length near 2^32", huge});
    auto longIhdr = good;
    // Byte 11 is the low byte of the IHDR length, right after the 8 signature bytes, so this turns
    // 13 into 14. The chunk's CRC covers type and data but not the length.
    longIhdr[11] = 14;
    files.push_back({"IHDR length 14", longIhdr});
    auto badSignature = good;
    badSignature[1] = 'Q';
    files.push_back({"signature", badSignature});
    for (auto& [what, file] : files)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(decode(file), nullptr);
    }
    // Every truncation of a valid file is refused (the IEND chunk is required).
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(TnPngDecoder::decode(good.data(), n), nullptr) << n;
    EXPECT_EQ(TnPngDecoder::decode(nullptr, 100), nullptr);
}

TEST(TnPngDecoderTest, StreamSplitOverIdatChunksWithOthersBetween)
{
    auto header = signatureAndHeader(3, 2, 8, 0);
    // Row 0 uses Sub: 10, 10 + 20, 30 + 30 gives 10, 30, 60. Row 1 uses Up and adds 1 to each
    // value above, giving 11, 31, 61.
    std::vector<uint8_t> raw = {1, 10, 20, 30, 2, 1, 1, 1};
    // Level 0 keeps the bytes in a stored block, so the 3-byte pieces cut through its length
    // fields as well as the pixel data.
    auto z = zlibCompress(raw, 0);
    std::vector<uint8_t> file = header;
    for (size_t i = 0; i < z.size(); i += 3)
    {
        append(file,
               chunk("IDAT", std::vector<uint8_t>(z.begin() + long(i),
                                                  z.begin() + long(std::min(z.size(), i + 3)))));
        // The text chunk follows each piece, so the decoder has to collect the IDAT data across
        // foreign chunks and not stop at the first gap.
        append(file, chunk("tEXt", {'a', 0, 'b'}));
    }
    append(file, chunk("IEND", {}));
    auto image = decode(file);
    ASSERT_NE(image, nullptr);
    // Sub filter on row 0 and Up filter on row 1.
    std::vector<uint32_t> expected = {0xFF0A0A0A, 0xFF1E1E1E, 0xFF3C3C3C,
                                      0xFF0B0B0B, 0xFF1F1F1F, 0xFF3D3D3D};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image->pixels.get()));
}

TEST(TnPngDecoderTest, RejectsBadStreams)
{
    auto header = signatureAndHeader(2, 1, 8, 0);
    std::vector<uint8_t> raw = {0, 9, 9};
    auto z = zlibCompress(raw);

    std::vector<std::pair<const char*, std::vector<uint8_t>>> streams;
    auto badCheck = z;
    // The two header bytes, read as one 16-bit number, must be a multiple of 31. Flipping the
    // lowest bit changes the number by one and breaks that.
    badCheck[1] ^= 1;
    streams.push_back({"header check", badCheck});
    // Each header below has valid check bits.
    streams.push_back({"preset dictionary", {0x78, 0x20, 0, 0, 0, 0}});
    // The low four bits of the first byte name the method, which must be 8. In the next entry the
    // high four bits are 8, meaning a window of 2^16 bytes, while zlib allows at most 2^15.
    streams.push_back({"method 7", {0x77, 0x09, 0x63, 0, 0}});
    streams.push_back({"window 64 KiB", {0x88, 0x1C, 0x63, 0, 0}});
    streams.push_back({"truncated after header", {0x78, 0x01}});
    // Removes the four check-sum bytes and the last two bytes of deflate data, so the block stops
    // before its end code.
    streams.push_back({"cut mid-stream", std::vector<uint8_t>(z.begin(), z.end() - 6)});
    {
        BitWriter w; // stored block whose NLEN is not the complement
        w.put(1, 1);
        w.put(0, 2);
        w.put(0, 5);
        // The length is 3, whose complement is 0xFFFC, stored as FC FF. The FE in place of FF is
        // the single fault.
        for (uint8_t b : {3, 0, 0xFC, 0xFE, 0, 9, 9})
            w.put(b, 8);
        streams.push_back({"stored NLEN", w.bytes});
    }
    {
        BitWriter w; // stored block longer than the image
        w.put(1, 1);
        w.put(0, 2);
        w.put(0, 5);
        // Here the complement is right, but the image takes 3 bytes, a filter byte and two
        // samples. The fourth has no place in the output.
        for (uint8_t b : {4, 0, 0xFB, 0xFF, 0, 9, 9, 9})
            w.put(b, 8);
        streams.push_back({"stored too long", w.bytes});
    }
    {
        BitWriter w; // block type 3
        w.put(1, 1);
        w.put(3, 2);
        streams.push_back({"block type 3", w.bytes});
    }
    {
        BitWriter w; // fixed block starting with a match: distance before the start
        w.put(1, 1);
        w.put(1, 2);
        w.code(0b0000001, 7); // length 3 (symbol 257)
        w.code(0, 5);         // distance 1
        streams.push_back({"distance before start", w.bytes});
    }
    {
        BitWriter w; // fixed block with distance code 30
        w.put(1, 1);
        w.put(1, 2);
        // One byte of output makes distance 1 a valid target, so the refusal must come from the
        // distance code. Its five bits can express 30 and 31, but deflate gives those no meaning.
        w.code(0x30, 8); // literal 0
        w.code(0b0000001, 7);
        w.code(30, 5);
        streams.push_back({"distance code 30", w.bytes});
    }
    {
        BitWriter w; // fixed block with length symbol 286
        w.put(1, 1);
        w.put(1, 2);
        // Fixed codes for symbols 280 to 287 run from 11000000 to 11000111, so this one is 280 + 6
        // = 286. It has a code but stands for no match length.
        w.code(0b11000110, 8);
        streams.push_back({"length symbol 286", w.bytes});
    }
    // Dynamic headers: HLIT, HDIST and HCLEN, then code-length code lengths (order 16, 17,
    // 18, 0, 8, ...), then the start of the length sequence.
    auto dynamic = [](int hlit, int hdist, std::vector<int> codeLengths)
    {
        BitWriter w;
        w.put(1, 1);
        w.put(2, 2);
        w.put(uint32_t(hlit), 5);
        w.put(uint32_t(hdist), 5);
        // The field stores the count minus 4, so callers must pass at least four lengths. Fewer
        // would wrap round in the unsigned subtraction. Code lengths not sent count as zero.
        w.put(uint32_t(codeLengths.size() - 4), 4);
        for (int l : codeLengths)
            w.put(uint32_t(l), 3);
        return w;
    };
    {
        // 257 + 30 makes 287 literal and length codes, one above the limit of 286. The lengths
        // code itself is complete, so the count alone is wrong.
        BitWriter w = dynamic(30, 0, {1, 0, 0, 1});
        streams.push_back({"HLIT 287", w.bytes});
    }
    {
        BitWriter w = dynamic(0, 30, {1, 0, 0, 1});
        streams.push_back({"HDIST 31", w.bytes});
    }
    {
        // Three symbols ask for one-bit codes and there are just two. The next case has a single
        // one-bit code, which leaves the code 1 without a symbol.
        BitWriter w = dynamic(0, 0, {1, 1, 1, 0});
        streams.push_back({"over-subscribed lengths code", w.bytes});
    }
    {
        BitWriter w = dynamic(0, 0, {1, 0, 0, 0});
        streams.push_back({"incomplete lengths code", w.bytes});
    }
    {
        // Symbols 0 (code 0) and 16 (code 1): a leading repeat has nothing to repeat.
        BitWriter w = dynamic(0, 0, {1, 0, 0, 1});
        w.code(1, 1);
        w.put(0, 2);
        streams.push_back({"leading repeat", w.bytes});
    }
    {
        // Symbols 0 (code 0) and 18 (code 1): two runs of 138 zeros overrun 258 lengths.
        BitWriter w = dynamic(0, 0, {0, 0, 1, 1});
        w.code(1, 1);
        // Symbol 18 repeats zero 11 + 127 = 138 times. Two runs make 276, while 257 + 1 = 258
        // lengths are due.
        w.put(127, 7);
        w.code(1, 1);
        w.put(127, 7);
        streams.push_back({"repeat overrun", w.bytes});
    }
    {
        // All lengths zero: no end-of-block code.
        BitWriter w = dynamic(0, 0, {0, 0, 1, 1});
        w.code(1, 1);
        w.put(127, 7);
        w.code(1, 1);
        // 138 + (11 + 109) = 258 fills the table exactly, so the refusal comes from symbol 256
        // having no code and not from an overrun.
        w.put(109, 7);
        streams.push_back({"no end-of-block code", w.bytes});
    }
    for (auto& [what, stream] : streams)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(decode(fileWith(header, stream)), nullptr);
    }
}

TEST(TnPngDecoderTest, UnknownFilterTypeFailsTheImage)
{
    auto header = signatureAndHeader(1, 2, 8, 0);
    // The two rows are 5, 1 and 0, 2. Filter types end at 4, so the first row fails the image
    // although the second is valid. The same data with type 4 is accepted below.
    EXPECT_EQ(decode(fileWith(header, zlibCompress({5, 1, 0, 2}))), nullptr);
    EXPECT_NE(decode(fileWith(header, zlibCompress({4, 1, 0, 2}))), nullptr);
}

// Random damage to valid files never reads out of bounds (checked under AddressSanitizer).
TEST(TnPngDecoderTest, CorruptFilesAreSafe)
{
    std::mt19937 random(99);
    WriteOptions options;
    options.width = 20;
    options.height = 9;
    options.colourType = 6;
    options.idatSize = 50;
    std::vector<uint8_t> rows(rowBytes(options) * 9);
    for (auto& b : rows)
        b = uint8_t(random() % 3);
    const std::vector<uint8_t> file = libpngWrite(options, rows);
    ASSERT_NE(decode(file), nullptr);
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> damaged = file;
        // Between one and four bytes are overwritten. A new value may equal the old one or hit
        // bytes that do not matter, so a round can still give a valid image.
        int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[random() % damaged.size()] = uint8_t(random());
        // Either answer is accepted. The damaged copy has its own heap block, so AddressSanitizer
        // can notice a read beyond its end.
        auto image = TnPngDecoder::decode(damaged.data(), damaged.size());
        if (image)
        {
            EXPECT_GT(image->width, 0);
            EXPECT_GT(image->height, 0);
        }
    }
}
