// Curve editor: pixel/value mappings, hit testing, drags with Alt and Alt + Shift, rubber band
// selection, double clicks, listener order, the crosshair read-out and curves replaced from
// another thread, driven through JUCE mouse events on the component.
#include "reverb/editor/CurveEditor.h"
#include "reverb/editor/tests/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace halvane::test;
using Log = std::vector<std::string>;

namespace
{
// Records the hooks a derived editor gets.
class RecordingEditor : public CurveEditor
{
public:
    // The pixel numbers in the tests below rest on this size. With no margins set, a value x lands
    // on pixel 1 + 199 x and a value y on 1 + 99 (1 - y), so a handle at (0.5, 0.5) is pressed at
    // (100.5, 50.5).
    explicit RecordingEditor(Log& l) : log(l) { setSize(200, 100); }
    void handleMoved(int index, Handle&) override
    {
        log.push_back("moved " + std::to_string(index));
    }
    void handleSelected(int index) override { log.push_back("selected " + std::to_string(index)); }
    void handleDoubleClicked(int index, Handle& handle) override
    {
        // The label goes into the entry to show that the hook was handed the handle that was hit,
        // not just its index.
        log.push_back("double " + std::to_string(index) + " " + handle.label.toStdString());
    }
    void emptyDoubleClicked(juce::Point<float> point) override
    {
        // The point is in values, not pixels, so a test has to convert its mouse position before
        // comparing.
        log.push_back("empty double " + point.toString().toStdString());
    }
    void emptyClicked(juce::Point<float>, const juce::ModifierKeys&) override
    {
        log.push_back("empty click");
    }
    // A reference, so the log must be declared before the editor and outlive it. Tests hand the
    // same log to their listeners, which puts hooks and listener calls into one sequence and makes
    // their relative order checkable.
    Log& log;
};

// Writes each listener call to the shared log, prefixed with its name so that several listeners on
// one editor can be told apart.
struct RecordingListener : CurveEditor::Listener
{
    RecordingListener(Log& l, std::string n) : log(l), name(std::move(n)) {}
    void handleDragStarted(CurveEditor&) override { log.push_back(name + ": drag started"); }
    void handleDragEnded(CurveEditor&) override { log.push_back(name + ": drag ended"); }
    void handleDragged(CurveEditor&) override { log.push_back(name + ": dragged"); }
    void selectionChanged(CurveEditor&, int index) override
    {
        log.push_back(name + ": selection " + std::to_string(index));
    }
    void handleDoubleClicked(CurveEditor&) override { log.push_back(name + ": handle double"); }
    void backgroundDoubleClicked(CurveEditor&) override
    {
        log.push_back(name + ": background double");
    }
    void backgroundClicked(CurveEditor&) override { log.push_back(name + ": background click"); }
    void pointerMoved(CurveEditor&, juce::Point<float>, juce::String& text) override
    {
        // Logs the text as it arrives, before the replacement below. The string is passed by
        // reference, so what is assigned here is what the editor goes on to show.
        log.push_back(name + ": pointer " + text.toStdString());
        if (readout.isNotEmpty())
            text = readout;
    }
    Log& log;
    std::string name;
    // While this is empty, pointerMoved leaves the editor's own text alone; once set, it replaces
    // that text on each pointer move.
    juce::String readout;
};

// Builds a red circle with index-independent defaults; only position, size, selectability and
// label matter to these tests. The size is also the reach of the hit test: a centre +- 10 pixels
// by default.
CurveEditor::Handle handle(float x, float y, float size = 10.0f, bool selectable = true,
                           const juce::String& label = {})
{
    CurveEditor::Handle h(x, y, size, CurveEditor::Handle::circle, 0, juce::Colours::red, label);
    h.selectable = selectable;
    return h;
}

// The Alt and Shift sets hold no mouse button, which suits plain moves. A press or drag has to add
// the left button with withFlags.
const auto alt = juce::ModifierKeys(juce::ModifierKeys::altModifier);
const auto altShift =
    juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
const auto leftButton = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
} // namespace

