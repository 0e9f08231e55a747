// The settings program end to end in the headless window layer: the registered filter module,
// its page inside the sheet, injected clicks, and what the filter leaves in the store once the
// sheet has closed; plus the sheet's layout, the page site and the failure paths.
#include "decoder/AmbidecSettings.h"
#include "decoder/IAmbidec.h"
#include "platform/com/ComRuntime.h"
#include "platform/registry/tests/ScopedStore.h"
#include "platform/win32/Win32Platform.h"
#include "settings/AmbisetApp.h"
#include "settings/ComPropertySheet.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace win = vorn::win32;

namespace
{
// Writes the image as 8-bit RGB, one row at a time through a single buffer. The ASSERT ends only
// this helper, so the calling test goes on with a failure recorded.
void writePng(const win::platform::Image& image, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(image.width) * 3);
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            // Pixels lie row after row: in an image 100 wide, x = 3, y = 2 is element 203. The
            // shifts take the bytes from high to low, so 0x00336699 gives 0x33, 0x66, 0x99, and
            // the top byte is dropped.
            uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
            row[size_t(x) * 3] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Gives the child's rectangle in the parent's client coordinates, so positions inside one sheet
// can be compared wherever the sheet is on the screen.
win::RECT rectIn(win::HWND parent, win::HWND child)
{
    win::RECT r{};
    win::GetWindowRect(child, &r);
    win::POINT a{r.left, r.top}, b{r.right, r.bottom};
    win::ScreenToClient(parent, &a);
    win::ScreenToClient(parent, &b);
    return win::RECT{a.x, a.y, b.x, b.y};
}

// Presses and releases at the control's centre in screen coordinates: (10, 20)-(50, 40) is clicked
// at (30, 30). The input goes by position rather than to a handle, so the control has to be
// visible there.
void click(win::HWND control)
{
    win::RECT r{};
    win::GetWindowRect(control, &r);
    win::headless::mouseDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    win::headless::mouseUp((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The filter's page inside the sheet: sheet -> wrapper page -> hosted page dialog.
win::HWND hostedPage(win::HWND sheet)
{
    // The downcast below is unchecked, so the handle must be that of a property sheet. An unknown
    // handle or a sheet without an active page gives null.
    CWnd* wnd = CWnd::FromHandlePermanent(sheet);
    auto* s = static_cast<CPropertySheet*>(wnd);
    CPropertyPage* page = s ? s->GetActivePage() : nullptr;
    return page ? win::GetWindow(page->m_hWnd, win::GW_CHILD) : nullptr;
}

int storedDword(const char* name)
{
    // The same number serves as start value and as default, so -12345 means that no value was
    // stored. No test here expects it as a real setting.
    int v = -12345;
    ReadSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, name, &v, -12345);
    return v;
}

// Loads the filter module in the headless backend and drives the real program object through the
// modal hook. Registration is left to each test, because one of them needs the filter to be
// unregistered.
class AmbisetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(win::platform::selectBackend(win::platform::BackendKind::Headless));
        module = ::dlopen(AMBIDEC_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << ::dlerror();
        reg = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
        canUnload = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllCanUnloadNow"));
        // dlsym gives null for a name it can't find. A fatal failure in SetUp keeps the test body
        // from running, so no null pointer is called.
        ASSERT_TRUE(reg && canUnload);
    }

    // RunProgram clears the hook itself on its normal way out; this also covers a run that ends
    // early, when the hook would hold references to dead locals.
    void TearDown() override { win::headless::setModalHook(nullptr); }

    // Runs the program's InitInstance with the modal hook acting step by step.
    void RunProgram(std::vector<std::function<void(win::HWND)>> steps)
    {
        // next and steps are captured by reference, so the hook must be cleared before this method
        // returns. Each call of the hook performs one step, and the last step has to close the
        // sheet or DoModal would not come back.
        size_t next = 0;
        win::headless::setModalHook(
            [&](win::HWND dialog)
            {
                if (next < steps.size())
                    steps[next++](dialog);
            });
        CAmbisetApp app;
        EXPECT_EQ(app.InitInstance(), win::FALSE);
        // Fails when the sheet closed before all steps had their turn, which would otherwise leave
        // checks silently unrun.
        EXPECT_EQ(next, steps.size());
        win::headless::setModalHook(nullptr);
    }

    ScopedStore store;
    void* module = nullptr;
    HRESULT (*reg)() = nullptr;
    HRESULT (*canUnload)() = nullptr;
};
} // namespace

// The way of closing makes no difference, not even Cancel: the page passes each change to the
// filter at once, and the filter writes its settings when it is released.
TEST_F(AmbisetTest, ChangesOnThePageReachTheStoreWhenTheSheetCloses)
{
    struct Case
    {
        const char* how;
        std::function<void(win::HWND)> close;
    };
    const Case cases[] = {
        {"OK", [](win::HWND sheet) { click(win::GetDlgItem(sheet, win::IDOK)); }},
        {"Cancel", [](win::HWND sheet) { click(win::GetDlgItem(sheet, win::IDCANCEL)); }},
        {"close", [](win::HWND sheet) { win::PostMessageA(sheet, win::WM_CLOSE, 0, 0); }},
    };
    for (const Case& c : cases)
    {
        // Each case has its own store, so values written by the case before can't satisfy the
        // checks; this is why the filter is registered again inside the loop.
        ScopedStore fresh;
        ASSERT_EQ(reg(), S_OK);
        // A setting the page steps never touch, preset so that the check at the end can show it is
        // kept.
        WriteSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, "VoiceExpand", 1);
        int steps = 0;
        RunProgram({
            [&](win::HWND sheet)
            {
                // Counted first, because a failing ASSERT leaves only the lambda; the total of 3
                // then still shows that each step was entered.
                ++steps;
                win::HWND page = hostedPage(sheet);
                ASSERT_NE(page, nullptr);
                // The page shows the defaults: stereo and 12 dB.
                EXPECT_EQ(win::SendDlgItemMessageA(page, 1002, win::BM_GETCHECK, 0, 0),
                          win::LRESULT(win::BST_CHECKED));
                // Position 8 stands for 12 dB, and the End key below leads to -20, so a higher
                // position means less gain.
                EXPECT_EQ(win::SendDlgItemMessageA(page, 1011, win::TBM_GETPOS, 0, 0), 8);
                // This click is what makes SpeakerMode 5 in the final check.
                click(win::GetDlgItem(page, 1006));
            },
            [&](win::HWND sheet)
            {
                ++steps;
                // Keys go to the window with the focus, so the slider needs it before End is
                // pressed.
                win::SetFocus(win::GetDlgItem(hostedPage(sheet), 1011));
                win::headless::keyDown(win::VK_END);
                win::headless::keyUp(win::VK_END);
            },
            [&](win::HWND sheet)
            {
                ++steps;
                // Each change is already in the filter; nothing is written before it goes.
                EXPECT_EQ(storedDword("SpeakerMode"), -12345);
                c.close(sheet);
            },
        });
        EXPECT_EQ(steps, 3) << c.how;
        EXPECT_EQ(storedDword("SpeakerMode"), 5) << c.how;
        EXPECT_EQ(storedDword("dbGain"), -20) << c.how;
        EXPECT_EQ(storedDword("VoiceExpand"), 1) << c.how; // kept as read
        EXPECT_EQ(canUnload(), S_OK) << c.how;             // every object of the module is gone
    }
}

