// PNG decoder with its own zlib/deflate inflater (PNG: ISO/IEC 15948; RFC 1950, RFC 1951).
#pragma once

#include "pitch/gui/TnPixelImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TnPngDecoder
{
public:
    // Largest accepted pixel count (width x height); larger images are refused.
    static constexpr uint64_t kMaxPixels = uint64_t(64) * 1024 * 1024;

    // Decodes a non-interlaced PNG of any colour type into 32-bit pixels (bytes blue, green,
    // red, alpha). Returns null for anything it does not accept: bad or truncated data, an
    // unsupported format, an oversized image or a failed allocation. Thread-safe, stateless.
    static std::unique_ptr<TnPixelImage> decode(const uint8_t* bytes, size_t length);
};
