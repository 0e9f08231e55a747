// Window layer on the headless back end: message order of focus, capture and destruction,
// stale handles, the keyboard hook, cross-thread invalidation and ShellExecuteA.
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vorn::win32;

namespace
{

// Checks how the window layer orders and routes messages by letting real windows write what they
// receive into gLog. LayerTest builds a new tree for each test: root holds a and b side by side,
// and a holds c. The log names windows by control id, not by variable, so root, a, b and c appear
// as A, B, C and D. Tests clear the log after their own set-up, act, run processMessages where
// input or painting has to be dispatched, and compare the whole log, so an extra message fails as
// surely as a missing one.
std::vector<std::string> gLog;

// Adds the control id to 'A', so ids should stay within 0 to 25 to give letters. It is also called
// during WM_NCDESTROY, so the id must still be readable then.
std::string nameOf(HWND w)
{
    return w == nullptr ? "0" : std::string(1, char('A' + GetDlgCtrlID(w)));
}

LRESULT loggingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_SETFOCUS:
        gLog.push_back(nameOf(w) + " setfocus from " + nameOf(reinterpret_cast<HWND>(wp)));
        break;
    case WM_KILLFOCUS:
        gLog.push_back(nameOf(w) + " killfocus to " + nameOf(reinterpret_cast<HWND>(wp)));
        break;
    case WM_CAPTURECHANGED:
        gLog.push_back(nameOf(w) + " capturechanged");
        break;
    case WM_DESTROY:
        gLog.push_back(nameOf(w) + " destroy");
        break;
    case WM_NCDESTROY:
        gLog.push_back(nameOf(w) + " ncdestroy");
        break;
    case WM_KEYDOWN:
        gLog.push_back(nameOf(w) + " keydown " + std::to_string(wp));
        break;
    case WM_CHAR:
        gLog.push_back(nameOf(w) + " char " + std::string(1, char(wp)));
        break;
    case WM_PAINT:
        gLog.push_back(nameOf(w) + " paint");
        break;
    case WM_LBUTTONDOWN:
        gLog.push_back(nameOf(w) + " down " + std::to_string(GET_X_LPARAM(lp)) + "," +
                       std::to_string(GET_Y_LPARAM(lp)));
        break;
    default:
        break;
    }
    // Logged messages still get their default handling. For WM_PAINT that validates the window;
    // without it the paint would stay pending and be logged again.
    return DefWindowProcA(w, m, wp, lp);
}

class LayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = loggingProc;
        wc.lpszClassName = "LayerTestClass";
        // The class outlives a single test, so a later registration of the same name may fail; the
        // result is ignored for that reason.
        RegisterClassExA(&wc);
        gLog.clear();
        // The parent is a bare number, not a window created here, just as an embedded editor gets
        // a foreign window id.
        root = make(0, reinterpret_cast<HWND>(uintptr_t(0x400001)), 0, 0, 100, 100);
        a = make(1, root, 0, 0, 50, 50);
        b = make(2, root, 50, 0, 50, 50);
        c = make(3, a, 5, 5, 10, 10);
    }
    void TearDown() override
    {
        // Destroying root takes its children along. The recorder is cleared too, since the one set
        // in a test refers to that test's local vector.
        DestroyWindow(root);
        headless::setShellExecuteRecorder(nullptr);
    }
    HWND make(int id, HWND parent, int x, int y, int w, int h)
    {
        return CreateWindowExA(0, "LayerTestClass", "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    }
    HWND root = nullptr, a = nullptr, b = nullptr, c = nullptr;
};

TEST_F(LayerTest, FocusMovesWithKillFocusFirst)
{
    SetFocus(a);
    gLog.clear();
    EXPECT_EQ(SetFocus(b), a);
    // a logs as B and b as C. The loser is told first, and each message names the other window.
    EXPECT_EQ(gLog, (std::vector<std::string>{"B killfocus to C", "C setfocus from B"}));
}

TEST_F(LayerTest, DestroyOrder)
{
    SetFocus(c);
    SetCapture(c);
    gLog.clear();
    EXPECT_TRUE(DestroyWindow(a));
    // c, logged as D, gives up focus and capture before anything is destroyed. WM_DESTROY then
    // runs from parent to child, and WM_NCDESTROY from child to parent, so a parent's final
    // message comes after its children are gone.
    EXPECT_EQ(gLog, (std::vector<std::string>{"D killfocus to 0", "D capturechanged", "B destroy",
                                              "D destroy", "D ncdestroy", "B ncdestroy"}));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(IsWindow(c));
    // Stale handles: every call is harmless and the slot's next window is a different handle.
    EXPECT_FALSE(DestroyWindow(a));
    EXPECT_EQ(SendMessageA(c, WM_USER, 0, 0), 0);
    EXPECT_FALSE(InvalidateRect(c, nullptr, FALSE));
    EXPECT_EQ(SetFocus(c), nullptr);
    // A null window is refused here, not taken to mean all windows.
    EXPECT_FALSE(InvalidateRect(nullptr, nullptr, FALSE));
    HWND again = make(7, root, 0, 0, 5, 5);
    EXPECT_NE(again, a);
    EXPECT_NE(again, c);
}

TEST_F(LayerTest, CaptureChangesAreAnnounced)
{
    SetCapture(a);
    gLog.clear();
    SetCapture(b);
    ReleaseCapture();
    // The message goes to the window that loses the capture, also when ReleaseCapture leaves no
    // successor.
    EXPECT_EQ(gLog, (std::vector<std::string>{"B capturechanged", "C capturechanged"}));
}

LRESULT swallowEscape(int code, WPARAM w, LPARAM l)
{
    // A non-zero result swallows the key, so neither a key message nor a character follows; other
    // keys go on to the next hook.
    if (code == HC_ACTION && w == WPARAM(VK_ESCAPE))
        return 1;
    return CallNextHookEx(nullptr, code, w, l);
}

TEST_F(LayerTest, KeysGoThroughHooksToTheFocusAndBecomeCharacters)
{
    SetFocus(b);
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, swallowEscape, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    // Dispatches the paints left from set-up, which would otherwise appear in the log.
    platform::processMessages();
    gLog.clear();
    headless::keyDown(VK_ESCAPE);
    headless::keyDown('Q', 'q');
    platform::processMessages();
    // 81 is the code of 'Q', while the character is the lower-case one passed to keyDown.
    EXPECT_EQ(gLog, (std::vector<std::string>{"C keydown 81", "C char q"}));
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    EXPECT_FALSE(UnhookWindowsHookEx(hook));
}

TEST_F(LayerTest, InvalidateFromAnotherThreadRepaintsOnTheGuiThread)
{
    platform::processMessages();
    gLog.clear();
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                InvalidateRect(b, nullptr, FALSE);
            InvalidateRect(nullptr, nullptr, FALSE);
            done = true;
        });
    // Joining first means that all requests are in before the queue runs, so the 100 invalidations
    // must merge into one paint. gLog has no lock, so painting has to stay on this thread.
    audio.join();
    platform::processMessages();
    EXPECT_EQ(gLog, std::vector<std::string>{"C paint"});
}