TEST(CurveEditor, MapsValuesToPixelsInsideTheMarginsAndBack)
{
    CurveEditor editor;
    editor.setSize(200, 100);
    editor.xMargin = editor.yMargin = 10.0f;
    // The span inside the margins is 200 - 2 x 10 - 1 = 179 pixels and starts at 11, so x maps to
    // 11 + 179 x: 0 gives 11, 1 gives 190 and 0.5 gives 100.5. Vertically the span is 79 and runs
    // upwards, so value 0 lies at the bottom, on 90.
    EXPECT_FLOAT_EQ(editor.toPixelX(0.0f), 11.0f);
    EXPECT_FLOAT_EQ(editor.toPixelX(1.0f), 190.0f);
    EXPECT_FLOAT_EQ(editor.toPixelY(0.0f), 90.0f);
    EXPECT_FLOAT_EQ(editor.toPixelY(1.0f), 11.0f);
    EXPECT_FLOAT_EQ(editor.toValueX(11.0f), 0.0f);
    EXPECT_FLOAT_EQ(editor.toValueX(190.0f), 1.0f);
    EXPECT_FLOAT_EQ(editor.toValueY(90.0f), 0.0f);
    EXPECT_FLOAT_EQ(editor.toValueY(11.0f), 1.0f);
    EXPECT_FLOAT_EQ(editor.toValueX(100.5f), 0.5f);

    // Positions are drawn within -2..2; values read back within 0..1.
    EXPECT_FLOAT_EQ(editor.toPixelX(7.0f), editor.toPixelX(2.0f));
    EXPECT_FLOAT_EQ(editor.toPixelY(-9.0f), editor.toPixelY(-2.0f));
    EXPECT_FLOAT_EQ(editor.toValueX(-40.0f), 0.0f);
    // Above the component reads as 1 and below it as 0, because y values grow upwards while pixels
    // grow downwards.
    EXPECT_FLOAT_EQ(editor.toValueY(-40.0f), 1.0f);
    EXPECT_FLOAT_EQ(editor.toValueY(400.0f), 0.0f);

    // Narrower than its margins: nothing to divide by.
    editor.setSize(20, 21);
    // With margins of 10 the spans are 20 - 20 - 1 = -1 across and 21 - 20 - 1 = 0 down, so both a
    // negative and a zero divisor are covered. Each must give 0 for whatever pixel is asked.
    for (const float p : {0.0f, 10.0f, 50.0f})
    {
        EXPECT_EQ(editor.toValueX(p), 0.0f);
        EXPECT_EQ(editor.toValueY(p), 0.0f);
    }
    editor.setSize(0, 0);
    EXPECT_EQ(editor.toValueX(3.0f), 0.0f);
}

TEST(CurveEditor, HitTestPicksTheNearestCentre)
{
    CurveEditor editor;
    editor.setSize(200, 100);
    // Pixel centres (1 + 199 x, 1 + 99 (1 - y)) with no margins: (41, 50.5) and (51, 50.5).
    editor.setHandle(1, handle(0.2f, 0.5f));
    // 50 / 199 puts the centre exactly on pixel 51, ten to the right of the first, so the reaches
    // of the two handles overlap.
    editor.setHandle(2, handle(50.0f / 199.0f, 0.5f));
    // This point and the next lie within reach of both handles, 2 pixels from one centre and 8
    // from the other, so distance decides and not the order of the keys.
    EXPECT_EQ(editor.handleAt({43.0f, 50.0f}), 1);
    EXPECT_EQ(editor.handleAt({49.0f, 52.0f}), 2);
    EXPECT_EQ(editor.handleAt({55.0f, 45.0f}), 2) << "within centre +- size";
    // 62 is 11 pixels from the centre at 51, just out of reach; the next point is 11.5 pixels
    // below both centres.
    EXPECT_EQ(editor.handleAt({62.0f, 50.0f}), -1);
    EXPECT_EQ(editor.handleAt({41.0f, 62.0f}), -1);
}

