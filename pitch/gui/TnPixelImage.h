// Decoded image in the canvas's pixel layout: 32-bit 0xAARRGGBB values, rows top to bottom.
#pragma once

#include <cstdint>
#include <memory>

struct TnPixelImage
{
    int width = 0;
    int height = 0;
    // width x height values; in memory each pixel is the bytes blue, green, red, alpha.
    std::unique_ptr<uint32_t[]> pixels;

    uint32_t* row(int y) const { return pixels.get() + static_cast<size_t>(y) * width; }
};
