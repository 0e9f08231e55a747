// The settings program's one job.
#include "settings/AmbisetApp.h"
#include "decoder/IAmbidec.h"
#include "platform/com/ComRuntime.h"
#include "settings/ComPropertySheet.h"

vorn::win32::BOOL CAmbisetApp::InitInstance()
{
    AfxEnableControlContainer();
    CoInitialize(nullptr);
    ISpecifyPropertyPages* provider = nullptr;
    // Not examined: without a registered filter the sheet simply has no pages.
    CoCreateInstance(CLSID_Ambidec, nullptr, CLSCTX_INPROC_SERVER, IID_ISpecifyPropertyPages,
                     reinterpret_cast<void**>(&provider));
    {
        CComPropertySheet sheet(kCaption);
        sheet.AddPages(provider); // takes the creation reference
        sheet.DoModal();
    } // the sheet lets go of the pages and the filter: the filter writes its settings
    return vorn::win32::FALSE;
}