// No Alt: both coordinates follow the pointer; Alt: only y; Alt + Shift: only x.
TEST(CurveEditor, AltAndAltShiftDragsMoveOneCoordinate)
{
    struct Case
    {
        juce::ModifierKeys mods;
        bool xMoves, yMoves;
    };
    for (const auto& c :
         {Case{leftButton, true, true},
          Case{alt.withFlags(juce::ModifierKeys::leftButtonModifier), false, true},
          Case{altShift.withFlags(juce::ModifierKeys::leftButtonModifier), true, false}})
    {
        Log log;
        RecordingEditor editor(log);
        editor.setHandle(3, handle(0.2f, 0.5f));
        // The centre is really at 1 + 199 x 0.2 = 40.8, so this press is 0.2 pixels off it. The x
        // expected later is that of the pointer itself: an offset kept from the press would be
        // about 0.001 out and fail the comparison.
        const juce::Point<float> start{41.0f, 50.5f};
        const juce::Point<float> end{141.0f, 20.0f};
        editor.mouseDown(mouseEvent(editor, start, c.mods, start));
        EXPECT_EQ(editor.getDragMode(), CurveEditor::handleDrag);
        editor.mouseDrag(mouseEvent(editor, end, c.mods, start));
        const auto moved = editor.getHandle(3);
        EXPECT_FLOAT_EQ(moved.x, c.xMoves ? editor.toValueX(end.x) : 0.2f);
        EXPECT_FLOAT_EQ(moved.y, c.yMoves ? editor.toValueY(end.y) : 0.5f);
        editor.mouseUp(mouseEvent(editor, end, {}, start));
        EXPECT_EQ(editor.getDragMode(), CurveEditor::noDrag);
        EXPECT_EQ(editor.getCurrentHandle(), 3) << "the current handle stays after release";
        // One drag gives one move. The press only selects, and the release adds no entry.
        EXPECT_EQ(log, (Log{"selected 3", "moved 3"}));
    }
}

TEST(CurveEditor, RubberBandSelectsTheSameHandlesInBothDirections)
{
    const juce::Point<float> topLeft{20.0f, 10.0f};
    const juce::Point<float> bottomRight{120.0f, 90.0f};
    for (const bool leftToRight : {true, false})
    {
        SCOPED_TRACE(leftToRight ? "left to right" : "right to left");
        Log log;
        RecordingEditor editor(log);
        // Must be set before the press: without it a press on empty space starts no band. Both
        // corners used as starting points are clear of every handle's reach.
        editor.multiSelect = true;
        editor.setHandle(0, handle(0.25f, 0.5f));           // (50.75, 50.5): inside
        editor.setHandle(1, handle(0.5f, 0.3f));            // (100.5, 70.3): inside
        editor.setHandle(2, handle(0.9f, 0.5f));            // (180.1, 50.5): outside
        editor.setHandle(3, handle(0.4f, 0.6f, 10, false)); // inside, not selectable
        const auto from = leftToRight ? topLeft : bottomRight;
        const auto to = leftToRight ? bottomRight : topLeft;
        editor.mouseDown(mouseEvent(editor, from, leftButton, from));
        ASSERT_EQ(editor.getDragMode(), CurveEditor::rubberBandDrag);
        editor.mouseDrag(mouseEvent(editor, to, leftButton, from));
        // The rectangle has to come out the same when dragged from the bottom right, with a
        // positive width and height.
        EXPECT_EQ(editor.getBandRect(), juce::Rectangle<int>(20, 10, 100, 80));
        // Checked before the release, since the selection already follows the band during the
        // drag.
        EXPECT_TRUE(editor.getHandle(0).selected);
        EXPECT_TRUE(editor.getHandle(1).selected);
        EXPECT_FALSE(editor.getHandle(2).selected);
        EXPECT_FALSE(editor.getHandle(3).selected);
        EXPECT_NE(editor.getCurrentHandle(), -1) << "the first handle found inside";
        EXPECT_NE(editor.getCurrentHandle(), 2);
        editor.mouseUp(mouseEvent(editor, to, {}, from));
        EXPECT_EQ(editor.getDragMode(), CurveEditor::noDrag);
    }
}

