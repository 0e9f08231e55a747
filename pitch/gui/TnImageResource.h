// An image resource: a decoded image cut into a grid of equal frames, numbered row by row.
#pragma once

#include "pitch/gui/TnPixelImage.h"
#include "pitch/gui/TnResource.h"

#include <memory>

class TnCanvas;

class TnImageResource : public TnResource
{
public:
    // Takes the image; columns and rows are 0 unless the frame size is positive.
    TnImageResource(std::unique_ptr<TnPixelImage> image, int frameWidth, int frameHeight,
                    int frameCount);

    const char* getClassName() const override { return "TnImageResource"; }

    // Copies frame `frame` to (0, y) of the canvas. Nothing for an incomplete image, a grid
    // that cannot hold the frame count, or a frame outside 0..frameCount - 1.
    void drawFrame(TnCanvas& canvas, int y, int frame) const;
    // Copies the part (px, py, pw, ph) of the frame to (dx, dy); the same checks, and the part
    // is cut to the frame.
    void drawFramePart(TnCanvas& canvas, int frame, int px, int py, int pw, int ph, int dx,
                       int dy) const;

    const TnPixelImage* image() const { return pixels.get(); }
    int frameWidth() const { return frameW; }
    int frameHeight() const { return frameH; }
    int frameCount() const { return frames; }
    int columns() const { return cols; }
    int rows() const { return rowCount; }

private:
    bool frameOrigin(int frame, int& x, int& y) const;

    std::unique_ptr<TnPixelImage> pixels;
    int frameW;
    int frameH;
    int frames;
    int cols = 0;
    int rowCount = 0;
};
