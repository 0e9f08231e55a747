// Heap text that reallocates to exactly its length + 1 bytes when the size changes.
#pragma once

#include <cstddef>

class TnString
{
public:
    TnString() = default;
    explicit TnString(const char* source) { assign(source); }
    TnString(const TnString& other) { assign(other.c_str()); }
    TnString& operator=(const TnString& other);
    ~TnString();

    // Copies the text (NULL gives an empty text); false when memory runs out.
    bool assign(const char* text);
    // Never NULL; valid until the next assign or destruction.
    const char* c_str() const { return text ? text : ""; }
    std::size_t length() const { return size ? size - 1 : 0; }

private:
    char* text = nullptr;
    std::size_t size = 0;
};
