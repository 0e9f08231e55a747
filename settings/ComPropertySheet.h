// A modal property sheet that hosts the COM property pages of page providers.
#pragma once

#include "platform/dshow/Interfaces.h"
#include "platform/mfc/List.h"
#include "settings/ComPropertyPage.h"
#include "settings/ComPropertyPageSite.h"

class CComPropertySheet final : public CPropertySheet, public IComPropertyPageDirty
{
public:
    // No parent window, first page 0, no Help button.
    explicit CComPropertySheet(const char* caption);
    // Releases the providers, deletes the page wrappers (releasing their pages) and releases
    // the site.
    ~CComPropertySheet() override;
    const CRuntimeClass* GetRuntimeClass() const override;
    const AFX_MSGMAP* GetMessageMap() const override;
    // Centres the sheet, hides Help and moves Apply, Cancel and OK one place to the right.
    vorn::win32::BOOL OnInitDialog() override;

    // Adds the provider's pages, each bound to the provider's object. The call consumes the
    // reference given with provider. Returns the number of pages added.
    int AddPages(ISpecifyPropertyPages* provider);
    // Fits the tab control, the page and the sheet to the hosted page's visible controls.
    void ResizeToPage(CComPropertyPage* page);

    // Marks the active page modified or not.
    void NotifyDirty(bool dirty) override;

    static const CRuntimeClass classCComPropertySheet;

private:
    CList<ISpecifyPropertyPages*, ISpecifyPropertyPages*> m_providers{10};
    CList<CComPropertyPage*, CComPropertyPage*> m_pages{10};
    IPropertyPageSite* m_pSite = nullptr;
};
