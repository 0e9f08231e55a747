// Equaliser curve editor: the frequency and gain axes, the handles of each band type and the
// selected band's special handles, drags and wheel steps mapped back to band parameters, the
// channel groups' curves, read-out texts and double clicks, driven through JUCE mouse events.
#include "reverb/editor/EqualizerCurveEditor.h"
#include "reverb/dsp/MagnitudeDesigners.h"
#include "reverb/editor/Axis.h"
#include "reverb/editor/tests/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace halvane::test;
using Eq = EqualizerCurveEditor;
using Band = EqualizerCurveEditor::Band;
using Handle = CurveEditor::Handle;

namespace
{
// Fields that are not set here, such as bandwidth, slope and extra, keep the defaults of Band.
// Tests that compare curves or slopes rely on those defaults or set the field themselves.
Band makeBand(int type, float frequency, float gain = 0.0f, int channel = Eq::bothChannels)
{
    Band band;
    band.type = type;
    band.frequency = frequency;
    band.gain = gain;
    band.channel = channel;
    return band;
}

// Keeps the arguments of the callbacks in the order they arrive, so a test can compare a whole
// sequence and notices a repeated or surplus call as well as a missing one. For band changes a
// count is enough.
struct Recorder : Eq::Listener
{
    void bandChanged(Eq&) override { ++changes; }
    void bandDoubleClicked(Eq&, int key) override { doubleClicked.push_back(key); }
    void selectedBandChanged(Eq&, int index) override { selected.push_back(index); }
    void addBandRequested(Eq&, float frequency, float gain) override
    {
        requests.push_back({frequency, gain});
    }
    void listenChanged(Eq&, bool listening) override { listens.push_back(listening); }
    int changes = 0;
    std::vector<int> doubleClicked, selected;
    std::vector<std::pair<float, float>> requests;
    std::vector<bool> listens;
};

const auto leftButton = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);

// Fixture with an editor of known size and a recorder already listening. Handle and curve
// positions are fractions from 0 to 1, mouse events take pixels, and the helpers below convert
// between the two.
class EqualizerTest : public testing::Test
{
protected:
    EqualizerTest()
    {
        // The size fixes the resolution the tolerances are chosen for: with the default ranges a
        // column is a factor of 1200^(1/400), about 1.8 % in frequency, and a row is 48 dB / 200 =
        // 0.24 dB.
        editor.setSize(400, 200);
        editor.addListener(&recorder);
    }
    // The recorder is declared after the editor and is therefore destroyed first. Removing it in
    // the destructor body, while both still exist, keeps the editor from holding a pointer to a
    // dead listener.
    ~EqualizerTest() override { editor.removeListener(&recorder); }

    // Asks for the handle's present place, so the handle must exist and the result goes stale as
    // soon as the band, the ranges or the size change.
    juce::Point<float> pixelOf(int key) const
    {
        const auto h = editor.getHandle(key);
        return {editor.toPixelX(h.x), editor.toPixelY(h.y)};
    }
    juce::Point<float> pixelAt(float x, float y) const
    {
        return {editor.toPixelX(x), editor.toPixelY(y)};
    }
    // A press on the handle, a drag to `to` and the release.
    void drag(int key, juce::Point<float> to, juce::ModifierKeys mods = leftButton)
    {
        // Taken before the press, because the drag itself moves the handle. All three events carry
        // this same starting point, as the events of one real gesture would.
        const auto from = pixelOf(key);
        editor.mouseDown(mouseEvent(editor, from, mods, from));
        editor.mouseDrag(mouseEvent(editor, to, mods, from));
        // Fetched between the drag and the release, so that tests see the text shown while the
        // button is still down.
        readout = editor.getCurrentReadoutText();
        // The release carries no modifiers: by then the button is up.
        editor.mouseUp(mouseEvent(editor, to, {}, from));
    }
    // The group or band curve's response in dB at column k.
    float curveDb(int key, int k) const
    {
        const auto points = editor.getCurve(key).points;
        // Curve points hold heights from 0 to 1, so the gain axis turns them back into dB. With
        // the default range 0.75 becomes 12 dB.
        return editor.gainOf(points[k].y);
    }

    Eq editor;
    Recorder recorder;
    juce::String readout;
};
} // namespace

