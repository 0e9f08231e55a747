// Fuzzes the PNG decoder and compares it with libpng on every input that both accept.
#include "pitch/gui/TnPngDecoder.h"
#include "pitch/gui/tests/PngOracle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// True when the chunk layout is one where the decoder's reading and libpng's must agree: the
// IDAT chunks in one run, one PLTE and one tRNS before them (for a palette image the tRNS after
// the PLTE: libpng drops one out of that order), a palette that fits the depth and an alpha
// table no longer than the palette. Elsewhere the two differ by design (the decoder joins IDAT
// chunks across others, takes the last palette and reads chunks in any order).
bool comparable(const uint8_t* data, size_t size)
{
    if (size < 33)
        return false;
    int depth = data[24], colourType = data[25];
    size_t pos = 33;
    int idatRuns = 0, plte = 0, trns = 0;
    uint32_t plteEntries = 0, trnsLength = 0;
    bool inIdat = false;
    while (pos + 12 <= size)
    {
        uint64_t len = be32(data + pos);
        if (pos + 12 + len > size)
            return false;
        const uint8_t* type = data + pos + 4;
        bool idat = std::memcmp(type, "IDAT", 4) == 0;
        if (idat && !inIdat)
            ++idatRuns;
        inIdat = idat;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "PLTE", 4) == 0)
        {
            if (idatRuns > 0 || len % 3 != 0 || (colourType == 3 && len / 3 > (1u << depth)))
                return false;
            ++plte;
            plteEntries = uint32_t(len / 3);
        }
        if (std::memcmp(type, "tRNS", 4) == 0)
        {
            if (idatRuns > 0 || (colourType == 3 && plte == 0))
                return false;
            ++trns;
            trnsLength = uint32_t(len);
        }
        pos += size_t(12 + len);
    }
    if (colourType == 3 && trnsLength > plteEntries)
        return false;
    return idatRuns == 1 && plte <= 1 && trns <= 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Large declared sizes only cost time; the size limits have their own tests.
    if (size >= 24)
    {
        uint64_t w = (uint64_t(data[16]) << 24) | (data[17] << 16) | (data[18] << 8) | data[19];
        uint64_t h = (uint64_t(data[20]) << 24) | (data[21] << 16) | (data[22] << 8) | data[23];
        if (w * h > (1u << 20))
            return 0;
    }
    auto image = TnPngDecoder::decode(data, size);
    if (!image)
        return 0;
    if (image->width <= 0 || image->height <= 0)
        std::abort();
    if (!comparable(data, size))
        return 0;
    pngtest::Decoded reference =
        pngtest::libpngDecode(std::vector<uint8_t>(data, data + size), true);
    if (!reference.ok)
        return 0;
    if (reference.width != image->width || reference.height != image->height ||
        std::memcmp(reference.bgra.data(), image->pixels.get(), reference.bgra.size()) != 0)
    {
        std::fprintf(stderr, "decoder and libpng disagree\n");
        std::abort();
    }
    return 0;
}
