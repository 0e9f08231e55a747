// The decoder filter's property page and its dialog resources.
#include "decoder/DTSProperties.h"

#include <new>

namespace win = vorn::win32;

namespace
{
// Auto radio buttons clear their siblings when clicked, so the message handler only has to forward
// the new mode.
constexpr win::DWORD kRadio = win::BS_AUTORADIOBUTTON;
// A vertical trackbar has its minimum at the top, which is why gain and position run in opposite
// directions and are converted with 20 - x both ways.
constexpr win::DWORD kTrackbar =
    win::TBS_VERT | win::TBS_BOTH | win::TBS_AUTOTICKS | win::WS_TABSTOP;

// clang-format off
const win::DialogItemTemplate kItems[] = {
    {-1, "Button", "Output speaker configuration", win::BS_GROUPBOX, 7, 7, 150, 105},
    {1001, "Button", "1/0 - Mono", kRadio, 31, 24, 51, 10},
    {1002, "Button", "2/0 - Stereo", kRadio, 31, 37, 55, 10},
    {1003, "Button", "Dolby Surround/ProLogic", kRadio, 31, 51, 95, 10},
    {1004, "Button", "2/2 - Quadro", kRadio, 31, 64, 57, 10},
    {1005, "Button", "3/2+SW - 5.1 channels", kRadio, 31, 78, 90, 10},
    {1006, "Button", "S/PDIF Output", kRadio, 31, 91, 63, 10},
    {1010, "Button", CDTSProperties::kWebAddress, win::BS_PUSHBUTTON | win::WS_TABSTOP, 7, 117, 222, 14},
    {-1, "Button", "Gain", win::BS_GROUPBOX, 162, 7, 67, 105},
    {1011, win::TRACKBAR_CLASSA, "", kTrackbar, 171, 20, 26, 84},
    {-1, "Static", "+20db", 0, 199, 24, 22, 8},
    {-1, "Static", "0db", 0, 208, 56, 13, 8},
    {-1, "Static", "-20db", 0, 201, 92, 20, 8},
};
// clang-format on

const win::DialogTemplate kDialog = {nullptr,
                                     win::DS_SETFONT,
                                     236,
                                     156,
                                     "MS Shell Dlg",
                                     8,
                                     kItems,
                                     int(sizeof kItems / sizeof kItems[0])};

// Ties the dialog template and the page title to the module under the same ids that the
// constructor hands to the base class. The constant result exists so that a static variable can be
// initialised from the call.
bool registerResources()
{
    win::HINSTANCE module = CBasePropertyPage::ModuleInstance();
    win::RegisterDialogTemplate(module, CDTSProperties::kDialogId, &kDialog);
    win::RegisterStringResource(module, CDTSProperties::kTitleId, "Output");
    return true;
}
} // namespace

CDTSProperties::CDTSProperties(IUnknown* outer)
    : CBasePropertyPage("Varnok's Surround Property", outer, kDialogId, kTitleId)
{
}

CUnknown* CDTSProperties::CreateInstance(IUnknown* outer, HRESULT* phr)
{
    // The static initialiser runs once, on the first creation, however many pages follow, and
    // before any page object that refers to these resources exists.
    static const bool registered = registerResources();
    (void)registered;
    CUnknown* page = new (std::nothrow) CDTSProperties(outer);
    if (page == nullptr)
    {
        // *phr is written on this path only; on success the caller's value is left as it was.
        if (phr != nullptr)
            *phr = E_OUTOFMEMORY;
        return nullptr;
    }
    win::InitCommonControls(); // the trackbar class
    return page;
}

HRESULT CDTSProperties::IsPageDirty()
{
    return m_bDirty ? S_OK : S_FALSE;
}

