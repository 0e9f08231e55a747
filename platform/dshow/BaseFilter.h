// Filter base: state changes and pin access over a derived filter's pins.
#pragma once

#include "platform/com/CUnknown.h"
#include "platform/dshow/CritSec.h"
#include "platform/dshow/Interfaces.h"

class CBasePin;

// State calls take the filter lock given to the constructor.
class CBaseFilter : public CUnknown, public IBaseFilter
{
public:
    DECLARE_IUNKNOWN

    // lock outlives the filter.
    CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid);
    ~CBaseFilter() override = default;

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT GetClassID(CLSID* clsid) override;
    // Connected pins go inactive (stop) or active (pause); Run pauses first when stopped.
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    HRESULT QueryPin(int index, IPin** pin) override;
    HRESULT FindPin(const char* id, IPin** pin) override;

    virtual int GetPinCount() = 0;
    // Pin n (0-based) or null; not AddRef'd.
    virtual CBasePin* GetPin(int n) = 0;

    FILTER_STATE State() const { return m_State; }

protected:
    CCritSec* m_pLock;
    CLSID m_clsid;
    FILTER_STATE m_State = State_Stopped;
    REFERENCE_TIME m_tStart = 0;
};
