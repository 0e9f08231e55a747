// Line reader.
#include "pitch/framework/TnLineReader.h"

#include <cstring>

void TnLineReader::start()
{
    position = valid = 0;
    endOfData = false;
    refill();
}

void TnLineReader::refill()
{
    position = valid = 0;
    if (endOfData)
        return;
    const std::size_t n =
        (reader != nullptr && reader->isOpen()) ? reader->read(data, kBufferSize) : 0;
    if (n == 0 || n > kBufferSize)
        endOfData = true;
    else
        valid = n;
}

bool TnLineReader::readLine(char* buffer, std::size_t length)
{
    if (buffer == nullptr || length < 3)
        return false;
    if (position >= valid)
        refill();
    if (atEnd())
        return false;
    std::memset(buffer, 0, length);
    std::size_t copied = 0;
    // Refill eagerly so that the end of the data is known before the next call.
    while (copied < length - 2 && !atEnd())
    {
        const char c = data[position];
        if (c == '\r' || c == '\n')
            break;
        buffer[copied++] = c;
        if (++position >= valid)
            refill();
    }
    while (!atEnd() && (data[position] == '\r' || data[position] == '\n'))
    {
        if (++position >= valid)
            refill();
    }
    return true;
}
