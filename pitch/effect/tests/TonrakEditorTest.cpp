// The skin-built editor on the headless window back end: skin scripts, control types, note
// buttons, the key and scale dialog, the pitch graph, the throttled refresh and the editor as a
// host opens it.
#include "pitch/effect/ScaleDialog.h"
#include "pitch/effect/TonrakControls.h"
#include "pitch/effect/TonrakEditorSetup.h"
#include "pitch/effect/TonrakEffect.h"
#include "pitch/effect/TonrakSkinFactory.h"
#include "pitch/framework/TnDataBlock.h"
#include "pitch/framework/TnMemoryReader.h"
#include "pitch/framework/TnParam.h"
#include "pitch/framework/TnResources.h"
#include "pitch/framework/TnUtilities.h"
#include "pitch/gui/TnEditor.h"
#include "pitch/gui/TnEditorWindow.h"
#include "pitch/gui/TnImageResource.h"
#include "pitch/gui/TnSkinControls.h"
#include "pitch/gui/TnView.h"
#include "platform/win32/Win32Platform.h"
#include "tools/host/Plugin.h"
#include "tools/testing/AllocationCounter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using namespace vorn::win32;

namespace
{

// The tests write small skin scripts as text, have the skin factory build a view from them and
// check the result on a headless window back end. Where a window is needed, the view goes into an
// editor that is set on the effect and opened; simulated mouse and key input then goes in,
// messages are pumped, and parameters, pixels or host calls are read back. The host callback
// appends edit and automation calls to a shared list, which is cleared before a test starts.
// Message pumping has to follow input and repaint requests before results are read.
struct Call
{
    VstInt32 opcode;
    VstInt32 index;
    float value;
};
// Global because the host callback is a plain function with no pointer back to the fixture. SetUp
// empties it, and tests that count calls after some earlier activity clear it again first, since
// count() looks at the whole list.
std::vector<Call> gCalls;

// Answers the version query with 2400 (VST 2.4) and every other opcode with 0. The begin, automate
// and end calls are stored in order of arrival, so a test can check their sequence as well as
// their number. The value is the opt argument, which for automation is the normalised parameter
// value.
VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit ||
        opcode == audioMasterEndEdit)
        gCalls.push_back({opcode, index, opt});
    return 0;
}

// An invented number cast to a window handle. The tests pass it on as the host's parent window and
// make no window calls on it themselves.
HWND foreignHost()
{
    return reinterpret_cast<HWND>(uintptr_t(0x1200005));
}

// Handling one message may post others, such as a repaint after a click, so several rounds are run
// to let those follow-ups through. A test that reads pixels or parameters straight after sending
// input, without this call, could see the state from before it.
void pump()
{
    for (int i = 0; i < 3; ++i)
        platform::processMessages(0);
}

// Saves a screenshot as an 8-bit RGB file, row by row through one reused row buffer, and returns
// false when the file cannot be opened, when libpng reports an error or when closing fails. An
// existing file of that name is overwritten.
bool writePng(const std::string& path, const platform::Image& image)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where setjmp then returns nonzero and
    // the block below releases the structs and the file. The jump target therefore has to be set
    // before the writing calls that follow.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(image.width) * 3);
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            // Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The cast to
            // png_byte keeps the low eight bits, which also drops the top byte: 0x00C80A14 becomes
            // 200, 10, 20.
            const uint32_t p = image.pixels[size_t(y) * image.width + x];
            row[size_t(x) * 3] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered output may reach the disk only while the file is being closed, so a full disk can
    // show up here for the first time and has to count as a failure.
    return std::fclose(f) == 0;
}

// Resources most test skins use.
const std::string kResources = "AddResource red RGBColour 200 0 0\n"
                               "AddResource blue RGBColour 0 0 200\n"
                               "AddResource green RGBColour 0 200 0\n"
                               "AddResource glass RGBAColour 255 255 255 60\n"
                               "AddResource font DefFont 14 red\n"
                               "AddResource strip PngResource \"SelScale.png\" 140 35 2\n";

// Holds one effect per test and, for tests that open a window, a plain pointer to the editor. The
// fixture closes that editor but does not delete it; it stays set on the effect. A test that
// replaces the editor midway has to close it, detach it from the effect, delete it and null the
// pointer itself.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The back end is chosen before the effect or any window exists. If that fails, the fatal
        // assertion keeps the test body from running, while TearDown still runs and copes with
        // both pointers being null.
        ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
        // Hooks set by earlier tests can hold references to local variables of those tests, such
        // as a dialog counter. Removing the hook here keeps a later dialog from calling into a
        // finished test.
        headless::setModalHook(nullptr);
        gCalls.clear();
        effect = std::make_unique<TonrakEffect>(recordingHost);
    }

    // The window is closed and its messages are handled while the effect is still alive, because
    // the editor and its controls work on that effect. The editor pointer is null when a test
    // opened no window or has already closed it, and the close is then skipped.
    void TearDown() override
    {
        if (editor != nullptr)
        {
            editor->close();
            pump();
        }
        effect.reset();
        pump();
    }

    // Builds a view without a window, or returns NULL when the script is rejected. The caller owns
    // the result and usually holds it in a unique_ptr local to the test, so the view is gone
    // before TearDown destroys the effect whose parameters its controls read.
    TnView* load(const std::string& script)
    {
        TnMemoryReader reader;
        reader.openBytes(script.data(), script.size());
        TonrakSkinFactory factory(effect.get());
        return factory.loadSkin(reader);
    }

    // Builds, attaches and opens an editor for the skin; the view, or NULL.
    TnView* open(const std::string& script)
    {
        TnView* view = load(script);
        if (view == nullptr)
            return nullptr;
        // From here the view belongs with the editor: tests use the pointer returned by open() but
        // do not delete it, unlike a view that came straight from load().
        editor = new TnEditor(effect.get(), view);
        effect->setEditor(editor);
        // A fatal assertion cannot be used in a function that returns a value. A failed open is
        // therefore recorded as a test failure, and the view is still returned to the caller.
        EXPECT_TRUE(editor->open(foreignHost()));
        pump();
        return view;
    }

    // Presses and releases at one point in window coordinates. Pumping in between lets the press
    // take full effect, including mouse capture, before the release arrives. The keys are MK_
    // flags and go with both events.
    void click(int x, int y, WPARAM keys = 0)
    {
        headless::mouseDown(x, y, false, keys);
        pump();
        headless::mouseUp(x, y, false, keys);
        pump();
    }

    // Press, one single move by (dx, dy) and release at the end point. The control sees the whole
    // distance as one step, so expected values can be worked out from the total distance. The
    // modifier keys are already down at the press, which matters for controls that react to a
    // shift-press.
    void drag(int x, int y, int dx, int dy, WPARAM keys = 0)
    {
        headless::mouseDown(x, y, false, keys);
        pump();
        headless::mouseMove(x + dx, y + dy, MK_LBUTTON | keys);
        pump();
        headless::mouseUp(x + dx, y + dy, false, keys);
        pump();
    }

    // Returns the colour as 0xRRGGBB with the top byte masked off, so a skin colour of 0 0 200
    // compares as 0x0000C8. It needs an open editor and captures the whole window on every call;
    // code that scans many pixels takes one screenshot and reads that instead.
    uint32_t pixel(int x, int y)
    {
        platform::Image shot = platform::screenshot(editor->editorWindow()->handle());
        return shot.pixels[size_t(y) * shot.width + x] & 0xFFFFFF;
    }

    int count(VstInt32 opcode) const
    {
        int n = 0;
        for (const Call& c : gCalls)
            n += c.opcode == opcode;
        return n;
    }

    std::unique_ptr<TonrakEffect> effect;
    TnEditor* editor = nullptr;
};