TEST_F(LayerTest, ShellExecuteRefusesOptionsAndOtherVerbs)
{
    std::vector<std::string> opened;
    // The recorder takes the place of starting a program, and only accepted requests may reach it.
    headless::setShellExecuteRecorder([&](LPCSTR, LPCSTR file) { opened.push_back(file); });
    const struct
    {
        const char* verb;
        const char* file;
        bool ok;
    } cases[] = {{nullptr, "https://example.org/", true},
                 {"open", "/tmp/manual.pdf", true},
                 {"open", "--help", false},
                 {"print", "/tmp/x", false},
                 {nullptr, "", false},
                 {nullptr, nullptr, false}};
    for (const auto& k : cases)
    {
        auto r = reinterpret_cast<uintptr_t>(
            ShellExecuteA(nullptr, k.verb, k.file, nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecuteA reports success with a value above 32.
        EXPECT_EQ(r > 32, k.ok) << (k.file ? k.file : "null");
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/", "/tmp/manual.pdf"}));
}

TEST_F(LayerTest, MouseGoesToTheDeepestEnabledWindow)
{
    platform::processMessages();
    gLog.clear();
    headless::mouseDown(7, 8);  // inside c (5, 5 within a)
    headless::mouseDown(60, 9); // b
    platform::processMessages();
    // Coordinates are relative to the receiving window: (7, 8) less c's offset (5, 5) is 2,3, and
    // (60, 9) less b's (50, 0) is 10,9.
    EXPECT_EQ(gLog, (std::vector<std::string>{"D down 2,3", "C down 10,9"}));
    // Only root is disabled, yet its enabled descendants must get no clicks either.
    EnableWindow(root, FALSE); // as a modal dialog's owner is
    platform::processMessages();
    gLog.clear();
    headless::mouseDown(7, 8);
    platform::processMessages();
    EXPECT_TRUE(gLog.empty());
}

// A stand-in xdg-open on PATH records its arguments: the name arrives as one argument, with
// the shell's special characters untouched.
TEST_F(LayerTest, ShellExecuteStartsXdgOpenWithoutAShell)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/shellexecXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string fake = std::string(dir) + "/xdg-open";
    std::string record = std::string(dir) + "/args";
    FILE* f = std::fopen(fake.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Writes the argument count and then each argument, ending each with '|'. The text goes to a
    // temporary name first and is then renamed, so the polling loop below cannot read a
    // half-written record.
    std::fprintf(f, "#!/bin/sh\nprintf '%%s|' \"$#\" \"$@\" > '%s.tmp'\nmv '%s.tmp' '%s'\n",
                 record.c_str(), record.c_str(), record.c_str());
    std::fclose(f);
    chmod(fake.c_str(), 0755);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The new directory comes first so that the script there is found; the system directories stay
    // because the script itself runs mv.
    setenv("PATH", (std::string(dir) + ":/usr/bin:/bin").c_str(), 1);
    const char* url = "https://example.org/a b?x=1;touch $HOME/pwned&y=`id`";
    auto r = reinterpret_cast<uintptr_t>(
        ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_GT(r, 32u);
    std::string got;
    // The program runs as a separate process, so its record is awaited for up to 200 * 10 ms,
    // about two seconds.
    for (int i = 0; i < 200 && got.empty(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (FILE* in = std::fopen(record.c_str(), "r"))
        {
            char buffer[512] = {};
            got = std::fgets(buffer, sizeof buffer, in) ? buffer : "";
            std::fclose(in);
        }
    }
    EXPECT_EQ(got, std::string("1|") + url + "|");
    // PATH now names only the directory whose xdg-open is removed next, so the lookup has to fail.
    setenv("PATH", dir, 1);
    std::remove(fake.c_str());
    r = reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, nullptr, url, nullptr, nullptr, 1));
    EXPECT_EQ(r, 31u); // no xdg-open
    setenv("PATH", oldPath.c_str(), 1);
    std::remove(record.c_str());
    // rmdir needs an empty directory, hence the removal of both files before it.
    rmdir(dir);
}

TEST_F(LayerTest, SizesAreClamped)
{
    HWND w = CreateWindowExA(0, "LayerTestClass", "", WS_CHILD, 0, 0, -20, 1 << 30, root, nullptr,
                             nullptr, nullptr);
    RECT r;
    ASSERT_TRUE(GetClientRect(w, &r));
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 16384);
    // Resizing must apply the same lower limit as creation: the height of -1 becomes 0.
    SetWindowPos(w, nullptr, 0, 0, 30, -1, SWP_NOZORDER);
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 0);
}

} // namespace