TEST_F(EqualizerTest, FrequencyAndGainAxes)
{
    // The axis is logarithmic: f = 20 x 1200^x, from 20 Hz at 0 to 24000 Hz at 1. The gain axis is
    // linear over -24 to 24 dB, so 0.75 gives -24 + 0.75 x 48 = 12 dB and 0 dB lies at 0.5.
    EXPECT_FLOAT_EQ(editor.frequencyOf(0.0f), 20.0f);
    EXPECT_NEAR(editor.frequencyOf(1.0f), 24000.0f, 0.01f);
    EXPECT_NEAR(editor.frequencyOf(0.5f), 692.82f, 0.01f) << "20 x sqrt(1200)";
    EXPECT_NEAR(editor.xOf(editor.frequencyOf(0.3f)), 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(editor.gainOf(0.0f), -24.0f);
    EXPECT_FLOAT_EQ(editor.gainOf(0.75f), 12.0f);
    EXPECT_FLOAT_EQ(editor.yOf(0.0f), 0.5f);

    // A decade axis over the same range puts its labels where the editor puts frequencies.
    Axis frequencies;
    frequencies.scaleType = Axis::logarithmicScale;
    frequencies.minimum = 20;
    frequencies.maximum = 24000;
    frequencies.setSize(400, 20);
    for (const int hz : {100, 1000, 10000})
        EXPECT_NEAR(frequencies.positionOf(hz), editor.xOf(static_cast<float>(hz)), 1e-6f);
    // The powers of ten between 20 and 24000 are 100, 1000 and 10000, one label each.
    EXPECT_EQ(frequencies.getLabelPositions().size(), 3);

    // Both ranges can be changed later and the conversions follow at once. The upper frequency
    // does not come back as given: 44100 is passed in and the right end of the axis reads 22050.
    editor.setGainRange(-12.0f, 12.0f);
    editor.setFrequencyRange(10.0f, 44100.0f);
    EXPECT_FLOAT_EQ(editor.gainOf(1.0f), 12.0f);
    EXPECT_NEAR(editor.frequencyOf(1.0f), 22050.0f, 0.01f);
}

TEST(EqualizerCurveEditor, FrequencyTextNamesTheNearestNote)
{
    // The note is the nearest one, not an exact match: 1000 Hz lies a little above B5 (987.8 Hz)
    // and still gets its name. Black keys are written as flats. 20 Hz, below the A0 of 27.5 Hz,
    // has no note name, and neither have zero and negative values, for which a logarithm has no
    // result.
    const std::vector<std::pair<float, std::string>> table = {{440.0f, "440.0 Hz (A4)"},
                                                              {27.5f, "27.5 Hz (A0)"},
                                                              {261.63f, "261.6 Hz (C4)"},
                                                              {1000.0f, "1000.0 Hz (B5)"},
                                                              {466.16f, "466.2 Hz (Bb4)"},
                                                              {20.0f, "20.0 Hz"},
                                                              {0.0f, "0.0 Hz"},
                                                              {-5.0f, "-5.0 Hz"}};
    for (const auto& [frequency, text] : table)
        EXPECT_EQ(Eq::frequencyText(frequency).toStdString(), text);
}

TEST_F(EqualizerTest, HandlesForEachBandType)
{
    struct Case
    {
        int type;
        bool onTop;
        int shape;
        float size, y;
        int guides;
    };
    // Every row gets this gain, the pass and band-stop types too. The height (6 + 24) / 48 = 0.625
    // therefore appears for shelves and bells, while the others staying at 0.5 or 1.0 shows that
    // their handles ignore the gain.
    const float gain = 6.0f;
    for (const auto& c :
         {Case{Eq::lowShelf, false, Handle::circle, 12, 0.625f, 0},
          Case{Eq::bell, false, Handle::circle, 12, 0.625f, 0},
          Case{Eq::highShelf, true, Handle::circle, 12, 0.625f, 0},
          Case{Eq::highPass, false, Handle::square, 12, 0.5f, Handle::verticalGuide},
          Case{Eq::bandStop, false, Handle::square, 12, 0.5f, Handle::verticalGuide},
          Case{Eq::lowPass, true, Handle::triangle, 24, 1.0f, Handle::verticalGuide},
          Case{Eq::highPass, true, Handle::triangle, 24, 1.0f, Handle::verticalGuide}})
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.onTop ? " on top" : ""));
        // The flag changes the handles of the pass filters: a square on the 0 dB line becomes a
        // triangle of twice the size at the upper edge. The high shelf row has it set as well and
        // keeps its circle at the band's gain.
        editor.setPassHandlesOnTop(c.onTop);
        editor.setBand(0, makeBand(c.type, 1000.0f, gain));
        ASSERT_TRUE(editor.hasHandle(0));
        const auto h = editor.getHandle(0);
        EXPECT_EQ(h.shape, c.shape);
        EXPECT_EQ(h.size, c.size);
        EXPECT_FLOAT_EQ(h.y, c.y);
        EXPECT_FLOAT_EQ(h.x, editor.xOf(1000.0f));
        EXPECT_EQ(h.guideFlags, c.guides);
        EXPECT_TRUE(h.selectable);
    }
    // Band-pass and hidden bands have no handle; channels label theirs.
    editor.setBand(0, makeBand(Eq::bandPass, 1000.0f));
    EXPECT_FALSE(editor.hasHandle(0));
    editor.setBand(0, makeBand(-1, 1000.0f));
    EXPECT_FALSE(editor.hasHandle(0));
    const std::vector<std::pair<int, juce::String>> labels = {{Eq::bothChannels, ""},
                                                              {Eq::midChannel, "M"},
                                                              {Eq::sideChannel, "S"},
                                                              {Eq::leftChannel, "L"},
                                                              {Eq::rightChannel, "R"}};
    for (const auto& [channel, label] : labels)
    {
        editor.setBand(0, makeBand(Eq::bell, 1000.0f, 0.0f, channel));
        EXPECT_EQ(editor.getHandle(0).label, label);
    }
}

