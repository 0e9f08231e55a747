// A pointer to bytes, their size and whether the block frees them.
#pragma once

#include <cstddef>

class TnDataBlock
{
public:
    TnDataBlock() = default;
    TnDataBlock(const TnDataBlock&) = delete;
    TnDataBlock& operator=(const TnDataBlock&) = delete;
    ~TnDataBlock() { release(); }

    // Points the block at bytes; an owning block frees them with delete[].
    void set(const unsigned char* bytes, std::size_t byteCount, bool owning);
    void release();

    const unsigned char* data() const { return bytes; }
    std::size_t size() const { return count; }
    bool owns() const { return owning; }

private:
    const unsigned char* bytes = nullptr;
    std::size_t count = 0;
    bool owning = false;
};
