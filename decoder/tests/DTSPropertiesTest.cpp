// The property page, made through the registered module as any page host makes it, inside a
// headless host window: controls from the filter's settings, changes sent at once, the link,
// the page's results, and COM lifetimes down to an unloadable module.
#include "decoder/DTSProperties.h"
#include "decoder/AmbidecSettings.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/Interfaces.h"
#include "platform/registry/tests/ScopedStore.h"
#include "platform/win32/Win32Platform.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace win = vorn::win32;

namespace
{
// A page site that records status changes.
class RecordingSite final : public IPropertyPageSite
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPropertyPageSite)
        {
            *ppv = this;
            // The caller receives its own reference, as COM requires, so a page that keeps the
            // site shows up in refs.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    // The site is a member of the test fixture, so reaching zero deletes nothing. The count only
    // lets a test see whether the page still holds the site.
    ULONG Release() override { return ULONG(--refs); }
    HRESULT OnStatusChange(DWORD flags) override
    {
        statusChanges.push_back(flags);
        return S_OK;
    }
    HRESULT GetLocaleID(LCID* locale) override
    {
        *locale = 1033;
        return S_OK;
    }
    HRESULT GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(win::MSG*) override { return E_NOTIMPL; }

    int refs = 0;
    std::vector<DWORD> statusChanges;
};

win::LRESULT hostProc(win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp)
{
    return win::DefWindowProcA(w, m, wp, lp);
}

class DTSPropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend must be chosen before the first window call, so that no real display is
        // needed.
        ASSERT_TRUE(win::platform::selectBackend(win::platform::BackendKind::Headless));
        module = ::dlopen(AMBIDEC_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << ::dlerror();
        auto reg = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
        canUnload = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllCanUnloadNow"));
        ASSERT_TRUE(reg && canUnload);
        // Registration comes before any CoCreateInstance, which finds the module's classes through
        // it.
        ASSERT_EQ(reg(), S_OK);
        // SetUp runs for each test, but a class name can be registered only once per process,
        // hence the static flag.
        static bool registered = false;
        if (!registered)
        {
            win::WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = hostProc;
            wc.lpszClassName = "PageTestHost";
            win::RegisterClassExA(&wc);
            registered = true;
        }
        host = win::CreateWindowExA(0, "PageTestHost", "host", 0, 10, 10, 500, 400, nullptr,
                                    nullptr, nullptr, nullptr);
        win::ShowWindow(host, win::SW_SHOW);
    }

    // GoogleTest runs this even after a fatal failure in SetUp, so the pointers may still be null.
    // Page and filter are released before canUnload is asked, since either one would keep the
    // module busy.
    void TearDown() override
    {
        if (page != nullptr)
            page->Release();
        if (filter != nullptr)
            filter->Release();
        win::DestroyWindow(host);
        // The recorder set by the link test captures a local vector by reference and must not
        // outlive that test.
        win::headless::setShellExecuteRecorder(nullptr);
        if (canUnload)
        {
            EXPECT_EQ(canUnload(), S_OK); // every object of the module is gone
        }
    }

    // The filter object with its stored settings (written to the store before it is made).
    void MakeFilter(int mode, int gain)
    {
        // The settings go in first because the filter picks them up when it is made. A negative
        // gain survives the cast as its two's complement: -20 is stored as 0xFFFFFFEC.
        WriteSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, "SpeakerMode", DWORD(mode));
        WriteSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, "dbGain", DWORD(gain));
        ASSERT_EQ(CoCreateInstance(CLSID_Ambidec, nullptr, CLSCTX_INPROC_SERVER, IID_IAmbidec,
                                   reinterpret_cast<void**>(&filter)),
                  S_OK);
    }

    void MakePage()
    {
        ASSERT_EQ(CoCreateInstance(CLSID_DTSProperties, nullptr, CLSCTX_ALL, IID_IPropertyPage,
                                   reinterpret_cast<void**>(&page)),
                  S_OK);
    }

    // Site, filter object and an active page inside the host window.
    void OpenPage()
    {
        MakePage();
        ASSERT_EQ(page->SetPageSite(&site), S_OK);
        // Without MakeFilter the page is opened unconnected, which one test relies on.
        if (filter != nullptr)
        {
            IUnknown* object = filter;
            ASSERT_EQ(page->SetObjects(1, &object), S_OK);
        }
        win::RECT r{0, 0, 472, 312};
        ASSERT_EQ(page->Activate(host, &r, win::FALSE), S_OK);
        // The host has no other children, so its first child is the page's dialog. All the item
        // lookups depend on this handle.
        dialog = win::GetWindow(host, win::GW_CHILD);
        ASSERT_NE(dialog, nullptr);
    }

    win::HWND item(int id) { return win::GetDlgItem(dialog, id); }

    // The result is in screen coordinates, which the headless mouse calls take.
    win::POINT centreOf(int id)
    {
        win::RECT r{};
        win::GetWindowRect(item(id), &r);
        return win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    void click(int id)
    {
        win::POINT p = centreOf(id);
        win::headless::mouseDown(p.x, p.y);
        win::headless::mouseUp(p.x, p.y);
        // The input takes effect only when the messages are handled, so callers can check the
        // outcome right after click returns.
        win::platform::processMessages();
    }

    // Returns the mode whose button is checked, -1 for none, or 99 for more than one. Button ids
    // follow the modes: 1001 is mode 0 and 1006 is mode 5.
    int checkedMode()
    {
        int found = -1;
        for (int m = 0; m < 6; ++m)
            if (win::SendMessageA(item(1001 + m), win::BM_GETCHECK, 0, 0) == win::BST_CHECKED)
                found = found < 0 ? m : 99; // two checked would be a fault
        return found;
    }

    // The scale runs downwards from +20 dB at position 0 to -20 dB at 40, so position = 20 - gain:
    // a gain of 12 sits at 8.
    int trackbarPosition() { return int(win::SendMessageA(item(1011), win::TBM_GETPOS, 0, 0)); }

    int filterMode()
    {
        // The start value is no valid mode, so a call that writes nothing cannot look like mode 0.
        // The gain getter does the same with -99.
        int m = -1;
        filter->GetSpeakerMode(&m);
        return m;
    }

    int filterGain()
    {
        int g = -99;
        filter->GetGain(&g);
        return g;
    }

    // As a member it is constructed before SetUp registers the module and destroyed after TearDown
    // has released the objects, so it spans their settings access.
    ScopedStore store;
    void* module = nullptr;
    HRESULT (*canUnload)() = nullptr;
    win::HWND host = nullptr;
    win::HWND dialog = nullptr;
    RecordingSite site;
    // Filter and page are owned references. A test that releases one itself must set it to null,
    // or TearDown releases it again.
    IAmbidec* filter = nullptr;
    IPropertyPage* page = nullptr;
};
} // namespace

TEST_F(DTSPropertiesTest, ControlsShowTheFiltersSettings)
{
    struct Case
    {
        int mode, gain, checked, position;
    };
    // The columns are stored mode, stored gain, checked button and trackbar position. Mode 9 has
    // no button, so none is checked, while its gain of -7 still gives 20 + 7 = 27.
    const Case cases[] = {
        {1, 12, 1, 8}, {4, -20, 4, 40}, {5, 20, 5, 0}, {0, 0, 0, 20}, {9, -7, -1, 27},
    };
    for (const Case& c : cases)
    {
        MakeFilter(c.mode, c.gain);
        OpenPage();
        EXPECT_EQ(checkedMode(), c.checked) << "mode " << c.mode;
        EXPECT_EQ(trackbarPosition(), c.position) << "gain " << c.gain;
        EXPECT_EQ(win::SendMessageA(item(1011), win::TBM_GETRANGEMIN, 0, 0), 0);
        EXPECT_EQ(win::SendMessageA(item(1011), win::TBM_GETRANGEMAX, 0, 0), 40);
        // Each round takes down its page and filter, so the next filter reads the newly stored
        // settings and the next dialog is again the host's only child.
        EXPECT_EQ(page->Deactivate(), S_OK);
        page->Release();
        page = nullptr;
        filter->Release();
        filter = nullptr;
    }
}

