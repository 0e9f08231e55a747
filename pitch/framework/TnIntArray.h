// Growable array of 32-bit integers with the list's exact-resize rule.
#pragma once

#include <cstdint>

class TnIntArray
{
public:
    TnIntArray() = default;
    TnIntArray(const TnIntArray&) = delete;
    TnIntArray& operator=(const TnIntArray&) = delete;
    ~TnIntArray();

    // Count becomes n; allocates exactly n entries when n exceeds the capacity (new
    // entries 0); false when memory runs out.
    bool resize(int n);
    // Index must be below count (unchecked).
    std::int32_t get(int index) const { return values[index]; }
    void set(int index, std::int32_t value) { values[index] = value; }
    int count() const { return used; }

private:
    std::int32_t* values = nullptr;
    int cap = 0;
    int used = 0;
};