// Checks the finished layout from inside the modal loop, since the windows exist only until the
// sheet closes. The sizes are worked out again from the controls instead of being fixed numbers.
TEST_F(AmbisetTest, SheetFitsThePageAndShiftsTheButtons)
{
    ASSERT_EQ(reg(), S_OK);
    RunProgram({[&](win::HWND sheet)
                {
                    auto* s = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
                    ASSERT_NE(s, nullptr);
                    // Also backs the downcast to CComPropertySheet further down.
                    EXPECT_TRUE(s->IsKindOf(&CComPropertySheet::classCComPropertySheet));
                    char caption[64];
                    win::GetWindowTextA(sheet, caption, int(sizeof caption));
                    EXPECT_STREQ(caption, "Surround Filter Configuration");
                    win::HWND tab = s->GetTabControl();
                    EXPECT_EQ(win::SendMessageA(tab, win::TCM_GETITEMCOUNT, 0, 0), 1);
                    // The title has come from the hosted page's GetPageInfo through the wrapper's
                    // own string into the page header.
                    EXPECT_STREQ(s->GetActivePage()->m_psp.pszTitle, "Output");
                    EXPECT_FALSE(win::GetWindowLongPtrA(tab, win::GWL_STYLE) &
                                 win::LONG_PTR(win::TCS_MULTILINE));

                    // The hosted dialog: its visible controls plus equal margins (at least 4).
                    win::HWND page = hostedPage(sheet);
                    // Takes each child, whereas ResizeToPage leaves out those without WS_VISIBLE.
                    // The two agree only while no hidden control reaches beyond the visible ones.
                    win::RECT united{30000, 30000, -30000, -30000};
                    for (win::HWND ch = win::GetWindow(page, win::GW_CHILD); ch;
                         ch = win::GetWindow(ch, win::GW_HWNDNEXT))
                    {
                        win::RECT r = rectIn(page, ch);
                        united = {std::min(united.left, r.left), std::min(united.top, r.top),
                                  std::max(united.right, r.right),
                                  std::max(united.bottom, r.bottom)};
                    }
                    win::RECT client{};
                    win::GetClientRect(page, &client);
                    EXPECT_EQ(client.right, united.right + std::max(united.left, win::LONG(4)));
                    EXPECT_EQ(client.bottom, united.bottom + std::max(united.top, win::LONG(4)));
                    // ... shown in the tab's display area.
                    win::RECT area = rectIn(sheet, tab);
                    // Turns the tab control's rectangle into its display area, the same conversion
                    // ResizeToPage uses to place the wrapper.
                    win::SendMessageA(tab, win::TCM_ADJUSTRECT, win::FALSE, win::LPARAM(&area));
                    // The parent of the hosted dialog is the wrapper page, so this compares the
                    // wrapper's corner, while the sizes below compare the hosted dialog's client
                    // area.
                    win::RECT wrapper = rectIn(sheet, win::GetParent(page));
                    EXPECT_EQ(wrapper.left, area.left);
                    EXPECT_EQ(wrapper.top, area.top);
                    EXPECT_EQ(area.right - area.left, client.right);
                    EXPECT_EQ(area.bottom - area.top, client.bottom);

                    // Help hidden; Apply in Help's place at the right, then Cancel, then OK.
                    win::HWND ok = win::GetDlgItem(sheet, win::IDOK);
                    win::HWND cancel = win::GetDlgItem(sheet, win::IDCANCEL);
                    win::HWND apply = win::GetDlgItem(sheet, ID_APPLY_NOW);
                    win::HWND help = win::GetDlgItem(sheet, IDHELP);
                    EXPECT_FALSE(win::IsWindowVisible(help));
                    // A hidden window keeps its rectangle, so Help still marks the place Apply
                    // took. This holds because ResizeToPage moves Help together with the others.
                    EXPECT_EQ(rectIn(sheet, apply).left, rectIn(sheet, help).left);
                    EXPECT_LT(rectIn(sheet, cancel).left, rectIn(sheet, apply).left);
                    EXPECT_LT(rectIn(sheet, ok).left, rectIn(sheet, cancel).left);
                    EXPECT_EQ(rectIn(sheet, help).right, rectIn(sheet, tab).right);
                    win::RECT sheetRect{};
                    win::GetClientRect(sheet, &sheetRect);
                    EXPECT_GT(sheetRect.bottom, rectIn(sheet, ok).bottom);
                    EXPECT_GT(sheetRect.right, rectIn(sheet, tab).right);
                    EXPECT_GT(rectIn(sheet, ok).top, rectIn(sheet, tab).bottom);

                    // Apply: disabled while the page is clean; a dirty report enables it, and
                    // dirty-then-clean in one report leaves it disabled.
                    EXPECT_FALSE(win::IsWindowEnabled(apply));
                    auto* host = static_cast<CComPropertySheet*>(s);
                    // A second site on the stack that reports to the same sheet, so reports can be
                    // sent without changing the hosted page. It is called directly and must not
                    // outlive the sheet.
                    CComPropertyPageSite site(host);
                    site.OnStatusChange(PROPPAGESTATUS_DIRTY);
                    EXPECT_TRUE(win::IsWindowEnabled(apply));
                    site.OnStatusChange(PROPPAGESTATUS_CLEAN);
                    EXPECT_FALSE(win::IsWindowEnabled(apply));
                    site.OnStatusChange(PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_CLEAN);
                    EXPECT_FALSE(win::IsWindowEnabled(apply));

                    // Handles waiting messages first, so that the picture shows the sheet after
                    // the changes above.
                    win::platform::processMessages();
                    const std::string path = std::string(SCREENSHOT_DIR) + "/ambiset_sheet.png";
                    writePng(win::platform::screenshot(sheet), path);
                    // Has to be the last action: it closes the sheet and lets InitInstance return.
                    click(ok);
                }});
    EXPECT_EQ(canUnload(), S_OK);
}