TEST_F(DTSPropertiesTest, SpeakerModeButtonsSetTheFilterAtOnce)
{
    MakeFilter(1, 12);
    OpenPage();
    // The order starts away from the stored mode 1 and never repeats a mode, so each click has to
    // make a real change. No Apply is called in between.
    for (int mode : {5, 0, 3, 4, 2, 1})
    {
        click(1001 + mode);
        EXPECT_EQ(filterMode(), mode);
        EXPECT_EQ(checkedMode(), mode); // automatic radio buttons: one checked
    }
}

TEST_F(DTSPropertiesTest, RadioButtonsAreRoundWithTheModesDot)
{
    // The page as it shows (saved as ambidec_page.png to look at): each speaker-mode button is
    // a ring whose box corners keep the dialog's face, and only the filter's mode has a dot.
    MakeFilter(4, 12);
    OpenPage();
    // Pending paint messages must be handled first, or the picture could miss the controls.
    win::platform::processMessages();
    const win::platform::Image shot = win::platform::screenshot(dialog);
    ASSERT_GT(shot.width, 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(shot.width);
    image.height = png_uint_32(shot.height);
    // A 0xAARRGGBB word lies in memory as B, G, R, A on a little-endian host, which is this
    // format.
    image.format = PNG_FORMAT_BGRA;
    EXPECT_TRUE(png_image_write_to_file(&image, SCREENSHOT_DIR "/ambidec_page.png", 0,
                                        shot.pixels.data(), 0, nullptr));

    win::RECT origin{};
    win::GetWindowRect(dialog, &origin);
    // Pixels are stored row by row from the dialog's top left corner, so screen positions have the
    // dialog's origin subtracted first.
    auto pixel = [&](int x, int y)
    { return shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)]; };
    constexpr uint32_t face = 0xFFF0F0F0u, ink = 0xFF333333u, white = 0xFFFFFFFFu;
    for (int m = 0; m < 6; ++m)
    {
        win::RECT r{};
        win::GetWindowRect(item(1001 + m), &r);
        // the 13-pixel mark sits at the left, centred in the button's height
        const int x = r.left - origin.left;
        // In a button 21 pixels high the mark starts (21 - 13) / 2 = 4 pixels down.
        const int y = r.top - origin.top + (r.bottom - r.top - 13) / 2;
        // The five probes are two opposite corners of the box, the ring's left edge, the gap
        // between ring and dot, and the centre. A square mark would fail at the corners, a filled
        // one in the gap.
        EXPECT_EQ(pixel(x, y), face) << m;
        EXPECT_EQ(pixel(x + 12, y + 12), face) << m;
        EXPECT_EQ(pixel(x, y + 6), ink) << m;
        EXPECT_EQ(pixel(x + 6, y + 2), white) << m;
        EXPECT_EQ(pixel(x + 6, y + 6), m == 4 ? ink : white) << m;
    }
}

