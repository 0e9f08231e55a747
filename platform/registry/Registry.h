// Registry calls over a text-file store: one file per hive under $XDG_CONFIG_HOME/vorn/registry
// (else ~/.config/vorn/registry). Key and value names compare case-insensitively (ASCII).
// Every change rewrites its hive file atomically under an exclusive lock (flock on a lock file,
// temporary file, fsync, rename), so several processes may write at once; every read sees the
// latest complete file. An unreadable file or a corrupt line reads as missing and is kept as it
// stands when the file is rewritten. All calls are thread-safe; a handle belongs to its caller.
#pragma once

#include "platform/com/ComTypes.h"

#include <string>

using HKEY = struct RegistryKeyHandle*;
using REGSAM = DWORD;

// Hive roots; never closed. Values as in the Windows ABI.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_CANTWRITE = 1013;
inline constexpr LONG ERROR_KEY_HAS_CHILDREN = 1020;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below key (subKey null or "" opens key itself). *result is set to null
// first; ERROR_FILE_NOT_FOUND when the key does not exist. Close the handle with RegCloseKey.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// Opens the key, creating it and its missing parents first. disposition (optional) says which.
// className and security are ignored.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options,
                     REGSAM access, void* security, HKEY* result, DWORD* disposition);
// Reads a value (name null or "" is the key's default value). type and data are optional; with
// data null *size receives the size. A buffer smaller than the value gives ERROR_MORE_DATA with
// *size set to the size needed and nothing copied. Missing key or value: ERROR_FILE_NOT_FOUND.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);
// Stores size bytes of data as a value of the given type. Needs a handle opened for writing
// (ERROR_ACCESS_DENIED otherwise); ERROR_CANTWRITE when the store cannot be written.
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueA(HKEY key, const char* name);
// Deletes a key without subkeys (ERROR_KEY_HAS_CHILDREN otherwise).
LONG RegDeleteKeyA(HKEY key, const char* subKey);
// Deletes a key with all its subkeys and values.
LONG RegDeleteTreeA(HKEY key, const char* subKey);
// Frees a handle from RegOpenKeyExA or RegCreateKeyExA; roots are accepted and ignored.
LONG RegCloseKey(HKEY key);

// The folder that holds the hive files, from the environment at the time of the call.
std::string registryStoreDirectory();
