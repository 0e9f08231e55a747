// Bitmap loading through libpng's memory reader and alpha-blended drawing.
#include "platform/vstgui/CBitmap.h"

#include "platform/vstgui/CDrawContext.h"

#include <png.h>

#include <cstring>

namespace
{

const CBitmapResource* gResources = nullptr;
std::size_t gResourceCount = 0;

constexpr png_uint_32 kMaxSide = 4096;

// Source-over blend of one pixel, channel by channel, with 127 added so the division by 255 rounds
// to nearest. With alpha 128, source 200 over destination 100 gives (25600 + 12700 + 127) / 255 =
// 150. A blended result is opaque, since out starts with its alpha byte at 255.
std::uint32_t blend(std::uint32_t dst, std::uint32_t src)
{
    const std::uint32_t a = src >> 24;
    if (a == 255)
    {
        return src;
    }
    if (a == 0)
    {
        return dst;
    }
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const std::uint32_t s = (src >> shift) & 0xFF;
        const std::uint32_t d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

} // namespace

void setBitmapResources(const CBitmapResource* table, std::size_t count)
{
    gResources = table;
    // A null table forces the count to 0, so the lookup loop in the constructor never dereferences
    // it.
    gResourceCount = table != nullptr ? count : 0;
}

// Scans the table in order and decodes the first entry with a matching id; a later duplicate is
// never reached.
CBitmap::CBitmap(long id) : resourceId(id)
{
    for (std::size_t i = 0; i < gResourceCount; ++i)
    {
        if (gResources[i].id == id)
        {
            decode(gResources[i].data, gResources[i].size);
            return;
        }
    }
}

CBitmap::CBitmap(const unsigned char* png, std::size_t size)
{
    decode(png, size);
}

void CBitmap::forget()
{
    // The object may be gone after this call, so a caller must not use its pointer again unless it
    // holds another reference.
    if (--references <= 0)
    {
        delete this;
    }
}

void CBitmap::decode(const unsigned char* png, std::size_t size)
{
    if (png == nullptr || size == 0)
    {
        return;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png, size))
    {
        return;
    }
    // The size is known from the header alone, so this check bounds the allocation below: 4096 x
    // 4096 pixels of 4 bytes is 64 MiB at most. The read has begun but will not be finished, so
    // the image has to be freed here.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
    {
        png_image_free(&image);
        return;
    }
    // BGRA bytes are 0xAARRGGBB words on this little-endian platform.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> decoded(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr))
    {
        png_image_free(&image);
        return;
    }
    // Members change only once the whole picture has decoded, so a failure leaves the bitmap
    // empty.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels = std::move(decoded);
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (context == nullptr || !context->isValid() || !isLoaded())
    {
        return;
    }
    const CPoint origin = context->getOffset();
    CRect dest = rect;
    dest.offset(origin.x, origin.y);
    // Source area that the rectangle shows, then clip both sides together.
    CRect clipped = dest.intersection(CRect(0, 0, context->getWidth(), context->getHeight()));
    for (int y = clipped.top; y < clipped.bottom; ++y)
    {
        // Measured from the unclipped dest, which keeps the picture in place when its top is cut
        // off: with dest.top at -20 and offset.y 0, screen row 0 shows bitmap row 20.
        const int sy = offset.y + (y - dest.top);
        if (sy < 0 || sy >= height)
        {
            continue;
        }
        std::uint32_t* out = context->row(y);
        for (int x = clipped.left; x < clipped.right; ++x)
        {
            const int sx = offset.x + (x - dest.left);
            if (sx < 0 || sx >= width)
            {
                continue;
            }
            out[x] = blend(out[x], pixel(sx, sy));
        }
    }
}