// ---- Skin scripts -----------------------------------------------------------------------------

TEST_F(EditorTest, SkinSizePagesColourAndBadLines)
{
    struct Case
    {
        const char* script;
        bool made;
        int width, height, start;
        TnColour colour;
    };
    // An accepted view is 12 pixels taller than its Init line says: 200 gives 212. A missing,
    // incomplete or zero-valued Init rejects the skin, while a bad later line is skipped and
    // leaves the earlier value. So BackgroundCol 300 0 0 keeps 10 20 30, StartPage 3 in a two-page
    // skin keeps page 1, and StartPage without a number keeps page 2.
    const Case cases[] = {
        {"Init 300 200 2\n", true, 300, 212, 1, {0, 0, 0, 255}},
        {"# no size\nBackgroundCol 1 2 3\n", false, 0, 0, 0, {}},
        {"Init 0 200 2\n", false, 0, 0, 0, {}},
        {"Init 300 200 0\n", false, 0, 0, 0, {}},
        {"Init 300 200\n", false, 0, 0, 0, {}}, // too few items
        {"init 300 200 2\nBackgroundCol 10 20 30\nBackgroundCol 300 0 0\n",
         true,
         300,
         212,
         1,
         {10, 20, 30, 255}},
        {"Init 300 200 2\nStartPage 3\n", true, 300, 212, 1, {0, 0, 0, 255}},
        {"Init 300 200 2\nStartPage 2\nNoSuchKeyword 1 2\nStartPage\n",
         true,
         300,
         212,
         2,
         {0, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        std::unique_ptr<TnView> view(load(c.script));
        // Fatal, so that a view that should exist but does not ends the test before it is
        // dereferenced. For scripts that should be rejected, NULL is the whole result and the loop
        // moves on.
        ASSERT_EQ(view != nullptr, c.made);
        if (!view)
            continue;
        EXPECT_EQ(view->viewWidth(), c.width);
        EXPECT_EQ(view->viewHeight(), c.height);
        EXPECT_EQ(view->startPageNumber(), c.start);
        EXPECT_EQ(view->backgroundColour().red, c.colour.red);
        EXPECT_EQ(view->backgroundColour().blue, c.colour.blue);
    }
}

TEST_F(EditorTest, ResourcesChecksAndBackgrounds)
{
    std::unique_ptr<TnView> view(
        load("Init 550 425 2\n" + kResources +
             "AddResource badfont DefFont 14 nocolour\n"
             "AddResource missing PngResource \"NoSuch.png\" 10 10 1\n"
             "AddResource ThisResourceNameIsLongerThan25 RGBColour 1 2 3\n"
             "AddResource bg PngResource \"tonrak.png\" 550 425 2\n"
             "BackgroundMap bg\n"
             "BackgroundImage 0 strip 2\n"
             "BackgroundImage 1 strip 3\n" // frame number beyond nothing: still a record
             "BackgroundImage 1 nostrip 1\n"
             "AddCheck Midi Param \"midimode\" > 0.5\n"
             "AddCheck Nothing Param \"NoParam\" > 0.5\n"
             "AddCheck Bad Param \"Gate\" => 0.5\n"
             "AddCheck Stereo InOut == 2 == 2\n"
             "AddCheck Xmas Date >= 12 24\n"));
    ASSERT_NE(view, nullptr);
    // 6 + the 25-character name + the background image; the failing ones are left out.
    EXPECT_EQ(view->resources().count(), 8);
    // The 31-character name is stored cut to 25 characters. Looking it up by the cut form and by
    // the full form both succeed, so skin lines may go on using the long name, but two names that
    // agree in their first 25 characters cannot be told apart.
    EXPECT_NE(findNamedObject(&view->resources(), "ThisResourceNameIsLongerT"), nullptr);
    EXPECT_NE(findNamedObject(&view->resources(), "ThisResourceNameIsLongerThan25"), nullptr);
    auto* bg = static_cast<TnImageResource*>(findNamedObject(&view->resources(), "bg"));
    ASSERT_NE(bg, nullptr);
    // The picture is 1100 pixels wide and a frame is declared as 550, so 1100 / 550 gives two
    // columns, side by side.
    EXPECT_EQ(bg->columns(), 2);
    // BackgroundMap: one record per page with the page's frame, then the two image lines.
    ASSERT_EQ(view->backgrounds().count(), 4);
    // Scripts count frames from 1 and the records count from 0. Index 1 is the map's record for
    // page 2, holding frame 1; index 2 comes from the line asking for frame 2 of the strip and
    // also holds 1. The line that names an unknown image adds no record, which leaves four.
    auto* first = static_cast<TnBackground*>(view->backgrounds().object(1));
    EXPECT_EQ(first->page, 2);
    EXPECT_EQ(first->frame, 1);
    EXPECT_EQ(static_cast<TnBackground*>(view->backgrounds().object(2))->frame, 1);
    // Midi, Stereo and Xmas remain. The check on an unknown parameter is dropped, and so is the
    // one using "=>", which is not an operator.
    EXPECT_EQ(view->checks().count(), 3);
    EXPECT_NE(findNamedObject(&view->checks(), "Midi"), nullptr);
    EXPECT_EQ(findNamedObject(&view->checks(), "Nothing"), nullptr);
    auto* stereo = static_cast<TnCheck*>(findNamedObject(&view->checks(), "Stereo"));
    ASSERT_NE(stereo, nullptr);
    EXPECT_TRUE(stereo->evaluate());
}

TEST_F(EditorTest, DateChecksCompareMonthAndDay)
{
    // The last argument is the current date as month * 100 + day, passed in so that the result
    // does not depend on the clock. The check's own date is packed in the same way: 12 and 24 give
    // 1224, so operator 4 holds for 1225 and fails for 1223. Operator 0 holds when both are 101.
    EXPECT_TRUE(TnDateCheck(4, 12, 24, 1225).evaluate());
    EXPECT_FALSE(TnDateCheck(4, 12, 24, 1223).evaluate());
    EXPECT_TRUE(TnDateCheck(0, 1, 1, 101).evaluate());
    EXPECT_EQ(parseOperator("=>"), -1);
    EXPECT_EQ(parseOperator("<="), 5);
}

TEST_F(EditorTest, ConditionsDecideWhatIsShown)
{
    std::unique_ptr<TnView> view(load("Init 200 100 1\n" + kResources +
                                      "AddCheck Midi Param MidiMode > 0.5\n"
                                      "Condition Not Midi\n"
                                      "AddControl 1 0 0 10 10 TnPageSelHlt 1 glass\n"
                                      "ConditionElse\n"
                                      "AddControl 1 10 0 10 10 TnPageSelHlt 1 glass\n"
                                      "EndCondition\n"
                                      "AddControl 1 20 0 10 10 TnPageSelHlt 1 glass\n"
                                      "ConditionElse\n"
                                      "AddControl 1 30 0 10 10 TnPageSelHlt 1 glass\n"
                                      "EndCondition\n"
                                      "Condition Unknown Not\n" // "Not" last is a check name
                                      "AddControl 1 40 0 10 10 TnPageSelHlt 1 glass\n"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->controls().count(), 5);
    // Gives one digit per control in script order. Conditions are evaluated at the time of the
    // call, so the same view answers differently once a parameter has changed, without being
    // loaded again.
    auto shown = [&]
    {
        std::string s;
        for (int i = 0; i < 5; ++i)
            s += view->isShown(*view->control(i)) ? '1' : '0';
        return s;
    };
    // With MIDI mode off, "Not Midi" holds: the first control shows and its else branch does not.
    // The third stands after EndCondition and is unconditional. The fourth follows an else with no
    // open condition and stays hidden in both states; the fifth depends on names that match no
    // check and stays shown. Turning MIDI mode on swaps just the first two.
    EXPECT_EQ(shown(), "10101");
    effect->setParamNormalised(TonrakEffect::kMidiMode, 1.0);
    EXPECT_EQ(shown(), "01101");
}

TEST_F(EditorTest, EmbeddedFilesAndModuleResources)
{
    TnDataBlock block;
    // Resource names are found whatever their case, as the differently spelled names in this test
    // show. Further down, "my.font" finds the entry registered as MY_FONT, so the dot in a file
    // name also matches an underscore in a resource name.
    EXPECT_TRUE(loadResourceData("tonrakskin.txt", block));
    const auto image = loadImageResource("Tonrak.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 1100);
    EXPECT_EQ(image->height, 425);
    const auto button = loadImageResource("SELSCALE.PNG");
    ASSERT_NE(button, nullptr);
    // The button picture is 140 x 70: two frames of 140 x 35 stacked vertically, which is how the
    // strip resource in the shared script lines declares it.
    EXPECT_EQ(button->width, 140);
    EXPECT_EQ(button->height, 70);
    EXPECT_EQ(loadImageResource("TonrakSkin.txt"), nullptr); // not a PNG
    EXPECT_EQ(loadImageFile("/nonexistent/x.png"), nullptr);
    static const unsigned char fontBytes[] = {1, 2, 3};
    // Static, as are its bytes, so that the pointer handed to the registration stays valid after
    // this test has ended.
    static const TnModuleResource resource{"USER_RES", "MY_FONT", sizeof fontBytes, fontBytes};
    registerModuleResource(&resource);
    EXPECT_TRUE(loadResourceData("my.font", block));
    EXPECT_EQ(block.size(), 3u);
    EXPECT_FALSE(installFont("Mine", "my.font")); // not a font: nothing installed
}

// ---- Control types ----------------------------------------------------------------------------

TEST_F(EditorTest, FactoryBuildsOnlyCompleteControls)
{
    struct Case
    {
        const char* line;
        bool built;
    };
    // A rejected row misses an item, names something unknown or has a number out of range: a dot
    // size of 0, radio position 2 where the highest is 1, page 0 where pages start at 1, or note
    // 12 where notes run from 0 to 11.
    const Case cases[] = {
        {"TnPotDot Speed glass 11 red", true},
        {"TnPotDot speed glass 11 red", true}, // parameter ids ignore case
        {"TnPotDot Speed glass 0 red", false},
        {"TnPotDot Speed glass 11", false},
        {"TnPotLine Gate glass 11 red", true},
        {"TnBgPotDot Gate strip 11 red", true},
        {"TnImgPot Speed strip", true},
        {"TnImgPot Speed Strip", false}, // resource names are exact
        {"TnImgPot NoParam strip", false},
        {"TnImgSwitch MidiMode strip", true},
        {"TnImgButton MidiMode strip", true},
        {"TnImgRadio MidiMode 1 1 strip", true},
        {"TnImgRadio MidiMode 2 1 strip", false},
        {"TnImgPageSel strip 2", true},
        {"TnImgPageSel strip 0", false},
        {"TnImgCommand SelectScale strip", true},
        {"TnImgCommand NoCommand strip", false},
        {"TnImg strip", true},
        {"TnImg null", false},
        {"TnUrl https://example.org/", true},
        {"TnImgUrl strip https://example.org/", true},
        {"TnLabel Right \"text\" font 0", true},
        {"TnLabel Right \"text\" red 0", false}, // a colour is not a font
        {"TnValue Gate font", true},
        {"TnBgValue Gate strip font", true},
        {"TnPageSelHlt 1 glass", true},
        {"TnHlSwitch MidiMode 1 1 8 8 red green glass", true},
        {"TnHlRadio MidiMode 0 1 1 1 8 8 red green glass", true},
        {"TnSlide Gate strip glass 0 0 10 10", true},
        // The effect offers no value sources, so meters and waves are never built.
        {"TnBarFracMeter level LeftToRight red", false},
        {"TnImgFracMeter level strip", false},
        {"TnImgMeter level 1 0 strip", false},
        {"TnImgPeak level SelectScale strip", false},
        {"TnTextPeak level SelectScale font font", false},
        {"TnWave hist null null red green blue", false},
        {"TnZoomWave hist null null red green blue red green blue font", false},
        {"TnHlNoteBtn 3 4 4 12 12 red green glass", true},
        {"TnHlNoteBtn 12 4 4 12 12 red green glass", false},
        {"TnDefNoteBtn 0 red green blue glass", true},
        {"TonrakGraph glass glass red green blue", true},
        {"TonrakGraph glass glass red green", false},
        {"NoSuchType 1 2 3", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        std::unique_ptr<TnView> view(
            load("Init 200 100 1\n" + kResources + "AddControl 1 0 0 40 40 " + c.line + "\n"));
        // The view has to exist for rejected rows too: a control line that cannot be built costs
        // the skin that control and nothing else.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->controls().count(), c.built ? 1 : 0);
    }
}

TEST_F(EditorTest, KnobDragsAndShiftClickSetsDefault)
{
    TnView* view = open("Init 200 100 1\n" + kResources +
                        "AddNameCtl knob 1 10 10 40 40 TnPotDot CorAmt glass 11 red\n");
    ASSERT_NE(view, nullptr);
    ASSERT_STREQ(view->control(0)->getName(), "knob");
    effect->setParamNormalised(TonrakEffect::kAmount, 0.0);
    drag(30, 30, 0, -100); // 100 pixels up: 0 to 1
    EXPECT_NEAR(effect->getParameter(TonrakEffect::kAmount), 1.0, 1e-6);
    EXPECT_EQ(count(audioMasterBeginEdit), 1);
    EXPECT_EQ(count(audioMasterEndEdit), 1);
    ASSERT_FALSE(gCalls.empty());
    // A drag ends with the end-edit call, so the entry before the last one is the final automation
    // message. It has to carry the value reached at the end of the drag.
    EXPECT_EQ(gCalls[gCalls.size() - 2].opcode, audioMasterAutomate);
    EXPECT_FLOAT_EQ(gCalls[gCalls.size() - 2].value, 1.0f);

    effect->setParamNormalised(TonrakEffect::kAmount, 0.0);
    drag(30, 30, 40, 0); // 40 pixels right: + 0.1
    EXPECT_NEAR(effect->getParameter(TonrakEffect::kAmount), 0.1, 1e-6);
    effect->setParamNormalised(TonrakEffect::kAmount, 0.0);
    drag(30, 30, 0, -50, MK_SHIFT); // fine: 0.05 ... but shift-press sets the default first
    EXPECT_NEAR(effect->getParamPlain(TonrakEffect::kAmount), 100.0, 1e-9);

    gCalls.clear();
    effect->setParamNormalised(TonrakEffect::kAmount, 0.2);
    click(30, 30, MK_SHIFT);
    EXPECT_NEAR(effect->getParamPlain(TonrakEffect::kAmount), 100.0, 1e-9);
    EXPECT_EQ(count(audioMasterBeginEdit), 1);
    EXPECT_EQ(count(audioMasterEndEdit), 1);
}

// The information page tells users to Control-click for defaults; Shift-click does the same.
// Both give the default and bracket it with begin and end, except note buttons (no host calls).
TEST_F(EditorTest, ShiftOrControlClickSetsTheDefault)
{
    struct Case
    {
        const char* control; // at 0,0 of 40 x 80
        int index;
        double other; // not the default, nor where a plain click would take it
        int clickY;   // on the slider's thumb at that value
        int edits;    // begin and end calls each
    };
    // On the slider, 23 is the top of the thumb at 0.5: a 35-pixel strip frame in an 80-pixel
    // control leaves 45 pixels of travel, and half of that is 22.5, rounded up. Adding 10 puts the
    // click inside the thumb. The note button expects 0 edits because setting its default makes no
    // begin or end calls.
    const Case cases[] = {
        {"TnPotDot CorAmt glass 11 red", TonrakEffect::kAmount, 0.2, 20, 1},
        {"TnSlide Gate strip glass 0 0 10 10", TonrakEffect::kGate, 0.5, 23 + 10, 1},
        {"TnHlSwitch Note03 4 4 12 12 red green glass", TonrakEffect::kNote00 + 3, 0.6, 20, 1},
        {"TnHlRadio MidiMode 1 1 4 4 12 12 red green glass", TonrakEffect::kMidiMode, 0.75, 20, 1},
        {"TnHlNoteBtn 3 4 4 12 12 red green glass", TonrakEffect::kNote00 + 3, 0.6, 20, 0},
    };
    for (const Case& c : cases)
        for (WPARAM keys : {WPARAM(MK_SHIFT), WPARAM(MK_CONTROL)})
        {
            SCOPED_TRACE(std::string(c.control) + (keys == MK_SHIFT ? " shift" : " control"));
            TnView* view = open("Init 200 100 1\n" + kResources + "AddControl 1 0 0 40 80 " +
                                c.control + "\n");
            ASSERT_NE(view, nullptr);
            // The parameter object's own normalised value serves as the default here, while
            // getParameter() gives the current value. The assertion after the change makes sure
            // that the two differ, since otherwise the click could do nothing and the test would
            // still pass.
            TnParam* param = effect->parameter(c.index);
            ASSERT_NE(param, nullptr);
            effect->setParamNormalised(c.index, c.other);
            ASSERT_NE(effect->getParameter(c.index), float(param->getNormalised()));
            gCalls.clear();
            click(20, c.clickY, keys);
            EXPECT_FLOAT_EQ(effect->getParameter(c.index), float(param->getNormalised()));
            EXPECT_EQ(count(audioMasterBeginEdit), c.edits);
            EXPECT_EQ(count(audioMasterEndEdit), c.edits);
            EXPECT_EQ(view->capturedIndex(), -1);
            // The next round needs a fresh window and default parameters. The editor is closed
            // while its effect exists, then detached so that the effect keeps no pointer to a
            // deleted object. Nulling the fixture's pointer stops TearDown from closing it again
            // if a later round fails early.
            editor->close();
            pump();
            effect->setEditor(nullptr);
            delete editor;
            editor = nullptr;
            effect = std::make_unique<TonrakEffect>(recordingHost);
        }
}

TEST_F(EditorTest, ShiftDragIsTenTimesFiner)
{
    TnView* view = open("Init 200 100 1\n" + kResources +
                        "AddControl 1 10 10 40 40 TnPotDot CorAmt glass 11 red\n");
    ASSERT_NE(view, nullptr);
    effect->setParamNormalised(TonrakEffect::kAmount, 0.0);
    // The press comes without shift because a shift-press would set the default instead of
    // starting a drag. Shift is added just for the move, where 100 pixels, normally the full
    // range, now count for a tenth of it.
    headless::mouseDown(30, 30);
    pump();
    headless::mouseMove(30, -70, MK_LBUTTON | MK_SHIFT); // 100 pixels with shift: + 0.1
    pump();
    headless::mouseUp(30, -70);
    pump();
    EXPECT_NEAR(effect->getParameter(TonrakEffect::kAmount), 0.1, 1e-6);
}

TEST_F(EditorTest, SwitchesRadiosButtonsPagesAndCommands)
{
    TnView* view = open("Init 200 100 2\n" + kResources +
                        "AddControl 1 0 0 20 20 TnHlSwitch Note03 4 4 12 12 red green glass\n"
                        "AddControl 1 20 0 20 20 TnHlRadio MidiMode 1 1 4 4 12 12 red green glass\n"
                        "AddControl 1 40 0 20 20 TnHlRadio MidiMode 0 1 4 4 12 12 red green glass\n"
                        "AddControl 1 60 0 20 20 TnImgButton BendAmt strip\n"
                        "AddControl 0 80 0 20 20 TnPageSelHlt 2 glass\n"
                        "AddControl 1 100 0 40 20 TnImgCommand SelectScale strip\n");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kNote00 + 3), 1.0);
    click(5, 5);
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kNote00 + 3), 0.0);
    click(5, 5);
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kNote00 + 3), 1.0);

    click(25, 5);
    // A radio button sets the middle of its share of the range. With positions 0 and 1 each share
    // is half, so position 1 gives (1 + 0.5) / 2 = 0.75, which reads as plain value 1.
    EXPECT_FLOAT_EQ(effect->getParameter(TonrakEffect::kMidiMode), 0.75f);
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kMidiMode), 1.0);
    auto* on = static_cast<TnRadioControl*>(view->control(1));
    auto* off = static_cast<TnRadioControl*>(view->control(2));
    EXPECT_TRUE(on->isSelected());
    EXPECT_FALSE(off->isSelected());
    click(45, 5);
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kMidiMode), 0.0);
    EXPECT_TRUE(off->isSelected());

    // A momentary button: 1 while held, 0 after the release.
    headless::mouseDown(65, 5);
    pump();
    EXPECT_EQ(effect->getParameter(TonrakEffect::kBendAmount), 1.0f);
    headless::mouseUp(65, 5);
    pump();
    EXPECT_EQ(effect->getParameter(TonrakEffect::kBendAmount), 0.0f);

    // The command runs on release, even outside the button (the dialog ends with Cancel).
    int dialogs = 0;
    // The hook runs while the modal dialog is open and has to be set before the command runs,
    // since its Escape key is what ends the dialog. Counting there shows that the press alone
    // opened nothing and that the release opened exactly one dialog.
    headless::setModalHook(
        [&](HWND)
        {
            ++dialogs;
            headless::keyDown(VK_ESCAPE);
        });
    headless::mouseDown(110, 5);
    pump();
    EXPECT_EQ(dialogs, 0);
    headless::mouseUp(190, 90);
    pump();
    EXPECT_EQ(dialogs, 1);

    click(85, 5);
    EXPECT_EQ(view->currentPage(), 2);
    EXPECT_FALSE(view->isShown(*view->control(0)));
}

