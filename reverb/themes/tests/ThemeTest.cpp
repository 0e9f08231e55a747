// Themes: colour schemes, the theme operations, drawing on headless images, the embedded fonts.
#include "reverb/editor/IconButton.h"
#include "reverb/themes/BaseTheme.h"
#include "reverb/themes/DarkTheme.h"
#include "reverb/themes/ReverbTheme.h"
#include "reverb/themes/SteelTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// One row of an expected colour scheme. Each row is looked up by its own id, so the order of the
// rows in a table does not matter.
struct ColourEntry
{
    int id;
    std::uint32_t argb;
};

// Pads to eight digits so that the alpha byte shows even when it is small or zero: 0x00000000
// prints in full rather than as 0x0. The longest result is ten characters and a terminator, which
// fits the 16 bytes.
std::string hex(std::uint32_t argb)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", (unsigned)argb);
    return text;
}

// Colours derived through JUCE's HSB arithmetic may differ by one step per channel.
::testing::AssertionResult coloursNear(juce::Colour actual, std::uint32_t expected,
                                       int tolerance = 1)
{
    // Alpha is compared like the other channels, so a right colour at the wrong opacity fails. The
    // tolerance is inclusive and applies to each channel alone: against 0xffffab64 with tolerance
    // 1, 0xffffac65 passes although two channels differ, and 0xffffad64 fails.
    const juce::Colour e(expected);
    const int channels[4][2] = {{actual.getAlpha(), e.getAlpha()},
                                {actual.getRed(), e.getRed()},
                                {actual.getGreen(), e.getGreen()},
                                {actual.getBlue(), e.getBlue()}};
    for (const auto& c : channels)
        if (std::abs(c[0] - c[1]) > tolerance)
            return ::testing::AssertionFailure()
                   << hex(actual.getARGB()) << " is not " << hex(expected);
    return ::testing::AssertionSuccess();
}

// Checks the listed ids only and carries on after a mismatch, so one run reports all wrong rows. A
// colour that a theme sets but the table lacks goes unnoticed, so a new colour in a theme needs a
// new row here.
void expectScheme(juce::LookAndFeel& theme, const std::vector<ColourEntry>& table)
{
    for (const auto& entry : table)
    {
        SCOPED_TRACE("colour id " + hex((std::uint32_t)entry.id));
        // Needed besides the colour comparison because findColour answers black for an id that
        // nobody set. A row that expects 0xff000000, such as the label text of the steel theme,
        // would otherwise pass without the theme setting it.
        EXPECT_TRUE(theme.isColourSpecified(entry.id));
        EXPECT_TRUE(coloursNear(theme.findColour(entry.id), entry.argb));
    }
}

juce::Image render(int width, int height, const std::function<void(juce::Graphics&)>& draw)
{
    // The last argument clears the image to transparent. Tests build on this: a pixel with alpha 0
    // was not painted, and an alpha below 255 in a background means that the drawing left a gap or
    // was translucent there.
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    draw(g);
    return image;
}

juce::File sampleDirectory()
{
    // juce::File expects an absolute path, so the build has to define THEME_SAMPLE_DIR as a string
    // literal holding one.
    return juce::File(THEME_SAMPLE_DIR);
}

void writePng(const juce::Image& image, const juce::String& name)
{
    const auto dir = sampleDirectory();
    // The ASSERT macros return from the enclosing function, so writePng has to return void. A
    // failure here ends writePng but not the test that called it, which goes on with its next
    // statement.
    ASSERT_TRUE(dir.createDirectory());
    const auto file = dir.getChildFile(name);
    // FileOutputStream opens an existing file at its end. Without the delete, a second run would
    // append the new picture behind the old one, and viewers would go on showing the old one.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk());
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
}

// First and last column from x = 113 (right of the dark header's tab) holding a pixel close to
// colour in rows [top, bottom); -1 when none.
std::pair<int, int> columnsWithColour(const juce::Image& image, juce::Colour colour, int top,
                                      int bottom, int tolerance = 40)
{
    // Both stay -1 until a column matches, so callers can tell missing text from text at the left
    // edge of the search. An image of 113 columns or fewer always gives {-1, -1}.
    int first = -1, last = -1;
    for (int x = 113; x < image.getWidth(); ++x)
        for (int y = top; y < bottom; ++y)
            if (coloursNear(image.getPixelAt(x, y), colour.getARGB(), tolerance))
            {
                if (first < 0)
                    first = x;
                // Moves on with each matching column, so the gaps between letters do not end the
                // range. Matches at columns 121, 122 and 130 give {121, 130}.
                last = x;
                // One matching pixel settles the column; the remaining rows could not change the
                // result.
                break;
            }
    return {first, last};
}

// The predicate sees the whole image, including unpainted pixels, which arrive as transparent
// black. Tests that ask whether something was drawn therefore look at alpha and not at the colour.
int countPixels(const juce::Image& image, const std::function<bool(juce::Colour)>& predicate)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (predicate(image.getPixelAt(x, y)))
                ++count;
    return count;
}

// A component that uses a theme while the test runs and lets go of it before the theme goes.
template <typename ComponentType> struct Themed
{
    // The extra arguments go to the component's constructor, as with the true that makes a
    // juce::ScrollBar vertical. The component keeps only a pointer to the theme, so the theme has
    // to be declared before the Themed object; locals are destroyed in reverse order, and the
    // theme then outlives it.
    template <typename... Args>
    Themed(juce::LookAndFeel& theme, int width, int height, Args&&... args)
        : component(std::forward<Args>(args)...)
    {
        component.setLookAndFeel(&theme);
        component.setBounds(0, 0, width, height);
    }
    // Runs before the member is destroyed, so the component has dropped its pointer by the time
    // the theme's own destructor runs. JUCE asserts in debug builds when a look-and-feel is
    // deleted while something still refers to it.
    ~Themed() { component.setLookAndFeel(nullptr); }
    ComponentType component;
};

// Shared by the header tests. It has to measure more than 40 pixels and still fit uncut into a 640
// pixel wide header, because the width test derives the last text column from the measured width.
// A much longer name would be shortened and break that relation.
const juce::String productName = "HALVANE";
} // namespace

// ---------------------------------------------------------------------------------------------
// Colour schemes, one table per theme (literal values; derived ones worked out by hand).