TEST_F(EqualizerTest, SelectedBandsSpecialHandles)
{
    const float offset = editor.getHandleOffset();
    // Nine pixels as a fraction of the width: 9 / 400 = 0.0225. The special handles are moved
    // outwards by this much so that they stand beside the frequency they mark.
    EXPECT_FLOAT_EQ(offset, 9.0f / 400.0f);
    auto bell = makeBand(Eq::bell, 1000.0f, 6.0f);
    // Two octaves are one on each side of the centre: 1000 / 2 = 500 Hz and 1000 x 2 = 2000 Hz.
    bell.bandwidth = 2.0f;
    bell.slope = 12.0f; // k = 12 / slope + 1 = 2
    editor.setBand(0, bell);
    EXPECT_FALSE(editor.hasHandle(Eq::upperBandwidthHandle)) << "nothing while unselected";
    editor.setSelectedBand(0);

    struct Expected
    {
        int key;
        float frequency, offset;
        int shape, rotation;
    };
    // Walks through all keys from the lower bandwidth handle to the extra handle, so a handle that
    // should not be there fails as surely as one that is missing. This needs the keys of the
    // special handles to be consecutive. The fatal assertion leaves just this lambda, not the
    // test.
    const auto check = [&](const std::vector<Expected>& expected, float y)
    {
        for (int key = Eq::lowerBandwidthHandle; key <= Eq::extraHandle; ++key)
        {
            const auto found = std::find_if(expected.begin(), expected.end(),
                                            [key](const Expected& e) { return e.key == key; });
            SCOPED_TRACE(key);
            ASSERT_EQ(editor.hasHandle(key), found != expected.end());
            if (found == expected.end())
                continue;
            const auto h = editor.getHandle(key);
            EXPECT_NEAR(h.x, editor.xOf(found->frequency) + found->offset, 1e-6f);
            // The extra handle does not sit at the band's gain, so its height is checked
            // separately after the call.
            if (key != Eq::extraHandle)
            {
                EXPECT_FLOAT_EQ(h.y, y) << "at the band's gain";
            }
            EXPECT_EQ(h.shape, found->shape);
            EXPECT_EQ(h.rotation, found->rotation);
            EXPECT_EQ(h.size, 12.0f);
        }
    };
    // Edges at 500 and 2000 Hz, slope handles a factor k further out.
    check({{Eq::lowerBandwidthHandle, 500.0f, -offset, Handle::triangle, 1},
           {Eq::upperBandwidthHandle, 2000.0f, offset, Handle::triangle, 3},
           {Eq::lowerSlopeHandle, 250.0f, -offset, Handle::tShape, 1},
           {Eq::upperSlopeHandle, 4000.0f, offset, Handle::tShape, 3}},
          editor.yOf(6.0f));

    editor.setPassHandlesOnTop(true);
    editor.setShowExtraHandle(true);
    // A shelf has a single slope handle, on the side where it returns to flat: above 200 Hz for a
    // low shelf, at 200 x 3 = 600 Hz. It is a triangle here, whereas a bell's slope handles are T
    // shapes.
    auto shelf = makeBand(Eq::lowShelf, 200.0f, 6.0f);
    shelf.slope = 6.0f; // k = 3
    shelf.extra = 3.0f;
    editor.setBand(0, shelf);
    check({{Eq::upperSlopeHandle, 600.0f, offset, Handle::triangle, 3},
           {Eq::extraHandle, 200.0f, 0.0f, Handle::tShape, 2}},
          editor.yOf(6.0f));
    // The extra handle stands at gain plus extra, 6 + 3 = 9 dB, and four offsets (0.09) further
    // up: 0.6875 + 0.09 = 0.7775.
    EXPECT_FLOAT_EQ(editor.getHandle(Eq::extraHandle).y, editor.yOf(9.0f) + 4.0f * offset);

    shelf.type = Eq::highShelf;
    // With a cut everything is mirrored: the extra of 3 dB deepens it to -9 dB, the four offsets
    // go downwards and the handle is turned the other way. As a high shelf its slope handle now
    // lies below the corner, at 200 / 3 = 66.7 Hz.
    shelf.gain = -6.0f;
    editor.setBand(0, shelf);
    EXPECT_TRUE(editor.hasHandle(Eq::lowerSlopeHandle));
    EXPECT_FALSE(editor.hasHandle(Eq::upperSlopeHandle));
    EXPECT_FLOAT_EQ(editor.getHandle(Eq::lowerSlopeHandle).x, editor.xOf(200.0f / 3.0f) - offset);
    EXPECT_FLOAT_EQ(editor.getHandle(Eq::extraHandle).y, editor.yOf(-9.0f) - 4.0f * offset);
    EXPECT_EQ(editor.getHandle(Eq::extraHandle).rotation, 0);

    // A locked slope cannot be dragged, so its handle goes while the band stays selected.
    shelf.slopeLocked = true;
    editor.setBand(0, shelf);
    EXPECT_FALSE(editor.hasHandle(Eq::lowerSlopeHandle));

    // Another band selected: the special handles follow it.
    editor.setBand(1, makeBand(Eq::bandStop, 3000.0f));
    editor.setSelectedBand(1);
    EXPECT_TRUE(editor.hasHandle(Eq::upperBandwidthHandle));
    // Showing extra handles is still switched on, but a band-stop has no extra, so the shelf's
    // handle must not linger.
    EXPECT_FALSE(editor.hasHandle(Eq::extraHandle));
}

