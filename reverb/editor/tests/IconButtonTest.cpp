// Icon button: icon geometry, recolouring of the black picture by state, glyphs on the icon
// typeface, and the width an icon needs.
#include "reverb/editor/IconButton.h"

#include <gtest/gtest.h>

namespace
{
// A black 128 x 96 rectangle with a grey 32 x 24 block in its top left corner.
std::unique_ptr<juce::Drawable> picture()
{
    // The 4:3 proportion is what the expected widths rest on. The grey block is added after the
    // black one, so it paints on top of it.
    auto composite = std::make_unique<juce::DrawableComposite>();
    auto black = std::make_unique<juce::DrawablePath>();
    juce::Path whole;
    whole.addRectangle(0.0f, 0.0f, 128.0f, 96.0f);
    black->setPath(whole);
    black->setFill(juce::Colours::black);
    auto grey = std::make_unique<juce::DrawablePath>();
    juce::Path corner;
    corner.addRectangle(0.0f, 0.0f, 32.0f, 24.0f);
    grey->setPath(corner);
    grey->setFill(juce::Colour(0xff808080));
    // release() hands the raw pointers over: a DrawableComposite deletes its child components when
    // it is destroyed.
    composite->addAndMakeVisible(black.release());
    composite->addAndMakeVisible(grey.release());
    composite->resetBoundingBoxToContentArea();
    return composite;
}

struct Rendered
{
    juce::Image image;
    juce::Colour at(int x, int y) const { return image.getPixelAt(x, y); }
};

// Calls paintButton directly, so no window or mouse is needed and the hover and pressed states are
// plain arguments. The image starts cleared, which lets the tests read alpha 0 as "nothing was
// drawn here".
Rendered render(IconButton& button, bool over = false, bool down = false)
{
    juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g(image);
    button.paintButton(g, over, down);
    return {image};
}

class IconButtonTest : public ::testing::Test
{
protected:
    IconButtonTest()
    {
        button.setBounds(0, 0, 40, 24);
        button.setFlatStyle();
        button.setDrawable(picture());
        button.setColour(juce::TextButton::textColourOffId, juce::Colour(0xff2060c0));
        button.setColour(juce::TextButton::textColourOnId, juce::Colour(0xffc06020));
    }
    IconButton button{"icon"};
};
} // namespace

TEST_F(IconButtonTest, IconSitsInTheInsetCentredAtItsProportions)
{
    // Height 24: inset 6, icon 12 high and 12 x 128 / 96 = 16 wide, at x = (40 - 16) / 2.
    EXPECT_EQ(button.getIconWidthForHeight(12), 16);
    const auto r = render(button);
    EXPECT_EQ(r.at(20, 12), juce::Colour(0xff2060c0));
    // The icon covers x 12 to 27 and y 6 to 17. Its top left corner is grey, so the two black
    // corners checked are the bottom left and the top right.
    EXPECT_EQ(r.at(12, 17), juce::Colour(0xff2060c0)) << "bottom left corner of the icon";
    EXPECT_EQ(r.at(27, 6), juce::Colour(0xff2060c0)) << "top right corner of the icon";
    // One pixel beyond each edge of the icon, then a point near the button's corner, which would
    // be painted if flat style drew a background.
    for (auto [x, y] : {std::pair{11, 12}, {28, 12}, {20, 5}, {20, 18}, {2, 2}})
        EXPECT_EQ(r.at(x, y).getAlpha(), 0) << x << "," << y;
    // Only black is recoloured: the grey corner (4 x 3 pixels at this size) stays grey.
    EXPECT_EQ(r.at(13, 7), juce::Colour(0xff808080));
}

