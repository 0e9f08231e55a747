// Reader over named data compiled into the module (see TnResources.h).
#pragma once

#include "pitch/framework/TnDataBlock.h"
#include "pitch/framework/TnReader.h"

class TnMemoryReader : public TnReader
{
public:
    TnMemoryReader() = default;
    // Opens on named data at once (see open).
    explicit TnMemoryReader(const char* name) { open(name); }

    // Loads the named data through loadResourceData; open when its size is nonzero.
    bool open(const char* name);
    // Reads the given bytes, which the caller keeps alive while reading.
    bool openBytes(const void* bytes, std::size_t size);

    bool isOpen() const override { return begin != nullptr; }
    std::size_t read(void* buffer, std::size_t size) override;

private:
    TnDataBlock block;
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
    const unsigned char* position = nullptr;
};