TEST_F(DTSPropertiesTest, GainIsSentWhenTheTrackbarIsReleased)
{
    MakeFilter(1, 12);
    OpenPage();
    ASSERT_EQ(trackbarPosition(), 8);
    // Drag the thumb to the bottom: nothing reaches the filter until the button is released.
    win::RECT r{};
    win::GetWindowRect(item(1011), &r);
    win::POINT thumb = centreOf(1011);
    // The press has to hit the thumb at position 8, or it would count as a page click. In a
    // control 215 pixels high the travel is 200, so the point is 2 + 5 + 40 = 47 pixels below the
    // top.
    int thumbY = r.top + 2 + 5 + 8 * (r.bottom - r.top - 11 - 4) / 40;
    win::headless::mouseDown(thumb.x, thumbY);
    win::platform::processMessages(); // the trackbar takes the capture
    // The pointer goes 50 pixels past the control. Only the capture still brings it these moves,
    // and the position has to stop at 40.
    win::headless::mouseMove(thumb.x, r.bottom + 50, win::MK_LBUTTON);
    win::platform::processMessages();
    EXPECT_EQ(trackbarPosition(), 40);
    // The trackbar has moved, but the filter still has its old gain.
    EXPECT_EQ(filterGain(), 12);
    win::headless::mouseUp(thumb.x, r.bottom + 50);
    win::platform::processMessages();
    EXPECT_EQ(filterGain(), -20);

    // Keys: one step up per press, sent when the key is released.
    win::headless::keyDown(win::VK_UP);
    win::platform::processMessages();
    EXPECT_EQ(trackbarPosition(), 39);
    EXPECT_EQ(filterGain(), -20);
    win::headless::keyUp(win::VK_UP);
    win::platform::processMessages();
    EXPECT_EQ(filterGain(), -19);
    // Home goes to position 0, the top of the scale, which is +20 dB.
    win::headless::keyDown(win::VK_HOME);
    win::headless::keyUp(win::VK_HOME);
    win::platform::processMessages();
    EXPECT_EQ(filterGain(), 20);

    // A click below the thumb pages down (a fifth of the range) and sends on release.
    win::POINT below{thumb.x, r.bottom - 3};
    win::headless::mouseDown(below.x, below.y);
    win::headless::mouseUp(below.x, below.y);
    win::platform::processMessages();
    EXPECT_EQ(trackbarPosition(), 8);
    EXPECT_EQ(filterGain(), 12);
}

TEST_F(DTSPropertiesTest, TextsTitleAndLink)
{
    MakeFilter(1, 12);
    OpenPage();
    std::vector<std::string> texts;
    // Walks the controls in sibling order, so the list below fixes their order and number as well
    // as their texts. The empty entry is the trackbar, which has no caption.
    for (win::HWND c = win::GetWindow(dialog, win::GW_CHILD); c != nullptr;
         c = win::GetWindow(c, win::GW_HWNDNEXT))
    {
        char text[128];
        win::GetWindowTextA(c, text, int(sizeof text));
        texts.emplace_back(text);
    }
    const std::vector<std::string> expected = {"Output speaker configuration",
                                               "1/0 - Mono",
                                               "2/0 - Stereo",
                                               "Dolby Surround/ProLogic",
                                               "2/2 - Quadro",
                                               "3/2+SW - 5.1 channels",
                                               "S/PDIF Output",
                                               CDTSProperties::kWebAddress,
                                               "Gain",
                                               "",
                                               "+20db",
                                               "0db",
                                               "-20db"};
    EXPECT_EQ(texts, expected);

    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    ASSERT_NE(info.pszTitle, nullptr);
    EXPECT_EQ(std::u16string(info.pszTitle), u"Output");
    win::RECT r{};
    win::GetWindowRect(dialog, &r);
    EXPECT_GT(info.size.cx, 0);
    EXPECT_GT(info.size.cy, 0);
    EXPECT_GT(info.size.cx, info.size.cy); // 236 x 156 dialog units
    // The title is allocated for the caller, who has to free it with the COM allocator.
    CoTaskMemFree(info.pszTitle);
    EXPECT_EQ(page->GetPageInfo(nullptr), E_POINTER);

    std::vector<std::string> opened;
    // The recorder takes the place of the shell, so the click opens nothing and the request can be
    // compared.
    win::headless::setShellExecuteRecorder(
        [&](win::LPCSTR verb, win::LPCSTR file)
        {
            EXPECT_EQ(verb, nullptr);
            opened.emplace_back(file);
        });
    click(1010);
    EXPECT_EQ(opened, std::vector<std::string>{CDTSProperties::kWebAddress});
    // The link sits among the settings controls but must not change the mode.
    EXPECT_EQ(filterMode(), 1);
}

