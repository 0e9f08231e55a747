// COM run-time calls: task memory, GUID texts and CoCreateInstance over the registry store.
#pragma once

#include "platform/com/ComTypes.h"

#include <string>

// Memory handed between modules (media-type format blocks, CAUUID arrays). Any thread.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* p);

// Enters a single-threaded apartment: in-process objects on one thread need no set-up here,
// so this only answers S_OK.
HRESULT CoInitialize(void* reserved);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidToString(REFGUID guid);
// Parses the form above (braces required, either case); false on any other text.
bool GuidFromString(const std::string& text, GUID* guid);

// Looks the class up in HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 of the registry store,
// loads the named module (dlopen, kept loaded for the process), asks its DllGetClassObject for
// a factory and creates the object. *ppv is set to null first and stays null on every failure
// (REGDB_E_CLASSNOTREG when not registered, CO_E_DLLNOTFOUND / CO_E_ERRORINDLL when the module
// does not load or lacks the entry point, else the factory's result). Any thread.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv);

// Writes HKEY_CLASSES_ROOT\CLSID\{clsid} (default value: name) and its InprocServer32 key
// (default value: modulePath, an absolute path; "ThreadingModel" = "Both").
HRESULT RegisterInprocServer(REFCLSID clsid, const char* name, const char* modulePath);
// Removes HKEY_CLASSES_ROOT\CLSID\{clsid} with everything below it; S_OK when it was absent.
HRESULT UnregisterInprocServer(REFCLSID clsid);
// The absolute path of the loaded module that holds address, or "" when unknown.
std::string ModulePathOf(const void* address);
