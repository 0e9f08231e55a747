// Byte block.
#include "pitch/framework/TnDataBlock.h"

void TnDataBlock::set(const unsigned char* data, std::size_t byteCount, bool owns)
{
    // Frees the previously owned array before its pointer is overwritten, since no other member
    // keeps that address.
    release();
    bytes = data;
    count = byteCount;
    owning = owns;
}

void TnDataBlock::release()
{
    if (owning)
        delete[] bytes;
    bytes = nullptr;
    count = 0;
    owning = false;
}
