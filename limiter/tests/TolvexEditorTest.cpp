// Tolvex's editor opened through the host harness's dispatcher on the headless window back end:
// pictures of the window tree, meters from processed audio, mouse gestures as automation.
#include "limiter/TolvexEditor.h"
#include "limiter/CDraw.h"
#include "limiter/Tolvex.h"
#include "platform/vst2/PluginEntry.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/win32/Win32Platform.h"
#include "tools/host/Plugin.h"
#include "tools/host/ProcessBlock.h"
#include "tools/testing/AllocationCounter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using vorn::host::HostCall;
using vorn::host::HostConfig;
using vorn::host::Plugin;
namespace w = vorn::win32;

namespace
{

AudioEffect* makeTolvex(audioMasterCallback host)
{
    return new Tolvex(host);
}

AEffect* tolvexEntry(audioMasterCallback host)
{
    return vorn::vst2::pluginEntry(host, makeTolvex);
}

// A stand-in for the host's window: any id that is not one of our windows.
void* const kHostWindow = reinterpret_cast<void*>(std::uintptr_t(0x5a17));

constexpr std::uint32_t kLevelColour = 0xDE8602;     // (222, 134, 2)
constexpr std::uint32_t kReductionColour = 0xDD5800; // (221, 88, 0)

std::uint32_t rgbAt(const w::platform::Image& image, int x, int y)
{
    return image.pixels[std::size_t(y) * image.width + x] & 0xFFFFFF;
}

// Pixels of a colour in a row from x = 35 on, without a gap.
int barLength(const w::platform::Image& image, int row, std::uint32_t colour = kLevelColour)
{
    int n = 0;
    while (35 + n < image.width && rgbAt(image, 35 + n, row) == colour)
        ++n;
    return n;
}

int reductionHeight(const w::platform::Image& image)
{
    int n = 0;
    while (30 + n < image.height && rgbAt(image, 306, 30 + n) == kReductionColour)
        ++n;
    return n;
}

// Left edge of a fader's handle: its dark centre mark sits 9 pixels in.
int handleLeft(const w::platform::Image& image, int faderTop)
{
    for (int x = 26; x < 268; ++x)
        if (rgbAt(image, x, faderTop + 9) == 0x1E1E22)
            return x - 9;
    return -1;
}

bool writePng(const w::platform::Image& image, const std::string& path)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> opaque(image.pixels);
    for (auto& p : opaque)
        p |= 0xFF000000u;
    return png_image_write_to_file(&png, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}

class TolvexEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w::platform::selectBackend(w::platform::BackendKind::Headless);
        ASSERT_EQ(w::platform::currentBackend(), w::platform::BackendKind::Headless);
        std::string error;
        plugin = Plugin::fromEntry(tolvexEntry, HostConfig{}, &error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->resume();
    }

    void TearDown() override
    {
        plugin.reset();
        w::platform::processMessages();
    }

    Tolvex* effect() const { return static_cast<Tolvex*>(plugin->effect()->object); }
    TolvexEditor* editor() const { return static_cast<TolvexEditor*>(effect()->getEditor()); }
    w::HWND window() const { return editor()->getFrame()->getSystemWindow(); }

    void open()
    {
        ASSERT_EQ(plugin->openEditor(kHostWindow), 1);
        ASSERT_NE(editor()->getFrame(), nullptr);
        plugin->idleEditor();
    }

    w::platform::Image shot()
    {
        plugin->idleEditor();
        return w::platform::screenshot(window());
    }

    // Constant input per channel; DC gives exact peaks.
    void process(float left, float right, int frames)
    {
        std::vector<float> inL(static_cast<std::size_t>(frames), left);
        std::vector<float> inR(static_cast<std::size_t>(frames), right);
        std::vector<float> outL(static_cast<std::size_t>(frames)), outR(outL);
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        vorn::host::processBlock(plugin->effect(), in, out, frames);
    }

    // Enough engine blocks (N = 60 at 48 kHz) to bring the countdown below 50.
    void processUntilMetersDue(float left, float right)
    {
        for (int i = 0; i < 400 && effect()->meterCountdownValue() >= 50; ++i)
            process(left, right, 60);
        ASSERT_LT(effect()->meterCountdownValue(), 50);
    }

    // Drags with the left button from one point to another in a few steps.
    void drag(int x0, int y0, int x1, int y1)
    {
        w::headless::mouseMove(x0, y0);
        w::headless::mouseDown(x0, y0);
        plugin->idleEditor();
        for (int step = 1; step <= 4; ++step)
        {
            w::headless::mouseMove(x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4,
                                   w::MK_LBUTTON);
            plugin->idleEditor();
        }
        w::headless::mouseUp(x1, y1);
        plugin->idleEditor();
    }

