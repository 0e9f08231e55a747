// The GUI kit without a plug-in: PNG loading (good and bad data), alpha drawing, and the frame's
// mouse routing and edit gestures on the headless window back end.
#include "platform/vstgui/AEffGUIEditor.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CHorizontalSlider.h"
#include "platform/vstgui/COnOffButton.h"
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

namespace w = vorn::win32;

namespace
{

// A PNG made by libpng itself.
std::vector<unsigned char> makePng(int width, int height, const std::vector<std::uint32_t>& argb)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_get_memory_size(image, size, 0, argb.data(), 0, nullptr);
    std::vector<unsigned char> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, argb.data(), 0, nullptr));
    out.resize(size);
    return out;
}

TEST(CBitmapTest, LoadsResourcesByIdAndDrawsWithAlpha)
{
    const std::vector<std::uint32_t> pixels = {0xFFFF0000u, 0x80FFFFFFu, 0x00123456u, 0xFF0000FFu};
    const std::vector<unsigned char> png = makePng(2, 2, pixels);
    const CBitmapResource table[] = {{7, png.data(), png.size()}};
    setBitmapResources(table, 1);

    CBitmap* bitmap = new CBitmap(7);
    ASSERT_TRUE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getWidth(), 2);
    EXPECT_EQ(bitmap->getHeight(), 2);
    EXPECT_EQ(bitmap->pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(bitmap->pixel(1, 1), 0xFF0000FFu);

    CDrawContext context(4, 4);
    ASSERT_TRUE(context.isValid());
    context.setFillColor(CColor{0, 0, 0, 255});
    context.drawRect(CRect(0, 0, 4, 4), kDrawFilled);
    // Drawn at (1, 1): opaque copies, half alpha blends over black, zero alpha leaves black.
    bitmap->draw(&context, CRect(1, 1, 3, 3));
    EXPECT_EQ(context.row(1)[1], 0xFFFF0000u);
    EXPECT_EQ(context.row(1)[2], 0xFF808080u);
    EXPECT_EQ(context.row(2)[1], 0xFF000000u);
    EXPECT_EQ(context.row(2)[2], 0xFF0000FFu);
    EXPECT_EQ(context.row(0)[0], 0xFF000000u);
    // From an offset: the lower row only; outside the context nothing is written.
    bitmap->draw(&context, CRect(3, 3, 6, 6), CPoint(1, 1));
    EXPECT_EQ(context.row(3)[3], 0xFF0000FFu);

    bitmap->remember();
    EXPECT_EQ(bitmap->getNbReference(), 2);
    bitmap->forget();
    bitmap->forget(); // deleted here (ASan would see a leak otherwise)

    CBitmap missing(8);
    EXPECT_FALSE(missing.isLoaded());
    setBitmapResources(nullptr, 0);
}

struct BadPng
{
    const char* name;
    std::vector<unsigned char> bytes;
};

std::vector<BadPng> badPngs()
{
    const std::vector<unsigned char> good = makePng(3, 3, std::vector<std::uint32_t>(9, ~0u));
    std::vector<BadPng> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"garbage", std::vector<unsigned char>(64, 0x5a)});
    cases.push_back({"signature only", std::vector<unsigned char>(good.begin(), good.begin() + 8)});
    cases.push_back({"truncated data",
                     std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)});
    std::vector<unsigned char> corrupt = good;
    if (corrupt.size() > 40)
        corrupt[corrupt.size() - 20] ^= 0xFF; // inside the image data: bad CRC or inflate error
    cases.push_back({"corrupt data", corrupt});
    // A valid picture beyond the kit's size limit.
    const std::vector<unsigned char> huge =
        makePng(5000, 1, std::vector<std::uint32_t>(5000, 0xFF000000u));
    cases.push_back({"too wide", huge});
    return cases;
}