TEST(ThemeColourScheme, DarkThemeSetsItsWholeScheme)
{
    // Worked through for 0xff454954, whose channels are 69, 73 and 84. Divided by 1.4 they give
    // 49, 52 and 60, the popup background 0xff31343c. For brighter(0.1), red is 255 - 186 / 1.1 =
    // 85.9, cut to 85, which leads to 0xff555963. Translucent rows follow the same way: alpha 0x33
    // is 0.2 of 255 and 0x99 is 0.6.
    DarkTheme theme;
    // background 0xff454954: darker(0.4) scales each channel by 1 / 1.4; brighter(0.1) moves
    // each channel 1 / 1.1 of the way from white. White with brightness 0.3 is grey 0x4c.
    const std::vector<ColourEntry> table = {
        {BaseTheme::widgetColourId, 0xffc3c6cc},
        {BaseTheme::widgetTextColourId, 0xff000000},
        {BaseTheme::highlightColourId, 0xffeeac18},
        {BaseTheme::backgroundColourId, 0xff454954},
        {BaseTheme::darkBackgroundColourId, 0xff16161c},
        {BaseTheme::redColourId, 0xffcd5c5c},
        {BaseTheme::yellowColourId, 0xffffde6f},
        {BaseTheme::greenColourId, 0xff40d040},
        {juce::Label::textColourId, 0xffffffff},
        {juce::Slider::thumbColourId, 0xffc3c6cc},
        {juce::Slider::rotarySliderFillColourId, 0xffeeac18},
        {juce::Slider::textBoxHighlightColourId, 0xffeeac18},
        {juce::Slider::textBoxBackgroundColourId, 0xffc3c6cc},
        {juce::Slider::textBoxOutlineColourId, 0x33c3c6cc},
        {juce::TextButton::buttonColourId, 0xffc3c6cc},
        {juce::TextButton::buttonOnColourId, 0xffeeac18},
        {juce::TextEditor::backgroundColourId, 0xffc3c6cc},
        {juce::TextEditor::highlightColourId, 0xffeeac18},
        {juce::TextEditor::focusedOutlineColourId, 0xffeeac18},
        {juce::ComboBox::buttonColourId, 0xffeeac18},
        {juce::ComboBox::backgroundColourId, 0xffc3c6cc},
        {juce::ListBox::backgroundColourId, 0xff16161c},
        {juce::ListBox::textColourId, 0xffffffff},
        {juce::ToggleButton::textColourId, 0xffffffff},
        {juce::GroupComponent::outlineColourId, 0x10ffffff},
        {juce::GroupComponent::textColourId, 0xffffffff},
        {juce::PopupMenu::highlightedTextColourId, 0xffffffff},
        {juce::PopupMenu::headerTextColourId, 0xffffffff},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xffeeac18},
        {juce::PopupMenu::backgroundColourId, 0xff31343c},
        {juce::PopupMenu::textColourId, 0xffffffff},
        {juce::Toolbar::backgroundColourId, 0xffc3c6cc},
        {juce::Toolbar::buttonMouseOverBackgroundColourId, 0x99eeac18},
        {juce::Toolbar::buttonMouseDownBackgroundColourId, 0xffeeac18},
        {juce::AlertWindow::backgroundColourId, 0xff454954},
        {juce::AlertWindow::textColourId, 0xffffffff},
        {juce::DocumentWindow::textColourId, 0xffffffff},
        {0x2001101, 0xffc3c6cc},
        {0x2001100, 0xffc3c6cc},
        {0x2001600, 0xffc3c6cc},
        {0x2001300, 0xff232429},
        {0x2001302, 0xff4c4c4c},
        {0x2001301, 0xff4c4c4c},
        {0x2001303, 0xffffffff},
        {0x2001400, 0xffffffff},
        {0x2001401, 0x26eeac18},
        {0x2001200, 0xff232429},
        {0x2001204, 0xff4c4c4c},
        {0x2001203, 0xff4c4c4c},
        {0x2001205, 0xffffffff},
        {0x2001500, 0xffffffff},
        {juce::ScrollBar::backgroundColourId, 0x26ffffff},
        {juce::ScrollBar::thumbColourId, 0xffc3c6cc},
        {0x2001c00, 0xff555963},
    };
    expectScheme(theme, table);
}

TEST(ThemeColourScheme, SteelThemeSetsItsWholeScheme)
{
    // The factor 1.3 is capped: the largest channel is 244, so the brightness 0.957 x 1.3 would be
    // 1.24 and stops at 1. All channels then scale by 255 / 244, which takes 164 to 171 (0xab) and
    // 96 to 100 (0x64). The row with 0x00000000 still requires the theme to set that id
    // explicitly, as transparent.
    SteelTheme theme;
    // 0xfff4a460 with brightness x 1.3 reaches full brightness: 0xffffab64.
    const std::vector<ColourEntry> table = {
        {juce::Label::textColourId, 0xff000000},
        {juce::Slider::thumbColourId, 0xffd2691e},
        {juce::Slider::rotarySliderFillColourId, 0xffd2691e},
        {juce::Slider::textBoxHighlightColourId, 0xffffab64},
        {juce::Slider::textBoxBackgroundColourId, 0x60ffffff},
        {juce::Slider::textBoxOutlineColourId, 0x20000000},
        {juce::TextEditor::highlightColourId, 0xfff4a460},
        {juce::TextEditor::focusedOutlineColourId, 0xffffab64},
        {juce::TextButton::buttonColourId, 0xffffffff},
        {juce::TextButton::buttonOnColourId, 0xffffda73},
        {juce::ComboBox::buttonColourId, 0xffd2691e},
        {juce::ComboBox::backgroundColourId, 0xffffffff},
        {juce::ToggleButton::textColourId, 0xff000000},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xffd2691e},
        {0x2001101, 0xff000000},
        {0x2001100, 0xff000000},
        {0x2001300, 0xffffffff},
        {0x2001302, 0x26000000},
        {0x2001301, 0xff828282},
        {0x2001303, 0xffffffff},
        {0x2001400, 0xff000000},
        {0x2001401, 0x00000000},
        {0x2001500, 0xff000000},
    };
    expectScheme(theme, table);
}