    void click(int x, int y)
    {
        w::headless::mouseMove(x, y);
        w::headless::mouseDown(x, y);
        w::headless::mouseUp(x, y);
        plugin->idleEditor();
    }

    // The recorded gesture calls for one parameter: "b" begin, "a" automate, "e" end.
    std::string gesture(VstInt32 index) const
    {
        std::string s;
        for (const HostCall& c : plugin->calls())
        {
            if (c.index != index)
                continue;
            if (c.opcode == audioMasterBeginEdit)
                s += 'b';
            else if (c.opcode == audioMasterAutomate)
                s += s.empty() || s.back() != 'a' ? "a" : "";
            else if (c.opcode == audioMasterEndEdit)
                s += 'e';
        }
        return s;
    }

    std::unique_ptr<Plugin> plugin;
};

TEST_F(TolvexEditorTest, HostSeesTheEditorAndItsRectangle)
{
    EXPECT_NE(plugin->effect()->flags & effFlagsHasEditor, 0);
    ERect rect{};
    ASSERT_TRUE(plugin->editorRect(&rect));
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 215);
    EXPECT_EQ(rect.right, 340);

    EXPECT_FALSE(effect()->isEditorOpen());
    open();
    EXPECT_TRUE(effect()->isEditorOpen());
    const w::HWND frameWindow = window();
    EXPECT_EQ(w::GetParent(frameWindow), static_cast<w::HWND>(kHostWindow));
    w::platform::Image image = shot();
    ASSERT_EQ(image.width, 340);
    ASSERT_EQ(image.height, 215);
    // Outside every view and bar, the window shows the background picture.
    CBitmap background(128);
    ASSERT_TRUE(background.isLoaded());
    for (auto [x, y] : {std::pair{5, 100}, std::pair{330, 10}, std::pair{290, 120}})
        EXPECT_EQ(rgbAt(image, x, y), background.pixel(x, y) & 0xFFFFFF) << x << "," << y;

    plugin->closeEditor();
    EXPECT_FALSE(effect()->isEditorOpen());
    EXPECT_EQ(editor()->getFrame(), nullptr);
    EXPECT_FALSE(w::IsWindow(frameWindow));
}

// Written for looking at: the editor with audio at two levels and a threshold of -6 dB.
TEST_F(TolvexEditorTest, ScreenshotForInspection)
{
    plugin->setParameter(0, 0.8f);
    open();
    processUntilMetersDue(0.9f, 0.3f);
    w::platform::Image image = shot();
    EXPECT_TRUE(writePng(image, "tolvex_editor.png"));
}

TEST_F(TolvexEditorTest, WithoutAudioTheMetersAreNeverTaken)
{
    open();
    for (int i = 0; i < 20; ++i)
        plugin->idleEditor();
    EXPECT_EQ(effect()->meterCountdownValue(), 75);
    w::platform::Image image = shot();
    // Peaks of 2^-10 (about -60 dBFS) and the view's first gain value 1.0 (far below any
    // envelope): one pixel each.
    for (int row : {30, 40, 170, 180})
        EXPECT_EQ(barLength(image, row), 1) << row;
    EXPECT_EQ(reductionHeight(image), 1);
}

struct MeterCase
{
    float thresh;      // normalised
    float left, right; // DC input
    int inL, inR;      // input bar pixels
    int outL, outR;    // output bar pixels
    int reduction;     // gain-reduction bar pixels
};

class TolvexEditorMeterTest : public TolvexEditorTest,
                              public ::testing::WithParamInterface<MeterCase>
{
};

// Bars: 7.35 pixels per dB from 2 at -30 dBFS to 222 at 0 dBFS. Without limiting the output
// follows the input; at full scale and a threshold of -6 dB the reduction bar shows 6 dB
// (t = 60 tenths: 62 pixels) while the output sits at the ceiling.
INSTANTIATE_TEST_SUITE_P(Levels, TolvexEditorMeterTest,
                         ::testing::Values(MeterCase{1.0f, 0.5f, 0.1f, 178, 75, 178, 75, 2},
                                           MeterCase{1.0f, 1.0f, 1.0f, 222, 222, 222, 222, 2},
                                           MeterCase{0.8f, 1.0f, 1.0f, 222, 222, 222, 222, 62}));

