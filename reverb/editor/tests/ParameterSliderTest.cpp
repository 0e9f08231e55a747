// Parameter slider: engine binding and host notification, drag gestures, and the fine
// adjustment by Ctrl/Alt drag and wheel with its 50 ms pacing.
#include "reverb/editor/ParameterSlider.h"
#include "reverb/editor/tests/EditorTestSupport.h"
#include "reverb/plugin/tests/TestProcessor.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace
{
// A slider on a clock the test moves.
class ClockedSlider : public ParameterSlider
{
public:
    ClockedSlider() : ParameterSlider("slider")
    {
        setRange(0.0, 100.0, 0.0);
        setValue(50.0, juce::dontSendNotification);
        setBounds(0, 0, 200, 200);
    }
    double now() const override { return clock; }
    double clock = 1000.0;
};

const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier |
                              juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys alt(juce::ModifierKeys::altModifier |
                             juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys button(juce::ModifierKeys::leftButtonModifier);
} // namespace

TEST(ParameterSlider, BoundSliderSetsTheEngineAndTellsTheHost)
{
    ScratchEnvironment scratch;
    TestProcessor processor;
    HostRecorder host(processor);

    ParameterSlider slider("decay");
    slider.setRange(0.1, 20.0, 0.0);
    slider.processor = &processor;
    slider.engine = processor.testEngine.get();
    slider.hostParameterIndex = 0;
    slider.engineParameterIndex = 2;
    slider.updateEngine = false;
    const int updatesBefore = processor.testEngine->updateCount;

    slider.setValue(10.05, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(processor.testEngine->getParameter(2), 10.05f);
    EXPECT_EQ(processor.testEngine->updateCount, updatesBefore) << "update flag passed through";
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].first, 0);
    EXPECT_NEAR(host.changes[0].second, (10.05f - 0.1f) / 19.9f, 1e-6);

    slider.updateEngine = true;
    slider.setValue(4.0, juce::sendNotificationSync);
    EXPECT_EQ(processor.testEngine->updateCount, updatesBefore + 1);

    // Inactive, or without engine or processor, the slider touches neither.
    slider.active = false;
    slider.setValue(5.0, juce::sendNotificationSync);
    slider.active = true;
    slider.engine = nullptr;
    slider.setValue(6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(processor.testEngine->getParameter(2), 4.0f);
    EXPECT_EQ(host.changes.size(), 2u);
}

TEST(ParameterSlider, DragIsOneGestureOnTheBoundHostParameter)
{
    ScratchEnvironment scratch;
    TestProcessor processor;
    HostRecorder host(processor);

    ClockedSlider slider;
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.processor = &processor;
    slider.engine = processor.testEngine.get();
    slider.hostParameterIndex = 1;
    slider.engineParameterIndex = 3;
    slider.mouseDown(mouseEvent(slider, {100, 100}, button, {100, 100}));
    slider.mouseDrag(mouseEvent(slider, {120, 100}, button, {100, 100}));
    slider.mouseUp(mouseEvent(slider, {120, 100}, {}, {100, 100}));
    EXPECT_EQ(host.gestures, (std::vector<std::string>{"begin 1", "end 1"}));

    // Unbound: no gestures reach anyone (and nothing breaks).
    ClockedSlider plain;
    plain.mouseDown(mouseEvent(plain, {100, 100}, button, {100, 100}));
    plain.mouseUp(mouseEvent(plain, {100, 100}, {}, {100, 100}));
    EXPECT_EQ(host.gestures.size(), 2u);
}

TEST(ParameterSlider, FineDragMovesAQuarterStepPerPixel)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        juce::Point<float> to; // from (100, 100)
        double expectedDelta;
    };
    const Case cases[] = {
        {juce::Slider::RotaryVerticalDrag, {100, 90}, 2.5}, // up raises
        {juce::Slider::RotaryVerticalDrag, {130, 100}, 0.0},
        {juce::Slider::LinearVertical, {100, 108}, -2.0},
        {juce::Slider::LinearHorizontal, {110, 40}, 2.5}, // x only
        {juce::Slider::RotaryHorizontalDrag, {92, 100}, -2.0},
        {juce::Slider::LinearBar, {104, 100}, 1.0},
    };
    for (const auto& c : cases)
    {
        ClockedSlider slider;
        slider.setSliderStyle(c.style);
        slider.mouseDown(mouseEvent(slider, {100, 100}, ctrl, {100, 100}));
        const double start = slider.getValue();
        slider.clock += 60.0;
        slider.mouseDrag(mouseEvent(slider, c.to, ctrl, {100, 100}));
        EXPECT_DOUBLE_EQ(slider.getValue() - start, c.expectedDelta) << "style " << c.style;
    }

    // fineStep scales the movement; Alt counts as well as Ctrl.
    ClockedSlider slider;
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.fineStep = 0.1f;
    slider.mouseDown(mouseEvent(slider, {100, 100}, alt, {100, 100}));
    slider.clock += 60.0;
    slider.mouseDrag(mouseEvent(slider, {100, 60}, alt, {100, 100}));
    EXPECT_NEAR(slider.getValue(), 51.0, 1e-6);
}

