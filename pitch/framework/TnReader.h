// Abstract byte-stream reader.
#pragma once

#include <cstddef>

class TnReader
{
public:
    virtual ~TnReader() = default;
    virtual bool isOpen() const = 0;
    // Copies up to size bytes into the buffer; the bytes copied, 0 when closed or exhausted.
    virtual std::size_t read(void* buffer, std::size_t size) = 0;
};
