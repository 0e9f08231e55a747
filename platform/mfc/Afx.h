// A small application-framework layer: run-time class information, message maps, windows that
// wrap dialogs, the application object and its entry. UI thread only.
#pragma once

#include "platform/win32/Win32.h"

#include <cstdint>
#include <string>

class CObject;
class CCmdTarget;

// A class's name and base, for IsKindOf.
struct CRuntimeClass
{
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;

    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject
{
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    bool IsKindOf(const CRuntimeClass* cls) const;

    static const CRuntimeClass classCObject;
};

// Message maps: a table of handlers per class, chained to the base class's table. A command
// entry has message WM_COMMAND and the command id; other entries match the message alone.
using AFX_PMSG = void (CCmdTarget::*)();

struct AFX_MSGMAP_ENTRY
{
    vorn::win32::UINT nMessage;
    vorn::win32::UINT nID;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* pBaseMap;
    const AFX_MSGMAP_ENTRY* lpEntries;
    int nCount;
};

class CCmdTarget : public CObject
{
public:
    const CRuntimeClass* GetRuntimeClass() const override;
    // The base map is empty.
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Runs the first handler in the map chain for the message (and command id); false when
    // there is none.
    bool DispatchMapped(vorn::win32::UINT message, vorn::win32::UINT id);

    static const CRuntimeClass classCCmdTarget;
};

inline constexpr vorn::win32::UINT ID_HELP = 0xE146;

// A window object over a dialog made from a template. The object is attached from
// WM_INITDIALOG to WM_NCDESTROY.
class CWnd : public CCmdTarget
{
public:
    const CRuntimeClass* GetRuntimeClass() const override;
    ~CWnd() override;

    vorn::win32::HWND GetSafeHwnd() const { return m_hWnd; }
    // The attached object of the parent window, or null.
    CWnd* GetParent() const;
    // The object attached to a window, or null.
    static CWnd* FromHandlePermanent(vorn::win32::HWND window);
    // Centres a top-level window on the screen.
    void CenterWindow();
    vorn::win32::DWORD GetStyle() const;

    // Dialog initialisation; TRUE lets the dialog set the focus.
    virtual vorn::win32::BOOL OnInitDialog();
    // Default handling of WM_DESTROY (nothing).
    void OnDestroy() {}

    vorn::win32::HWND m_hWnd = nullptr;
    static const CRuntimeClass classCWnd;

protected:
    // The dialog procedure of every framework dialog; lParam of WM_INITDIALOG is the object.
    static vorn::win32::INT_PTR DialogProc(vorn::win32::HWND window, vorn::win32::UINT message,
                                           vorn::win32::WPARAM wParam, vorn::win32::LPARAM lParam);
    // Per-object message handling: OnInitDialog, mapped messages and commands (commands that
    // the window does not map go to the application). FALSE leaves the default handling.
    virtual vorn::win32::INT_PTR OnDialogMessage(vorn::win32::UINT message,
                                                 vorn::win32::WPARAM wParam,
                                                 vorn::win32::LPARAM lParam);
};

// The application object: one per program, made before AfxWinMain runs.
class CWinApp : public CCmdTarget
{
public:
    CWinApp();
    ~CWinApp() override;
    const AFX_MSGMAP* GetMessageMap() const override;

    // FALSE ends the program after it returns.
    virtual vorn::win32::BOOL InitInstance() { return vorn::win32::TRUE; }
    virtual int ExitInstance() { return 0; }
    // The Help command: there is no help file on this platform, so it shows nothing.
    void OnHelp() {}
};

CWinApp* AfxGetApp();
// Runs the application object: InitInstance, then ExitInstance; returns the exit code.
int AfxWinMain();
// Controls on dialogs need no container set-up here.
vorn::win32::BOOL AfxEnableControlContainer();
// The instance under which the program registers its dialog templates.
vorn::win32::HINSTANCE AfxGetResourceHandle();