TEST_F(DTSPropertiesTest, PageResults)
{
    MakeFilter(1, 12);
    MakePage();
    EXPECT_EQ(page->Deactivate(), E_UNEXPECTED);
    EXPECT_EQ(page->Apply(), E_UNEXPECTED);                // no object, no site
    EXPECT_EQ(page->SetObjects(0, nullptr), E_UNEXPECTED); // not connected
    EXPECT_EQ(page->SetObjects(1, nullptr), E_POINTER);
    // The count is judged before the pointer: two objects are refused as an invalid argument
    // although the pointer is null too.
    EXPECT_EQ(page->SetObjects(2, nullptr), E_INVALIDARG);
    EXPECT_EQ(page->SetPageSite(nullptr), E_UNEXPECTED);
    ASSERT_EQ(page->SetPageSite(&site), S_OK);
    // A second site is refused while one is set, even if it is the same one.
    EXPECT_EQ(page->SetPageSite(&site), E_UNEXPECTED);

    // An object without IAmbidec: the page itself.
    IUnknown* notAFilter = page;
    // The page is a valid COM object, so this fails on the missing interface and not on the
    // pointer. The refused object must not count as connected, which the next Apply shows.
    EXPECT_EQ(page->SetObjects(1, &notAFilter), E_NOINTERFACE);
    EXPECT_EQ(page->Apply(), E_UNEXPECTED);

    IUnknown* object = filter;
    ASSERT_EQ(page->SetObjects(1, &object), S_OK);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    // Once connected, Apply succeeds with nothing to do, because changes have already gone to the
    // filter.
    EXPECT_EQ(page->Apply(), S_OK);
    win::RECT r{0, 0, 400, 300};
    // The failed call must leave the page inactive, or the valid Activate after it would be
    // refused as a second one.
    EXPECT_EQ(page->Activate(host, nullptr, win::FALSE), E_POINTER);
    ASSERT_EQ(page->Activate(host, &r, win::FALSE), S_OK);
    EXPECT_EQ(page->Activate(host, &r, win::FALSE), E_UNEXPECTED);
    EXPECT_EQ(page->Show(99), E_INVALIDARG);
    EXPECT_EQ(page->Show(unsigned(win::SW_HIDE)), S_OK);
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->Deactivate(), E_UNEXPECTED);
    // Show needs an active page; after Deactivate there is no window to show.
    EXPECT_EQ(page->Show(unsigned(win::SW_SHOW)), E_UNEXPECTED);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_TRUE(site.statusChanges.empty()); // the page never reports itself dirty
    // The object outlasts Deactivate, so it can still be dropped here, but only once.
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    EXPECT_EQ(page->SetObjects(0, nullptr), E_UNEXPECTED);
}

TEST_F(DTSPropertiesTest, UnconnectedPageKeepsTheTemplateAndChangesNothing)
{
    OpenPage(); // no filter
    EXPECT_EQ(checkedMode(), -1);
    EXPECT_EQ(trackbarPosition(), 0);
    // The buttons still work among themselves without a filter to receive the mode.
    click(1006);
    EXPECT_EQ(checkedMode(), 5);
    // Nothing is asserted after the keys: the test passes if the page handles them without a
    // filter.
    win::headless::keyDown(win::VK_DOWN);
    win::headless::keyUp(win::VK_DOWN);
    win::platform::processMessages();
}

TEST_F(DTSPropertiesTest, LastPageReleaseLetsTheFilterGoAndWriteItsSettings)
{
    MakeFilter(1, 12);
    OpenPage();
    click(1005);
    // The page holds exactly one reference to the site, given back when it is destroyed.
    EXPECT_EQ(site.refs, 1);
    // Only the page keeps the filter now.
    filter->Release();
    filter = nullptr;
    ASSERT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    // The page is released without clearing its site or objects first, so its destruction alone
    // has to let go of both. The filter's last reference goes with it, and the module becomes
    // unloadable.
    page->Release();
    page = nullptr;
    EXPECT_EQ(site.refs, 0);
    EXPECT_EQ(canUnload(), S_OK);
    int stored = -1;
    ReadSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, "SpeakerMode", &stored, -1);
    // The store held mode 1 when the filter was made. Button 1005 is mode 4, so finding 4 shows
    // that the change was written back.
    EXPECT_EQ(stored, 4);
}
