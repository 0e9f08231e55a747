// Parameter base.
#include "pitch/framework/TnParam.h"

#include "pitch/framework/TnUtilities.h"

#include <bit>
#include <cstdint>
#include <cstring>

bool TnParam::nameIs(const char* text) const
{
    return text != nullptr && std::strncmp(id, text, kIdLength) == 0;
}

void TnParam::setName(const char* text)
{
    tnCopyField(id, kIdLength, text);
}

void TnParam::setDisplayName(const char* text)
{
    tnCopyField(displayName, kDisplayNameLength, text);
}

void TnParam::setLabel(const char* text)
{
    tnCopyField(label, kLabelLength, text);
}

void TnParam::setNormalised(double x)
{
    current = sanitiseNormalised(x);
}

void TnParam::setDefault(double plain)
{
    setNormalised(toNormalised(plain));
}

double TnParam::getNormalised() const
{
    return current;
}

void TnParam::setDecimals(int n)
{
    decimals = n;
}

bool TnParam::canSetFromText() const
{
    return true;
}

int TnParam::storedSize() const
{
    return 8;
}

double TnParam::readDouble(const unsigned char* field)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | field[i];
    return std::bit_cast<double>(bits);
}

void TnParam::writeDouble(unsigned char* field, double value)
{
    auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i, bits >>= 8)
        field[i] = static_cast<unsigned char>(bits & 0xff);
}

double TnParam::storedNormalised(const unsigned char* field) const
{
    return readDouble(field);
}

double TnParam::storedQuantised(const unsigned char* field) const
{
    return quantise(storedNormalised(field));
}

double TnParam::storedPlain(const unsigned char* field) const
{
    return toPlain(storedNormalised(field));
}

void TnParam::valueText(const unsigned char* field, char* buffer, std::size_t size) const
{
    formatValue(buffer, size, storedPlain(field), decimals);
}

void TnParam::valueTextWithLabel(const unsigned char* field, char* buffer, std::size_t size) const
{
    if (buffer == nullptr || size == 0)
        return;
    valueText(field, buffer, size);
    if (label[0] == '\0')
        return;
    const std::size_t used = std::strlen(buffer);
    if (used + 1 < size)
    {
        buffer[used] = ' ';
        buffer[used + 1] = '\0';
        std::strncat(buffer, label, size - used - 2);
    }
}

void TnParam::storeNormalised(unsigned char* field, double x) const
{
    writeDouble(field, sanitiseNormalised(x));
}

void TnParam::storePlain(unsigned char* field, double plain) const
{
    storeNormalised(field, toNormalised(plain));
}

void TnParam::storeText(unsigned char* field, const char* text) const
{
    storePlain(field, parseValue(text));
}

void TnParam::storeCurrent(unsigned char* field) const
{
    writeDouble(field, current);
}

double TnParam::quantise(double x) const
{
    return toNormalised(toPlain(x));
}