// reg() is deliberately not called. CoCreateInstance then leaves the provider null, AddPages
// returns 0, and the sheet still opens and closes.
TEST_F(AmbisetTest, WithoutARegisteredFilterTheSheetIsEmptyAndNothingIsWritten)
{
    RunProgram({[](win::HWND sheet)
                {
                    auto* s = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
                    EXPECT_EQ(s->GetPageCount(), 0);
                    click(win::GetDlgItem(sheet, win::IDOK));
                }});
    HKEY key = nullptr;
    // No filter object existed, so nothing wrote settings and the key itself must be missing. As
    // the open is expected to fail, there is no handle to close.
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kAmbidecSettingsKey, 0, KEY_READ, &key),
              ERROR_SUCCESS);
}

namespace
{
// A provider whose GetPages fails, or names a class that cannot be made and then the page.
class FakeProvider final : public ISpecifyPropertyPages
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // Answers for the two interfaces AddPages uses, and for nothing else, so a page that looks
        // for IAmbidec on this object is refused.
        if (riid == IID_IUnknown || riid == IID_ISpecifyPropertyPages)
        {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    // Only counts and never deletes, so the object can live on the stack and refs can still be
    // read after it reaches 0.
    ULONG Release() override { return ULONG(--refs); }
    HRESULT GetPages(CAUUID* pages) override
    {
        if (failPages)
            return E_OUTOFMEMORY;
        pages->cElems = 2;
        // Allocated with CoTaskMemAlloc because AddPages frees the array with CoTaskMemFree.
        pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(2 * sizeof(GUID)));
        // The unusable id comes first, so the page after it is reached only if the loop carries on
        // after a failure.
        pages->pElems[0] = CLSID_Ambidec; // not a page
        pages->pElems[1] = CLSID_DTSProperties;
        return S_OK;
    }
    // Starts at 1 for the reference the test hands to AddPages.
    int refs = 1;
    bool failPages = false;
};
} // namespace

