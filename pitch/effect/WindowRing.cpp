// Window ring.
#include "pitch/effect/WindowRing.h"

#include <algorithm>
#include <new>

// Owns the double-length buffer: resize replaces it only when it must grow, and clear zeroes both
// copies.
WindowRing::~WindowRing()
{
    delete[] data;
}

bool WindowRing::resize(int n, int lead)
{
    const int wanted = std::max(n, readable);
    // resize(100, 20) needs 120 entries, so 240 doubles; a later resize(50, 10) keeps them and the
    // limit of 100.
    const int needed = wanted + std::max(lead, 0);
    if (needed > length)
    {
        auto* grown = new (std::nothrow) double[2 * static_cast<unsigned>(needed)]();
        if (grown == nullptr)
            return false;
        delete[] data;
        data = grown;
        length = needed;
        write = 0;
    }
    readable = wanted;
    return true;
}

void WindowRing::clear()
{
    if (data != nullptr)
        std::fill(data, data + 2 * length, 0.0);
    write = 0;
}
