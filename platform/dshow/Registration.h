// Filter setup data and the registration of a module's template table in the registry store.
#pragma once

#include "platform/com/ClassFactory.h"

// Merits: graph building tries filters of higher merit first.
inline constexpr DWORD MERIT_PREFERRED = 0x800000;
inline constexpr DWORD MERIT_NORMAL = 0x600000;
inline constexpr DWORD MERIT_UNLIKELY = 0x400000;
inline constexpr DWORD MERIT_DO_NOT_USE = 0x200000;

// The category under which filters are listed.
inline constexpr CLSID CLSID_LegacyAmFilterCategory{
    0x083863F1, 0x70DE, 0x11D0, {0xBD, 0x40, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};

struct AMOVIESETUP_MEDIATYPE
{
    const GUID* clsMajorType;
    const GUID* clsMinorType;
};

struct AMOVIESETUP_PIN
{
    const char* strName;
    BOOL bRendered;
    BOOL bOutput;
    BOOL bZero;
    BOOL bMany;
    const CLSID* clsConnectsToFilter;
    const char* strConnectsToPin;
    std::uint32_t nTypes;
    const AMOVIESETUP_MEDIATYPE* lpTypes;
};

struct AMOVIESETUP_FILTER
{
    const CLSID* clsID;
    const char* strName;
    DWORD dwMerit;
    std::uint32_t nPins;
    const AMOVIESETUP_PIN* lpPin;
};

// TRUE: registers every class of g_Templates as an in-process server of the module that
// holds this code, and writes each filter's setup data under
// HKEY_CLASSES_ROOT\CLSID\{CLSID_LegacyAmFilterCategory}\Instance\{clsid}:
//   "FriendlyName" (REG_SZ), "CLSID" (REG_SZ), "Merit" (REG_DWORD), and per pin a subkey
//   "Pins\<n>" with "Name", "Rendered", "Output", "Zero", "Many", "ConnectsToFilter",
//   "ConnectsToPin", "Types" (count) and "MajorType<i>"/"SubType<i>".
// FALSE: removes all of that. Returns the first failure (SELFREG_E_CLASS) or S_OK.
// Calls each template's init routine with the direction. Application thread.
HRESULT AMovieDllRegisterServer2(BOOL registerServer);
