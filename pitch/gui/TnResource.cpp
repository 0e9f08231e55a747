// Resource names: 25 characters.
#include "pitch/gui/TnResource.h"

#include <cstring>

// Names pass through a 26-byte field, and comparison stops after 25 characters, so longer names
// match on that prefix.
void TnResource::setName(const char* text)
{
    char field[kResourceNameLength + 1];
    tnCopyField(field, kResourceNameLength, text);
    TnObject::setName(field);
}

bool TnResource::nameIs(const char* text) const
{
    return text != nullptr && std::strncmp(getName(), text, kResourceNameLength) == 0;
}