TEST_F(AmbisetTest, AddPagesSkipsWhatFailsAndReleasesTheProvider)
{
    ASSERT_EQ(reg(), S_OK);
    FakeProvider failing;
    failing.failPages = true;
    FakeProvider provider;
    // Made on the heap so that the test can choose the moment of destruction and check the counts
    // before and after it.
    auto* sheet = new CComPropertySheet("test");
    EXPECT_EQ(sheet->AddPages(nullptr), 0);
    EXPECT_EQ(sheet->AddPages(&failing), 0);
    EXPECT_EQ(failing.refs, 0); // the reference handed in is released
    // The filter class is no page and is skipped; the page, bound to an object without
    // IAmbidec, is added all the same.
    EXPECT_EQ(sheet->AddPages(&provider), 1);
    EXPECT_EQ(sheet->GetPageCount(), 1);
    // The count went from 1 to 2 with the query for IUnknown and back to 1 when AddPages released
    // it.
    EXPECT_EQ(provider.refs, 1); // the list keeps the reference handed in
    // The hosted page comes from the module and is still alive, so the module can't be unloaded
    // yet.
    EXPECT_EQ(canUnload(), S_FALSE);
    delete sheet;
    // The destructor gave back the list's reference, and deleting the wrapper released the page,
    // which the next check sees through the module.
    EXPECT_EQ(provider.refs, 0);
    EXPECT_EQ(canUnload(), S_OK);
}

TEST(ComPropertyPageSiteTest, ReportsDirtyBeforeCleanAndTheLocale)
{
    // Keeps the calls in order, so a report with both flags can be told apart from one in the
    // reverse order. It is declared before the site, which holds a plain pointer to it.
    struct Recorder final : IComPropertyPageDirty
    {
        void NotifyDirty(bool dirty) override { calls.push_back(dirty); }
        std::vector<bool> calls;
    } recorder;
    CComPropertyPageSite site(&recorder);
    EXPECT_EQ(site.OnStatusChange(PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_CLEAN), S_OK);
    // Neither flag is set, so the recorder must not be called; the comparison below would show a
    // third entry.
    EXPECT_EQ(site.OnStatusChange(PROPPAGESTATUS_VALIDATE), S_OK);
    EXPECT_EQ(recorder.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(site.GetLocaleID(nullptr), E_POINTER);
    LCID locale = 0;
    EXPECT_EQ(site.GetLocaleID(&locale), S_OK);
    // Starting from 0, a nonzero value shows that the call really filled in the locale.
    EXPECT_NE(locale, 0u);
    EXPECT_EQ(site.GetPageContainer(nullptr), E_NOTIMPL);
    EXPECT_EQ(site.TranslateAccelerator(nullptr), E_NOTIMPL);
    void* p = nullptr;
    EXPECT_EQ(site.NonDelegatingQueryInterface(IID_IPropertyPageSite, &p), S_OK);
    // The cast matters: the class has two bases, so the interface pointer need not equal the
    // address of the object itself.
    EXPECT_EQ(p, static_cast<IPropertyPageSite*>(&site));
    EXPECT_EQ(site.NonDelegatingQueryInterface(IID_IPropertyPage, &p), E_NOINTERFACE);
}
