// Pictures of the curve kit in each theme, written to snapshots/: a curve editor with two axes,
// a filled curve and every handle shape, and the equaliser editor with several bands and the
// selected band's special handles. A few pixels that only a correct drawing gives are checked.
#include "reverb/editor/Axis.h"
#include "reverb/editor/CurveEditor.h"
#include "reverb/editor/EqualizerCurveEditor.h"
#include "reverb/editor/tests/EditorTestSupport.h"
#include "reverb/themes/DarkTheme.h"
#include "reverb/themes/ReverbTheme.h"
#include "reverb/themes/SteelTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace halvane::test;
using Handle = CurveEditor::Handle;
using Eq = EqualizerCurveEditor;

namespace
{
::testing::AssertionResult near(juce::Colour actual, juce::Colour expected, int tolerance)
{
    const int d = std::max({std::abs(actual.getRed() - expected.getRed()),
                            std::abs(actual.getGreen() - expected.getGreen()),
                            std::abs(actual.getBlue() - expected.getBlue())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.toDisplayString(true) << " is not near " << expected.toDisplayString(true);
}

// A panel as an editor lays the kit out: the vertical axis left of the curve editor, the
// horizontal one below it, in the theme given, on the theme's editor background.
template <typename EditorType> class Panel : public juce::Component
{
public:
    static constexpr int axisWidth = 48;
    static constexpr int axisHeight = 34;
    static constexpr int margin = 10;

    explicit Panel(BaseTheme& t) : theme(t), xAxis(true), yAxis(false)
    {
        setLookAndFeel(&theme);
        for (auto* child :
             {static_cast<juce::Component*>(&editor), static_cast<juce::Component*>(&xAxis),
              static_cast<juce::Component*>(&yAxis)})
            addAndMakeVisible(child);
        xAxis.scaleType = Axis::logarithmicScale;
        xAxis.minimum = 20;
        xAxis.maximum = 24000;
        xAxis.title = "Hz";
        yAxis.minimum = -25;
        yAxis.maximum = 25;
        yAxis.title = "dB";
        xAxis.margin = yAxis.margin = margin;
        editor.xMargin = editor.yMargin = static_cast<float>(margin);
        editor.xAxis = &xAxis;
        editor.yAxis = &yAxis;
        setSize(520, 300);
    }
    ~Panel() override { setLookAndFeel(nullptr); }

    void resized() override
    {
        editor.setBounds(axisWidth, 0, getWidth() - axisWidth, getHeight() - axisHeight);
        yAxis.setBounds(0, 0, axisWidth, editor.getHeight());
        xAxis.setBounds(axisWidth, editor.getBottom(), editor.getWidth(), axisHeight);
    }
    void paint(juce::Graphics& g) override
    {
        theme.drawEditorBackground(g, getWidth(), getHeight());
    }

    // Editor coordinates of a handle's pixel centre, in the panel's picture.
    juce::Point<int> centreOf(int key) const
    {
        const auto h = editor.getHandle(key);
        return juce::Point<float>(editor.toPixelX(h.x) + axisWidth, editor.toPixelY(h.y))
            .roundToInt();
    }

    BaseTheme& theme;
    EditorType editor;
    Axis xAxis, yAxis;
};

struct ThemeCase
{
    const char* name;
    std::function<std::unique_ptr<BaseTheme>()> make;
};

const ThemeCase themes[] = {
    {"dark", [] { return std::make_unique<DarkTheme>(); }},
    {"steel", [] { return std::make_unique<SteelTheme>(); }},
    {"reverb", [] { return std::make_unique<ReverbTheme>(); }},
};
} // namespace

TEST(CurvePictures, CurveEditorWithAxesCurvesAndEveryHandleShape)
{
    for (const auto& themeCase : themes)
    {
        SCOPED_TRACE(themeCase.name);
        const auto theme = themeCase.make();
        Panel<CurveEditor> panel(*theme);
        auto& editor = panel.editor;

        // A filled hill from a baseline a quarter up, and a plain falling line.
        juce::Array<juce::Point<float>> hill, line;
        for (int i = 0; i <= 100; ++i)
        {
            const float x = static_cast<float>(i) / 100.0f;
            hill.add({x, 0.3f + 0.35f * std::exp(-std::pow((x - 0.6f) / 0.15f, 2.0f))});
            line.add({x, 0.85f - 0.5f * x});
        }
        Curve filled(hill, juce::Colours::orange, juce::Colours::orange.withAlpha(0.3f), 1.5f);
        filled.fillBaseline = 0.25f;
        editor.setCurve(0, filled);
        editor.setCurve(1, Curve(line, juce::Colours::deepskyblue, {}, 1.0f));

        const juce::Colour red(0xffe03030), green(0xff30c030), blue(0xff3070e0);
        editor.setHandle(0, Handle(0.08f, 0.75f, 14, Handle::circle, 0, red));
        editor.setHandle(1, Handle(0.2f, 0.75f, 14, Handle::square, 0, green));
        editor.setHandle(2, Handle(0.32f, 0.75f, 16, Handle::triangle, 0, blue));
        editor.setHandle(3, Handle(0.44f, 0.75f, 16, Handle::triangle, 1, blue));
        editor.setHandle(4, Handle(0.56f, 0.75f, 16, Handle::tShape, 0, green));
        editor.setHandle(5, Handle(0.68f, 0.75f, 16, Handle::tShape, 2, green));
        auto labelled = Handle(0.8f, 0.75f, 14, Handle::circle, 0, red, "L");
        labelled.guideFlags = Handle::horizontalGuide | Handle::verticalGuide;
        editor.setHandle(6, labelled);
        auto selected = Handle(0.15f, 0.15f, 14, Handle::square, 0, blue);
        selected.selected = true;
        editor.setHandle(7, selected);
        editor.setHandle(8, Handle(0.3f, 0.15f, 14, Handle::circle, 0, red));
        // The pointer over handle 8 makes it the hovered one.
        const auto hoverAt = panel.centreOf(8) - juce::Point<int>(Panel<CurveEditor>::axisWidth, 0);
        editor.mouseMove(mouseEvent(editor, hoverAt.toFloat()));
        ASSERT_EQ(editor.getHoveredHandle(), 8);

        const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
        writePng(image, juce::String("curve-editor-") + themeCase.name + ".png");

        // Handle colours at their centres: plain, brighter for the hovered one, and the
        // selection outline just outside the selected square.
        EXPECT_EQ(image.getPixelAt(panel.centreOf(0).x, panel.centreOf(0).y), red);
        EXPECT_EQ(image.getPixelAt(panel.centreOf(1).x, panel.centreOf(1).y), green);
        EXPECT_EQ(image.getPixelAt(panel.centreOf(8).x, panel.centreOf(8).y), red.brighter(0.5f));
        const auto s = panel.centreOf(7);
        EXPECT_EQ(image.getPixelAt(s.x, s.y), blue);
        bool outlined = false;
        for (int dx = 6; dx <= 9; ++dx)
            outlined = outlined || near(image.getPixelAt(s.x + dx, s.y),
                                        CurveEditor::selectionOutlineColour(), 30);
        EXPECT_TRUE(outlined) << "selection outline right of the square";

        // The grid: a line at the x axis label 1000 (and none 4 pixels beside it), in a row
        // that nothing else crosses.
        const float p1000 = panel.xAxis.positionOf(1000);
        const int gx =
            static_cast<int>(std::floor(editor.toPixelX(p1000))) + Panel<CurveEditor>::axisWidth;
        const int row = 30;
        const auto background = editor.findColour(CurveEditor::backgroundColourId);
        EXPECT_FALSE(near(image.getPixelAt(gx, row), background, 2)) << "grid line at 1000";
        EXPECT_TRUE(near(image.getPixelAt(gx + 4, row), background, 2));
        // The axis tick at the same label, in the axis below.
        EXPECT_GT(std::abs(image.getPixelAt(gx, editor.getBottom() + 1).getBrightness() -
                           image.getPixelAt(gx + 4, editor.getBottom() + 1).getBrightness()),
                  0.02f);

        // The fill between the hill and its baseline, and none below the baseline.
        const int fx = juce::roundToInt(editor.toPixelX(0.6f)) + Panel<CurveEditor>::axisWidth;
        const int inside = juce::roundToInt(editor.toPixelY(0.45f));
        const int below = juce::roundToInt(editor.toPixelY(0.15f));
        EXPECT_FALSE(near(image.getPixelAt(fx, inside), background, 8)) << "filled";
        EXPECT_TRUE(near(image.getPixelAt(fx, below), background, 2)) << "below the baseline";
    }
}

TEST(CurvePictures, EqualizerWithBandsAndTheSelectedBandsHandles)
{
    for (const auto& themeCase : themes)
    {
        SCOPED_TRACE(themeCase.name);
        const auto theme = themeCase.make();
        Panel<Eq> panel(*theme);
        auto& editor = panel.editor;
        editor.setGainRange(-25.0f, 25.0f);
        editor.setFrequencyRange(20.0f, 48000.0f);
        editor.setShowExtraHandle(true);
        panel.xAxis.maximum = 24000;

        const auto band = [](int type, float frequency, float gain, int channel, juce::Colour c)
        {
            Eq::Band b;
            b.type = type;
            b.frequency = frequency;
            b.gain = gain;
            b.channel = channel;
            b.colour = c;
            b.bandwidth = 1.5f;
            return b;
        };
        const juce::Colour bellColour(0xfff0a020);
        editor.setBand(0,
                       band(Eq::highPass, 40.0f, 0.0f, Eq::bothChannels, juce::Colour(0xff40b0f0)));
        editor.setBand(1,
                       band(Eq::lowShelf, 120.0f, 4.0f, Eq::leftChannel, juce::Colour(0xff60d060)));
        editor.setBand(2, band(Eq::bell, 1000.0f, 8.0f, Eq::bothChannels, bellColour));
        editor.setBand(3,
                       band(Eq::bell, 4000.0f, -6.0f, Eq::sideChannel, juce::Colour(0xffd060d0)));
        editor.setBand(
            4, band(Eq::highShelf, 9000.0f, -4.0f, Eq::rightChannel, juce::Colour(0xfff05050)));
        editor.setSelectedBand(2);
        ASSERT_TRUE(editor.hasHandle(Eq::upperBandwidthHandle));
        ASSERT_TRUE(editor.hasCurve(Eq::sideGroupCurve));
        ASSERT_TRUE(editor.hasCurve(Eq::leftGroupCurve));

        const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
        writePng(image, juce::String("equalizer-") + themeCase.name + ".png");

        // The selected bell's handle and its bandwidth triangles in its colour.
        for (const int key : {2, Eq::lowerBandwidthHandle, Eq::upperBandwidthHandle})
        {
            const auto c = panel.centreOf(key);
            EXPECT_EQ(image.getPixelAt(c.x, c.y), bellColour) << key;
        }
        // The side band's handle carries its label "S" in the editor's text colour, so its
        // centre is no longer plain handle colour, while its edge is.
        const auto side = panel.centreOf(3);
        EXPECT_EQ(image.getPixelAt(side.x - 5, side.y), juce::Colour(0xffd060d0));
        // The high-pass band's vertical guide line crosses the editor's top, where no curve is.
        const auto background = editor.findColour(CurveEditor::backgroundColourId);
        const int guideX = static_cast<int>(
            std::floor(editor.toPixelX(editor.getHandle(0).x) + Panel<Eq>::axisWidth));
        EXPECT_FALSE(near(image.getPixelAt(guideX, 20), background, 10));
        EXPECT_TRUE(near(image.getPixelAt(guideX + 3, 20), background, 2));
        // The selected band's curve reaches +8 dB at 1000 Hz: the line passes that height.
        const int bx =
            juce::roundToInt(editor.toPixelX(editor.xOf(1000.0f))) + Panel<Eq>::axisWidth;
        const int by = juce::roundToInt(editor.toPixelY(editor.yOf(8.0f)));
        bool curveNearPeak = false;
        for (int dy = -2; dy <= 2; ++dy)
            curveNearPeak =
                curveNearPeak || !near(image.getPixelAt(bx + 14, by + dy), background, 6);
        EXPECT_TRUE(curveNearPeak);
    }
}
