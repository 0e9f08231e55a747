// Abstract root of every named framework object: a name and an exact-match name test.
#pragma once

#include <cstring>

class TnRoot
{
public:
    virtual ~TnRoot() = default;

    // The object's name; owned by the object, valid while it lives.
    virtual const char* getName() const = 0;

    // True when the name equals the given text exactly (case-sensitive); false for NULL.
    virtual bool nameIs(const char* name) const
    {
        return name != nullptr && std::strcmp(getName(), name) == 0;
    }
};
