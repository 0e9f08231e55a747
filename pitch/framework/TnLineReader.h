// Reads text lines from a reader through a 2048-byte buffer.
#pragma once

#include "pitch/framework/TnReader.h"

#include <cstddef>

class TnLineReader
{
public:
    static constexpr std::size_t kBufferSize = 2048;

    // The reader is not owned and must outlive the line reader; NULL reads nothing.
    explicit TnLineReader(TnReader* source) : reader(source) {}

    // Fills the buffer with a first read.
    void start();

    // Copies the next line (without its CR/LF, at most length - 2 characters) into the
    // zeroed buffer and skips the following CR and LF characters; false at the end of the
    // data. Empty lines after the first line are skipped; the rest of a line that does not
    // fit comes back as the next line.
    bool readLine(char* buffer, std::size_t length);

private:
    void refill();
    bool atEnd() const { return endOfData && position >= valid; }

    TnReader* reader;
    char data[kBufferSize] = {};
    std::size_t position = 0;
    std::size_t valid = 0;
    bool endOfData = true;
};
