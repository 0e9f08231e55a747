// Reference-counted object base with aggregation, and the helpers every COM object uses.
#pragma once

#include "platform/com/ComTypes.h"

#include <atomic>

// The inner (non-delegating) face of an aggregatable object: the outer object holds it to
// reach the inner object's own identity and count.
class INonDelegatingUnknown
{
public:
    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

// Stores p (AddRef'd) in *ppv; E_POINTER when ppv is null.
HRESULT GetInterface(IUnknown* p, void** ppv);

// An object's reference count and identity. Without an outer unknown the object is its own
// owner; with one, every interface's IUnknown calls go to the outer object (aggregation) and
// only the non-delegating face counts this object. Starts at count 0; the last
// NonDelegatingRelease deletes it. Counts are atomic: AddRef/Release from any thread.
class CUnknown : public INonDelegatingUnknown
{
public:
    // name is a debug label (may be null, not copied); outer may be null.
    CUnknown(const char* name, IUnknown* outer);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // Answers IID_IUnknown with the non-delegating face; E_NOINTERFACE otherwise.
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    // The IUnknown that interfaces delegate to: the outer object, else this object's own.
    IUnknown* GetOwner() const { return m_pUnknown; }
    const char* Name() const { return m_pName; }

    // Live CUnknown objects of this module (DllCanUnloadNow).
    static long ObjectCount();

private:
    // The object's own IUnknown: forwards to the non-delegating methods.
    class Inner final : public IUnknown
    {
    public:
        explicit Inner(CUnknown* o) : owner(o) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            return owner->NonDelegatingQueryInterface(riid, ppv);
        }
        ULONG AddRef() override { return owner->NonDelegatingAddRef(); }
        ULONG Release() override { return owner->NonDelegatingRelease(); }

    private:
        CUnknown* owner;
    };

    Inner m_inner;
    IUnknown* m_pUnknown;
    const char* m_pName;

protected:
    // For classes that do work of their own on the last release.
    std::atomic<long> m_cRef{0};
};

// Defines QueryInterface, AddRef and Release of every interface of a class as calls on the
// owner. Put it in the public section of the most-derived class.
#define DECLARE_IUNKNOWN                                                                           \
    HRESULT QueryInterface(REFIID riid, void** ppv) override                                       \
    {                                                                                              \
        return GetOwner()->QueryInterface(riid, ppv);                                              \
    }                                                                                              \
    ULONG AddRef() override                                                                        \
    {                                                                                              \
        return GetOwner()->AddRef();                                                               \
    }                                                                                              \
    ULONG Release() override                                                                       \
    {                                                                                              \
        return GetOwner()->Release();                                                              \
    }
