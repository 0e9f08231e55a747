// Pitch history.
#include "pitch/effect/PitchHistory.h"

// Thins the per-sample stream of pitch classes down to a ring of 180 points. add fills a point
// from the first and last sample of a group of perPoint, and indexAgo maps an age onto the ring
// for readers. setup sets the group size, 1470 samples at 44.1 kHz, and clears.
void PitchHistory::setup(double rate)
{
    perPoint = static_cast<int>(rate * 6.0 / kPoints);
    if (perPoint < 1)
        perPoint = 1;
    clear();
}

void PitchHistory::clear()
{
    for (int i = 0; i < kPoints; ++i)
    {
        detected[i].store(-1.0, std::memory_order_relaxed);
        corrected[i].store(-1.0, std::memory_order_relaxed);
    }
    writeIndex.store(0, std::memory_order_relaxed);
    written.store(0, std::memory_order_relaxed);
    counter = 0;
    firstDetected = firstCorrected = -1.0;
}

double PitchHistory::circularMean(double a, double b)
{
    if (a == -1.0 || b == -1.0)
        return -1.0;
    // Values more than half the circle apart are averaged across the wrap: 11 and 0.5 give -0.25,
    // which becomes 11.75.
    if (a - b > 6.0 || b - a > 6.0)
    {
        const double m = (a + b - 12.0) / 2.0;
        return m < 0.0 ? m + 12.0 : m;
    }
    return (a + b) / 2.0;
}

void PitchHistory::add(double d, double c)
{
    if (counter == 0)
    {
        firstDetected = d;
        firstCorrected = c;
    }
    if (++counter < perPoint)
        return;
    counter = 0;
    const int w = writeIndex.load(std::memory_order_relaxed);
    detected[w].store(circularMean(firstDetected, d), std::memory_order_relaxed);
    corrected[w].store(circularMean(firstCorrected, c), std::memory_order_relaxed);
    writeIndex.store(w + 1 == kPoints ? 0 : w + 1, std::memory_order_relaxed);
    const int n = written.load(std::memory_order_relaxed);
    if (n < kPoints)
        written.store(n + 1, std::memory_order_relaxed);
}

int PitchHistory::indexAgo(int n) const
{
    if (n < 0)
        n = 0;
    // writeIndex is the next slot to fill, so the newest point lies one behind it; at 0 that gives
    // -1, which wraps to 179.
    int i = writeIndex.load(std::memory_order_relaxed) - 1 - (n % kPoints);
    while (i < 0)
        i += kPoints;
    return i;
}
