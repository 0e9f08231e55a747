// PNG writer for tooling (ISO/IEC 15948): signature, IHDR, one zlib-compressed IDAT, IEND.
#include "pitch/effect/PngEncoder.h"

#include <zlib.h>

namespace
{
// Packs 8-bit pixel rows into a PNG held in memory. encodePng checks the shape, puts a filter byte
// before each row, deflates all rows in one go and hands each part to chunk, which frames it with
// length, type and CRC. An unusable shape or a zlib failure gives an empty vector.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    const auto n = std::uint32_t(data.size());
    for (int s : {24, 16, 8, 0})
        out.push_back(std::uint8_t(n >> s));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, so it starts after the four length bytes.
    const uLong crc = crc32(0, &out[start], uInt(out.size() - start));
    for (int s : {24, 16, 8, 0})
        out.push_back(std::uint8_t(crc >> s));
}
} // namespace

std::vector<std::uint8_t> encodePng(int width, int height, int channels,
                                    const std::vector<std::uint8_t>& samples, int level)
{
    const size_t row = size_t(width) * size_t(channels);
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
        samples.size() != row * size_t(height))
        return {};
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    for (auto v : {std::uint32_t(width), std::uint32_t(height)})
        for (int s : {24, 16, 8, 0})
            header.push_back(std::uint8_t(v >> s));
    // Bit depth 8, then colour type 6 for RGBA or 2 for RGB; the zeros select deflate, the
    // standard filter set and no interlacing.
    header.insert(header.end(), {8, std::uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(out, "IHDR", header);
    std::vector<std::uint8_t> raw;
    raw.reserve((row + 1) * size_t(height));
    for (int y = 0; y < height; ++y)
    {
        raw.push_back(0); // filter type none
        raw.insert(raw.end(), samples.begin() + std::ptrdiff_t(size_t(y) * row),
                   samples.begin() + std::ptrdiff_t(size_t(y + 1) * row));
    }
    // compressBound is the worst case, so the buffer suffices; compress2 then puts the real length
    // in size, and the resize drops the tail.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), uLong(raw.size()), level) != Z_OK)
        return {};
    packed.resize(size);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}
