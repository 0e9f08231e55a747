// Test-only helpers: libpng as the reference decoder and a libpng writer for test images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pngtest
{

struct Decoded
{
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra; // width x height x 4 bytes: blue, green, red, alpha
};

// libpng's decode with palette/low-depth expansion, tRNS to alpha, 16-bit high bytes,
// grey to RGB and BGRA order. CRC and Adler-32 errors are ignored when lenient is set.
Decoded libpngDecode(const std::vector<uint8_t>& file, bool lenient = false);

struct WriteOptions
{
    int width = 1;
    int height = 1;
    int colourType = 0;
    int depth = 8;
    bool interlace = false;
    int compressionLevel = 6;
    int filters = -1;       // -1: libpng's default choice; else a PNG_FILTER_* mask
    size_t idatSize = 8192; // compressed bytes per IDAT chunk
    int paletteEntries = 0; // colour type 3
    int alphaEntries = -1;  // colour type 3: tRNS table length; -1 none
    bool withKey = false;   // colour types 0 and 2: a tRNS key
    uint16_t key[3] = {0, 0, 0};
};

// Writes a PNG whose samples are raw (row bytes per row, packed as in the file).
std::vector<uint8_t> libpngWrite(const WriteOptions& options, const std::vector<uint8_t>& rows);

// Bytes per row of raw samples for a options.
size_t rowBytes(const WriteOptions& options);

std::vector<uint8_t> readFile(const std::string& path);

// Builds a chunk: big-endian length, type, data, CRC.
std::vector<uint8_t> chunk(const char* type, const std::vector<uint8_t>& data);

// PNG signature + IHDR chunk.
std::vector<uint8_t> signatureAndHeader(uint32_t width, uint32_t height, int depth, int colourType,
                                        int compression = 0, int filter = 0, int interlace = 0);

std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data, int level = 6);

} // namespace pngtest