TEST_F(EditorTest, RadioPositionBounds)
{
    std::unique_ptr<TnView> view(load("Init 200 100 1\n" + kResources +
                                      "AddControl 1 0 0 20 20 TnImgRadio CorAmt 1 3 strip\n"
                                      "AddControl 1 0 0 20 20 TnImgRadio CorAmt 3 3 strip\n"));
    ASSERT_NE(view, nullptr);
    auto* one = static_cast<TnRadioControl*>(view->control(0));
    auto* three = static_cast<TnRadioControl*>(view->control(1));
    struct Case
    {
        double value; // normalised amount, in steps of 0.01
        bool oneSelected, threeSelected;
    };
    // A highest position of 3 means four positions, each a quarter of the range, with the lower
    // bound included and the upper one not. Position 1 covers 0.25 up to but not including 0.5.
    // The last position also includes the top end: 1.0 * 4 gives 4, which still has to count as
    // position 3.
    for (const Case& c :
         {Case{0.24, false, false}, Case{0.25, true, false}, Case{0.49, true, false},
          Case{0.5, false, false}, Case{0.99, false, true}, Case{1.0, false, true}})
    {
        effect->setParamNormalised(TonrakEffect::kAmount, c.value);
        EXPECT_EQ(one->isSelected(), c.oneSelected) << c.value;
        EXPECT_EQ(three->isSelected(), c.threeSelected) << c.value;
    }
}

