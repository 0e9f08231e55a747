// The filter's settings in the registry: one REG_DWORD per value.
#pragma once

#include "platform/registry/Registry.h"

// The key under HKEY_CURRENT_USER that holds "SpeakerMode", "VoiceExpand" and "dbGain".
inline constexpr const char* kAmbidecSettingsKey = "SOFTWARE\\Varnok\\SurroundFilter";

// *value = the stored number when the value exists as a 4-byte REG_DWORD (true); otherwise
// *value = defaultValue (false). Any thread.
bool ReadSettingDword(HKEY root, const char* keyPath, const char* name, int* value,
                      int defaultValue);
// Opens (or creates) the key and writes value as a REG_DWORD; true on success.
bool WriteSettingDword(HKEY root, const char* keyPath, const char* name, DWORD value);