TEST_F(EqualizerTest, DragsMapBackToFrequencyAndGain)
{
    editor.setBand(0, makeBand(Eq::bell, 1000.0f, 0.0f));
    // 440 Hz falls at column 174.4. Rounding to a whole pixel would miss by about 3 Hz, so the 0.5
    // Hz tolerance below holds only if the fraction of the mouse position is kept.
    const float x = editor.xOf(440.0f);
    drag(0, pixelAt(x, editor.yOf(6.0f)));
    const auto band = editor.getBand(0);
    EXPECT_NEAR(band.frequency, 440.0f, 0.5f);
    EXPECT_NEAR(band.gain, 6.0f, 0.1f);
    EXPECT_GE(recorder.changes, 1);
    // The press alone selects the band, and exactly one notification arrives for the whole
    // gesture.
    EXPECT_EQ(recorder.selected, std::vector<int>{0});
    EXPECT_EQ(readout, Eq::frequencyText(band.frequency) +
                           juce::String::formatted(", %.1f dB", static_cast<double>(band.gain)));
    EXPECT_TRUE(readout.contains("(A4)"));

    // A pass filter keeps its place and no gain, whichever way it is dragged; it shows only its
    // frequency.
    for (const bool onTop : {true, false})
    {
        editor.setPassHandlesOnTop(onTop);
        editor.setBand(1, makeBand(Eq::highPass, 100.0f));
        // The height 0.1 would mean -19.2 dB on the gain axis. It has to be dropped, not stored,
        // or the gain would take effect once the band became a bell.
        drag(1, pixelAt(editor.xOf(200.0f), 0.1f));
        EXPECT_NEAR(editor.getBand(1).frequency, 200.0f, 0.5f);
        EXPECT_EQ(editor.getBand(1).gain, 0.0f);
        EXPECT_FLOAT_EQ(editor.getHandle(1).y, onTop ? 1.0f : 0.5f);
        EXPECT_EQ(readout, Eq::frequencyText(editor.getBand(1).frequency));
    }
}