TEST_F(EditorTest, ValueTextEntryCommitsTypedValue)
{
    TnView* view =
        open("Init 200 100 1\n" + kResources + "AddControl 1 10 10 60 15 TnValue CorAtk font\n");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->cursorAt(20, 15), 3);
    click(20, 15);
    EXPECT_EQ(view->capturedIndex(), -1); // the value display never captures
    EXPECT_TRUE(view->isEditing());
    headless::typeText("42"); // replaces the selected text
    pump();
    // Return takes the typed text as a plain value, so 42 ends up in the parameter's own unit and
    // not as a normalised number, and it closes the entry field.
    headless::keyDown(VK_RETURN);
    pump();
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kAttack), 42.0);
}

TEST_F(EditorTest, ImageKnobFramesAndPeakText)
{
    // A 61-frame strip made from the button image cut into thin frames.
    std::unique_ptr<TnView> view(
        load("Init 200 100 1\nAddResource s61 PngResource \"SelScale.png\" 2 70 61\n"
             "AddControl 1 0 0 2 70 TnImgPot CorAmt s61\n"));
    ASSERT_NE(view, nullptr);
    auto* pot = static_cast<TnImgPot*>(view->control(0));
    // The state is a zero-based frame number: with 61 frames, 0.5 * 60 selects frame 30 and 1.0
    // selects frame 60, the last one. Multiplying by 61 instead would run past the strip at full
    // value.
    effect->setParamNormalised(TonrakEffect::kAmount, 0.5);
    EXPECT_EQ(pot->currentState(), 30);
    effect->setParamNormalised(TonrakEffect::kAmount, 1.0);
    EXPECT_EQ(pot->currentState(), 60);

    char text[64];
    // Levels are linear. 1.0 is 0 dB, while 1e-7 would be -140 dB and is reported as minus
    // infinity instead of a number.
    TnTextPeak::peakText(1e-7, text, sizeof text);
    EXPECT_STREQ(text, "Peak: -Inf dB");
    TnTextPeak::peakText(1.0, text, sizeof text);
    EXPECT_STREQ(text, "Peak: 0.0 dB");
}

