// Named framework object.
#include "pitch/framework/TnObject.h"

#include <cstring>

void tnCopyField(char* field, int maxChars, const char* text)
{
    std::memset(field, 0, static_cast<std::size_t>(maxChars) + 1);
    if (text == nullptr)
        return;
    for (int i = 0; i < maxChars && text[i] != '\0'; ++i)
        field[i] = text[i];
}

bool TnObject::nameIs(const char* text) const
{
    return text != nullptr && std::strncmp(name, text, kNameLength) == 0;
}

void TnObject::setName(const char* text)
{
    tnCopyField(name, kNameLength, text);
}

bool TnObject::classIs(const char* className) const
{
    return className != nullptr && std::strcmp(getClassName(), className) == 0;
}

bool TnObject::is(const char* text, const char* className) const
{
    return nameIs(text) && classIs(className);
}