TEST_F(EqualizerTest, SpecialHandleDragsSetBandwidthSlopeAndExtra)
{
    const float offset = editor.getHandleOffset();
    auto bell = makeBand(Eq::bell, 1000.0f, 6.0f);
    bell.bandwidth = 2.0f;
    editor.setBand(0, bell);
    editor.setSelectedBand(0);
    const float y = editor.yOf(6.0f);

    // The upper bandwidth handle taken handleOffset inwards at 4000 Hz: r = 4, 4 octaves.
    drag(Eq::upperBandwidthHandle, pixelAt(editor.xOf(4000.0f) + offset, y));
    EXPECT_NEAR(editor.getBand(0).bandwidth, 4.0f, 0.01f);
    EXPECT_EQ(readout, juce::String::formatted("%.2f oct.",
                                               static_cast<double>(editor.getBand(0).bandwidth)));
    // Dragged across the centre the ratio stays 1: the band keeps its width, never 0.
    drag(Eq::lowerBandwidthHandle, pixelAt(editor.xOf(3000.0f), y));
    EXPECT_NEAR(editor.getBand(0).bandwidth, 4.0f, 0.01f);

    // The upper slope handle of a bell refers to the upper edge (4000 Hz now): r = 3 gives
    // 12 / (3 - 1) = 6 dB per octave.
    drag(Eq::upperSlopeHandle, pixelAt(editor.xOf(12000.0f) + offset, y));
    EXPECT_NEAR(editor.getBand(0).slope, 6.0f, 0.02f);
    EXPECT_EQ(readout, juce::String::formatted("%.1f dB / oct.",
                                               static_cast<double>(editor.getBand(0).slope)));

    // The extra handle of a boosting shelf: its height less four offsets, in dB, less the gain.
    editor.setShowExtraHandle(true);
    editor.setBand(0, makeBand(Eq::highShelf, 2000.0f, 6.0f));
    // Four offsets are 0.09 of the height, or 4.32 dB. Taken off again they leave 11 dB, and less
    // the gain of 6 dB the extra is 5 dB.
    drag(Eq::extraHandle, pixelAt(editor.xOf(2000.0f), editor.yOf(11.0f) + 4.0f * offset));
    EXPECT_NEAR(editor.getBand(0).extra, 5.0f, 0.2f);
    EXPECT_EQ(readout,
              juce::String::formatted("%.1f dB", static_cast<double>(editor.getBand(0).extra)));
    // Below the gain it would be a dip, which the shelf designers do not take: 0.
    drag(Eq::extraHandle, pixelAt(editor.xOf(2000.0f), editor.yOf(-10.0f)));
    EXPECT_EQ(editor.getBand(0).extra, 0.0f);
}