TEST_P(TolvexEditorMeterTest, BarsFollowTheEffectsMeterValues)
{
    const MeterCase& c = GetParam();
    plugin->setParameter(0, c.thresh);
    open();
    // Let the envelope settle, then take one hand-off.
    for (int i = 0; i < 3; ++i)
    {
        processUntilMetersDue(c.left, c.right);
        plugin->idleEditor();
    }
    processUntilMetersDue(c.left, c.right);
    const std::uint16_t before = effect()->meterCountdownValue();
    plugin->idleEditor();
    EXPECT_EQ(effect()->meterCountdownValue(), before + 75);
    EXPECT_EQ(effect()->inputPeak(0), 1.0f / 1024.0f);
    EXPECT_EQ(effect()->inputPeak(1), 1.0f / 1024.0f);

    // The CDraw was drawn once by the idle above; look at that picture.
    w::platform::Image image = w::platform::screenshot(window());
    EXPECT_EQ(barLength(image, 29), c.inL);
    EXPECT_EQ(barLength(image, 36), c.inL);
    EXPECT_EQ(barLength(image, 37), c.inR);
    EXPECT_EQ(barLength(image, 44), c.inR);
    EXPECT_EQ(barLength(image, 167), c.outL);
    EXPECT_EQ(barLength(image, 182), c.outR);
    EXPECT_EQ(reductionHeight(image), c.reduction);
    // Nothing outside the bars' rows.
    EXPECT_NE(rgbAt(image, 100, 28), kLevelColour);
    EXPECT_NE(rgbAt(image, 100, 45), kLevelColour);
}

// After a loud hand-off and then silence, the held bar falls 12 pixels per drawing.
TEST_F(TolvexEditorTest, PeakHoldFallsTwelvePixelsPerDrawing)
{
    open();
    processUntilMetersDue(1.0f, 1.0f);
    plugin->idleEditor();
    EXPECT_EQ(barLength(w::platform::screenshot(window()), 30), 222);
    for (int drawing = 1; drawing <= 3; ++drawing)
    {
        processUntilMetersDue(0.0f, 0.0f);
        plugin->idleEditor();
        EXPECT_EQ(barLength(w::platform::screenshot(window()), 30), 222 - 12 * drawing);
    }
}

TEST_F(TolvexEditorTest, FadersAndDisplaysFollowTheParameters)
{
    open();
    for (float v : {1.0f, 0.0f, 0.25f, 0.6667f})
    {
        plugin->setParameter(0, v);
        plugin->setParameter(1, 1.0f - v);
        w::platform::Image image = shot();
        // The handle travels 223 pixels (fader width 242 minus the handle's 19).
        EXPECT_EQ(handleLeft(image, 71), 26 + int(std::lround(v * 223))) << v;
        EXPECT_EQ(handleLeft(image, 128), 26 + int(std::lround((1.0f - v) * 223))) << v;
        for (int i = 0; i < 2; ++i)
        {
            char text[CParamDisplay::kTextSize];
            editor()->valueDisplay(i)->getDisplayText(text);
            EXPECT_EQ(std::string(text), plugin->paramDisplay(i)) << i;
        }
    }
    // The display boxes are drawn, with text in the font colour's shades.
    plugin->setParameter(0, 0.0f);
    w::platform::Image a = shot();
    plugin->setParameter(0, 1.0f);
    w::platform::Image b = shot();
    int textPixels = 0, changed = 0;
    for (int y = 100; y < 110; ++y)
        for (int x = 71; x < 97; ++x)
        {
            textPixels += rgbAt(a, x, y) != 0x1E1E1E;
            changed += rgbAt(a, x, y) != rgbAt(b, x, y);
        }
    EXPECT_EQ(rgbAt(a, 70, 99), 0x1E1E1Eu); // frame colour
    EXPECT_GT(textPixels, 10);              // "-30.0"
    EXPECT_GT(changed, 10);                 // "0.0"
}

TEST_F(TolvexEditorTest, SwitchesFollowTheParameters)
{
    open();
    CBitmap link(131);
    ASSERT_TRUE(link.isLoaded());
    auto shows = [&](const w::platform::Image& image, int state)
    {
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 30; ++x)
                if (rgbAt(image, 123 + x, 99 + y) != (link.pixel(x, y + 14 * state) & 0xFFFFFF))
                    return false;
        return true;
    };
    EXPECT_TRUE(shows(shot(), 0));
    plugin->setParameter(2, 0.7f);
    EXPECT_TRUE(shows(shot(), 1));
    plugin->setParameter(2, 0.2f);
    EXPECT_TRUE(shows(shot(), 0));
}

TEST_F(TolvexEditorTest, DraggingAFaderAutomatesItsParameterInOneGesture)
{
    open();
    plugin->clearCalls();
    // Take the Thresh handle (left 249 at 1.0) at its middle and move it 112 pixels left.
    drag(258, 79, 146, 79);
    EXPECT_NEAR(plugin->getParameter(0), 111.0f / 223.0f, 1e-5f);
    EXPECT_EQ(gesture(0), "bae");
    EXPECT_EQ(plugin->paramDisplay(0), "-15.1");
    EXPECT_EQ(handleLeft(shot(), 71), 26 + 111);
    // The Output fader was not touched.
    EXPECT_EQ(plugin->getParameter(1), 1.0f);
    EXPECT_EQ(gesture(1), "");

    // Ctrl+click: the default value 1.0.
    plugin->clearCalls();
    w::headless::mouseDown(100, 79, false, w::MK_CONTROL);
    w::headless::mouseUp(100, 79);
    plugin->idleEditor();
    EXPECT_EQ(plugin->getParameter(0), 1.0f);
    EXPECT_EQ(gesture(0), "bae");
}