TEST(ThemeColourScheme, ReverbThemeSetsItsWholeScheme)
{
    ReverbTheme theme;
    // Differs from the steel table in three rows: the slider thumb, the rotary fill and the
    // button's on colour are 0xffd27900 here. The rest is written out in full rather than shared,
    // so a change to one theme that leaks into the other shows up in one of the two tests.
    const std::vector<ColourEntry> table = {
        {juce::Label::textColourId, 0xff000000},
        {juce::Slider::thumbColourId, 0xffd27900},
        {juce::Slider::rotarySliderFillColourId, 0xffd27900},
        {juce::Slider::textBoxHighlightColourId, 0xffffab64},
        {juce::Slider::textBoxBackgroundColourId, 0x60ffffff},
        {juce::Slider::textBoxOutlineColourId, 0x20000000},
        {juce::TextEditor::highlightColourId, 0xfff4a460},
        {juce::TextEditor::focusedOutlineColourId, 0xffffab64},
        {juce::TextButton::buttonColourId, 0xffffffff},
        {juce::TextButton::buttonOnColourId, 0xffd27900},
        {juce::ComboBox::buttonColourId, 0xffd2691e},
        {juce::ComboBox::backgroundColourId, 0xffffffff},
        {juce::ToggleButton::textColourId, 0xff000000},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xffd2691e},
        {0x2001101, 0xff000000},
        {0x2001100, 0xff000000},
        {0x2001300, 0xffffffff},
        {0x2001302, 0x26000000},
        {0x2001301, 0xff828282},
        {0x2001303, 0xffffffff},
        {0x2001400, 0xff000000},
        {0x2001401, 0x00000000},
        {0x2001500, 0xff000000},
    };
    expectScheme(theme, table);
}

TEST(ThemeColourScheme, SteelFamilyLeavesThePaletteAndOtherJuceColoursUnset)
{
    SteelTheme steel;
    ReverbTheme reverb;
    // An untouched JUCE look-and-feel serves as the reference. Ids outside the steel family's
    // scheme have to give the same answer as this one, so the expected values need no literals
    // here.
    const juce::LookAndFeel_V3 plain;
    // The casts give the braced list a single element type; without them the two pointer types
    // could not be deduced together.
    for (BaseTheme* theme : {static_cast<BaseTheme*>(&steel), static_cast<BaseTheme*>(&reverb)})
    {
        // Walks the palette by number, which relies on the ids from widgetColourId to
        // greenColourId being consecutive. A palette id added outside that range would not be
        // covered.
        for (int id = BaseTheme::widgetColourId; id <= BaseTheme::greenColourId; ++id)
        {
            EXPECT_FALSE(theme->isColourSpecified(id));
            // findColour's answer for an id the look-and-feel does not hold.
            EXPECT_EQ(theme->findColour(id), juce::Colours::black);
        }
        for (int id :
             {(int)juce::ScrollBar::thumbColourId, (int)juce::ListBox::backgroundColourId,
              (int)juce::PopupMenu::backgroundColourId, (int)juce::AlertWindow::backgroundColourId})
            EXPECT_EQ(theme->findColour(id), plain.findColour(id)) << hex((std::uint32_t)id);
    }
}

TEST(ThemeColourScheme, FrameworkColourIdsAreNumberedInBlocksPerComponentClass)
{
    // The scheme tables above spell many of these ids as bare numbers, so the numbering has to
    // stay as it is. If curveEditorTextColourId moved away from 0x2001303, for example, the table
    // rows with that number would no longer check the curve editor's text.
    EXPECT_EQ(BaseTheme::colourIdBlock(0), 0x2001000);
    EXPECT_EQ(BaseTheme::colourIdBlock(1), BaseTheme::axisLineColourId);
    EXPECT_EQ(BaseTheme::axisTextColourId, 0x2001101);
    EXPECT_EQ(BaseTheme::colourIdBlock(3), BaseTheme::curveEditorBackgroundColourId);
    EXPECT_EQ(BaseTheme::curveEditorTextColourId, 0x2001303);
    EXPECT_EQ(BaseTheme::colourIdBlock(4), BaseTheme::equalizerCurveColourId);
    EXPECT_EQ(BaseTheme::equalizerCurveFillColourId, 0x2001401);
}

// ---------------------------------------------------------------------------------------------
// The theme operations.

TEST(ThemeOperations, ValuesOfEachTheme)
{
    DarkTheme dark;
    SteelTheme steel;
    ReverbTheme reverb;
    struct Case
    {
        const char* name;
        BaseTheme* theme;
        std::uint32_t topShadow;
        float lineThickness;
        // The dark theme halves the alpha for the line, 0xc0 to 0x60, and keeps the curve's red,
        // green and blue in both results. The steel family passes the curve colour through as the
        // line and wants a fill that is fully transparent with zero colour channels.
        std::uint32_t lineFromCurve, fillFromCurve; // for the curve colour 0xc0204080
    };
    const Case cases[] = {
        {"dark", &dark, 0x32000000, 1.5f, 0x60204080, 0x26204080},
        {"steel", &steel, 0x00000000, 1.0f, 0xc0204080, 0x00000000},
        {"reverb", &reverb, 0x00000000, 1.0f, 0xc0204080, 0x00000000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.theme->getTopShadowColour().getARGB(), c.topShadow);
        EXPECT_FLOAT_EQ(c.theme->getCurveLineThickness(), c.lineThickness);
        // Both start as a value that none of the cases expects. An implementation that forgets to
        // write one of its output parameters then fails instead of passing on a lucky default.
        juce::Colour line(0x12345678), fill(0x12345678);
        c.theme->getCurveColours(juce::Colour(0xc0204080), line, fill);
        EXPECT_TRUE(coloursNear(line, c.lineFromCurve));
        EXPECT_TRUE(coloursNear(fill, c.fillFromCurve));
    }
}

TEST(ThemeOperations, ThemeIdSelectsSteelForOneAndDarkOtherwise)
{
    // Only 1 is special. The negative and the very large id stand for values outside the known
    // range: they have to yield a usable dark theme and not a null pointer, so a caller can pass
    // on a stored number without checking it first.
    const struct
    {
        int id;
        bool steel;
    } cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {1000, false}};
    for (const auto& c : cases)
    {
        const auto theme = BaseTheme::createForThemeId(c.id);
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(dynamic_cast<SteelTheme*>(theme.get()) != nullptr, c.steel) << c.id;
        // Tested in addition to the steel cast so that a third theme type cannot slip through: a
        // ReverbTheme that is not a DarkTheme would fail here for the ids 0 and 2.
        EXPECT_EQ(dynamic_cast<DarkTheme*>(theme.get()) != nullptr, !c.steel) << c.id;
    }
}