TEST_F(EqualizerTest, WheelRulesPerBandType)
{
    struct Case
    {
        const char* name;
        int type;
        bool locked;
        juce::ModifierKeys mods;
        float dx, dy;
        float slope, bandwidth, gain; // expected, from slope 12, bandwidth 1, gain 3
    };
    // A vertical step of 1 is worth 0.5 octaves, 6 dB per octave or 1 dB, depending on type and
    // modifier. A plain bell takes its width from the vertical and its slope from the horizontal
    // movement: 1 + 1 x 0.5 = 1.5 and 12 + 0.5 x 6 = 15. A locked slope ignores the step, and a
    // band-pass reacts to none.
    const std::vector<Case> table = {
        {"bell", Eq::bell, false, {}, 0.5f, 1.0f, 15.0f, 1.5f, 3.0f},
        {"bell with Ctrl", Eq::bell, false, ctrl, 0.0f, 1.0f, 18.0f, 1.0f, 3.0f},
        {"bell with Shift", Eq::bell, false, shift, 0.0f, 1.0f, 12.0f, 1.0f, 4.0f},
        {"locked bell with Ctrl", Eq::bell, true, ctrl, 0.0f, 1.0f, 12.0f, 1.0f, 3.0f},
        {"band-stop", Eq::bandStop, false, {}, 0.0f, -1.0f, 12.0f, 0.5f, 3.0f},
        {"shelf", Eq::lowShelf, false, {}, 0.0f, 0.5f, 15.0f, 1.0f, 3.0f},
        {"low-pass", Eq::lowPass, false, {}, 0.0f, -1.0f, 6.0f, 1.0f, 3.0f},
        {"locked high-pass", Eq::highPass, true, {}, 0.0f, 1.0f, 12.0f, 1.0f, 3.0f},
        {"band-pass", Eq::bandPass, false, {}, 0.0f, 1.0f, 12.0f, 1.0f, 3.0f},
        // Steps that would make a slope or bandwidth zero or negative leave it.
        {"slope to zero", Eq::highShelf, false, {}, 0.0f, -2.0f, 12.0f, 1.0f, 3.0f},
        {"bandwidth below zero", Eq::bell, false, {}, 0.0f, -4.0f, 12.0f, 1.0f, 3.0f},
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE(c.name);
        auto band = makeBand(c.type, 1000.0f, 3.0f);
        band.slope = 12.0f;
        band.bandwidth = 1.0f;
        band.slopeLocked = c.locked;
        // Writes the whole band anew, so no row inherits what the wheel did in the one before.
        editor.setBand(0, band);
        editor.setSelectedBand(0);
        juce::MouseWheelDetails wheel{};
        wheel.deltaX = c.dx;
        wheel.deltaY = c.dy;
        editor.mouseWheelMove(mouseEvent(editor, {200, 100}, c.mods), wheel);
        const auto after = editor.getBand(0);
        EXPECT_FLOAT_EQ(after.slope, c.slope);
        EXPECT_FLOAT_EQ(after.bandwidth, c.bandwidth);
        EXPECT_FLOAT_EQ(after.gain, c.gain);
    }

    // Without a selected band the wheel does nothing.
    editor.setSelectedBand(-1);
    // Counted after the deselection, so the changes made by the table above do not matter.
    const int changes = recorder.changes;
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    editor.mouseWheelMove(mouseEvent(editor, {200, 100}), wheel);
    EXPECT_EQ(recorder.changes, changes);
}