TEST_F(TolvexEditorTest, LinkedFadersMoveTogether)
{
    plugin->setParameter(2, 1.0f);
    plugin->setParameter(1, 0.9f);
    open();
    plugin->clearCalls();
    // Thresh from 1.0 down by 0.5: Output follows to 0.4.
    const int d = int(std::lround(0.5 * 223));
    drag(258, 79, 258 - d, 79);
    const float thresh = plugin->getParameter(0);
    EXPECT_NEAR(thresh, 1.0f - float(d) / 223.0f, 1e-5f);
    EXPECT_NEAR(plugin->getParameter(1), thresh - 0.1f, 1e-5f);
    EXPECT_EQ(gesture(0), "bae");
    EXPECT_NE(gesture(1).find('a'), std::string::npos);
    w::platform::Image image = shot();
    EXPECT_EQ(handleLeft(image, 128), 26 + int(std::lround(plugin->getParameter(1) * 223)));
}

TEST_F(TolvexEditorTest, ClickingASwitchTogglesItsParameter)
{
    open();
    plugin->clearCalls();
    click(170, 105); // ISP Detection
    EXPECT_EQ(plugin->getParameter(3), 1.0f);
    EXPECT_EQ(gesture(3), "bae");
    EXPECT_EQ(plugin->latency(), 66);
    click(170, 105);
    EXPECT_EQ(plugin->getParameter(3), 0.0f);
    EXPECT_EQ(plugin->latency(), 60);
    click(130, 105); // Fader Link
    EXPECT_EQ(plugin->getParameter(2), 1.0f);
}

TEST_F(TolvexEditorTest, CreditsOpenOnAClickAndCloseOnTheNext)
{
    open();
    CBitmap credits(129);
    ASSERT_TRUE(credits.isLoaded());
    plugin->clearCalls();
    click(135, 190);
    w::platform::Image image = shot();
    int differing = 0;
    for (int y = 0; y < 215; ++y)
        for (int x = 0; x < 340; ++x)
            differing += rgbAt(image, x, y) != (credits.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
    // While shown, a click on a fader only closes the picture.
    click(100, 79);
    EXPECT_EQ(plugin->getParameter(0), 1.0f);
    EXPECT_EQ(plugin->countCalls(audioMasterAutomate), 0u);
    EXPECT_EQ(plugin->countCalls(audioMasterBeginEdit), 0u);
    CBitmap background(128);
    EXPECT_EQ(rgbAt(shot(), 5, 100), background.pixel(5, 100) & 0xFFFFFF);
    // Outside the click area nothing opens.
    click(125, 195);
    EXPECT_EQ(rgbAt(shot(), 5, 100), background.pixel(5, 100) & 0xFFFFFF);
}

TEST_F(TolvexEditorTest, ParameterChangesWhileClosedReachTheNextOpening)
{
    open();
    plugin->closeEditor();
    plugin->setParameter(0, 0.25f); // nothing in the editor changes, nothing breaks
    plugin->setParameter(3, 1.0f);
    EXPECT_EQ(editor()->getFrame(), nullptr);
    open();
    w::platform::Image image = shot();
    EXPECT_EQ(handleLeft(image, 71), 26 + int(std::lround(0.25 * 223)));
    EXPECT_EQ(editor()->meterView()->thresholdOffset, 225);
}

// A host that automates from another thread (possibly its audio thread): the editor only takes
// note, without allocating, and the controls follow on the next idle.
TEST_F(TolvexEditorTest, ParameterFromAnotherThreadArrivesOnIdle)
{
    open();
    std::size_t allocations = 1;
    std::thread automation(
        [this, &allocations]
        {
            vorn::testing::AllocationCounter counter;
            plugin->effect()->setParameter(plugin->effect(), 0, 0.0f);
            allocations = counter.count();
        });
    automation.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(handleLeft(w::platform::screenshot(window()), 71), 26 + 223); // not yet
    EXPECT_EQ(handleLeft(shot(), 71), 26);
}

// Closing the effect with the editor open closes the window first.
TEST_F(TolvexEditorTest, EffectClosedWithTheEditorOpen)
{
    open();
    const w::HWND frameWindow = window();
    plugin.reset();
    EXPECT_FALSE(w::IsWindow(frameWindow));
}

} // namespace