TEST_F(EditorTest, LabelsExpandVariablesAndAlign)
{
    // A known variable is replaced by its value, an unknown one by nothing, and a dollar sign
    // without a brace stays as it is. Alignment words ignore case and give 1 for centre and 2 for
    // right; an unknown word falls back to 0.
    std::unique_ptr<TnView> view(
        load("Init 200 100 1\n" + kResources +
             "AddControl 1 0 0 100 20 TnLabel Right \"v${PlugVer}\" font 0\n"
             "AddControl 1 0 0 100 20 TnLabel center \"$ plain\" font 0\n"
             "AddControl 1 0 0 100 20 TnLabel Xyz \"${Nope}x\" font 0\n"));
    ASSERT_NE(view, nullptr);
    auto* a = static_cast<TnLabel*>(view->control(0));
    auto* b = static_cast<TnLabel*>(view->control(1));
    auto* c = static_cast<TnLabel*>(view->control(2));
    EXPECT_STREQ(a->shownText(), "v1.2");
    EXPECT_EQ(a->alignment(), 2);
    EXPECT_STREQ(b->shownText(), "$ plain");
    EXPECT_EQ(b->alignment(), 1);
    EXPECT_STREQ(c->shownText(), "x");
    EXPECT_EQ(c->alignment(), 0);
}

// A control that becomes hidden is erased before the shown ones are drawn.
TEST_F(EditorTest, HiddenControlsAreErasedAndShownOnesDrawn)
{
    // The buttons overlap in columns 20 to 39. The pixel at x = 30 lies in both and the one at x =
    // 5 in button 1 alone. If button 1 were erased after button 2 had been drawn, x = 30 would
    // show the background 0x0A0A0A instead of button 2's colour.
    TnView* view = open("Init 100 60 2\nBackgroundCol 10 10 10\n" + kResources +
                        "AddControl 1 0 0 40 40 TnDefNoteBtn 3 red green blue glass\n"
                        "AddControl 2 20 0 40 40 TnDefNoteBtn 5 blue red green glass\n");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(pixel(30, 20), 0x0000C8u); // note C on: the on colour (blue) of button 1
    view->showPage(2);
    pump();
    EXPECT_EQ(pixel(5, 20), 0x0A0A0Au);  // button 1 erased
    EXPECT_EQ(pixel(30, 20), 0x00C800u); // button 2 on (green)
    EXPECT_EQ(pixel(30, 0), 0x0000C8u);  // its frame (blue)
    // Later paints erase nothing again: the hidden button does not wipe button 2.
    view->requestRepaint();
    pump();
    view->requestRepaint();
    pump();
    EXPECT_EQ(pixel(30, 20), 0x00C800u);
    // The drawn flag is cleared along with the erasing. It lets a later paint tell a control that
    // still has to be wiped from one that is already gone.
    EXPECT_FALSE(view->control(0)->isDrawn());
}