TEST(ThemeOperations, CreateBaseColourShading)
{
    DarkTheme theme;
    // Saturated red: its saturation stays 1 with focus (the multiplier is capped) and falls
    // to 0.9 without (green and blue 0x19). Dark colours contrast towards white, so pressed
    // overlays white at 0.2 and hover at 0.1.
    const struct
    {
        // Expected values follow from the overlay strength. Hover on focused red mixes in white at
        // 0.1, so green and blue become 25.5, or 0x1a; pressing gives 51, or 0x33. White contrasts
        // towards black, so pressing leaves 255 x 0.8 = 204, or 0xcc. With hover and press
        // together the result is 0x33 again, not a sum of both.
        std::uint32_t in;
        bool focus, over, down;
        std::uint32_t out;
    } cases[] = {
        {0xffff0000, true, false, false, 0xffff0000}, {0xffff0000, false, false, false, 0xffff1a1a},
        {0xffff0000, true, true, false, 0xffff1a1a},  {0xffff0000, true, false, true, 0xffff3333},
        {0xffff0000, true, true, true, 0xffff3333},   // pressed wins over hover
        {0xffffffff, false, false, true, 0xffcccccc}, // light colours contrast towards black
        {0xff808080, true, false, false, 0xff808080}, // grey has no saturation to change
    };
    for (const auto& c : cases)
        EXPECT_TRUE(
            coloursNear(theme.createBaseColour(juce::Colour(c.in), c.focus, c.over, c.down), c.out))
            << hex(c.in) << " focus " << c.focus << " over " << c.over << " down " << c.down;
}

// The title width the header lays out with is the width drawHeader draws the title at.
TEST(ThemeOperations, HeaderTitleWidthMatchesTheDrawnTitle)
{
    DarkTheme dark;
    SteelTheme steel;
    ReverbTheme reverb;
    const struct
    {
        const char* name;
        BaseTheme* theme;
        juce::Colour text;
    } cases[] = {{"dark", &dark, juce::Colours::white},
                 {"steel", &steel, juce::Colours::black},
                 {"reverb", &reverb, juce::Colours::black}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float width = c.theme->getHeaderTitleWidth(productName);
        // Rules out a trivial width before it is used as a yardstick. The next two checks add that
        // a longer title measures wider and that an empty one measures exactly zero.
        EXPECT_GT(width, 40.0f);
        EXPECT_GT(c.theme->getHeaderTitleWidth(productName + " REVERB"), width);
        EXPECT_FLOAT_EQ(c.theme->getHeaderTitleWidth({}), 0.0f);

        const auto image = render(
            640, 40, [&](juce::Graphics& g) { c.theme->drawHeader(g, 640, 40, productName); });
        // Restricting the search to rows 6 to 33 keeps it off the header's edges, and the
        // tolerance of 20 accepts only nearly solid text pixels. Antialiased letter edges are
        // skipped, which is why the limits below allow a few columns of slack.
        const auto [first, last] = columnsWithColour(image, c.text, 6, 34, 20);
        // The title area begins at x = 120. This has to be an ASSERT, since -1 for a title that
        // was not found would make the comparisons below meaningless.
        ASSERT_GE(first, 120);
        EXPECT_LE(first, 124);
        // With a measured width of 85.6, for example, the last solid column has to lie from 120 +
        // 85 - 4 = 201 to 120 + 85 + 1 = 206. Text drawn in another font or size than the one
        // measured would leave that window.
        EXPECT_LE(last, 120 + (int)width + 1);
        EXPECT_GE(last, 120 + (int)width - 4);
    }
}

TEST(ThemeOperations, LongTitlesStayInsideTheTitleArea)
{
    DarkTheme dark;
    SteelTheme steel;
    // At 140 characters the text is far wider than either title area, so both themes have to cut
    // or shrink it. The lower limits below make sure that it still fills most of its area, since a
    // title that vanished would also stay inside.
    const juce::String longTitle = juce::String::repeatedString("REVERBERATION ", 10);
    // Dark: (120, 0, w - 120, h - 2); steel: (120, 4, w - 200, 30).
    const auto darkImage =
        render(400, 40, [&](juce::Graphics& g) { dark.drawHeader(g, 400, 40, longTitle); });
    EXPECT_LE(columnsWithColour(darkImage, juce::Colours::white, 6, 34, 20).second, 399);
    EXPECT_GE(columnsWithColour(darkImage, juce::Colours::white, 6, 34, 20).second, 360);

    const auto steelImage =
        render(400, 40, [&](juce::Graphics& g) { steel.drawHeader(g, 400, 40, longTitle); });
    const int steelLast = columnsWithColour(steelImage, juce::Colours::black, 6, 34, 20).second;
    // The steel area ends at 120 + (400 - 200) = 320. That leaves 80 free columns on the right,
    // whereas the dark area runs on to the image edge at 400.
    EXPECT_LE(steelLast, 320);
    EXPECT_GE(steelLast, 290);
}

// ---------------------------------------------------------------------------------------------
// Background and header drawn at known pixels.

