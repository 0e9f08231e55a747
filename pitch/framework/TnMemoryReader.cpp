// Reader over named module data.
#include "pitch/framework/TnMemoryReader.h"

#include "pitch/framework/TnResources.h"

#include <cstring>

bool TnMemoryReader::open(const char* name)
{
    begin = end = position = nullptr;
    block.release();
    if (!loadResourceData(name, block) || block.size() == 0)
        return false;
    begin = position = block.data();
    end = block.data() + block.size();
    return true;
}

bool TnMemoryReader::openBytes(const void* bytes, std::size_t size)
{
    block.release();
    begin = end = position = nullptr;
    if (bytes == nullptr || size == 0)
        return false;
    begin = position = static_cast<const unsigned char*>(bytes);
    end = begin + size;
    return true;
}

std::size_t TnMemoryReader::read(void* buffer, std::size_t size)
{
    if (begin == nullptr || buffer == nullptr)
        return 0;
    const auto left = static_cast<std::size_t>(end - position);
    const std::size_t n = size < left ? size : left;
    if (n > 0)
        std::memcpy(buffer, position, n);
    position += n;
    return n;
}
