// Filter base: state changes and pin lookup.
#include "platform/dshow/BaseFilter.h"

#include "platform/dshow/BasePins.h"

// Takes the connected pins of a derived filter through the stopped, paused and running states, and
// hands out its pins by index or name. Both jobs reach the pins through the derived class's
// GetPinCount and GetPin. Leaving the stopped state activates the pins in Pause, which Run calls
// first when needed, and Stop deactivates them. m_State changes after the pin loop, so a pin's
// Active still sees a stopped filter.
CBaseFilter::CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid)
    : CUnknown(name, outer), m_pLock(lock), m_clsid(clsid)
{
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv != nullptr && (riid == IID_IBaseFilter || riid == IID_IMediaFilter))
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid)
{
    if (clsid == nullptr)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT CBaseFilter::Stop()
{
    CAutoLock lock(m_pLock);
    HRESULT result = S_OK;
    if (m_State != State_Stopped)
        for (int i = 0; i < GetPinCount(); ++i)
        {
            CBasePin* pin = GetPin(i);
            if (pin != nullptr && pin->IsConnected())
            {
                // A failing pin does not end the loop: the rest are still deactivated, the filter
                // still becomes stopped, and the first error is returned.
                const HRESULT hr = pin->Inactive();
                if (FAILED(hr) && SUCCEEDED(result))
                    result = hr;
            }
        }
    m_State = State_Stopped;
    return result;
}

HRESULT CBaseFilter::Pause()
{
    CAutoLock lock(m_pLock);
    if (m_State == State_Stopped)
        for (int i = 0; i < GetPinCount(); ++i)
        {
            CBasePin* pin = GetPin(i);
            if (pin != nullptr && pin->IsConnected())
            {
                const HRESULT hr = pin->Active();
                if (FAILED(hr))
                    return hr;
            }
        }
    m_State = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start)
{
    CAutoLock lock(m_pLock);
    if (m_State == State_Stopped)
    {
        // Pause takes m_pLock again on this thread, so the lock must allow nested entry.
        const HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    m_tStart = start;
    m_State = State_Running;
    return S_OK;
}

// The timeout is ignored, since the state calls here finish their change before they return.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state)
{
    if (state == nullptr)
        return E_POINTER;
    *state = m_State;
    return S_OK;
}

HRESULT CBaseFilter::QueryPin(int index, IPin** pin)
{
    if (pin == nullptr)
        return E_POINTER;
    *pin = nullptr;
    CAutoLock lock(m_pLock);
    // S_FALSE is a success code, so callers must compare with S_OK before using the pin.
    if (index < 0 || index >= GetPinCount())
        return S_FALSE;
    CBasePin* p = GetPin(index);
    if (p == nullptr)
        return S_FALSE;
    *pin = p;
    p->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::FindPin(const char* id, IPin** pin)
{
    if (pin == nullptr || id == nullptr)
        return E_POINTER;
    *pin = nullptr;
    CAutoLock lock(m_pLock);
    for (int i = 0; i < GetPinCount(); ++i)
    {
        CBasePin* p = GetPin(i);
        if (p != nullptr && p->PinName() == id)
        {
            *pin = p;
            p->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}
