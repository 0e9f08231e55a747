// A sheet page that hosts one COM property page inside its (empty) dialog.
#pragma once

#include "platform/dshow/PropertyPage.h"
#include "platform/mfc/PropertySheet.h"

#include <string>

class CComPropertyPage final : public CPropertyPage
{
public:
    // Keeps a reference to the page; its title becomes the tab's caption.
    explicit CComPropertyPage(IPropertyPage* page);
    // Releases the page.
    ~CComPropertyPage() override;
    const CRuntimeClass* GetRuntimeClass() const override;
    const AFX_MSGMAP* GetMessageMap() const override;

    // Activates the hosted page inside this dialog and shows it.
    vorn::win32::BOOL OnInitDialog() override;
    // Applies the hosted page when it is dirty.
    void OnOK() override;
    vorn::win32::BOOL OnSetActive() override;
    vorn::win32::BOOL OnKillActive() override;
    // Deactivates the hosted page.
    void OnDestroy();

    IPropertyPage* HostedPage() const { return m_pPage; }

    static constexpr int kTemplateId = 102;
    static const CRuntimeClass classCComPropertyPage;

private:
    IPropertyPage* m_pPage;
    std::string m_strCaption;
};
