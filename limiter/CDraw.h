// The meter view of Tolvex's editor: input, output and gain-reduction bars.
#pragma once

#include "platform/vstgui/CControl.h"

#include <cstdint>

// Covers the whole editor and takes no mouse input. The editor sets the fields on the GUI
// thread; draw() turns them into bars with a peak hold that falls 12 pixels per drawing.
class CDraw : public CControl
{
public:
    explicit CDraw(const CRect& size);

    void draw(CDrawContext* context) override;

    // Largest input peaks since the last hand-off (full scale = 1).
    float inputPeakL = 1.0f / 1024.0f;
    float inputPeakR = 1.0f / 1024.0f;
    // The engine's gain meter (internal units, full scale 32).
    float gainValue = 1.0f;
    // Threshold and output ceiling in tenths of a dB below 0 dB.
    std::int16_t thresholdOffset = 0;
    std::int16_t outputOffset = 0;
    // Bar lengths in pixels as last drawn, minus the fall.
    std::int16_t inputBarL = 0;
    std::int16_t inputBarR = 0;
    std::int16_t outputBarL = 0;
    std::int16_t outputBarR = 0;
    // Height of the gain-reduction bar as last drawn.
    int gainBarPixels() const { return gainBar; }

private:
    int gainBar = 0;
};
