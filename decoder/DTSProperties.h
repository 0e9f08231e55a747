// The decoder filter's property page: speaker-mode radio buttons, a gain trackbar and a link to
// the maker's web page. Every change goes to the filter at once through IAmbidec.
#pragma once

#include "decoder/IAmbidec.h"
#include "platform/dshow/BasePropertyPage.h"

class CDTSProperties final : public CBasePropertyPage
{
public:
    // Class-factory creation: E_OUTOFMEMORY in *phr and null when allocation fails.
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);

    // S_OK when dirty, else S_FALSE (this page never becomes dirty).
    HRESULT IsPageDirty() override;
    // E_NOINTERFACE when the object has no IAmbidec.
    HRESULT OnConnect(IUnknown* object) override;
    // E_UNEXPECTED when not connected.
    HRESULT OnDisconnect() override;
    // Fills the controls from the filter (when connected).
    HRESULT OnActivate() override;
    HRESULT OnApplyChanges() override;
    vorn::win32::INT_PTR OnReceiveMessage(vorn::win32::HWND window, vorn::win32::UINT message,
                                          vorn::win32::WPARAM wParam,
                                          vorn::win32::LPARAM lParam) override;

    static constexpr int kDialogId = 9;
    static constexpr int kTitleId = 102;
    static constexpr int kFirstModeButton = 1001; // 1001 + speaker mode, modes 0 to 5
    static constexpr int kWebButton = 1010;
    static constexpr int kGainTrackbar = 1011;
    // The trackbar runs from 0 (+20 dB, top) to 40 (-20 dB, bottom).
    static constexpr int kGainPositions = 40;
    static constexpr const char* kWebAddress = "https://www.varnok.com/";

private:
    explicit CDTSProperties(IUnknown* outer);

    IAmbidec* m_pAmbidec = nullptr;
};