TEST_F(IconButtonTest, ColourFollowsToggleEnabledAndFlatShading)
{
    const juce::Colour off(0xff2060c0);
    const juce::Colour on(0xffc06020);
    EXPECT_EQ(render(button, true, false).at(20, 12), off.brighter(0.4f));
    EXPECT_EQ(render(button, true, true).at(20, 12), off.darker(0.4f)) << "pressed wins";
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(render(button).at(20, 12), on);

    // A disabled parent disables the button: half alpha, and no hover shading.
    juce::Component parent;
    // The parent does not own the button. It is destroyed at the end of the test body, before the
    // fixture's button, and detaches it then.
    parent.addAndMakeVisible(button);
    parent.setEnabled(false);
    // Hover is passed as true on purpose: brightening would lift the blue channel from 32 to about
    // 95, far outside the tolerance below.
    const auto disabled = render(button, true, false).at(20, 12);
    EXPECT_NEAR(disabled.getAlpha(), 0x80, 1);
    // Premultiplied storage rounds the channels of a half-transparent pixel.
    EXPECT_NEAR(disabled.getRed(), on.getRed(), 2);
    EXPECT_NEAR(disabled.getGreen(), on.getGreen(), 2);
    EXPECT_NEAR(disabled.getBlue(), on.getBlue(), 2);
}

TEST_F(IconButtonTest, BlackTextColourDrawsThePictureAsItIs)
{
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::black);
    const auto r = render(button);
    EXPECT_EQ(r.at(20, 12), juce::Colours::black);
    EXPECT_EQ(r.at(13, 7), juce::Colour(0xff808080));
}

TEST_F(IconButtonTest, BackgroundStyleLetsTheLookAndFeelDrawTheButton)
{
    IconButton plain("plain");
    plain.setBounds(0, 0, 40, 24);
    plain.setColour(juce::TextButton::buttonColourId, juce::Colour(0xff00ff00));
    EXPECT_EQ(plain.getIconStyle(), IconButton::backgroundStyle);
    const auto r = render(plain);
    EXPECT_GT(r.at(20, 12).getAlpha(), 0) << "background without any icon";
    // Compares channels instead of an exact colour, because the look and feel may shade the button
    // colour it is given.
    EXPECT_GT(r.at(20, 12).getGreen(), r.at(20, 12).getRed());

    IconButton flat("flat");
    flat.setBounds(0, 0, 40, 24);
    flat.setFlatStyle();
    EXPECT_EQ(render(flat).at(20, 12).getAlpha(), 0) << "nothing to show, no background";
}

TEST(IconButton, IconWidthForHeight)
{
    IconButton button("icon");
    EXPECT_EQ(button.getIconWidthForHeight(12), 0) << "nothing to show";

    button.setIconText(juce::String(juce::CharPointer_UTF8("\xef\x80\x8d"))); // U+F00D cross
    // The limits are loose because the exact width depends on the typeface's metrics.
    const int glyphWidth = button.getIconWidthForHeight(20);
    EXPECT_GT(glyphWidth, 5);
    EXPECT_LT(glyphWidth, 40);

    // A horizontal line has width 50 and height 0, so scaling its width by height would divide by
    // zero; the expected answer is 0.
    auto flat = std::make_unique<juce::DrawablePath>();
    juce::Path line;
    line.startNewSubPath(0.0f, 0.0f);
    line.lineTo(50.0f, 0.0f);
    flat->setPath(line);
    button.setDrawable(std::move(flat));
    EXPECT_EQ(button.getIconWidthForHeight(12), 0) << "drawable of zero height";
}

TEST(IconButton, GlyphsAreDrawnWithTheIconTypeface)
{
    IconButton button("icon");
    button.setBounds(0, 0, 32, 32);
    button.setFlatStyle();
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::red);
    button.setIconText(juce::String(juce::CharPointer_UTF8("\xef\x80\x8d"))); // U+F00D cross
    const auto r = render(button);
    int red = 0;
    // Any touched pixel counts, faint antialiased edges included, so the row limits hold for the
    // whole glyph. The inset is a quarter of the height: 6 at 24, 8 here.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (r.at(x, y).getAlpha() > 0)
            {
                ++red;
                EXPECT_GE(y, 8) << "inside the 8-pixel inset";
                EXPECT_LT(y, 24);
            }
    // Without this count a glyph that draws nothing would pass, since the checks in the loop would
    // not run.
    EXPECT_GT(red, 20);
}
