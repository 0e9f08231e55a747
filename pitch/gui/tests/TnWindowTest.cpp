// Window framework on the headless back end: dispatch, registration, subclassing, the editor
// window's mouse routing and the text entry, dialogs.
#include "pitch/framework/TnEffect.h"
#include "pitch/framework/TnRangeParam.h"
#include "pitch/gui/TnDialog.h"
#include "pitch/gui/TnEditorView.h"
#include "pitch/gui/TnEditorWindow.h"
#include "pitch/gui/TnFontResource.h"
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn::win32;

namespace
{

// Used as the parent of the windows under test, so the back end has to create children under a
// handle it has no record of.
HWND foreignHost()
{
    // A host window id that is not one of ours (as an X11 id would be).
    return reinterpret_cast<HWND>(uintptr_t(0x1200005));
}

// Tests call this after they inject input and before they check its effect. The modal dialog tests
// do without it, because the dialog handles its messages while it runs.
void pump()
{
    platform::processMessages(0);
}

// The host callback is a plain function without access to the fixture, so its record is global.
// SetUp clears it, or counts would run on from test to test.
std::vector<std::pair<VstInt32, float>> gAutomations;

// Keeps the index and normalised value of automation calls and answers 0 to whatever opcode it
// gets.
VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float value)
{
    if (opcode == audioMasterAutomate)
        gAutomations.emplace_back(index, value);
    return 0;
}

// Has a single parameter, index 0, from 0 to 100 with default 25. The text entry tests rely on
// this: the box shows "25.0" with one decimal, and the host sees 0.25.
class SmallEffect : public TnEffect
{
public:
    SmallEffect() : TnEffect(recordingHost, 1)
    {
        auto* p = new TnRangeParam;
        p->setName("Gain");
        p->min = 0;
        p->max = 100;
        p->setDecimals(1);
        p->setDefault(25);
        addParameter(p);
        setupProgramBank();
    }
    void processReplacing(float**, float**, VstInt32) override {}
    void resetState() override {}
    bool isIoSupported(int, int) override { return true; }
    // Both change callbacks just record, so a test can tell which parameters were reported and
    // whether the general notification came too.
    void allParametersChanged() override { ++allChanged; }
    void parameterChanged(int index) override { changed.push_back(index); }

    int allChanged = 0;
    std::vector<int> changed;
};