TEST(CurveEditor, PressOnAnUnselectedHandleClearsTheSelectionUnlessShiftOrCtrl)
{
    for (const auto mods : {leftButton, shift.withFlags(juce::ModifierKeys::leftButtonModifier)})
    {
        Log log;
        RecordingEditor editor(log);
        editor.multiSelect = true;
        auto first = handle(0.2f, 0.5f);
        // Set on the handle before it is handed over, so that the press on the second handle is
        // the only mouse action in the test.
        first.selected = true;
        editor.setHandle(1, first);
        editor.setHandle(2, handle(0.7f, 0.5f));
        const juce::Point<float> onSecond{140.3f, 50.5f};
        editor.mouseDown(mouseEvent(editor, onSecond, mods, onSecond));
        EXPECT_TRUE(editor.getHandle(2).selected);
        EXPECT_EQ(editor.getHandle(1).selected, mods.isShiftDown());
    }
}

TEST(CurveEditor, DoubleClicksReachHooksAndListeners)
{
    Log log;
    RecordingEditor editor(log);
    RecordingListener listener(log, "L");
    editor.addListener(&listener);
    editor.setHandle(5, handle(0.5f, 0.5f, 10, true, "B"));
    const juce::Point<float> empty{20.0f, 90.0f};
    const juce::Point<float> onHandle{100.5f, 50.5f};

    editor.mouseDown(mouseEvent(editor, empty, leftButton, empty));
    editor.mouseUp(mouseEvent(editor, empty, {}, empty));
    // Drops what the press itself logged, leaving only the entries of the double click.
    log.clear();
    editor.mouseDoubleClick(mouseEvent(editor, empty, {}, empty, 2));
    // The hook comes before the listeners. Its point is built through the editor's own conversion
    // and toString, so the expected text matches to the last digit.
    EXPECT_EQ(log, (Log{"empty double " +
                            juce::Point<float>(editor.toValueX(20.0f), editor.toValueY(90.0f))
                                .toString()
                                .toStdString(),
                        "L: background double"}));

    editor.mouseDown(mouseEvent(editor, onHandle, leftButton, onHandle));
    log.clear();
    editor.mouseDoubleClick(mouseEvent(editor, onHandle, {}, onHandle, 2));
    EXPECT_EQ(log, (Log{"double 5 B", "L: handle double"}));

    log.clear();
    editor.mouseDoubleClick(mouseEvent(editor, onHandle, {}, onHandle, 3));
    EXPECT_TRUE(log.empty()) << "a triple click does nothing";
    // The listener is declared after the editor and so destroyed before it; removing it keeps the
    // editor from holding a pointer to a dead object.
    editor.removeListener(&listener);
}

TEST(CurveEditor, ListenersHearFromTheLastAddedFirst)
{
    Log log;
    RecordingEditor editor(log);
    RecordingListener first(log, "first");
    RecordingListener second(log, "second");
    editor.addListener(&first);
    editor.addListener(&second);
    editor.setHandle(0, handle(0.5f, 0.5f));
    const juce::Point<float> onHandle{100.5f, 50.5f};
    const juce::Point<float> empty{10.0f, 10.0f};

    editor.mouseDown(mouseEvent(editor, onHandle, leftButton, onHandle));
    editor.mouseUp(mouseEvent(editor, onHandle, {}, onHandle));
    // The hook runs first, then each event reaches all listeners before the next event starts. A
    // press and release without any mouseDrag still reports "dragged", but the handleMoved hook
    // stays silent.
    EXPECT_EQ(log, (Log{"selected 0", "second: selection 0", "first: selection 0",
                        "second: drag started", "first: drag started", "second: dragged",
                        "first: dragged", "second: drag ended", "first: drag ended"}));

    // Without multiSelect a press on empty space leaves no handle current and starts nothing.
    log.clear();
    editor.mouseDown(mouseEvent(editor, empty, leftButton, empty));
    editor.mouseUp(mouseEvent(editor, empty, {}, empty));
    // The handle clicked before was still current, so this press changes the selection to -1 and
    // reports it. No drag entries may appear.
    EXPECT_EQ(log, (Log{"selected -1", "second: selection -1", "first: selection -1", "empty click",
                        "second: background click", "first: background click"}));
    editor.removeListener(&first);
    editor.removeListener(&second);
}

