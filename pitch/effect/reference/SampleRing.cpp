// Sample ring.
#include "pitch/effect/reference/SampleRing.h"

#include <algorithm>
#include <new>

// Grows, clears and frees the ring's storage; a new block is obtained before the old one is
// deleted, so a failed resize leaves the ring and its contents in place.
SampleRing::~SampleRing()
{
    delete[] start;
}

bool SampleRing::resize(int n)
{
    if (n <= capacity)
        return true;
    auto* grown = new (std::nothrow) double[static_cast<unsigned>(n)]();
    if (grown == nullptr)
        return false;
    delete[] start;
    start = write = grown;
    end = grown + n;
    capacity = n;
    return true;
}

void SampleRing::clear()
{
    if (start != nullptr)
        std::fill(start, end, 0.0);
    write = start;
}