TEST(ParameterSlider, DragWithoutModifierUsesTheSlidersOwnMapping)
{
    ClockedSlider fine;
    ClockedSlider coarse;
    for (auto* s : {&fine, &coarse})
        s->setSliderStyle(juce::Slider::RotaryVerticalDrag);
    coarse.mouseDown(mouseEvent(coarse, {100, 100}, button, {100, 100}));
    coarse.mouseDrag(mouseEvent(coarse, {100, 90}, button, {100, 100}));
    // JUCE's absolute drag: 250 pixels for the whole range.
    EXPECT_NEAR(coarse.getValue(), 50.0 + 100.0 * 10.0 / 250.0, 1e-6);

    // Shift alone is no fine modifier.
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier |
                                   juce::ModifierKeys::leftButtonModifier);
    fine.mouseDown(mouseEvent(fine, {100, 100}, shift, {100, 100}));
    fine.clock += 60.0;
    fine.mouseDrag(mouseEvent(fine, {100, 90}, shift, {100, 100}));
    EXPECT_NEAR(fine.getValue(), 54.0, 1e-6) << "moved like the plain drag, not by 2.5";
}

TEST(ParameterSlider, FineDragEventsCloserThan50MsAreIgnoredButTheirMovementIsNotLost)
{
    ClockedSlider slider;
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.mouseDown(mouseEvent(slider, {100, 100}, ctrl, {100, 100}));
    // The press itself restarts the timer: a drag 40 ms after it is ignored.
    slider.clock += 40.0;
    slider.mouseDrag(mouseEvent(slider, {100, 96}, ctrl, {100, 100}));
    EXPECT_DOUBLE_EQ(slider.getValue(), 50.0);
    slider.clock += 20.0; // 60 ms after the press
    slider.mouseDrag(mouseEvent(slider, {100, 92}, ctrl, {100, 100}));
    EXPECT_DOUBLE_EQ(slider.getValue(), 52.0);
    slider.clock += 20.0; // second event 20 ms after the first accepted one: ignored
    slider.mouseDrag(mouseEvent(slider, {100, 88}, ctrl, {100, 100}));
    EXPECT_DOUBLE_EQ(slider.getValue(), 52.0);
    slider.clock += 40.0; // 60 ms after the accepted one: the whole movement since then
    slider.mouseDrag(mouseEvent(slider, {100, 84}, ctrl, {100, 100}));
    EXPECT_DOUBLE_EQ(slider.getValue(), 54.0);
}

TEST(ParameterSlider, FineWheelMovesAtMostOneStepPer50Ms)
{
    ClockedSlider slider;
    // Alt-wheel every 10 ms for 100 ms, with large deltas: at most two steps.
    for (int i = 0; i <= 10; ++i)
    {
        slider.mouseWheelMove(mouseEvent(slider, {100, 100}, juce::ModifierKeys::altModifier),
                              wheel(0.8f));
        slider.clock += 10.0;
    }
    EXPECT_LE(slider.getValue() - 50.0, 2.0);
    EXPECT_GE(slider.getValue() - 50.0, 1.0);
    EXPECT_TRUE(slider.fineWheelActive);

    struct Case
    {
        float deltaY;
        bool reversed;
        double expected;
    };
    const Case cases[] = {{0.3f, false, 1.0},
                          {0.0f, false, 1.0},
                          {-0.2f, false, -1.0},
                          {0.3f, true, -1.0},
                          {-0.2f, true, 1.0}};
    for (const auto& c : cases)
    {
        ClockedSlider s;
        s.mouseWheelMove(mouseEvent(s, {100, 100}, juce::ModifierKeys::ctrlModifier),
                         wheel(c.deltaY, false, c.reversed));
        EXPECT_DOUBLE_EQ(s.getValue() - 50.0, c.expected) << c.deltaY << " " << c.reversed;
    }
}

TEST(ParameterSlider, MomentumOfAFineWheelGestureDoesNotMoveTheSliderCoarsely)
{
    ClockedSlider slider;
    slider.mouseWheelMove(mouseEvent(slider, {100, 100}, juce::ModifierKeys::ctrlModifier),
                          wheel(0.5f));
    ASSERT_DOUBLE_EQ(slider.getValue(), 51.0);
    // Key released; inertial events of the same gesture follow.
    slider.clock += 100.0;
    slider.mouseWheelMove(mouseEvent(slider, {100, 100}), wheel(0.5f, true));
    EXPECT_DOUBLE_EQ(slider.getValue(), 51.0);
    EXPECT_TRUE(slider.fineWheelActive);

    // An inertial event with the modifier held moves nothing but counts as an event.
    slider.mouseWheelMove(mouseEvent(slider, {100, 100}, juce::ModifierKeys::ctrlModifier),
                          wheel(0.5f, true));
    EXPECT_DOUBLE_EQ(slider.getValue(), 51.0);
    EXPECT_DOUBLE_EQ(slider.lastEventTimeMs, slider.clock);

    // A real wheel event without the modifier ends the gesture and moves the slider its own way.
    slider.mouseWheelMove(mouseEvent(slider, {100, 100}), wheel(0.5f));
    EXPECT_FALSE(slider.fineWheelActive);
    EXPECT_GT(slider.getValue(), 51.0);
}