// Groups take a band fully or half ((1 + m) / 2): left 0, 3 fully and 1, 2 half; right 0, 4
// and 1, 2; side 0, 2 and 3, 4; mid 0, 1 and 3, 4. The curves hold dB per pixel column.
TEST_F(EqualizerTest, GroupCurvesAreTheProductsOverTheirChannels)
{
    // A band on both channels needs no more than the mid group. The left and right groups appear
    // with the first band on one of those channels, the side group with the first on the side
    // channel.
    editor.setBand(0, makeBand(Eq::bell, 1000.0f, 6.0f, Eq::bothChannels));
    EXPECT_TRUE(editor.hasCurve(Eq::midGroupCurve)) << "always there";
    EXPECT_FALSE(editor.hasCurve(Eq::sideGroupCurve));
    EXPECT_FALSE(editor.hasCurve(Eq::leftGroupCurve));
    EXPECT_FALSE(editor.hasCurve(Eq::selectedBandCurve)) << "no band selected";
    editor.setBand(1, makeBand(Eq::bell, 4000.0f, -9.0f, Eq::leftChannel));
    EXPECT_TRUE(editor.hasCurve(Eq::leftGroupCurve));
    EXPECT_TRUE(editor.hasCurve(Eq::rightGroupCurve));
    EXPECT_FALSE(editor.hasCurve(Eq::sideGroupCurve));
    editor.setBand(2, makeBand(Eq::highShelf, 8000.0f, 4.0f, Eq::sideChannel));
    EXPECT_TRUE(editor.hasCurve(Eq::sideGroupCurve)) << "a band on the side channel";

    // The designers' values at each column's frequency.
    const int width = editor.getWidth();
    std::vector<float> frequencies;
    // Column k stands for its left edge k / width, so the last one is 399 / 400 and not 1. The
    // cast keeps the division from being done in integers, which would give 0 for each column.
    for (int k = 0; k < width; ++k)
        frequencies.push_back(editor.frequencyOf(static_cast<float>(k) / width));
    // The bands were made without a bandwidth, slope or extra, so the last two arguments of these
    // calls have to agree with the defaults of Band. Changing a default there means changing it
    // here.
    const auto m0 = vorn::audio::peakMagnitude(frequencies, 6.0f, 1000.0f, 1.0f, 2.0f);
    const auto m1 = vorn::audio::peakMagnitude(frequencies, -9.0f, 4000.0f, 1.0f, 2.0f);
    const auto m2 = vorn::audio::highShelfMagnitude(frequencies, 4.0f, 8000.0f, 2.0f, 0.0f);
    const auto db = [](double m) { return static_cast<float>(20.0 * std::log10(m)); };
    // About 41, 693, 4870 and 11800 Hz: below all bands, near the first bell, near the cut, and
    // above the shelf's corner.
    for (const int k : {40, 200, 310, 360})
    {
        SCOPED_TRACE(k);
        const double a = m0.channelData(0)[k], l = m1.channelData(0)[k], s = m2.channelData(0)[k];
        // A filter on one channel reaches the mid signal by half. At the centre of the 9 dB cut l
        // is 0.355, so the mid group falls by (1 + 0.355) / 2 = 0.677, or 3.4 dB.
        EXPECT_NEAR(curveDb(Eq::midGroupCurve, k), db(a * (1 + l) / 2), 1e-3);
        EXPECT_NEAR(curveDb(Eq::leftGroupCurve, k), db(a * l * (1 + s) / 2), 1e-3);
        EXPECT_NEAR(curveDb(Eq::rightGroupCurve, k), db(a * (1 + s) / 2), 1e-3);
        EXPECT_NEAR(curveDb(Eq::sideGroupCurve, k), db(a * s * (1 + l) / 2), 1e-3);
    }
    EXPECT_EQ(editor.getCurve(Eq::midGroupCurve).lineColour,
              Eq::groupColour(Eq::midGroupCurve).withAlpha(0.5f));

    // An excluded band is left out.
    editor.setExcludedBand(0);
    // Without band 0 the factor a disappears from the product and just the halved side band is
    // left. The band itself stays and keeps its handle, drawn in the neutral colour.
    EXPECT_NEAR(curveDb(Eq::rightGroupCurve, 200), db((1 + m2.channelData(0)[200]) / 2), 1e-3);
    EXPECT_EQ(editor.getHandle(0).colour, Eq::neutralColour());
    editor.setExcludedBand(-1);

    // The selected band's own curve; while one is listened to, every band shows its listening
    // counterpart and the groups go.
    editor.setSelectedBand(0);
    ASSERT_TRUE(editor.hasCurve(Eq::selectedBandCurve));
    EXPECT_NEAR(curveDb(Eq::selectedBandCurve, 200), db(m0.channelData(0)[200]), 1e-3);
    // The fill reaches from the curve to the 0 dB line at 0.5. The listening curve below is filled
    // from the bottom instead, since a band-pass has no flat 0 dB part to start from.
    EXPECT_EQ(editor.getCurve(Eq::selectedBandCurve).fillBaseline, 0.5f);
    editor.setListenBand(0);
    EXPECT_FALSE(editor.hasCurve(Eq::midGroupCurve));
    EXPECT_FALSE(editor.hasCurve(Eq::sideGroupCurve));
    const auto pass = vorn::audio::bandPassMagnitude(frequencies, 1000.0f, 1.0f, 2.0f);
    EXPECT_NEAR(curveDb(Eq::selectedBandCurve, 200), db(pass.channelData(0)[200]), 1e-3);
    EXPECT_EQ(editor.getCurve(Eq::selectedBandCurve).fillBaseline, 0.0f);
    editor.setListenBand(-1);

    // Removing the last band on the side channel removes the side group.
    editor.removeBand(2);
    EXPECT_FALSE(editor.hasCurve(Eq::sideGroupCurve));
    editor.removeBand(1);
    editor.removeBand(0);
    EXPECT_FALSE(editor.hasCurve(Eq::midGroupCurve)) << "no curve outlives the bands";
    EXPECT_FALSE(editor.hasCurve(Eq::selectedBandCurve));
}

TEST_F(EqualizerTest, EqualBandNotifiesNobody)
{
    const auto band = makeBand(Eq::bell, 1000.0f, 3.0f);
    editor.setBand(0, band);
    EXPECT_EQ(recorder.changes, 1);
    editor.setBand(0, band);
    EXPECT_EQ(recorder.changes, 1);
    auto other = band;
    // The comparison takes in the colour too: a band that sounds the same but looks different
    // still counts as a change.
    other.colour = juce::Colours::blue;
    editor.setBand(0, other);
    EXPECT_EQ(recorder.changes, 2);
}

