// Heap text.
#include "pitch/framework/TnString.h"

#include <cstring>
#include <new>

TnString& TnString::operator=(const TnString& other)
{
    if (this != &other)
        assign(other.c_str());
    return *this;
}

TnString::~TnString()
{
    delete[] text;
}

bool TnString::assign(const char* source)
{
    if (source == nullptr)
        source = "";
    const std::size_t needed = std::strlen(source) + 1;
    if (needed != size)
    {
        char* fresh = new (std::nothrow) char[needed];
        if (fresh == nullptr)
            return false;
        delete[] text;
        text = fresh;
        size = needed;
    }
    std::memcpy(text, source, needed);
    return true;
}
