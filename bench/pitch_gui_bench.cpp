// Speed of the PNG decoder and the drawing surface's main operations.
#include "pitch/gui/TnCanvas.h"
#include "pitch/gui/TnFontResource.h"
#include "pitch/gui/TnPngDecoder.h"
#include "pitch/gui/tests/PngOracle.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

// Builds the input in memory with libpng. The generator's seed is fixed, so every run decodes the
// same picture.
std::vector<uint8_t> testPng(int size)
{
    pngtest::WriteOptions options;
    options.width = size;
    options.height = size;
    // Colour type 6 is RGB with alpha in the PNG standard, hence the factor 4 in PngDecode's byte
    // count.
    options.colourType = 6;
    std::vector<uint8_t> rows(pngtest::rowBytes(options) * size_t(size));
    std::mt19937 random(5);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t((i / 4 % 97) + (random() % 8)); // gradients with some noise
    return pngtest::libpngWrite(options, rows);
}

// The file is encoded before the timed loop. Throughput counts decoded bytes, not compressed ones:
// size 64 gives 64 * 64 * 4 = 16384 per iteration.
void PngDecode(benchmark::State& state)
{
    std::vector<uint8_t> file = testPng(int(state.range(0)));
    for (auto _ : state)
    {
        auto image = TnPngDecoder::decode(file.data(), file.size());
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}
BENCHMARK(PngDecode)->Arg(64)->Arg(512);

void CanvasBlit(benchmark::State& state)
{
    TnCanvas canvas(512, 512);
    TnPixelImage image;
    image.width = image.height = 512;
    image.pixels.reset(new uint32_t[512 * 512]);
    // The product wraps modulo 2^32 and scatters the pixel values; the OR then sets bit 30 in
    // each, so no pixel is zero.
    for (int i = 0; i < 512 * 512; ++i)
        image.pixels[i] = uint32_t(i * 2654435761u) | 0x40000000u;
    for (auto _ : state)
        canvas.blit(image, 0, 0, 512, 512, 0, 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * 512 * 512);
}
BENCHMARK(CanvasBlit);

void CanvasLinesAndDiscs(benchmark::State& state)
{
    TnCanvas canvas(400, 200);
    TnColour colour{200, 100, 50, 255};
    for (auto _ : state)
    {
        // Line i runs from height 10i to 199 - 10i, so all twenty slopes differ and every line
        // crosses the middle at (200, 99.5), which the disc then covers.
        for (int i = 0; i < 20; ++i)
            canvas.drawLine(0.5, i * 10.0, 399.5, 199.0 - i * 10.0, colour);
        canvas.drawDisc(200, 100, 40, colour);
    }
}
BENCHMARK(CanvasLinesAndDiscs);

void CanvasText(benchmark::State& state)
{
    TnCanvas canvas(200, 20);
    // The font is made once outside the loop, so its construction is not timed.
    TnFontResource font(12, TnColour{255, 255, 255, 255}, nullptr);
    for (auto _ : state)
        canvas.drawText("-12.5 dB", 0, 0, 60, 20, &font, 1);
}
BENCHMARK(CanvasText);

} // namespace
