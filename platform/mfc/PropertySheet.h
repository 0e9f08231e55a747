// Property sheet and property page: a modal dialog with a tab control, one child dialog per
// page and the OK, Cancel, Apply and Help buttons. UI thread only.
#pragma once

#include "platform/mfc/Afx.h"

#include <string>
#include <vector>

inline constexpr vorn::win32::DWORD PSP_USETITLE = 0x0008;
inline constexpr vorn::win32::DWORD PSH_HASHELP = 0x0200;
inline constexpr int IDHELP = 9;
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int AFX_IDC_TAB_CONTROL = 0x3020;

class CPropertySheet;

class CPropertyPage : public CWnd
{
public:
    // templateId names a dialog template registered under AfxGetResourceHandle().
    explicit CPropertyPage(vorn::win32::UINT templateId);
    const CRuntimeClass* GetRuntimeClass() const override;
    const AFX_MSGMAP* GetMessageMap() const override;

    // The page becomes the active one; FALSE keeps it from showing.
    virtual vorn::win32::BOOL OnSetActive() { return vorn::win32::TRUE; }
    // The page stops being the active one; FALSE keeps it active.
    virtual vorn::win32::BOOL OnKillActive() { return vorn::win32::TRUE; }
    // Reached from OK and Apply through OnApply.
    virtual void OnOK() {}
    virtual void OnCancel() {}
    // Calls OnOK; TRUE.
    virtual vorn::win32::BOOL OnApply();

    // Marks the page as changed (enables the sheet's Apply button) or unchanged.
    void SetModified(vorn::win32::BOOL changed = vorn::win32::TRUE);

    struct
    {
        vorn::win32::DWORD dwFlags;
        vorn::win32::UINT templateId;
        const char* pszTitle; // the tab's text with PSP_USETITLE
    } m_psp;

    static const CRuntimeClass classCPropertyPage;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    bool m_bModified = false;
};

class CPropertySheet : public CWnd
{
public:
    CPropertySheet(const char* caption, CWnd* parent = nullptr, vorn::win32::UINT selectPage = 0);
    const CRuntimeClass* GetRuntimeClass() const override;

    // The page is not owned; it must outlive the sheet's dialog.
    void AddPage(CPropertyPage* page);
    // Shows the sheet and runs it until OK (IDOK) or Cancel (IDCANCEL); -1 when it cannot be
    // made. The sheet's and the pages' windows are gone when it returns.
    vorn::win32::INT_PTR DoModal();
    // Lays out the tab control, the buttons and the first page (made and activated here).
    vorn::win32::BOOL OnInitDialog() override;

    CPropertyPage* GetActivePage() const;
    int GetPageCount() const { return int(m_pages.size()); }
    vorn::win32::HWND GetTabControl() const;

    struct
    {
        vorn::win32::DWORD dwFlags;
    } m_psh;

    static const CRuntimeClass classCPropertySheet;

protected:
    vorn::win32::INT_PTR OnDialogMessage(vorn::win32::UINT message, vorn::win32::WPARAM wParam,
                                         vorn::win32::LPARAM lParam) override;

private:
    friend class CPropertyPage;
    void PageModified(CPropertyPage* page, bool modified);
    // Makes the page's window when needed, tells it, shows it; false when it refused.
    bool ActivatePage(int index);
    vorn::win32::RECT DisplayArea() const;
    void ApplyAll();

    std::string m_strCaption;
    CWnd* m_pParentWnd;
    vorn::win32::UINT m_nStartPage;
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
};
