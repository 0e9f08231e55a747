// Writing class and filter setup data into the registry store.
#include "platform/dshow/Registration.h"

#include "platform/com/ComRuntime.h"
#include "platform/registry/Registry.h"

#include <string>

namespace
{
// Turns the module's template table into registry entries, or takes them out again.
// AMovieDllRegisterServer2 walks g_Templates and for each entry runs the init routine, then the
// in-process server step, then the filter data step if the entry has setup data. Writing and
// removal both build their path with instanceKey, so a change to that path affects both
// directions. The small helpers reduce registry results to a bool or a null key.
std::string instanceKey(REFCLSID clsid)
{
    return "CLSID\\" + GuidToString(CLSID_LegacyAmFilterCategory) + "\\Instance\\" +
           GuidToString(clsid);
}

// The stored size counts the terminating null, as REG_SZ data expects: "Out" is written as 4
// bytes.
bool setString(HKEY key, const char* name, const std::string& value)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool setDword(HKEY key, const char* name, DWORD value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

// Opens the key if it exists and creates missing parents on the way, so writeFilter can ask for
// "Pins\0" without first creating "Pins". The caller closes the returned key.
HKEY createKey(const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

bool writeFilter(const AMOVIESETUP_FILTER& filter)
{
    const std::string base = instanceKey(*filter.clsID);
    HKEY key = createKey(base);
    if (key == nullptr)
        return false;
    bool ok = setString(key, "FriendlyName", filter.strName != nullptr ? filter.strName : "") &&
              setString(key, "CLSID", GuidToString(*filter.clsID)) &&
              setDword(key, "Merit", filter.dwMerit);
    RegCloseKey(key);
    for (std::uint32_t p = 0; ok && p < filter.nPins; ++p)
    {
        const AMOVIESETUP_PIN& pin = filter.lpPin[p];
        HKEY pinKey = createKey(base + "\\Pins\\" + std::to_string(p));
        if (pinKey == nullptr)
            return false;
        // Comparing with FALSE stores a BOOL as exactly 0 or 1, so a bMany of 5 is written as 1.
        ok = setString(pinKey, "Name", pin.strName != nullptr ? pin.strName : "") &&
             setDword(pinKey, "Rendered", pin.bRendered != FALSE) &&
             setDword(pinKey, "Output", pin.bOutput != FALSE) &&
             setDword(pinKey, "Zero", pin.bZero != FALSE) &&
             setDword(pinKey, "Many", pin.bMany != FALSE) &&
             setString(pinKey, "ConnectsToFilter",
                       GuidToString(pin.clsConnectsToFilter != nullptr ? *pin.clsConnectsToFilter
                                                                       : CLSID_NULL)) &&
             setString(pinKey, "ConnectsToPin",
                       pin.strConnectsToPin != nullptr ? pin.strConnectsToPin : "") &&
             setDword(pinKey, "Types", pin.nTypes);
        // A failed write ends both loops through ok, which still lets the pin key be closed.
        // Unlike the names, clsMajorType and clsMinorType must not be null.
        for (std::uint32_t t = 0; ok && t < pin.nTypes; ++t)
        {
            const std::string n = std::to_string(t);
            ok = setString(pinKey, ("MajorType" + n).c_str(),
                           GuidToString(*pin.lpTypes[t].clsMajorType)) &&
                 setString(pinKey, ("SubType" + n).c_str(),
                           GuidToString(*pin.lpTypes[t].clsMinorType));
        }
        RegCloseKey(pinKey);
    }
    return ok;
}
} // namespace

HRESULT AMovieDllRegisterServer2(BOOL registerServer)
{
    // The address of this very function identifies the module. An empty path matters only when
    // registering, because removal does not use it.
    const std::string module =
        ModulePathOf(reinterpret_cast<const void*>(&AMovieDllRegisterServer2));
    if (registerServer && module.empty())
        return SELFREG_E_CLASS;
    HRESULT result = S_OK;
    for (int i = 0; i < g_cTemplates; ++i)
    {
        const CFactoryTemplate& t = g_Templates[i];
        if (t.m_lpfnInit != nullptr)
            t.m_lpfnInit(registerServer, t.m_ClsID);
        HRESULT hr = S_OK;
        if (registerServer)
        {
            hr = RegisterInprocServer(*t.m_ClsID, t.m_Name, module.c_str());
            if (SUCCEEDED(hr) && t.m_pAMovieSetup_Filter != nullptr &&
                !writeFilter(*t.m_pAMovieSetup_Filter))
                hr = SELFREG_E_CLASS;
        }
        else
        {
            hr = UnregisterInprocServer(*t.m_ClsID);
            if (t.m_pAMovieSetup_Filter != nullptr)
            {
                const LONG r = RegDeleteTreeA(HKEY_CLASSES_ROOT,
                                              instanceKey(*t.m_pAMovieSetup_Filter->clsID).c_str());
                // A key that is already absent counts as removed, so this step can be repeated.
                if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
                    hr = SELFREG_E_CLASS;
            }
        }
        // Later entries are still processed after a failure, but only the first failure code is
        // kept.
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}
