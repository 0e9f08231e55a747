// CoCreateInstance over the registry store, and in-process server registration.
#include "platform/com/ComRuntime.h"
#include "platform/com/ClassFactory.h"
#include "platform/registry/Registry.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <vector>

namespace
{
// Turns a class id into an object: the registry store gives a module path, dlopen loads the
// module, its DllGetClassObject gives a factory, and the factory creates the object. Registration
// writes the keys that this lookup reads, and both sides build them with classKey. The map of
// loaded modules is shared by all calls, so it is used only under moduleMutex. The lock is
// released before the module's entry point is called.
std::mutex moduleMutex;
// Modules stay loaded for the life of the process: objects they made may outlive any count.
std::map<std::string, void*>& loadedModules()
{
    static std::map<std::string, void*> modules;
    return modules;
}

std::string classKey(REFCLSID clsid)
{
    return "CLSID\\" + GuidToString(clsid);
}

bool readDefaultString(const std::string& keyPath, std::string* out)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and asks only for type and size. The size includes the
    // terminator, so an empty string has size 1 and is refused.
    bool ok = RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              type == REG_SZ && size > 1 && size < 4096;
    if (ok)
    {
        std::vector<BYTE> data(size);
        // The value can change between the two queries, so its type is checked again. The last
        // byte must be zero because assign reads up to a terminator.
        ok = RegQueryValueExA(key, nullptr, nullptr, &type, data.data(), &size) == ERROR_SUCCESS &&
             type == REG_SZ && size > 0 && data[size - 1] == 0;
        if (ok)
            out->assign(reinterpret_cast<const char*>(data.data()));
    }
    RegCloseKey(key);
    return ok;
}

LONG setString(HKEY key, const char* name, const std::string& value)
{
    // The extra byte stores the terminator that readDefaultString insists on: "Both" is written as
    // 5 bytes.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}
} // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    // CLSCTX_ALL passes too: 0x17 contains bit 0x1.
    if ((clsctx & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    std::string path;
    if (!readDefaultString(classKey(clsid) + "\\InprocServer32", &path))
        return REGDB_E_CLASSNOTREG;
    // only absolute paths: a bare name would make dlopen search the library path
    if (path.empty() || path[0] != '/')
        return CO_E_DLLNOTFOUND;

    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    GetClassObject entry = nullptr;
    {
        std::lock_guard<std::mutex> lock(moduleMutex);
        // A new path gets a null entry, which dlopen then fills through the reference. A failed
        // load erases the entry, so a later call tries again.
        void*& handle = loadedModules()[path];
        if (handle == nullptr)
            handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            loadedModules().erase(path);
            return CO_E_DLLNOTFOUND;
        }
        entry = reinterpret_cast<GetClassObject>(::dlsym(handle, "DllGetClassObject"));
    }
    if (entry == nullptr)
        return CO_E_ERRORINDLL;

    IClassFactory* factory = nullptr;
    HRESULT hr = entry(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    // A module that reports success but gives no factory counts as CO_E_ERRORINDLL.
    if (FAILED(hr) || factory == nullptr)
        return FAILED(hr) ? hr : CO_E_ERRORINDLL;
    void* object = nullptr;
    hr = factory->CreateInstance(outer, riid, &object);
    factory->Release();
    // The local pointer reaches *ppv only on success, so whatever a failing factory leaves in it
    // never gets to the caller.
    if (FAILED(hr))
        return hr;
    *ppv = object;
    return hr;
}

HRESULT RegisterInprocServer(REFCLSID clsid, const char* name, const char* modulePath)
{
    if (modulePath == nullptr || modulePath[0] != '/')
        return E_INVALIDARG;
    HKEY key = nullptr;
    const std::string path = classKey(clsid) + "\\InprocServer32";
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    bool ok = setString(key, nullptr, modulePath) == ERROR_SUCCESS &&
              setString(key, "ThreadingModel", "Both") == ERROR_SUCCESS;
    RegCloseKey(key);
    // The class key is opened, not created: it must already exist as the parent of the key made
    // above.
    if (ok && RegOpenKeyExA(HKEY_CLASSES_ROOT, classKey(clsid).c_str(), 0, KEY_ALL_ACCESS, &key) ==
                  ERROR_SUCCESS)
    {
        ok = setString(key, nullptr, name != nullptr ? name : "") == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterInprocServer(REFCLSID clsid)
{
    const LONG r = RegDeleteTreeA(HKEY_CLASSES_ROOT, classKey(clsid).c_str());
    return (r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND) ? S_OK : SELFREG_E_CLASS;
}

std::string ModulePathOf(const void* address)
{
    Dl_info info{};
    // dladdr returns 0 on failure, unlike many C calls. The name it gives may be relative, so
    // realpath turns it into the absolute path that RegisterInprocServer requires.
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return "";
    char resolved[4096];
    if (::realpath(info.dli_fname, resolved) == nullptr)
        return "";
    return resolved;
}
