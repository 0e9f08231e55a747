// Task memory and GUID texts.
#include "platform/com/ComRuntime.h"

#include <cstdio>
#include <cstdlib>

// Wraps the C heap for memory that passes between modules, and converts GUIDs to and from braced
// text.
void* CoTaskMemAlloc(std::size_t size)
{
    // malloc(0) may return null, which a caller would take for lack of memory.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void* p)
{
    std::free(p);
}

HRESULT CoInitialize(void*)
{
    return S_OK;
}

std::string GuidToString(REFGUID g)
{
    // The text needs 39 bytes: 38 characters and the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace
{
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool GuidFromString(const std::string& text, GUID* guid)
{
    // {8-4-4-4-12}: 38 characters with braces and dashes at fixed places.
    if (guid == nullptr || text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    BYTE bytes[16];
    std::size_t pos = 1;
    for (int i = 0; i < 16; ++i)
    {
        // These are the dash positions. Digits start at 1, after the brace, so the first four
        // bytes fill 1 to 8 and pos reaches 9.
        if (pos == 9 || pos == 14 || pos == 19 || pos == 24)
        {
            if (text[pos] != '-')
                return false;
            ++pos;
        }
        const int hi = hexDigit(text[pos]);
        const int lo = hexDigit(text[pos + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // The digits "7F" give 7 * 16 + 15 = 127.
        bytes[i] = static_cast<BYTE>(hi * 16 + lo);
        pos += 2;
    }
    // The text has the most significant byte first. *guid is written only after all 16 bytes have
    // parsed, so a false result leaves it unchanged.
    guid->Data1 =
        (DWORD{bytes[0]} << 24) | (DWORD{bytes[1]} << 16) | (DWORD{bytes[2]} << 8) | bytes[3];
    guid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    guid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid->Data4, bytes + 8, 8);
    return true;
}