TEST(ThemeDrawing, DarkBackgroundAndHeader)
{
    DarkTheme theme;
    const auto background = juce::Colour(0xff454954);
    const auto editor =
        render(640, 480, [&](juce::Graphics& g) { theme.drawEditorBackground(g, 640, 480); });
    // Above the middle the gradient holds its first colour; it ends at the bottom edge.
    EXPECT_TRUE(
        coloursNear(editor.getPixelAt(5, 5), background.withMultipliedBrightness(0.75f).getARGB()));
    // Row 239 is the last one of the upper half of 480 rows, so it shows that the gradient has not
    // yet begun there.
    EXPECT_TRUE(coloursNear(editor.getPixelAt(630, 239),
                            background.withMultipliedBrightness(0.75f).getARGB()));
    // Row 479 is the last row but its pixels lie just short of the gradient's end point, hence the
    // wider tolerance of 2.
    EXPECT_TRUE(coloursNear(editor.getPixelAt(320, 479),
                            background.withMultipliedBrightness(0.5f).getARGB(), 2));
    EXPECT_EQ(countPixels(editor, [](juce::Colour c) { return c.getAlpha() != 255; }), 0);

    const auto header =
        render(640, 40, [&](juce::Graphics& g) { theme.drawHeader(g, 640, 40, productName); });
    // Tab: white fading to grey; its arrow point leaves the bar's background visible above it.
    EXPECT_TRUE(coloursNear(header.getPixelAt(40, 0), 0xffffffff, 8));
    EXPECT_TRUE(coloursNear(header.getPixelAt(40, 38), 0xffcccccc, 8));
    EXPECT_TRUE(coloursNear(header.getPixelAt(110, 1), background.getARGB(), 6));
    // Bar: background fading to 0.6 brightness; bottom line at 0.9 brightness.
    EXPECT_TRUE(coloursNear(header.getPixelAt(600, 0), background.getARGB(), 3));
    EXPECT_TRUE(coloursNear(header.getPixelAt(600, 38),
                            background.withMultipliedBrightness(0.6f).getARGB(), 4));
    // The line is clearly apart from the bar above it: red 69 becomes 62 at 0.9 but about 41 at
    // 0.6. The second probe at x = 50 shows that the line also runs below the tab and is not
    // covered by it.
    EXPECT_TRUE(coloursNear(header.getPixelAt(600, 39),
                            background.withMultipliedBrightness(0.9f).getARGB()));
    EXPECT_TRUE(coloursNear(header.getPixelAt(50, 39),
                            background.withMultipliedBrightness(0.9f).getARGB()));
}

TEST(ThemeDrawing, SteelBackgroundTileIsAnchoredAtTheBottomRight)
{
    SteelTheme theme;
    const auto wide =
        render(640, 480, [&](juce::Graphics& g) { theme.drawEditorBackground(g, 640, 480); });
    // The second size is 40 pixels smaller both ways. As 40 is no multiple of the 350 pixel
    // period, a tile anchored at the top left would put a different part of the texture at the
    // compared pixels.
    const auto narrow =
        render(600, 440, [&](juce::Graphics& g) { theme.drawEditorBackground(g, 600, 440); });
    EXPECT_EQ(countPixels(wide, [](juce::Colour c) { return c.getAlpha() != 255; }), 0);
    // The texture repeats every 350 pixels and moves with the bottom right corner.
    for (const auto& [dx, dy] : {std::pair{1, 1}, {17, 3}, {200, 120}, {350, 1}, {1, 350}})
    {
        // Offsets count back from the bottom right corner: {17, 3} compares (623, 477) in the wide
        // image with (583, 437) in the narrow one. Equality is exact, so the tile has to be drawn
        // without scaling or a fractional shift.
        EXPECT_EQ(wide.getPixelAt(640 - dx, 480 - dy), narrow.getPixelAt(600 - dx, 440 - dy));
        // Keeps the second probe inside the image. For dx = 200 it compares x = 440 with x = 90;
        // for dx = 350 it would land at x = -60, so that case is left out.
        if (dx + 350 < 640)
        {
            EXPECT_EQ(wide.getPixelAt(640 - dx, 480 - dy),
                      wide.getPixelAt(640 - dx - 350, 480 - dy));
        }
    }
    // A metal texture, not a flat fill.
    EXPECT_NE(wide.getPixelAt(639, 479), wide.getPixelAt(639, 470));
}

namespace
{
// Lets a test take the picture away.
struct PlainSteelTheme : SteelTheme
{
    // Runs after the SteelTheme constructor, so it clears the picture that the base class has put
    // in place.
    PlainSteelTheme() { setHeaderPicture(nullptr); }
};
} // namespace

TEST(ThemeDrawing, SteelHeaderWithAndWithoutPicture)
{
    SteelTheme theme;
    // Comes first because the wave colours checked below exist only in the picture; without it
    // they would fail with a misleading message.
    ASSERT_TRUE(theme.hasHeaderPicture());
    const auto header =
        render(640, 40, [&](juce::Graphics& g) { theme.drawHeader(g, 640, 40, productName); });
    EXPECT_EQ(header.getPixelAt(60, 20), juce::Colours::white);
    // The waves rise towards the right edge: pale green there, white at the left end.
    const auto waveRight = header.getPixelAt(635, 37);
    // White has equal channels, so a green lead of more than 8 together with a blue below 240
    // identifies the tint without fixing an exact shade. The same pixel has to be pure white in
    // the header without the picture.
    EXPECT_GT(waveRight.getGreen(), waveRight.getRed() + 8);
    EXPECT_LT(waveRight.getBlue(), 240);
    EXPECT_EQ(header.getPixelAt(125, 12), juce::Colours::white);

    PlainSteelTheme plain;
    EXPECT_FALSE(plain.hasHeaderPicture());
    const auto plainHeader =
        render(640, 40, [&](juce::Graphics& g) { plain.drawHeader(g, 640, 40, productName); });
    EXPECT_EQ(plainHeader.getPixelAt(635, 37), juce::Colours::white);
    // Counts coloured pixels. The antialiased edges of a black title on white are greys with equal
    // channels, so they do not count. The last check then makes sure that the title is there at
    // all, since an empty white header would pass this one.
    EXPECT_EQ(countPixels(plainHeader,
                          [](juce::Colour c)
                          {
                              return c != juce::Colours::white &&
                                     (c.getRed() != c.getGreen() || c.getGreen() != c.getBlue());
                          }),
              0)
        << "only the black title on white";
    EXPECT_GT(countPixels(plainHeader, [](juce::Colour c) { return c.getRed() < 64; }), 50);
}

TEST(ThemeDrawing, ReverbBackgroundAndHeader)
{
    ReverbTheme theme;
    const auto editor =
        render(640, 480, [&](juce::Graphics& g) { theme.drawEditorBackground(g, 640, 480); });
    EXPECT_EQ(countPixels(editor, [](juce::Colour c) { return c != juce::Colours::white; }), 0);

    const auto header =
        render(640, 40, [&](juce::Graphics& g) { theme.drawHeader(g, 640, 40, productName); });
    // The points avoid the title and include two opposite corners. The comparison is exact because
    // the header is a flat fill, unlike the gradient of the dark theme.
    for (const auto& [x, y] : {std::pair{0, 0}, {60, 20}, {639, 39}, {600, 2}})
        EXPECT_EQ(header.getPixelAt(x, y).getARGB(), 0xffdfe1dbu) << x << "," << y;
}

