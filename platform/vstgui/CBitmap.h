// Bitmaps of the GUI kit: PNG pictures compiled into the plug-in, found by resource id and
// decoded with libpng; reference counted like the kit's other objects.
#pragma once

#include "platform/vstgui/GuiTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CDrawContext;

// One PNG picture compiled into the module. The bytes must outlive every bitmap made from them.
struct CBitmapResource
{
    long id;
    const unsigned char* data;
    std::size_t size;
};

// Installs the module's table of PNG resources (the table must stay valid while bitmaps are
// made from it). A later call replaces the table. GUI thread.
void setBitmapResources(const CBitmapResource* table, std::size_t count);

// GUI thread only. A bitmap starts with one reference; forget() drops one and deletes the
// bitmap at zero. A missing resource or a PNG that does not decode gives an empty bitmap
// (isLoaded false, size 0 x 0) that draws nothing.
class CBitmap
{
public:
    explicit CBitmap(long resourceId);
    // Decodes PNG bytes directly (size limits as for resources: up to 4096 x 4096).
    CBitmap(const unsigned char* png, std::size_t size);

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    void remember() { ++references; }
    void forget();
    int getNbReference() const { return references; }

    bool isLoaded() const { return !pixels.empty(); }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    long getResourceId() const { return resourceId; }
    // 0xAARRGGBB, not premultiplied.
    std::uint32_t pixel(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }

    // Draws the part of the bitmap that starts at `offset` into `rect` of the context, blending
    // by the bitmap's alpha; clipped to the bitmap, the rectangle and the context.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint());

    // For bitmaps that are not shared (a local picture); shared ones go through forget().
    ~CBitmap() = default;

private:
    void decode(const unsigned char* png, std::size_t size);

    long resourceId = -1;
    int references = 1;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
