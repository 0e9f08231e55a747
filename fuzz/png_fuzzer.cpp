// Fuzzes the PNG decoder and compares it with libpng on every input that both accept.
#include "pitch/framework/TnPngDecoder.h"
#include "pitch/framework/tests/PngOracle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