// A view that records what the window asks of it.
class FakeView : public TnEditorView
{
public:
    int viewWidth() const override { return width; }
    int viewHeight() const override { return height; }
    TnEffect* effect() const override { return fx; }
    TnEditorWindow* window() const override { return shownIn; }
    void setWindow(TnEditorWindow* w) override { shownIn = w; }
    void showStartPage() override { log.push_back("startPage"); }
    void setEditing(bool e) override
    {
        editing = e;
        log.push_back(e ? "editing" : "notEditing");
    }
    // Clears the clip first so that the fill reaches the whole view. The colour is the one the
    // screenshot check looks for as 0xFF0A141E. Paints are counted and not logged, because their
    // number would disturb exact comparisons of the log.
    void paint(TnCanvas& canvas) override
    {
        ++paints;
        canvas.resetClip();
        canvas.fill(0, 0, width, height, TnColour{10, 20, 30, 255});
    }
    void redrawAll(TnCanvas&) override { log.push_back("redrawAll"); }
    bool leftDown(bool shift, bool control, int x, int y) override
    {
        // The two flags are written as digits: shift without control at 20,10 gives "leftDown 10
        // 20,10".
        log.push_back("leftDown " + std::to_string(shift) + std::to_string(control) + " " +
                      std::to_string(x) + "," + std::to_string(y));
        return captureOnDown;
    }
    bool leftUp(bool, bool, int x, int y) override
    {
        log.push_back("leftUp " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    bool rightDown(bool, bool, int, int) override { return false; }
    bool rightUp(bool, bool, int, int) override { return false; }
    void mouseMove(bool, int x, int y) override
    {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void captureLost() override { log.push_back("captureLost"); }
    // Kind 2 is the hand and belongs to the left 50 pixels. The tests pick their x positions on
    // either side of that border to force or avoid a change.
    int cursorAt(int x, int) override { return x < 50 ? 2 : 1; }

    int width = 120;
    int height = 80;
    TnEffect* fx = nullptr;
    TnEditorWindow* shownIn = nullptr;
    bool editing = false;
    bool captureOnDown = true;
    int paints = 0;
    std::vector<std::string> log;
};

class FrameworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs after the members are built, so the constructors of effect and view must not need
        // the back end. Windows are created later, inside the tests.
        ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
        // The hook is global and may still hold a lambda that refers to locals of a finished test,
        // so it is dropped before anything can open a dialog.
        headless::setModalHook(nullptr);
        gAutomations.clear();
        view.fx = &effect;
    }

    // Looks for a whole entry and ignores order and repeats. Where order matters, tests compare
    // the log itself.
    bool contains(const std::string& entry) const
    {
        for (const auto& e : view.log)
            if (e == entry)
                return true;
        return false;
    }

    // Declared before view, which keeps a pointer to it. Members are destroyed in reverse order,
    // so the effect outlives the view.
    SmallEffect effect;
    FakeView view;
};

// Records every message number it gets.
class RecordingWindow : public TnRegisteredWindow
{
public:
    void fillCreateParams(CREATESTRUCTA& p) override
    {
        p.style = LONG(WS_CHILD | WS_VISIBLE);
        p.cx = 40;
        p.cy = 30;
    }
    LRESULT handleUserMessage(UINT m, WPARAM, LPARAM) override
    {
        got.push_back("user " + std::to_string(m));
        // The handlers answer with different numbers, 1 here and 2 for application messages, so
        // the sender can tell which one ran.
        return 1;
    }
    LRESULT handleAppMessage(UINT m, WPARAM, LPARAM) override
    {
        got.push_back("app " + std::to_string(m));
        return 2;
    }
    LRESULT defaultHandler(UINT m, WPARAM w, LPARAM l) override
    {
        // Leaves out the lower messages that creation and painting cause, so the log holds just
        // what a test sent. The bound is 0x3FF so that the last number below WM_USER can be tested
        // as well.
        if (m >= 0x3FF)
            got.push_back("default " + std::to_string(m));
        return TnRegisteredWindow::defaultHandler(m, w, l);
    }
    std::vector<std::string> got;
};

TEST_F(FrameworkTest, DispatchesByMessageNumber)
{
    RecordingWindow w;
    ASSERT_NE(w.create(foreignHost()), nullptr);
    // The values sit on both sides of the borders: 0x0400 to 0x7FFF go to the user handler, 0x8000
    // to 0xBFFF to the application handler, and what lies outside to the default one.
    const struct
    {
        UINT message;
        const char* expected;
        LRESULT answer;
    } cases[] = {
        {0x0400, "user 1024", 1}, {0x7FFF, "user 32767", 1},    {0x8000, "app 32768", 2},
        {0xBFFF, "app 49151", 2}, {0xC000, "default 49152", 0}, {0x03FF, "default 1023", 0},
    };
    for (const auto& c : cases)
    {
        w.got.clear();
        EXPECT_EQ(SendMessageA(w.handle(), c.message, 0, 0), c.answer) << c.expected;
        ASSERT_EQ(w.got.size(), 1u) << c.expected;
        EXPECT_EQ(w.got[0], c.expected);
    }
}

TEST_F(FrameworkTest, WindowWithoutCreationArgumentGetsNoObject)
{
    // This object never gets a window. It supplies the class name, and its empty log shows later
    // that the message did not end up there.
    RecordingWindow registrar;
    const char* cls = registrar.getWindowClassName();
    HWND bare = CreateWindowExA(0, cls, "", WS_CHILD, 0, 0, 10, 10, foreignHost(), nullptr,
                                tnModuleInstance(), nullptr);
    ASSERT_NE(bare, nullptr); // -1 from WM_NCCREATE does not refuse the window
    // The window's user data is where the object pointer would be. It stays zero here, so the
    // window procedure has no object to call and falls back to default handling.
    EXPECT_EQ(GetWindowLongPtrA(bare, GWLP_USERDATA), 0);
    EXPECT_EQ(SendMessageA(bare, 0x0400, 0, 0), 0); // DefWindowProcA
    EXPECT_TRUE(registrar.got.empty());
    // No framework object owns this window, so the test has to destroy it itself.
    DestroyWindow(bare);
}

TEST_F(FrameworkTest, CreateTwiceReportsTheExistingWindowAndClassIsRegisteredOnce)
{
    // Two objects of one class share a window class name, so b finds it registered already when
    // its own window is created.
    RecordingWindow a, b;
    HWND first = a.create(foreignHost());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(a.create(foreignHost()), first);
    EXPECT_STREQ(a.getWindowClassName(), b.getWindowClassName());
    EXPECT_NE(b.create(foreignHost()), nullptr); // the failed second registration is harmless
    // This resets the object's own handle, while first keeps the old value for the stale handle
    // checks below.
    a.destroy();
    EXPECT_EQ(a.handle(), nullptr);
    EXPECT_FALSE(IsWindow(first));
    // A stale handle is harmless everywhere.
    EXPECT_EQ(SendMessageA(first, WM_USER, 0, 0), 0);
    EXPECT_FALSE(InvalidateRect(first, nullptr, FALSE));
    EXPECT_FALSE(DestroyWindow(first));
    EXPECT_FALSE(a.isWindow());
}

TEST_F(FrameworkTest, ExceptionInHandlerAnswersMinusOne)
{
    struct Throwing : RecordingWindow
    {
        // Throws a plain int, so catching std::exception would not be enough. The exception has to
        // stop inside the window procedure and become the answer -1.
        LRESULT handleUserMessage(UINT, WPARAM, LPARAM) override { throw 1; }
    } w;
    ASSERT_NE(w.create(foreignHost()), nullptr);
    EXPECT_EQ(SendMessageA(w.handle(), WM_USER + 5, 0, 0), -1);
}

TEST_F(FrameworkTest, EditorWindowRoutesMouseAndCapture)
{
    TnEditorWindow window(&view);
    // The view learns its window from the constructor, before a window handle exists.
    EXPECT_EQ(view.window(), &window);
    ASSERT_NE(window.create(foreignHost()), nullptr);
    // Creation shows the start page, leaves edit mode and redraws the canvas, in that order.
    // Painting comes later with the messages, which is why the test pumps before it looks at
    // paints.
    EXPECT_EQ(view.log, (std::vector<std::string>{"startPage", "notEditing", "redrawAll"}));
    ASSERT_NE(window.canvas(), nullptr);
    EXPECT_EQ(window.canvas()->width(), 120);
    pump();
    EXPECT_GE(view.paints, 1);
    // The canvas reached the window.
    platform::Image shot = platform::screenshot(window.handle());
    ASSERT_EQ(shot.width, 120);
    // Row 5, column 7 of an image 120 pixels wide. The colour 10, 20, 30 with full alpha is
    // 0xFF0A141E.
    EXPECT_EQ(shot.pixels[5 * 120 + 7], 0xFF0A141Eu);

    view.log.clear();
    // The view answers true to this press, since captureOnDown is set, and the capture checked
    // below goes with that answer. At x = 20 the cursor is kind 2.
    headless::mouseDown(20, 10, false, MK_SHIFT);
    pump();
    EXPECT_TRUE(contains("leftDown 10 20,10"));
    EXPECT_EQ(GetCapture(), window.handle());
    EXPECT_EQ(GetFocus(), window.handle());
    EXPECT_EQ(window.cursorKind(), 2);
    // While captured, moves outside still reach the window.
    headless::mouseMove(300, 200);
    pump();
    EXPECT_TRUE(contains("move 300,200"));
    headless::mouseUp(300, 200);
    pump();
    EXPECT_TRUE(contains("leftUp 300,200"));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(contains("captureLost")); // WM_CAPTURECHANGED from the release
    EXPECT_EQ(window.cursorKind(), 1);
}

TEST_F(FrameworkTest, CursorClassChangesOnlyWhenTheKindChanges)
{
    TnEditorWindow window(&view);
    ASSERT_NE(window.create(foreignHost()), nullptr);
    HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    headless::mouseMove(10, 10);
    pump();
    EXPECT_EQ(GetClassLongPtrA(window.handle(), GCLP_HCURSOR), uintptr_t(hand));
    EXPECT_EQ(headless::shownCursor(window.handle()), hand); // shown without a further move
    // Someone else changes the class cursor; the same kind does not set it again.
    SetClassLongPtrA(window.handle(), GCLP_HCURSOR, 0);
    headless::mouseMove(12, 10);
    pump();
    EXPECT_EQ(GetClassLongPtrA(window.handle(), GCLP_HCURSOR), 0u);
    headless::mouseMove(80, 10);
    pump();
    EXPECT_EQ(window.cursorKind(), 1);
}

struct EditCase
{
    const char* name;
    const char* typed;
    int finish; // VK_RETURN, VK_ESCAPE or 0 for a click elsewhere
    double expectedPlain;
    // Two for a commit, the value before and the value after, and none when the entry is
    // cancelled.
    int automations;
};

class TextEntryTest : public FrameworkTest, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(TextEntryTest, CommitsOrCancels)
{
    const EditCase& c = GetParam();
    TnEditorWindow window(&view);
    ASSERT_NE(window.create(foreignHost()), nullptr);
    TnFontResource font(14, TnColour{0, 0, 0, 255}, nullptr);
    // The last argument is the parameter index. The box lies away from 100,70, where the click
    // case presses the mouse to end the entry.
    window.startTextEntry(10, 20, 60, 18, &font, 0);
    HWND edit = window.editBox().handle();
    ASSERT_TRUE(IsWindow(edit));
    EXPECT_TRUE(view.editing);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(TnEditBox::hookInstalled());
    char shown[64] = {};
    GetWindowTextA(edit, shown, sizeof shown);
    EXPECT_STREQ(shown, "25.0"); // the current value text, all selected
    headless::typeText(c.typed); // replaces the selection
    pump();
    if (c.finish != 0)
    {
        headless::keyDown(c.finish);
        pump();
    }
    else
    {
        headless::mouseDown(100, 70);
        headless::mouseUp(100, 70);
        pump();
    }
    // All three ways of finishing must leave the same state: box gone, view out of edit mode, hook
    // removed. A hook left behind would outlast the box it serves.
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_FALSE(view.editing);
    EXPECT_FALSE(TnEditBox::hookInstalled());
    EXPECT_NEAR(effect.getParamPlain(0), c.expectedPlain, 1e-9);
    EXPECT_EQ(int(gAutomations.size()), c.automations);
    if (c.automations == 2)
    {
        // The plain value 25 on a range of 0 to 100 is 0.25. The small tolerance allows for float
        // values.
        EXPECT_NEAR(gAutomations[0].second, 0.25, 1e-6); // the value before
        EXPECT_EQ(effect.changed, std::vector<int>{0});
        EXPECT_GE(effect.allChanged, 1);
    }
}

// The name function turns the first field into part of the test name, so it has to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Finish, TextEntryTest,
                         ::testing::Values(EditCase{"Return", "40", VK_RETURN, 40.0, 2},
                                           EditCase{"Escape", "40", VK_ESCAPE, 25.0, 0},
                                           EditCase{"ClickAway", "60.5", 0, 60.5, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FrameworkTest, TextEntryNeedsAWindowAFontAndAnIndex)
{
    TnEditorWindow window(&view);
    TnFontResource font(14, TnColour{}, nullptr);
    window.startTextEntry(0, 0, 10, 10, &font, 0); // no window yet
    EXPECT_FALSE(window.editBox().isWindow());
    ASSERT_NE(window.create(foreignHost()), nullptr);
    // Three calls with one bad argument each: no font, a negative index, and index 5 where the
    // effect has a single parameter. None may open a box or switch the view to edit mode.
    window.startTextEntry(0, 0, 10, 10, nullptr, 0);
    window.startTextEntry(0, 0, 10, 10, &font, -1);
    window.startTextEntry(0, 0, 10, 10, &font, 5);
    EXPECT_FALSE(window.editBox().isWindow());
    EXPECT_FALSE(view.editing);
}

TEST_F(FrameworkTest, DestroyingTheEditorWhileEditingCommitsOnce)
{
    auto window = std::make_unique<TnEditorWindow>(&view);
    ASSERT_NE(window->create(foreignHost()), nullptr);
    TnFontResource font(14, TnColour{}, nullptr);
    window->startTextEntry(0, 0, 60, 18, &font, 0);
    headless::typeText("70");
    pump();
    window->destroy(); // focus leaves the edit box before it is destroyed
    EXPECT_NEAR(effect.getParamPlain(0), 70.0, 1e-9);
    // One commit reports two values, so exactly 2 shows that losing the focus and being destroyed
    // did not both commit.
    EXPECT_EQ(gAutomations.size(), 2u);
    EXPECT_FALSE(TnEditBox::hookInstalled());
    // The object is deleted after its window has gone, so its destructor meets a window that is
    // already destroyed.
    window.reset();
}

// A dialog with a list, a check box and OK/Cancel.
const DialogItemTemplate kItems[] = {
    {1001, "ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 35, 150},
    {1003, "Button", "Threshold", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 28, 60, 10},
    {1, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 80, 45, 50, 14},
    {2, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 25, 45, 50, 14},
};
// The closing 4 is the number of entries in kItems and has to be changed together with that table.
// Sizes are in dialog units, not pixels.
const DialogTemplate kDialog = {
    "Pick", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 140, 65, "MS Sans Serif", 8, kItems,
    4};

class PickDialog : public TnDialog
{
public:
    LRESULT handleInitDialog(WPARAM, LPARAM) override
    {
        centreOnParent();
        list = GetDlgItem(hwnd, 1001);
        for (const char* k : {"A", "A#", "B"})
            SendMessageA(list, CB_ADDSTRING, 0, LPARAM(k));
        // Starts from the last accepted choice, so a second run of the same object goes on where
        // the first one ended.
        SendMessageA(list, CB_SETCURSEL, WPARAM(chosen), 0);
        ++inits;
        // TRUE lets the system set the focus to the first control with WS_TABSTOP. That is the
        // list, and so the arrow keys injected by the tests reach it.
        return TRUE;
    }
    LRESULT handleCommand(unsigned id, unsigned, LPARAM) override
    {
        if (id == 1)
        {
            // The list is read on OK alone, so leaving by Cancel keeps the earlier choice even if
            // the selection was moved.
            chosen = int(SendMessageA(list, CB_GETCURSEL, 0, 0));
            EndDialog(hwnd, IDOK);
        }
        else if (id == 2 || id == 8)
        {
            EndDialog(hwnd, IDCANCEL);
        }
        return TRUE;
    }
    HWND list = nullptr;
    int chosen = 1;
    int inits = 0;
};

TEST_F(FrameworkTest, ModalDialogEndsOnInjectedEscapeAndReenablesItsOwner)
{
    RegisterDialogTemplate(tnModuleInstance(), 101, &kDialog);
    TnEditorWindow owner(&view);
    ASSERT_NE(owner.create(foreignHost()), nullptr);
    PickDialog dialog;
    bool ownerDisabled = false;
    HWND seen = nullptr;
    // The hook is called with the dialog's handle while run is still waiting, which is the one
    // chance to look at the open dialog and to inject keys that end it.
    headless::setModalHook(
        [&](HWND d)
        {
            seen = d;
            ownerDisabled = !IsWindowEnabled(owner.handle());
            headless::keyDown(VK_DOWN); // the list has the focus
            headless::keyDown(VK_ESCAPE);
        });
    EXPECT_EQ(dialog.run(owner.handle()), IDCANCEL);
    EXPECT_EQ(dialog.inits, 1);
    // The object still holds the handle after run returns, although the window behind it no longer
    // exists.
    EXPECT_EQ(dialog.handle(), seen);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner.handle()));
    EXPECT_FALSE(IsWindow(seen));
    // The arrow key had moved the list to "B", but Escape did not read it, so the choice is still
    // index 1.
    EXPECT_EQ(dialog.chosen, 1);

    // Return presses OK, which reads the list moved by the arrow key.
    headless::setModalHook(
        [](HWND)
        {
            headless::keyDown(VK_DOWN);
            headless::keyDown(VK_RETURN);
        });
    EXPECT_EQ(dialog.run(owner.handle()), IDOK);
    // The list opened on index 1, "A#", and one arrow down moved it to index 2, "B".
    EXPECT_EQ(dialog.chosen, 2);

    // Without a hook the dialog does not hang.
    headless::setModalHook(nullptr);
    EXPECT_EQ(dialog.run(nullptr), IDCANCEL);
    headless::setModalHook(
        [](HWND d)
        {
            // Clicking the check box toggles it.
            RECT r;
            // The rectangle is in screen coordinates. Three pixels in from its corner is inside
            // the check box.
            GetWindowRect(GetDlgItem(d, 1003), &r);
            headless::mouseDown(r.left + 3, r.top + 3);
            headless::mouseUp(r.left + 3, r.top + 3);
            // Posted and not sent, so it waits in the queue instead of ending the dialog from
            // within the hook. The value 2 is the Cancel button's id.
            PostMessageA(d, WM_COMMAND, 2, 0);
        });
    EXPECT_EQ(dialog.run(nullptr), IDCANCEL);
    // A null template removes the registration, so the next run finds nothing to build from and
    // answers -1.
    RegisterDialogTemplate(tnModuleInstance(), 101, nullptr);
    EXPECT_EQ(dialog.run(nullptr), -1); // no template
}

TEST_F(FrameworkTest, CentreOnParentAndOnScreen)
{
    headless::setScreenSize(1000, 840);
    RegisterDialogTemplate(tnModuleInstance(), 101, &kDialog);
    PickDialog dialog;
    RECT rect{};
    // The position has to be read here, because the window is gone once run returns. With no
    // parent the dialog centres on the screen.
    headless::setModalHook([&](HWND d) { GetWindowRect(d, &rect); });
    dialog.run(nullptr);
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    EXPECT_GT(w, 0);
    // The division rounds as the code under test is expected to, so an odd remainder does not
    // cause a difference of one pixel.
    EXPECT_EQ(rect.left, (1000 - w) / 2);
    EXPECT_EQ(rect.top, (800 - h) / 2); // the full-screen height leaves out the caption bar
    // Templates are registered per module and not per test, so this one is removed to leave
    // nothing behind for later tests.
    RegisterDialogTemplate(tnModuleInstance(), 101, nullptr);
}

} // namespace
