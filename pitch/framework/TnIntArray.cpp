// Growable integer array.
#include "pitch/framework/TnIntArray.h"

#include <new>

TnIntArray::~TnIntArray()
{
    delete[] values;
}

bool TnIntArray::resize(int n)
{
    if (n < 0)
        n = 0;
    if (n > cap)
    {
        auto* grown = new (std::nothrow) std::int32_t[static_cast<unsigned>(n)];
        if (grown == nullptr)
            return false;
        for (int i = 0; i < used; ++i)
            grown[i] = values[i];
        delete[] values;
        values = grown;
        cap = n;
    }
    for (int i = used; i < n; ++i)
        values[i] = 0;
    used = n;
    return true;
}
