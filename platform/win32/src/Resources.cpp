// String tables registered by id, and the user's locale.
#include "platform/win32/Win32.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace vorn::win32
{

namespace
{
// Holds string resources in a table keyed by instance and id, filled by RegisterStringResource and
// read by LoadStringA, and derives a locale id from the environment.
std::map<std::pair<HINSTANCE, UINT>, LPCSTR>& strings()
{
    static std::map<std::pair<HINSTANCE, UINT>, LPCSTR> table;
    return table;
}
} // namespace

void RegisterStringResource(HINSTANCE instance, UINT id, LPCSTR text)
{
    // Stores the pointer, not a copy, so the text must outlive its use; registering a key again
    // replaces it.
    strings()[{instance, id}] = text;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = 0;
    auto it = strings().find({instance, id});
    if (it == strings().end() || it->second == nullptr)
        return 0;
    // Leaves room for the terminator: "Hello" with size 4 gives "Hel" and returns 3.
    size_t n = std::min(std::strlen(it->second), size_t(size - 1));
    std::memcpy(buffer, it->second, n);
    buffer[n] = 0;
    return int(n);
}

LCID GetUserDefaultLCID()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* v = std::getenv(name);
        if (v == nullptr || *v == 0)
            continue;
        // The first non-empty variable decides, even if a later one differs.
        return std::strncmp(v, "ko", 2) == 0 ? 1042 : 1033;
    }
    return 1033;
}

} // namespace vorn::win32
