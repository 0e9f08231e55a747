// PNG writer for build-time and test tooling (the skin image generator, the skin fuzzer's
// stand-in images): one IDAT chunk, filter type 0, through zlib. The plug-in never writes PNGs.
#pragma once

#include <cstdint>
#include <vector>

// 8-bit RGB (3 channels) or RGBA (4), rows top to bottom; an empty result for other shapes.
// level is zlib's: 0 stores the rows uncompressed, 9 packs them tightest.
std::vector<std::uint8_t> encodePng(int width, int height, int channels,
                                    const std::vector<std::uint8_t>& samples, int level = 9);