TEST(CurveEditor, CrosshairReadoutWhileAltIsHeld)
{
    Log log;
    RecordingEditor editor(log);
    RecordingListener listener(log, "L");
    editor.addListener(&listener);
    const juce::Point<float> pointer{60.0f, 40.0f};

    // Without the crosshair enabled Alt shows nothing.
    editor.mouseMove(mouseEvent(editor, pointer, alt));
    EXPECT_FALSE(editor.isReadoutVisible());

    editor.crosshairEnabled = true;
    editor.mouseMove(mouseEvent(editor, pointer, alt));
    EXPECT_TRUE(editor.isCrosshairMode());
    EXPECT_TRUE(editor.isReadoutVisible());
    EXPECT_TRUE(editor.getCurrentReadoutText().isEmpty()) << "the base editor has no text";
    // An empty text draws no read-out: no box and no crosshair lines.
    editor.setColour(CurveEditor::backgroundColourId, juce::Colours::white);
    auto image = editor.createComponentSnapshot(editor.getLocalBounds());
    // These two pixels lie where the vertical line and the box would be drawn for a pointer at x =
    // 60.
    EXPECT_EQ(image.getPixelAt(60, 20), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(70, 5), juce::Colours::white);

    // A listener's text: the crosshair through the pointer and the box at the top, just right
    // of the pointer.
    listener.readout = "hello";
    editor.mouseMove(mouseEvent(editor, pointer, alt));
    EXPECT_EQ(editor.getCurrentReadoutText(), "hello");
    image = editor.createComponentSnapshot(editor.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(60, 70), CurveEditor::readoutColour()) << "vertical line";
    EXPECT_EQ(image.getPixelAt(30, 40), CurveEditor::readoutColour()) << "horizontal line";
    EXPECT_EQ(image.getPixelAt(63, 2), CurveEditor::readoutColour()) << "read-out box";
    EXPECT_EQ(image.getPixelAt(57, 2), juce::Colours::white) << "nothing left of the pointer";

    // Releasing Alt hides it again, at the last pointer position.
    editor.modifierKeysChanged({});
    // No mouse event follows the key change, so the editor must react to the modifiers alone.
    EXPECT_FALSE(editor.isReadoutVisible());
    EXPECT_FALSE(editor.isCrosshairMode());
    editor.removeListener(&listener);
}

// A worker replaces the curves while the message thread paints: every picture shows one whole
// curve of the two, never a mix and never a crash.
TEST(CurveEditor, CurvesReplacedFromAnotherThreadWhilePainting)
{
    CurveEditor editor;
    editor.setSize(100, 100);
    editor.setColour(CurveEditor::backgroundColourId, juce::Colours::white);
    const auto flat = [](float y)
    {
        juce::Array<juce::Point<float>> points;
        for (int i = 0; i <= 50; ++i)
            points.add({static_cast<float>(i) / 50.0f, y});
        return Curve(points, juce::Colours::black, juce::Colours::transparentBlack, 2.0f);
    };
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::thread worker(
        [&]
        {
            for (int i = 0; !stop; ++i)
            {
                editor.setCurve(1, flat(i % 2 == 0 ? 0.25f : 0.75f));
                started = true;
                // Curve 2 comes and goes to change the set of curves during painting. The first
                // pass removes it before it was ever added, which must be harmless. At 0.5 it is
                // drawn near row 50, away from both sampled rows.
                if (i % 7 == 0)
                    editor.removeCurve(2);
                else
                    editor.setCurve(2, flat(0.5f));
            }
        });
    // Without this wait the first picture could be taken before curve 1 exists; both samples would
    // be white and the check would fail.
    while (!started)
        std::this_thread::yield();
    for (int i = 0; i < 50; ++i)
    {
        const auto image = editor.createComponentSnapshot(editor.getLocalBounds());
        const bool low = image.getPixelAt(50, 75) != juce::Colours::white;
        const bool high = image.getPixelAt(50, 25) != juce::Colours::white;
        // Must stay an EXPECT: an ASSERT would return from the test with the worker still running,
        // and destroying a joinable std::thread ends the process.
        EXPECT_NE(low, high) << "exactly one of the two curves";
    }
    // The flag has to be set before the join, or the worker's loop never ends. The join in turn
    // must come before the editor and the flags it captured by reference go out of scope.
    stop = true;
    worker.join();
    pumpMessages();
    // The worker only ever replaces curve 1 and never removes it, so it must be there whatever
    // pass the loop stopped on.
    EXPECT_TRUE(editor.hasCurve(1));
}