// One sample of each theme's background and header for a person to look at.
TEST(ThemeDrawing, WritesSamplesOfEachTheme)
{
    DarkTheme dark;
    SteelTheme steel;
    ReverbTheme reverb;
    const struct
    {
        const char* file;
        BaseTheme* theme;
    } cases[] = {
        {"DarkTheme.png", &dark}, {"SteelTheme.png", &steel}, {"ReverbTheme.png", &reverb}};
    for (const auto& c : cases)
    {
        const auto image = render(640, 480,
                                  [&](juce::Graphics& g)
                                  {
                                      // The background covers the whole image, so it has to go
                                      // first or it would paint over the header.
                                      c.theme->drawEditorBackground(g, 640, 480);
                                      c.theme->drawHeader(g, 640, 40, productName);
                                  });
        writePng(image, c.file);
        // Asked again here because a failed assertion inside writePng does not stop this loop.
        EXPECT_TRUE(sampleDirectory().getChildFile(c.file).existsAsFile());
    }
}

// ---------------------------------------------------------------------------------------------
// Controls drawn by the themes.

TEST(ThemeDrawing, DarkRotaryPointerOnlyWhenEnabled)
{
    DarkTheme theme;
    // The arc from 1.2 pi to 2.8 pi is symmetrical about 2 pi, which is straight up. The value 0.5
    // gives 1.2 pi + 0.5 x 1.6 pi = 2 pi, so the pointer lies exactly above the centre and its
    // pixel needs no trigonometry.
    const float start = juce::MathConstants<float>::pi * 1.2f;
    const float end = juce::MathConstants<float>::pi * 2.8f;
    for (const bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        Themed<juce::Slider> slider(theme, 100, 100);
        slider.component.setSliderStyle(juce::Slider::RotaryVerticalDrag);
        slider.component.setEnabled(enabled);
        const auto image = render(
            100, 100,
            [&](juce::Graphics& g)
            { theme.drawRotarySlider(g, 0, 0, 100, 100, 0.5f, start, end, slider.component); });
        // At 0.5 the angle is 2 pi: the pointer points straight up from the centre, at 0.5 R.
        const float radius = 48.0f;
        const auto pointer = image.getPixelAt(50, (int)(50 - 0.5f * radius));
        EXPECT_EQ(pointer.getBrightness() < 0.1f, enabled);
        // Value arc (left of the start at the bottom) in grey when disabled.
        const auto arc = image.getPixelAt(50 - 44, 50);
        if (enabled)
            EXPECT_TRUE(coloursNear(arc, 0xb3eeac18, 3)); // alpha 0.7 without the mouse
        else
            EXPECT_TRUE(coloursNear(arc, 0x80808080, 2));
        // The knob is drawn either way.
        EXPECT_EQ(image.getPixelAt(50, 60).getAlpha(), 255);
    }
}

TEST(ThemeDrawing, ReverbRotaryPointerIsTwentyPixelsAtAnySize)
{
    ReverbTheme theme;
    const float start = juce::MathConstants<float>::pi * 1.2f;
    const float end = juce::MathConstants<float>::pi * 2.8f;
    // One size far larger than the dot and one barely larger, so a pointer that scaled with the
    // slider would break the pixel limits in at least one of them.
    for (const int size : {200, 30})
    {
        for (const bool enabled : {true, false})
        {
            SCOPED_TRACE(juce::String(size) + (enabled ? " enabled" : " disabled"));
            Themed<juce::Slider> slider(theme, size, size);
            slider.component.setSliderStyle(juce::Slider::RotaryVerticalDrag);
            slider.component.setEnabled(enabled);
            const auto image = render(size, size,
                                      [&](juce::Graphics& g) {
                                          theme.drawRotarySlider(g, 0, 0, size, size, 0.5f, start,
                                                                 end, slider.component);
                                      });
            // The expected colour does not depend on the enabled flag: this pointer keeps its
            // colour when the slider is disabled, unlike those of the dark and steel themes.
            const auto pointerColour =
                theme.createBaseColour(juce::Colour(0xffd27900), false, false, false);
            const int dots = countPixels(image, [&](juce::Colour c)
                                         { return coloursNear(c, pointerColour.getARGB(), 6); });
            // pi x 10 x 10, less what the rest of the knob overlaps at the edge.
            EXPECT_GT(dots, 250);
            EXPECT_LT(dots, 340);
            // The same radius as in ThemeRecipes::rotaryGeometry: 98 for size 200 and 13 for size
            // 30. At 0.6 of it above the centre, the probe is at row 41 for the large slider and
            // row 7 for the small one.
            const float radius = (float)(size / 2 - 2);
            EXPECT_TRUE(
                coloursNear(image.getPixelAt(size / 2, (int)((float)size / 2 - 0.6f * radius)),
                            pointerColour.getARGB(), 6));
        }
    }
}

TEST(ThemeDrawing, SteelRotaryPointerIsGreyWhenDisabled)
{
    SteelTheme theme;
    Themed<juce::Slider> slider(theme, 100, 100);
    slider.component.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    // Captures the slider by reference, so each call draws its present state. The enabled picture
    // has to be taken before setEnabled(false).
    const auto draw = [&]
    {
        return render(100, 100,
                      [&](juce::Graphics& g)
                      {
                          theme.drawRotarySlider(
                              g, 0, 0, 100, 100, 0.5f, juce::MathConstants<float>::pi * 1.2f,
                              juce::MathConstants<float>::pi * 2.8f, slider.component);
                      });
    };
    const auto enabled = draw();
    slider.component.setEnabled(false);
    const auto disabled = draw();
    // The glass sphere of 6 pixels at 0.45 R above the centre.
    const auto on = enabled.getPixelAt(50, 50 - (int)(0.45f * 48.0f));
    const auto off = disabled.getPixelAt(50, 50 - (int)(0.45f * 48.0f));
    // Chocolate, 0xffd2691e, has red 210 and blue 30, so a lead of 40 leaves ample room for the
    // highlights and shadows of the glass. A grey has almost equal channels whatever its shading,
    // so the disabled check looks at the difference and not at a shade.
    EXPECT_GT(on.getRed(), on.getBlue() + 40) << "chocolate when enabled";
    EXPECT_LT(std::abs(off.getRed() - off.getBlue()), 12) << "grey when disabled";
}