TEST_F(EqualizerTest, DoubleClicksAskForBandsAndReportBandHandlesOnly)
{
    auto bell = makeBand(Eq::bell, 1000.0f, 0.0f);
    bell.bandwidth = 2.0f;
    editor.setBand(0, bell);
    editor.setSelectedBand(0);

    // Press, release and then the double click with a count of 2 is the order in which JUCE
    // delivers the end of a double click.
    const auto onBand = pixelOf(0);
    editor.mouseDown(mouseEvent(editor, onBand, leftButton, onBand));
    editor.mouseUp(mouseEvent(editor, onBand, {}, onBand));
    editor.mouseDoubleClick(mouseEvent(editor, onBand, {}, onBand, 2));
    EXPECT_EQ(recorder.doubleClicked, std::vector<int>{0});

    // A special handle is no band.
    const auto onEdge = pixelOf(Eq::upperBandwidthHandle);
    editor.mouseDown(mouseEvent(editor, onEdge, leftButton, onEdge));
    editor.mouseUp(mouseEvent(editor, onEdge, {}, onEdge));
    editor.mouseDoubleClick(mouseEvent(editor, onEdge, {}, onEdge, 2));
    EXPECT_EQ(recorder.doubleClicked, std::vector<int>{0});

    // Empty space asks for a band at the point's frequency and gain.
    editor.multiSelect = true;
    const auto empty = pixelAt(editor.xOf(100.0f), editor.yOf(-12.0f));
    editor.mouseDown(mouseEvent(editor, empty, leftButton, empty));
    editor.mouseUp(mouseEvent(editor, empty, {}, empty));
    editor.mouseDoubleClick(mouseEvent(editor, empty, {}, empty, 2));
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_NEAR(recorder.requests[0].first, 100.0f, 0.5f);
    EXPECT_NEAR(recorder.requests[0].second, -12.0f, 0.2f);
    EXPECT_EQ(editor.getSelectedBand(), 0) << "a press on empty space keeps the selected band";
}

TEST_F(EqualizerTest, CtrlListensWhilePressedAndAStillClickClearsTheSelection)
{
    editor.multiSelect = true;
    editor.setBand(0, makeBand(Eq::bell, 1000.0f, 0.0f));
    const auto at = pixelOf(0);
    // withFlags adds the button to Ctrl, so the press carries both. Listening starts with it,
    // stops when Ctrl is let go, starts again when Ctrl returns and ends with the release, which
    // makes the four entries checked below.
    editor.mouseDown(
        mouseEvent(editor, at, ctrl.withFlags(juce::ModifierKeys::leftButtonModifier), at));
    EXPECT_TRUE(editor.getHandle(0).selected);
    editor.modifierKeysChanged(leftButton);
    editor.modifierKeysChanged(ctrl);
    // A release with Ctrl held keeps the selection.
    editor.mouseUp(mouseEvent(editor, at, ctrl, at));
    EXPECT_EQ(recorder.listens, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(editor.getHandle(0).selected);

    editor.mouseDown(mouseEvent(editor, at, leftButton, at));
    editor.mouseUp(mouseEvent(editor, at, {}, at));
    EXPECT_FALSE(editor.getHandle(0).selected) << "released where it was pressed";
    // Two separate states: the click clears the handle's selection mark, but the band chosen for
    // editing stays, and with it its special handles.
    EXPECT_EQ(editor.getSelectedBand(), 0);
}

TEST(EqualizerCurveEditor, ZeroWidthEditorHasNoOffsetAndNoCurves)
{
    Eq editor;
    // The offset is 9 pixels over the width, so a width of 0 has to be caught before the division.
    // Otherwise infinite positions would spread to the special handles, which are placed with that
    // offset.
    editor.setSize(0, 0);
    EXPECT_EQ(editor.getHandleOffset(), 0.0f);
    auto bell = makeBand(Eq::bell, 1000.0f, 6.0f);
    editor.setBand(0, bell);
    editor.setSelectedBand(0);
    for (const int key : editor.getHandleKeys())
        EXPECT_TRUE(std::isfinite(editor.getHandle(key).x)) << key;
    EXPECT_FALSE(editor.hasCurve(Eq::midGroupCurve));
    // The band was set while there were no columns. The resize alone has to build the curves,
    // without another setBand.
    editor.setSize(300, 100);
    EXPECT_EQ(editor.getCurve(Eq::midGroupCurve).points.size(), 300) << "one point per column";
}
