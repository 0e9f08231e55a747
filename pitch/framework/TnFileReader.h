// Reader over a file opened read-only.
#pragma once

#include "pitch/framework/TnReader.h"

#include <cstdint>

class TnFileReader : public TnReader
{
public:
    TnFileReader() = default;
    explicit TnFileReader(const char* path) { open(path); }
    TnFileReader(const TnFileReader&) = delete;
    TnFileReader& operator=(const TnFileReader&) = delete;
    ~TnFileReader() override { close(); }

    // Closes an open file, then opens the path; false when it cannot be opened.
    bool open(const char* path);
    void close();

    bool isOpen() const override { return handle >= 0; }
    std::size_t read(void* buffer, std::size_t size) override;
    // Size in bytes taken when the file was opened.
    std::int64_t fileSize() const { return size; }

private:
    int handle = -1;
    std::int64_t size = 0;
};