TEST(ThemeDrawing, GlassRoundedRectangleNeedsAnOutlineThinnerThanItsSides)
{
    const struct
    {
        // The shorter side decides and the limit is exclusive: with sides 20 and 10, an outline of
        // 9.9 draws and 10.0 draws nothing. The last case makes the width the shorter side, so a
        // check of the height alone would fail.
        float w, h, thickness;
        bool drawn;
    } cases[] = {
        {20, 10, 0.8f, true}, {20, 10, 9.9f, true}, {20, 10, 10.0f, false}, {4, 20, 5.0f, false}};
    for (const auto& c : cases)
    {
        const auto image =
            render(30, 30,
                   [&](juce::Graphics& g)
                   {
                       SteelTheme::drawGlassRoundedRectangle(g, {2.0f, 2.0f, c.w, c.h}, 3.0f,
                                                             juce::Colour(0xffd2691e), c.thickness);
                   });
        EXPECT_EQ(countPixels(image, [](juce::Colour p) { return p.getAlpha() != 0; }) > 0, c.drawn)
            << c.w << "x" << c.h << " at " << c.thickness;
    }
}

TEST(ThemeDrawing, ReverbFlatButtonCornersAndColours)
{
    ReverbTheme theme;
    const auto outline = juce::Colour(0xff424142);
    const struct
    {
        int flags;
        bool pressed, enabled;
        // A corner is square as soon as one of its two sides is connected: ConnectedOnLeft alone
        // squares the top left. Right and bottom together square the bottom right but leave the
        // top left round, as neither of its sides is connected.
        bool squareTopLeft, squareBottomRight;
    } cases[] = {
        {0, false, true, false, false},
        {juce::Button::ConnectedOnLeft, false, true, true, false},
        {juce::Button::ConnectedOnRight | juce::Button::ConnectedOnBottom, true, true, false, true},
        {0, true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.flags) + (c.pressed ? " pressed" : "") +
                     (c.enabled ? "" : " disabled"));
        Themed<juce::TextButton> button(theme, 80, 30);
        button.component.setConnectedEdges(c.flags);
        button.component.setEnabled(c.enabled);
        const auto colour = juce::Colour(0xffd27900);
        const auto image =
            render(80, 30,
                   [&](juce::Graphics& g)
                   { theme.drawButtonBackground(g, button.component, colour, false, c.pressed); });
        // A square corner reaches the corner pixel; a rounded one (10) leaves it empty.
        EXPECT_EQ(image.getPixelAt(1, 1).getAlpha() > 128, c.squareTopLeft);
        EXPECT_EQ(image.getPixelAt(78, 28).getAlpha() > 128, c.squareBottomRight);
        // Fill: the shaded colour at full alpha, also when disabled; outline 0xff424142.
        const auto fill = theme.createBaseColour(colour, false, false, c.pressed);
        EXPECT_TRUE(coloursNear(image.getPixelAt(40, 15), fill.getARGB(), 1));
        // The wide tolerance allows for an edge row that blends with its surroundings. It still
        // tells outline from fill: the outline's red is 66 and that of the button colour 210, a
        // distance of 144.
        EXPECT_TRUE(coloursNear(image.getPixelAt(40, 0), outline.getARGB(), 70));
    }
}

TEST(ThemeDrawing, DarkLinearSliderDrawsNoThumbForOtherStyles)
{
    DarkTheme theme;
    const struct
    {
        juce::Slider::SliderStyle style;
        bool thumb;
    } cases[] = {{juce::Slider::LinearHorizontal, true},   {juce::Slider::LinearVertical, true},
                 {juce::Slider::TwoValueHorizontal, true}, {juce::Slider::ThreeValueVertical, true},
                 {juce::Slider::LinearBar, false},         {juce::Slider::Rotary, false}};
    for (const auto& c : cases)
    {
        Themed<juce::Slider> slider(theme, 120, 120);
        slider.component.setSliderStyle(c.style);
        const auto image = render(120, 120,
                                  [&](juce::Graphics& g)
                                  {
                                      // The three positions lie well inside the 120 pixel range,
                                      // so a thumb of any style lands in the image. An empty image
                                      // then means that the style was rejected and not that its
                                      // thumb was drawn out of view.
                                      theme.drawLinearSliderThumb(g, 0, 0, 120, 120, 60.0f, 30.0f,
                                                                  90.0f, c.style, slider.component);
                                  });
        EXPECT_EQ(countPixels(image, [](juce::Colour p) { return p.getAlpha() != 0; }) > 0, c.thumb)
            << (int)c.style;
    }
}

TEST(ThemeDrawing, DarkScrollbarButtonShowsTheIconGlyph)
{
    DarkTheme theme;
    Themed<juce::ScrollBar> bar(theme, 20, 200, true);
    // JUCE numbers the directions 0 up, 1 right, 2 down and 3 left. Each needs its own caret, so
    // all four are drawn.
    for (int direction = 0; direction < 4; ++direction)
    {
        const auto image = render(20, 20,
                                  [&](juce::Graphics& g) {
                                      theme.drawScrollbarButton(g, bar.component, 20, 20, direction,
                                                                true, false, false);
                                  });
        // The widget shading, with the caret in the widget text colour (black) in the middle.
        EXPECT_TRUE(coloursNear(image.getPixelAt(2, 2), 0xffc3c6cc, 40));
        EXPECT_GT(countPixels(image, [](juce::Colour c) { return c.getBrightness() < 0.2f; }), 12)
            << direction;
    }
}

// ---------------------------------------------------------------------------------------------
// Embedded fonts.

TEST(EmbeddedFonts, IconTypefaceIsOneSharedFontAwesomeFace)
{
    const auto typeface = iconTypeface();
    ASSERT_NE(typeface, nullptr);
    // Equal addresses show that repeated calls hand out one cached object and do not load the font
    // data again.
    EXPECT_EQ(typeface.get(), iconTypeface().get());
    EXPECT_TRUE(typeface->getName().containsIgnoreCase("FontAwesome")) << typeface->getName();

    const juce::Font font(typeface);
    // A font built from the typeface has to report the same name. If JUCE had substituted another
    // face, the glyph checks below would be testing the wrong font.
    EXPECT_EQ(font.getTypefaceName(), typeface->getName());
    for (const juce::juce_wchar glyph : {0xf0d8, 0xf0da, 0xf0d7, 0xf0d9, 0xf068, 0xf096, 0xf00d})
    {
        const auto image = render(32, 32,
                                  [&](juce::Graphics& g)
                                  {
                                      g.setColour(juce::Colours::black);
                                      g.setFont(font.withHeight(28.0f));
                                      g.drawText(juce::String::charToString(glyph), 0, 0, 32, 32,
                                                 juce::Justification::centred, false);
                                  });
        EXPECT_GT(countPixels(image, [](juce::Colour c) { return c.getAlpha() > 128; }), 10)
            << std::hex << (int)glyph;
    }
}