TEST(CBitmapTest, BadPngGivesAnEmptyBitmapThatDrawsNothing)
{
    CDrawContext context(8, 8);
    for (const BadPng& c : badPngs())
    {
        CBitmap bitmap(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(bitmap.isLoaded()) << c.name;
        EXPECT_EQ(bitmap.getWidth(), 0) << c.name;
        bitmap.draw(&context, CRect(0, 0, 8, 8));
        EXPECT_EQ(context.row(4)[4], 0xFF000000u) << c.name;
    }
}

// An editor that records the gestures its controls start.
class RecordingEditor : public AEffGUIEditor, public CControlListener
{
public:
    RecordingEditor() : AEffGUIEditor(nullptr) {}
    void beginEdit(VstInt32 index) override { record('b', index); }
    void endEdit(VstInt32 index) override { record('e', index); }
    void valueChanged(CControl* control) override
    {
        record('v', control->getTag());
        values.push_back(control->getValue());
    }
    void record(char what, long tag)
    {
        log.push_back(what);
        log.append(std::to_string(tag));
    }
    void setFrame(CFrame* f) { frame = f; }

    std::string log;
    std::vector<float> values;
};

class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w::platform::selectBackend(w::platform::BackendKind::Headless);
        std::vector<std::uint32_t> handlePixels(10 * 6, 0xFF808080u);
        handlePng = makePng(10, 6, handlePixels);
        std::vector<std::uint32_t> switchPixels(8 * 8, 0xFF0000FFu);
        for (int i = 0; i < 32; ++i)
            switchPixels[std::size_t(i)] = 0xFFFF0000u; // off: red above, on: blue below
        switchPng = makePng(8, 8, switchPixels);
        frame = new CFrame(CRect(0, 0, 120, 40), reinterpret_cast<void*>(std::uintptr_t(0x99)),
                           &editor);
        ASSERT_TRUE(frame->isOpen());
        editor.setFrame(frame);
        CBitmap* handle = new CBitmap(handlePng.data(), handlePng.size());
        slider = new CHorizontalSlider(CRect(10, 10, 110, 16), &editor, 4, handle);
        handle->forget();
        frame->addView(slider);
        CBitmap* switchBitmap = new CBitmap(switchPng.data(), switchPng.size());
        button = new COnOffButton(CRect(0, 30, 8, 34), &editor, 5, switchBitmap);
        switchBitmap->forget();
        frame->addView(button);
        frame->idle();
    }
    void TearDown() override
    {
        editor.setFrame(nullptr);
        delete frame;
        w::platform::processMessages();
    }

    std::vector<unsigned char> handlePng, switchPng;
    RecordingEditor editor;
    CFrame* frame = nullptr;
    CHorizontalSlider* slider = nullptr;
    COnOffButton* button = nullptr;
};

// The handle runs 90 pixels (100 minus its 10); a press beside it centres it there, a drag keeps
// the grab point, values are clamped at the ends, and one gesture spans press to release.
TEST_F(FrameTest, SliderDragIsOneGestureWithClampedValues)
{
    w::headless::mouseDown(60, 12); // centre to 60: left edge 55, value 45/90
    w::platform::processMessages();
    ASSERT_EQ(editor.values.size(), 1u);
    EXPECT_FLOAT_EQ(editor.values[0], 0.5f);
    w::headless::mouseMove(300, 12, w::MK_LBUTTON); // far right of the frame: clamped
    w::platform::processMessages();
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    w::headless::mouseMove(-50, 12, w::MK_LBUTTON);
    w::headless::mouseUp(-50, 12);
    w::platform::processMessages();
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(editor.log, "b4v4v4v4e4");
    EXPECT_EQ(slider->handleRect().left, 10);
}

// Losing the mouse capture in the middle of a drag still ends the host's gesture.
TEST_F(FrameTest, LostCaptureEndsTheGesture)
{
    w::headless::mouseDown(60, 12);
    w::platform::processMessages();
    w::ReleaseCapture();
    w::platform::processMessages();
    EXPECT_EQ(editor.log, "b4v4e4");
    // Destroying a frame while dragging ends the gesture too.
    w::headless::mouseDown(30, 12);
    w::platform::processMessages();
    editor.setFrame(nullptr);
    delete frame;
    frame = nullptr;
    EXPECT_EQ(editor.log, "b4v4e4b4v4e4");
}

TEST_F(FrameTest, OnOffButtonTogglesAndShowsItsHalf)
{
    w::platform::Image before = w::platform::screenshot(frame->getSystemWindow());
    EXPECT_EQ(before.pixels[std::size_t(31) * 120 + 2] & 0xFFFFFF, 0xFF0000u);
    w::headless::mouseDown(3, 31);
    w::headless::mouseUp(3, 31);
    w::platform::processMessages();
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(editor.log, "b5v5e5");
    w::platform::Image after = w::platform::screenshot(frame->getSystemWindow());
    EXPECT_EQ(after.pixels[std::size_t(31) * 120 + 2] & 0xFFFFFF, 0x0000FFu);
    // A press on nothing reaches no control.
    w::headless::mouseDown(60, 35);
    w::headless::mouseUp(60, 35);
    w::platform::processMessages();
    EXPECT_EQ(editor.log, "b5v5e5");
}

} // namespace
