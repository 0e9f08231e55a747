// libpng/zlib reference helpers for the decoder tests and the fuzzer.
#include "pitch/gui/tests/PngOracle.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pngtest
{

namespace
{

struct MemoryReader
{
    const std::vector<uint8_t>* data;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->position + length > reader->data->size())
        png_error(png, "read past end");
    std::memcpy(out, reader->data->data() + reader->position, length);
    reader->position += length;
}

void quietWarning(png_structp, png_const_charp) {}
void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

struct MemoryWriter
{
    std::vector<uint8_t> bytes;
};

void writeToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* writer = static_cast<MemoryWriter*>(png_get_io_ptr(png));
    writer->bytes.insert(writer->bytes.end(), data, data + length);
}

void flushNothing(png_structp) {}

} // namespace

Decoded libpngDecode(const std::vector<uint8_t>& file, bool lenient)
{
    Decoded result;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&file, 0};
    std::vector<png_bytep> rowPointers;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return Decoded{};
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    if (lenient)
    {
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    }
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    result.width = int(png_get_image_width(png, info));
    result.height = int(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != size_t(result.width) * 4)
        png_error(png, "unexpected row size");
    result.bgra.assign(size_t(result.width) * result.height * 4, 0);
    rowPointers.resize(size_t(result.height));
    for (int y = 0; y < result.height; ++y)
        rowPointers[size_t(y)] = result.bgra.data() + size_t(y) * result.width * 4;
    png_read_image(png, rowPointers.data());
    png_destroy_read_struct(&png, &info, nullptr);
    result.ok = true;
    return result;
}

size_t rowBytes(const WriteOptions& options)
{
    static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    return (size_t(options.width) * options.depth * kChannels[options.colourType] + 7) / 8;
}

std::vector<uint8_t> libpngWrite(const WriteOptions& options, const std::vector<uint8_t>& rows)
{
    MemoryWriter writer;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &writer, writeToMemory, flushNothing);
    png_set_IHDR(png, info, png_uint_32(options.width), png_uint_32(options.height), options.depth,
                 options.colourType, options.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, options.compressionLevel);
    png_set_compression_buffer_size(png, options.idatSize);
    if (options.filters >= 0)
        png_set_filter(png, 0, options.filters);
    std::vector<png_color> palette;
    if (options.colourType == 3)
    {
        for (int i = 0; i < options.paletteEntries; ++i)
            palette.push_back(
                png_color{png_byte(i * 37 + 11), png_byte(255 - i * 13), png_byte(i * 91 + 5)});
        png_set_PLTE(png, info, palette.data(), options.paletteEntries);
    }
    std::vector<png_byte> alphas;
    if (options.colourType == 3 && options.alphaEntries >= 0)
    {
        for (int i = 0; i < options.alphaEntries; ++i)
            alphas.push_back(png_byte(i * 53 + 7));
        png_set_tRNS(png, info, alphas.data(), options.alphaEntries, nullptr);
    }
    if (options.withKey)
    {
        png_color_16 key{};
        key.gray = options.key[0];
        key.red = options.key[0];
        key.green = options.key[1];
        key.blue = options.key[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    size_t rb = rowBytes(options);
    std::vector<png_bytep> rowPointers(size_t(options.height));
    for (int y = 0; y < options.height; ++y)
        rowPointers[size_t(y)] = const_cast<png_bytep>(rows.data() + size_t(y) * rb);
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return writer.bytes;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

std::vector<uint8_t> chunk(const char* type, const std::vector<uint8_t>& data)
{
    uint32_t length = uint32_t(data.size());
    std::vector<uint8_t> out(12 + data.size());
    for (int i = 0; i < 4; ++i)
    {
        out[size_t(i)] = uint8_t(length >> (24 - 8 * i));
        out[size_t(4 + i)] = uint8_t(type[i]);
    }
    if (!data.empty())
        std::memcpy(out.data() + 8, data.data(), data.size());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + 4), uInt(4 + data.size()));
    for (int i = 0; i < 4; ++i)
        out[8 + data.size() + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    return out;
}

std::vector<uint8_t> signatureAndHeader(uint32_t width, uint32_t height, int depth, int colourType,
                                        int compression, int filter, int interlace)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(uint8_t(v >> shift));
    ihdr.push_back(uint8_t(depth));
    ihdr.push_back(uint8_t(colourType));
    ihdr.push_back(uint8_t(compression));
    ihdr.push_back(uint8_t(filter));
    ihdr.push_back(uint8_t(interlace));
    auto c = chunk("IHDR", ihdr);
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data, int level)
{
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, data.data(), uLong(data.size()), level);
    out.resize(size);
    return out;
}

} // namespace pngtest