// ---- Note buttons, dialog, graph -------------------------------------------------------------

TEST_F(EditorTest, NoteButtonsToggleNotesAndFollowMidiInMidiMode)
{
    TnView* view = open("Init 200 100 1\n" + kResources +
                        "AddControl 1 0 0 20 20 TnHlNoteBtn 3 4 4 12 12 red green glass\n");
    ASSERT_NE(view, nullptr);
    auto* button = static_cast<TonrakNoteButton*>(view->control(0));
    EXPECT_TRUE(button->isLit());
    click(10, 10);
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kNote00 + 3), 0.0);
    EXPECT_FALSE(button->isLit());
    EXPECT_EQ(count(audioMasterBeginEdit), 1);
    EXPECT_EQ(count(audioMasterEndEdit), 1);
    EXPECT_EQ(count(audioMasterAutomate), 2);

    gCalls.clear();
    click(10, 10, MK_SHIFT); // the default (on), no host notification
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kNote00 + 3), 1.0);
    EXPECT_TRUE(gCalls.empty());

    // In MIDI mode the button shows the engine's held notes instead of its parameter. It therefore
    // goes dark here although the note parameter is still 1, and lights up once the engine
    // receives note 3.
    effect->setParamNormalised(TonrakEffect::kMidiMode, 1.0);
    EXPECT_EQ(view->cursorAt(10, 10), 0);
    EXPECT_FALSE(button->isLit());
    effect->engine().noteOn(3);
    EXPECT_TRUE(button->isLit());
    click(10, 10);
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kNote00 + 3), 1.0); // clicks ignored
}

TEST_F(EditorTest, ScaleRecognitionAndPatterns)
{
    struct Case
    {
        int key, scale;
        const char* flags; // from A
    };
    // Keys and flags both count semitones from A, so key 3 is C. C major's steps 0 2 4 5 7 9 11
    // become 3 5 7 8 10 12 14, and wrapping the last two at 12 gives 0 and 2. That sets flags 0 2
    // 3 5 7 8 10, the same pattern as A minor.
    const Case cases[] = {
        {0, 5, "101101011010"}, // A minor: A B C D E F G
        {3, 0, "101101011010"}, // C major: the same notes
        {3, 7, "100101010010"}, // C pentatonic: C D E G A
        {0, 9, "111111111111"}, // chromatic
        {0, 8, "100101010010"}, // A minor pentatonic = C pentatonic
    };
    for (const Case& c : cases)
    {
        bool flags[12];
        ScaleDialog::scaleFlags(c.key, c.scale, flags);
        std::string s;
        for (bool f : flags)
            s += f ? '1' : '0';
        EXPECT_EQ(s, c.flags) << c.key << " " << c.scale;
    }
    bool cMajor[12];
    ScaleDialog::scaleFlags(3, 0, cMajor);
    int key = -1, scale = -1;
    // These notes also match A minor (key 0, scale 5), so the flags alone are ambiguous, and
    // recognition has to settle on the major reading. Code that needs to tell the two apart must
    // remember the choice itself.
    ASSERT_TRUE(ScaleDialog::recognise(cMajor, key, scale));
    EXPECT_EQ(key, 3);
    EXPECT_EQ(scale, 0);
    bool irregular[12] = {true, true, false};
    key = scale = -1;
    EXPECT_FALSE(ScaleDialog::recognise(irregular, key, scale));
}

TEST_F(EditorTest, ScaleDialogSetsNotesThresholdAndLeavesMidiMode)
{
    TnView* view = open("Init 200 100 1\n" + kResources);
    ASSERT_NE(view, nullptr);
    effect->setParamNormalised(TonrakEffect::kMidiMode, 1.0);
    int shownKey = -1, shownScale = -1;
    // Opens the dialog once and plays the user. The hook notes which entries were preselected,
    // then selects the given key and scale, sets the box and presses Return. The preselection has
    // to be read first, because the selection calls overwrite it.
    auto choose = [&](int key, int scale, bool threshold)
    {
        headless::setModalHook(
            [=, &shownKey, &shownScale](HWND dialog)
            {
                shownKey =
                    int(SendDlgItemMessageA(dialog, ScaleDialog::kKeyList, CB_GETCURSEL, 0, 0));
                shownScale =
                    int(SendDlgItemMessageA(dialog, ScaleDialog::kScaleList, CB_GETCURSEL, 0, 0));
                SendDlgItemMessageA(dialog, ScaleDialog::kKeyList, CB_SETCURSEL, WPARAM(key), 0);
                SendDlgItemMessageA(dialog, ScaleDialog::kScaleList, CB_SETCURSEL, WPARAM(scale),
                                    0);
                SendDlgItemMessageA(dialog, ScaleDialog::kThresholdBox, BM_SETCHECK,
                                    threshold ? BST_CHECKED : BST_UNCHECKED, 0);
                headless::keyDown(VK_RETURN);
            });
        // The dialog is modal, so this returns once the hook's Return key has closed it. By then
        // the chosen values are applied and the shown entries are filled in.
        effect->runCommand(0);
    };
    choose(0, 5, true); // A minor
    EXPECT_EQ(shownKey, 0);
    EXPECT_EQ(shownScale, 0); // all notes on at first: A and Major
    const char* minor = "101101011010";
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(effect->getParamPlain(TonrakEffect::kNote00 + i), minor[i] == '1' ? 1.0 : 0.0);
    EXPECT_NEAR(effect->getParamPlain(TonrakEffect::kThreshold), 100.0, 1e-6);
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kMidiMode), 0.0);

    // Shown again as A minor, not as its relative major.
    effect->setParamPlain(TonrakEffect::kThreshold, 300.0);
    // The threshold was just moved to 300, a value that neither scale in this test would set.
    // Finding it unchanged afterwards shows that the unticked box left it alone, even though all
    // twelve notes were rewritten.
    choose(0, 9, false);
    EXPECT_EQ(shownKey, 0);
    EXPECT_EQ(shownScale, 5);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(effect->getParamPlain(TonrakEffect::kNote00 + i), 1.0);
    EXPECT_NEAR(effect->getParamPlain(TonrakEffect::kThreshold), 300.0, 1e-6); // box off

    // The same choice with the box ticked. The threshold depends on the scale: 100 for A minor
    // above, 50 for the chromatic scale.
    choose(0, 9, true);
    EXPECT_NEAR(effect->getParamPlain(TonrakEffect::kThreshold), 50.0, 1e-6);

    // Escape changes nothing.
    headless::setModalHook([](HWND) { headless::keyDown(VK_ESCAPE); });
    effect->setParamPlain(TonrakEffect::kNote00, 0.0);
    effect->runCommand(0);
    EXPECT_EQ(effect->getParamPlain(TonrakEffect::kNote00), 0.0);
}

