// Reading and writing the filter's REG_DWORD settings.
#include "decoder/AmbidecSettings.h"

bool ReadSettingDword(HKEY root, const char* keyPath, const char* name, int* value,
                      int defaultValue)
{
    *value = defaultValue;
    HKEY key = nullptr;
    // The default is already in *value, so each failure return leaves a usable number.
    if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD stored = 0;
    // In and out: the room available on entry, the stored length on return. A longer value makes
    // the query fail instead of overrunning the variable.
    DWORD size = sizeof stored;
    const LONG r =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size);
    RegCloseKey(key);
    // anything but a 4-byte REG_DWORD keeps the default
    if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof stored)
        return false;
    *value = static_cast<int>(stored);
    return true;
}

bool WriteSettingDword(HKEY root, const char* keyPath, const char* name, DWORD value)
{
    HKEY key = nullptr;
    // Creation is tried only when opening fails, as on the first run. The key is non-volatile, so
    // the settings outlast a restart.
    if (RegOpenKeyExA(root, keyPath, 0, KEY_WRITE, &key) != ERROR_SUCCESS &&
        RegCreateKeyExA(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                   sizeof value) == ERROR_SUCCESS;
    // Closed whether or not the write succeeded.
    RegCloseKey(key);
    return ok;
}
