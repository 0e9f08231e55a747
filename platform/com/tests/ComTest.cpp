// CoCreateInstance through the registry store: out pointers stay null on every failure,
// aggregation delegates to the outer object, a failed construction leaves nothing alive.
#include "platform/com/ComRuntime.h"
#include "platform/com/tests/TestInterfaces.h"
#include "platform/registry/Registry.h"
#include "platform/registry/tests/ScopedStore.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace
{
// Drives CoCreateInstance against a test module, from registration through creation and
// aggregation to removal. The fixture opens the module itself to reach its registration and unload
// calls. The canUnload checks work because CoCreateInstance uses the same loaded module, and so
// the same object and lock counts. Out pointers start as poison, a non-null value that is never
// dereferenced, so a null afterwards proves that the call wrote it.
void* const poison = reinterpret_cast<void*>(0x1234);

// gtest builds a new fixture for each test, so no test sees the members of another.
class ComTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = ::dlopen(TEST_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // function pointers without checking them.
        ASSERT_NE(module, nullptr) << ::dlerror();
        reg = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
        unreg = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllUnregisterServer"));
        canUnload = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllCanUnloadNow"));
        ASSERT_TRUE(reg && unreg && canUnload);
    }

    ScopedStore store;
    void* module = nullptr;
    HRESULT (*reg)() = nullptr;
    HRESULT (*unreg)() = nullptr;
    HRESULT (*canUnload)() = nullptr;
};

// An outer object that aggregates the counter and answers ICounter through it.
class Outer final : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        ++queries;
        if (riid == IID_IUnknown)
        {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        // inner must be the non-delegating IUnknown that aggregation returned. A delegating
        // interface would send the query back here without end.
        return inner->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }

    IUnknown* inner = nullptr;
    // Starts at 1 for the test itself. Release never deletes, because the test keeps this object
    // on its stack.
    int count = 1;
    // Shows whether a query made on an inner interface arrived here.
    int queries = 0;
};
} // namespace

TEST_F(ComTest, FailuresLeaveTheOutPointerNull)
{
    void* out = poison;
    // This runs before reg(), so the lookup finds no path for the class.
    EXPECT_EQ(
        CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter, &out),
        REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(reg(), S_OK);
    struct Case
    {
        CLSID clsid;
        IID iid;
        HRESULT expected;
    };
    // The first case succeeds, the second makes an object that then refuses the interface, and the
    // third fails in construction.
    for (const Case& c : {Case{CLSID_TestCounter, IID_ICounter, S_OK},
                          Case{CLSID_TestCounter, IID_IClassFactory, E_NOINTERFACE},
                          Case{CLSID_TestBroken, IID_IUnknown, E_FAIL}})
    {
        out = poison;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_ALL, c.iid, &out), c.expected);
        if (FAILED(c.expected))
            EXPECT_EQ(out, nullptr);
        else
        {
            auto* counter = static_cast<ICounter*>(out);
            EXPECT_EQ(counter->Next(), 1);
            EXPECT_EQ(counter->Next(), 2);
            // The live counter keeps the module's object count above 0.
            EXPECT_EQ(canUnload(), S_FALSE);
            // A result of 0 shows that the caller held the only reference: the factory's temporary
            // one is already gone.
            EXPECT_EQ(counter->Release(), 0u);
        }
    }
    EXPECT_EQ(canUnload(), S_OK); // the broken object was deleted

    // a registered path that does not load
    HKEY key = nullptr;
    const std::string path = "CLSID\\" + GuidToString(CLSID_TestCounter) + "\\InprocServer32";
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_ALL_ACCESS, &key), 0);
    // The first path starts with a slash and fails in dlopen. The second is refused before dlopen
    // is tried. Both give the same code.
    for (const char* bad : {"/nonexistent/module.so", "relative.so"})
    {
        // The length includes the terminator. Without it readDefaultString would refuse the value,
        // and the result would be REGDB_E_CLASSNOTREG instead.
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(bad),
                       static_cast<DWORD>(std::strlen(bad) + 1));
        out = poison;
        EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ICounter, &out),
                  CO_E_DLLNOTFOUND);
        EXPECT_EQ(out, nullptr);
    }
    // a module that loads but is no COM server
    const char* notServer = LIBM_PATH;
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(notServer),
                   static_cast<DWORD>(std::strlen(notServer) + 1));
    out = poison;
    // dlopen succeeds here but dlsym finds no DllGetClassObject, hence a different code from a
    // failed load.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ICounter, &out),
              CO_E_ERRORINDLL);
    EXPECT_EQ(out, nullptr);
    RegCloseKey(key);

    ASSERT_EQ(unreg(), S_OK);
    out = poison;
    // The module is still loaded, yet creation fails, because each call reads the registry before
    // it looks at the loaded modules.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ICounter, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ICounter, nullptr),
              E_POINTER);
}

TEST_F(ComTest, AggregatedObjectsDelegateToTheOuterObject)
{
    ASSERT_EQ(reg(), S_OK);
    Outer outer;
    void* out = poison;
    // With an outer object the factory accepts only IID_IUnknown, and it refuses other interfaces
    // before making an object.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, &outer, CLSCTX_ALL, IID_ICounter, &out),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, &outer, CLSCTX_ALL, IID_IUnknown, &out), S_OK);
    // This is the inner object's own IUnknown. Its count is separate from outer.count, which is
    // still 1.
    outer.inner = static_cast<IUnknown*>(out);
    ICounter* counter = nullptr;
    // The query passes through outer to the inner object, whose ICounter adds its reference to the
    // owner: outer.count goes from 1 to 2.
    ASSERT_EQ(outer.QueryInterface(IID_ICounter, reinterpret_cast<void**>(&counter)), S_OK);
    EXPECT_EQ(outer.count, 2); // the inner object's interface counted the outer object
    EXPECT_EQ(counter->Next(), 1);
    const int before = outer.queries;
    IUnknown* identity = nullptr;
    // The call on counter goes to its owner, so outer answers with itself. Both interfaces thus
    // lead to one identity, as COM requires.
    counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(identity, &outer);
    EXPECT_EQ(outer.queries, before + 1);
    // outer.count is 3 here: the initial 1, counter and identity. The two releases bring it back
    // to 1.
    identity->Release();
    counter->Release();
    EXPECT_EQ(outer.count, 1);
    // Releasing counter lowered only the outer count. The inner object lives until its own last
    // reference, held in outer.inner, is released.
    EXPECT_EQ(canUnload(), S_FALSE);
    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(canUnload(), S_OK);
}