HRESULT CDTSProperties::OnConnect(IUnknown* object)
{
    if (object == nullptr)
        return E_POINTER;
    // The old reference is released before the new object is queried, so if the query fails the
    // page ends up unconnected rather than tied to the former filter. A null object is rejected
    // earlier and leaves the connection intact.
    if (m_pAmbidec != nullptr) // a second connection replaces the first
        OnDisconnect();
    // QueryInterface adds a reference, which the page holds until OnDisconnect releases it.
    const HRESULT hr = object->QueryInterface(IID_IAmbidec, reinterpret_cast<void**>(&m_pAmbidec));
    if (FAILED(hr))
    {
        // The other methods take a non-null pointer as a live connection, so it must be null after
        // a failure. Whatever the error was, the caller sees E_NOINTERFACE.
        m_pAmbidec = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT CDTSProperties::OnDisconnect()
{
    if (m_pAmbidec == nullptr)
        return E_UNEXPECTED;
    IAmbidec* filter = m_pAmbidec;
    // The member is cleared before Release, so the page already counts as disconnected while the
    // filter runs its release code.
    m_pAmbidec = nullptr;
    filter->Release();
    return S_OK;
}

HRESULT CDTSProperties::OnActivate()
{
    if (m_pAmbidec == nullptr)
        return S_OK;
    // The results of the two getters are not checked; these zeros are what the page shows if a
    // call fails without writing a value.
    int mode = 0;
    int gain = 0;
    m_pAmbidec->GetSpeakerMode(&mode);
    m_pAmbidec->GetGain(&gain);
    // Mode 4 checks button 1005. A mode outside 0 to 5 has no button, and the test keeps the
    // message from reaching another control, such as 1010 for mode 9.
    if (mode >= 0 && mode <= 5)
        win::SendDlgItemMessageA(m_hwnd, kFirstModeButton + mode, win::BM_SETCHECK,
                                 win::BST_CHECKED, 0);
    win::SendDlgItemMessageA(m_hwnd, kGainTrackbar, win::TBM_SETRANGE, win::TRUE,
                             win::MAKELPARAM(0, kGainPositions));
    // Converts dB to a position: +6 dB goes to 14, 0 dB to the middle at 20 and -20 dB to 40.
    win::SendDlgItemMessageA(m_hwnd, kGainTrackbar, win::TBM_SETPOS, win::TRUE,
                             win::LPARAM(20 - gain));
    return S_OK;
}

HRESULT CDTSProperties::OnApplyChanges()
{
    m_bDirty = false; // the filter already holds every change
    return S_OK;
}

// Messages handled here return TRUE and do not reach the base class; the rest, including commands
// from other controls and scroll steps before the end of a drag, fall through to it.
win::INT_PTR CDTSProperties::OnReceiveMessage(win::HWND window, win::UINT message,
                                              win::WPARAM wParam, win::LPARAM lParam)
{
    switch (message)
    {
    case win::WM_COMMAND:
    {
        const int id = win::LOWORD(wParam);
        if (id == kWebButton)
        {
            // With a null verb the shell uses the default action, which for a web address opens
            // the browser.
            win::ShellExecuteA(nullptr, nullptr, kWebAddress, nullptr, nullptr, win::SW_SHOWNORMAL);
            return win::TRUE;
        }
        if (id >= kFirstModeButton && id <= kFirstModeButton + 5)
        {
            // Id 1006 gives mode 5, S/PDIF. The change takes effect without Apply, so closing the
            // page does not undo it. Without a connection the click is still consumed.
            if (m_pAmbidec != nullptr)
                m_pAmbidec->SetSpeakerMode(id - kFirstModeButton);
            return win::TRUE;
        }
        break;
    }
    case win::WM_VSCROLL:
        // lParam identifies the control that scrolled. Waiting for TB_ENDTRACK sends the filter
        // one gain per gesture instead of one for every step of a drag.
        if (reinterpret_cast<win::HWND>(lParam) == win::GetDlgItem(window, kGainTrackbar) &&
            win::LOWORD(wParam) == win::TB_ENDTRACK)
        {
            // The position is asked from the control because the scroll message carries it only
            // for thumb codes, not for TB_ENDTRACK.
            const int position =
                int(win::SendDlgItemMessageA(window, kGainTrackbar, win::TBM_GETPOS, 0, 0));
            // The inverse of the conversion in OnActivate: position 14 gives +6 dB.
            if (m_pAmbidec != nullptr)
                m_pAmbidec->SetGain(20 - position);
            return win::TRUE;
        }
        break;
    // TRUE for WM_INITDIALOG lets the system set the initial keyboard focus. The controls are
    // filled later, in OnActivate.
    case win::WM_INITDIALOG:
    case win::WM_DESTROY:
        return win::TRUE;
    default:
        break;
    }
    return CBasePropertyPage::OnReceiveMessage(window, message, wParam, lParam);
}