TEST_F(EditorTest, PitchGraphDrawsLanesAndDetectedPitch)
{
    TnView* view =
        open("Init 160 120 1\nBackgroundCol 0 0 0\n"
             "AddResource clear RGBAColour 0 0 0 0\n"
             "AddResource lane RGBColour 0 0 255\n"
             "AddResource edge RGBColour 0 255 0\n"
             "AddResource detected RGBColour 255 0 0\n"
             "AddResource corrected RGBColour 255 255 0\n"
             "AddControl 1 0 0 160 120 TonrakGraph clear lane edge detected corrected\n");
    ASSERT_NE(view, nullptr);
    // The engine's pitch history is on while an editor with a graph is open, and the dispatcher
    // test checks that it is off again after closing. Audio processed before the editor opens
    // would leave no trace for the graph to draw.
    EXPECT_TRUE(effect->engine().historyEnabled());
    // C major, and a voice near E (a pitch class of 7) for two seconds.
    bool cMajor[12];
    ScaleDialog::scaleFlags(3, 0, cMajor);
    for (int i = 0; i < 12; ++i)
        effect->setParamPlain(TonrakEffect::kNote00 + i, cMajor[i] ? 1.0 : 0.0);
    const double rate = effect->getSampleRate();
    // 7.2 semitones above A, one octave down: 220 * 2^0.6 is about 333.5 Hz, 20 cents sharp of E.
    // The detected and the corrected pitch therefore differ slightly but belong to the same lane.
    const double f = 440.0 * std::pow(2.0, 7.2 / 12.0) / 2.0;
    std::vector<float> in(512), left(512), right(512);
    // Processes two seconds in blocks of 512 samples, rounded down to whole blocks. The sine is
    // computed from the running sample number, so its phase continues across block borders and the
    // detector sees one steady tone.
    for (int block = 0; block < int(2 * rate / 512); ++block)
    {
        for (int i = 0; i < 512; ++i)
            in[size_t(i)] =
                float(0.5 * std::sin(2 * std::numbers::pi * f * (block * 512 + i) / rate));
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(inputs, outputs, 512);
    }
    ASSERT_GT(effect->engine().history().pointsWritten(), 10);
    view->invalidateAll();
    pump();
    platform::Image shot = platform::screenshot(editor->editorWindow()->handle());
    // Exact colour matches work because the skin uses opaque primary colours and a fully
    // transparent ground, so nothing is blended into an in-between shade.
    int lane = 0, edge = 0, red = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const uint32_t p = shot.pixels[size_t(y) * shot.width + x] & 0xFFFFFF;
            lane += p == 0x0000FF;
            edge += p == 0x00FF00;
            red += p == 0xFF0000;
        }
    EXPECT_GT(lane, 1000);
    EXPECT_GE(edge, 160 * 7); // a boundary line per lane edge
    EXPECT_GT(red, 50);
    // The trace of E sits in E's lane: rows around (H - 1) - (7 - 2.5) / 12 H.
    const int row = TonrakGraph::rowOf(7.2, 120);
    // At 7.2 the row is 119 - 4.7 / 12 * 120 = 72. A trace corrected to 7.0 would lie two rows
    // lower, at 74. The search allows three rows either way and accepts both trace colours, so it
    // does not matter which trace lies on top in this column.
    bool found = false;
    for (int dy = -3; dy <= 3 && !found; ++dy)
        found = (shot.pixels[size_t(row + dy) * shot.width + 150] & 0xFFFFFF) == 0xFF0000 ||
                (shot.pixels[size_t(row + dy) * shot.width + 150] & 0xFFFFFF) == 0xFFFF00;
    EXPECT_TRUE(found);
    EXPECT_EQ(TonrakGraph::rowOf(3.0, 120), tnRound(119 - 0.5 / 12 * 120)); // C at the bottom
    // A negative pitch class means that there is no pitch, and it maps to -1, which is not a row.
    // Callers have to check for it before drawing.
    EXPECT_EQ(TonrakGraph::rowOf(-1.0, 120), -1);
}

// B sits at the top of the graph and C at the bottom: a voice stepping from B up to C draws
// short stubs at both edges in the column of the step, never a line across the graph.
TEST_F(EditorTest, PitchGraphWrapsFromBToCWithStubsAtBothEdges)
{
    TnView* view =
        open("Init 160 120 1\nBackgroundCol 0 0 0\n"
             "AddResource clear RGBAColour 0 0 0 0\n"
             "AddResource lane RGBColour 0 0 255\n"
             "AddResource edge RGBColour 0 255 0\n"
             "AddResource detected RGBColour 255 0 0\n"
             "AddResource corrected RGBColour 255 255 0\n"
             "AddControl 1 0 0 160 120 TonrakGraph clear lane edge detected corrected\n");
    ASSERT_NE(view, nullptr);
    const double rate = effect->getSampleRate();
    std::vector<float> in(512), left(512), right(512);
    // The phase is accumulated sample by sample because the frequency changes halfway. Computing
    // it from the sample number would make the waveform jump at the change and could disturb the
    // detection there.
    double phase = 0.0;
    for (int block = 0; block < int(2 * rate / 512); ++block)
    {
        const double semis = block * 512 < rate ? 2.0 : 3.0; // B for a second, then C
        const double f = 440.0 * std::pow(2.0, semis / 12.0) / 2.0;
        for (int i = 0; i < 512; ++i)
        {
            in[size_t(i)] = float(0.5 * std::sin(phase));
            phase += 2 * std::numbers::pi * f / rate;
        }
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(inputs, outputs, 512);
    }
    view->invalidateAll();
    pump();
    platform::Image shot = platform::screenshot(editor->editorWindow()->handle());
    // B is 2, which lies below the graph's lower bound of 2.5, so it wraps to 14: 119 - 11.5 / 12
    // * 120 = 4. C is 3 and gives 119 - 0.5 / 12 * 120 = 114. One semitone in pitch is thus 110
    // rows apart on the graph.
    ASSERT_EQ(TonrakGraph::rowOf(2.0, 120), 4);   // B
    ASSERT_EQ(TonrakGraph::rowOf(3.0, 120), 114); // C
    auto trace = [&](int x, int y)
    {
        const uint32_t p = shot.pixels[size_t(y) * shot.width + x] & 0xFFFFFF;
        return p == 0xFF0000 || p == 0xFFFF00;
    };
    int stubColumns = 0, traceColumns = 0;
    for (int x = 0; x < 160; ++x)
    {
        bool any = false;
        for (int y = 0; y < 120; ++y)
            any = any || trace(x, y);
        traceColumns += any;
        // A stub column has trace pixels in the top and the bottom row at once. The steady notes
        // lie at rows 4 and 114, so it takes the wrapped step to reach both edges in the same
        // column.
        stubColumns += trace(x, 0) && trace(x, 119);
        // The middle rows stay clear of both notes and of the stubs, so a trace pixel here would
        // belong to a line joining row 4 with row 114.
        for (int y = 30; y < 90; ++y)
            ASSERT_FALSE(trace(x, y)) << "a trace across the middle at " << x << "," << y;
    }
    // Without this lower limit, an empty graph would pass the check of the middle rows.
    EXPECT_GT(traceColumns, 40); // both notes were drawn
    EXPECT_GE(stubColumns, 1);
}

