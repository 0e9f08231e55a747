// Frame copies from an image strip.
#include "pitch/gui/TnImageResource.h"

#include "pitch/gui/TnCanvas.h"

#include <algorithm>

// Cuts an image it owns into equal frames and copies them to a canvas; both draw methods go
// through frameOrigin, which turns a frame number into a pixel position or refuses it.
TnImageResource::TnImageResource(std::unique_ptr<TnPixelImage> image, int frameWidth,
                                 int frameHeight, int frameCount)
    : pixels(std::move(image)), frameW(frameWidth), frameH(frameHeight), frames(frameCount)
{
    if (pixels && frameW > 0 && frameH > 0)
    {
        cols = pixels->width / frameW;
        rowCount = pixels->height / frameH;
    }
}

bool TnImageResource::frameOrigin(int frame, int& x, int& y) const
{
    // The product is taken in 64 bits so that large grids cannot overflow; a grid with fewer cells
    // than frames refuses every frame.
    if (!pixels || !pixels->pixels || frameW <= 0 || frameH <= 0 || pixels->width <= 0 ||
        pixels->height <= 0 || int64_t(cols) * rowCount < frames)
        return false;
    // A frame outside the strip draws nothing.
    if (frame < 0 || frame >= frames || cols <= 0)
        return false;
    // With 4 columns of 20 x 10 frames, frame 5 lies at x = 20 * 1 = 20 and y = 10 * 1 = 10.
    x = frameW * (frame % cols);
    y = frameH * (frame / cols);
    return x + frameW <= pixels->width && y + frameH <= pixels->height;
}

void TnImageResource::drawFrame(TnCanvas& canvas, int y, int frame) const
{
    int fx = 0, fy = 0;
    if (frameOrigin(frame, fx, fy))
        canvas.blit(*pixels, fx, fy, frameW, frameH, 0, y);
}

void TnImageResource::drawFramePart(TnCanvas& canvas, int frame, int px, int py, int pw, int ph,
                                    int dx, int dy) const
{
    int fx = 0, fy = 0;
    if (!frameOrigin(frame, fx, fy))
        return;
    // Keep the part inside the frame.
    if (px < 0)
    {
        // The target moves along with the cut: px = -3 and pw = 10 become px = 0, pw = 7 and dx +
        // 3.
        dx -= px;
        pw += px;
        px = 0;
    }
    if (py < 0)
    {
        dy -= py;
        ph += py;
        py = 0;
    }
    pw = std::min(pw, frameW - px);
    ph = std::min(ph, frameH - py);
    if (pw <= 0 || ph <= 0)
        return;
    canvas.blit(*pixels, fx + px, fy + py, pw, ph, dx, dy);
}