TEST(EmbeddedFonts, DarkThemeReplacesTheDefaultSansSerifFaceWithRoboto)
{
    DarkTheme theme;
    // Fonts made without an explicit name carry this JUCE placeholder name. The theme replaces
    // only this one, so a font that asks for a named family still gets what it asked for.
    const juce::String sans = juce::Font::getDefaultSansSerifFontName();
    const struct
    {
        // The style is matched by the whole word "Bold", and italics are dropped: "Bold Italic"
        // gives the bold face and "Italic" the regular one.
        juce::String name, style;
        const char* family; // null: not replaced
        const char* face;
    } cases[] = {
        {sans, "Regular", "Roboto", "Regular"},    {sans, "Bold", "Roboto", "Bold"},
        {sans, "Bold Italic", "Roboto", "Bold"},   {sans, "Italic", "Roboto", "Regular"},
        {sans, "ExtraBold", "Roboto", "Regular"}, // "Bold" only inside a longer word
        {"DejaVu Sans", "Bold", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE((c.name + " / " + c.style).toStdString());
        const auto typeface = theme.getTypefaceForFont(juce::Font(c.name, c.style, 14.0f));
        ASSERT_NE(typeface, nullptr);
        if (c.family != nullptr)
        {
            EXPECT_EQ(typeface->getName(), c.family);
            EXPECT_EQ(typeface->getStyle(), c.face);
        }
        else
        {
            EXPECT_NE(typeface->getName(), "Roboto");
        }
    }
    // A new typeface on every call.
    const juce::Font plain(sans, "Regular", 14.0f);
    // Both temporaries live until the comparison is done. If the first typeface were released
    // before the second was made, the allocator could reuse its address and two distinct objects
    // would look like one.
    EXPECT_NE(theme.getTypefaceForFont(plain).get(), theme.getTypefaceForFont(plain).get());

    SteelTheme steel;
    EXPECT_NE(steel.getTypefaceForFont(plain)->getName(), "Roboto");
}

// ---------------------------------------------------------------------------------------------
// Lifetime: themes made, installed, switched and deleted on the message thread.

TEST(ThemeLifetime, ThemesInstallAndGoWithoutDanglingUse)
{
    juce::Component parent;
    juce::Slider child;
    parent.addAndMakeVisible(child);
    parent.setBounds(0, 0, 200, 100);
    child.setBounds(10, 10, 100, 40);
    // Repeats ids and includes the unknown 7, so themes of both kinds are created after others of
    // their kind have been deleted. Anything left behind by an earlier theme would show in a later
    // round.
    for (int id : {0, 1, 0, 7, 1})
    {
        auto theme = BaseTheme::createForThemeId(id);
        parent.setLookAndFeel(theme.get());
        // The child has no look-and-feel of its own and finds the theme through its parent.
        EXPECT_EQ(&child.getLookAndFeel(), theme.get());
        // Paint the tree with the theme.
        const auto image = parent.createComponentSnapshot(parent.getLocalBounds());
        EXPECT_EQ(image.getWidth(), 200);
        // The component does not own the theme, so it has to let go before the reset. In the other
        // order, the parent and its child would hold on to a deleted object.
        parent.setLookAndFeel(nullptr);
        theme.reset();
    }
    auto product = std::make_unique<ReverbTheme>();
    // The parent's look-and-feel was cleared in the loop, so the child now falls back to the
    // desktop's default. With one still set on the parent, the default would not reach it.
    juce::Desktop::getInstance().setDefaultLookAndFeel(product.get());
    EXPECT_EQ(&child.getLookAndFeel(), product.get());
    // Gives the desktop back JUCE's built-in default before the theme is deleted. The desktop
    // outlives this test, so later tests in the same process depend on this step.
    juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr);
    product.reset();
}

TEST(ThemeDrawing, DarkWindowButtonsAreFlatIconButtons)
{
    DarkTheme theme;
    const struct
    {
        int type;
        const char* name;
    } cases[] = {{juce::DocumentWindow::closeButton, "close"},
                 {juce::DocumentWindow::minimiseButton, "minimize"},
                 {juce::DocumentWindow::maximiseButton, "maximize"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The factory returns a bare pointer that the caller has to delete, so it goes straight
        // into a unique_ptr.
        std::unique_ptr<juce::Button> button(theme.createDocumentWindowButton(c.type));
        auto* icon = dynamic_cast<IconButton*>(button.get());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getName(), c.name);
        EXPECT_EQ(icon->getIconStyle(), IconButton::flatStyle);
        // These are the widget and highlight colours of the dark scheme, set on the button itself
        // for its off and on states.
        EXPECT_EQ(icon->findColour(juce::TextButton::textColourOffId).getARGB(), 0xffc3c6ccu);
        EXPECT_EQ(icon->findColour(juce::TextButton::textColourOnId).getARGB(), 0xffeeac18u);
        // The glyph shows in the widget colour on a transparent (flat) background.
        icon->setBounds(0, 0, 24, 24);
        // Calls paintButton directly with hover and press both false, so the picture is that of
        // the idle state and needs no window or mouse.
        const auto image =
            render(24, 24, [&](juce::Graphics& g) { icon->paintButton(g, false, false); });
        EXPECT_GT(countPixels(image, [](juce::Colour p) { return p.getAlpha() > 128; }), 4);
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    }
    // JUCE's button types are bit flags: minimise 1, maximise 2, close 4. The value 3 therefore
    // combines two buttons and names no single one, and 0 names none; both have to give null and
    // not some default button.
    EXPECT_EQ(theme.createDocumentWindowButton(3), nullptr);
    EXPECT_EQ(theme.createDocumentWindowButton(0), nullptr);
}