// ---- Refresh and the editor as a host sees it -------------------------------------------------

TEST_F(EditorTest, RefreshIsThrottledAndAllocatesNothing)
{
    TnView* view = open("Init 100 50 1\nRefreshThrottleMs 200\n");
    ASSERT_NE(view, nullptr);
    // This first call stays outside the counted block, so one-time work in it is not held against
    // the hundred repeated calls, which may allocate nothing.
    editor->refresh();
    {
        vorn::testing::AllocationCounter counter;
        for (int i = 0; i < 100; ++i)
            editor->refresh();
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_TRUE(editor->refreshPending());
    editor->idle(); // still inside the throttle
    EXPECT_TRUE(editor->refreshPending());
    // 220 ms is longer than the 200 ms throttle set in the skin. The waiting refresh does not run
    // on its own; it takes the next idle call after the interval to carry it out and clear the
    // pending state.
    std::this_thread::sleep_for(std::chrono::milliseconds(220));
    editor->idle();
    EXPECT_FALSE(editor->refreshPending());

    std::unique_ptr<TnView> fast(load("Init 100 50 1\nRefreshThrottleMs 0\n"));
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(fast->refreshThrottle(), 0);
}

TEST_F(EditorTest, BuiltInEditorThroughTheDispatcher)
{
    ASSERT_TRUE(attachTonrakEditor(effect.get()));
    AEffect* a = effect->getAeffect();
    EXPECT_TRUE(a->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(a->dispatcher(a, effEditGetRect, 0, 0, &rect, 0.0f), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 550);
    EXPECT_EQ(rect->bottom - rect->top, 437);
    ASSERT_EQ(a->dispatcher(a, effEditOpen, 0, 0, foreignHost(), 0.0f), 1);
    // The effect's own editor is stored in the fixture so that TearDown closes it if an assertion
    // below ends the test early.
    editor = static_cast<TnEditor*>(effect->getEditor());
    a->dispatcher(a, effEditIdle, 0, 0, nullptr, 0.0f);
    pump();
    TnView* view = editor->view();
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(view->controls().count(), 48);
    platform::Image shot = platform::screenshot(editor->editorWindow()->handle());
    EXPECT_EQ(shot.width, 550);
    EXPECT_EQ(shot.height, 437);
    EXPECT_TRUE(writePng("tonrak_editor.png", shot));

    // The picture names the controls: light text on the dark ground in the label box above a
    // dial (64 x 14 from 12 left of it and 15 above), beside a note button and on the page
    // selectors; the two dials that both show "0 cents" carry different names.
    auto bright = [&](int x0, int y0, int w, int h)
    {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
            {
                // Judging by the darkest of the three channels counts white and light grey text
                // but not strong colours: pure red has two channels at 0 and is left out. The
                // counts come from the screenshot taken above, so later clicks do not affect them.
                const uint32_t p = shot.pixels[size_t(y) * shot.width + x];
                n += std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) >= 140;
            }
        return n;
    };
    EXPECT_GT(bright(290 - 12, 90 - 15, 64, 14), 20); // "Min Freq"
    EXPECT_GT(bright(199, 33, 30, 14), 5);            // "B" beside the top note button
    EXPECT_GT(bright(83, 406, 64, 16), 10);           // "Info"
    EXPECT_EQ(bright(242, 75, 14, 14), 0);            // the ground between them stays dark
    // Compares the label boxes above two dials pixel by pixel, 64 x 14 each, starting at x = 273
    // and x = 338. The boxes do not overlap, and identical labels on the same ground would give
    // hardly any differing pixels.
    int differing = 0;
    for (int y = 350 - 15; y < 350 - 1; ++y)
        for (int x = 0; x < 64; ++x)
            differing += shot.pixels[size_t(y) * shot.width + 285 - 12 + x] !=
                         shot.pixels[size_t(y) * shot.width + 350 - 12 + x];
    EXPECT_GT(differing, 20); // "Pitch Bend" and "Vibrato"

    // The scale button shows only while MIDI mode is off; program 5 turns it on.
    auto* command = static_cast<TnInputCheck*>(view->control(3));
    EXPECT_TRUE(view->isShown(*command));
    // The dispatcher counts programs from 0, so 4 selects the fifth. The button's visibility is
    // checked right afterwards without a repaint, because isShown() evaluates the condition on
    // each call.
    a->dispatcher(a, effSetProgram, 0, 4, nullptr, 0.0f);
    EXPECT_FALSE(view->isShown(*command));

    click(100, 412); // the second page selector
    EXPECT_EQ(view->currentPage(), 2);
    pump();
    EXPECT_TRUE(writePng("tonrak_editor_page2.png",
                         platform::screenshot(editor->editorWindow()->handle())));
    a->dispatcher(a, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_FALSE(effect->engine().historyEnabled());
    // The host call above has already closed the editor. Clearing the pointer keeps TearDown from
    // closing it a second time.
    editor = nullptr;
}

TEST_F(EditorTest, SkinFileBesideTheModuleReplacesTheEmbeddedOne)
{
    // The process number in the name keeps test runs going on at the same time out of each other's
    // directory. The trailing slash is needed because the file name is simply appended.
    const std::string dir = testing::TempDir() + "tonrak_skin_" + std::to_string(getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    FILE* f = std::fopen((dir + "TonrakSkin.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("Init 120 80 1\n", f);
    std::fclose(f);
    std::unique_ptr<TnView> fromFile(loadTonrakSkin(effect.get(), dir.c_str()));
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->viewWidth(), 120);
    f = std::fopen((dir + "TonrakSkin.txt").c_str(), "w");
    std::fputs("# no size\n", f);
    std::fclose(f);
    // The file is still there but has no Init line, so it yields no view. The loader then has to
    // fall back to the embedded skin, recognised by its width of 550, instead of returning NULL.
    std::unique_ptr<TnView> fallback(loadTonrakSkin(effect.get(), dir.c_str()));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->viewWidth(), 550);
    std::system(("rm -rf " + dir).c_str());
}

// Tonrak.so as a host loads it: editor flag, size, open with a parent, idle and close.
TEST(TonrakEditorHostTest, EditorOpensAndClosesThroughTheLibrary)
{
    // Set before the library is loaded, so that the value is in place whenever its window layer
    // looks at it. This test does without the fixture and reaches the plug-in through host calls
    // alone.
    setenv("DISPLAY", "", 1); // the library's window layer runs headless
    std::string error;
    auto plugin = vorn::host::Plugin::load(TONRAK_PATH, {}, &error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_TRUE(plugin->effect()->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right, 550);
    EXPECT_EQ(rect->bottom, 437);
    // The second round shows that closing leaves the plug-in in a state from which it can be
    // opened again, as happens when a user closes and reopens the editor window in a host.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(
            plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x4400001))), 1);
        for (int i = 0; i < 3; ++i)
            plugin->dispatch(effEditIdle);
        plugin->dispatch(effEditClose);
    }
}

} // namespace
