// Halvane's editor: its fixed layout and theme, the two controls bound to host parameters 0
// and 1, undo states per drag, the 100 ms refresh and engine update, host highlighting, and a
// rendered snapshot.
#include "reverb/editor/HalvaneAudioProcessorEditor.h"
#include "reverb/editor/IconButton.h"
#include "reverb/editor/ParameterSlider.h"
#include "reverb/editor/PlugInEditorHeader.h"
#include "reverb/editor/tests/EditorTestSupport.h"
#include "reverb/plugin/HalvaneAudioProcessor.h"
#include "reverb/plugin/tests/TestProcessor.h"
#include "reverb/themes/ReverbTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace halvane::test;

namespace
{
const juce::File shippedPresets(HALVANE_PRESETS_DIR);

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
float hostValue(juce::AudioProcessor& p, int index)
{
    return p.getParameter(index);
}
void setHostValue(juce::AudioProcessor& p, int index, float value)
{
    p.setParameter(index, value);
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// The editor as the wrapper makes it: through createEditorIfNeeded, so the processor knows an
// editor is open, and deleted when the window closes.
class HalvaneEditorTest : public ::testing::Test
{
protected:
    HalvaneEditorTest()
    {
        EXPECT_TRUE(shippedPresets.copyDirectoryTo(scratch.factory()));
        processor = std::make_unique<HalvaneAudioProcessor>();
    }
    ~HalvaneEditorTest() override
    {
        editor.reset();
        processor.reset();
    }
    HalvaneAudioProcessorEditor& open()
    {
        editor.reset(processor->createEditorIfNeeded());
        auto* e = dynamic_cast<HalvaneAudioProcessorEditor*>(editor.get());
        EXPECT_NE(e, nullptr);
        pumpMessages(); // the controls' first values come back through the listener
        return *e;
    }
    // One timer tick, then the asynchronous slider notifications it caused.
    void tick(HalvaneAudioProcessorEditor& e)
    {
        e.timerCallback();
        pumpMessages();
    }

    ScratchEnvironment scratch;
    std::unique_ptr<HalvaneAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F(HalvaneEditorTest, FixedLayoutTwoControlsAndTheProductTheme)
{
    EXPECT_TRUE(processor->hasEditor());
    auto& e = open();
    EXPECT_EQ(processor->getActiveEditor(), &e);
    EXPECT_EQ(e.getWidth(), 640);
    EXPECT_EQ(e.getHeight(), 480);
    EXPECT_EQ(e.header->getBounds(), juce::Rectangle<int>(0, 0, 640, 56));
    EXPECT_EQ(e.getTimerInterval(), 100);

    auto& knob = *e.reverbTimeSlider;
    EXPECT_EQ(knob.getName(), "reverbTimeSlider");
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(0, 168, 640, 280));
    EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_DOUBLE_EQ(knob.getMinimum(), 0.5);
    EXPECT_DOUBLE_EQ(knob.getMaximum(), 8.0);
    EXPECT_DOUBLE_EQ(knob.getInterval(), 0.01);
    // Skew 0.5: the angle follows the square root of (value - 0.5) / 7.5.
    EXPECT_NEAR(knob.valueToProportionOfLength(4.25), std::sqrt(0.5), 1e-9);
    EXPECT_TRUE(knob.getTooltip().startsWith("Adjust the reverb character"));
    // Its own engine binding stays idle, so the host asks for no control of it.
    EXPECT_EQ(knob.engine, nullptr);
    EXPECT_EQ(knob.processor, nullptr);
    EXPECT_EQ(e.getControlParameterIndex(knob), -1);

    auto& mix = *e.reverbMixSlider;
    EXPECT_EQ(mix.getName(), "reverbMixSlider");
    EXPECT_EQ(mix.getBounds(), juce::Rectangle<int>(64, 445, 504, 32));
    EXPECT_EQ(mix.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_DOUBLE_EQ(mix.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(mix.getMaximum(), 100.0);
    EXPECT_DOUBLE_EQ(mix.getInterval(), 0.0);
    EXPECT_TRUE(mix.getTooltip().startsWith("Adjusts the reverb and dry levels"));

    auto* theme = dynamic_cast<ReverbTheme*>(e.getTheme());
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(&e.getLookAndFeel(), theme);
    EXPECT_EQ(&knob.getLookAndFeel(), theme);
    EXPECT_EQ(&juce::Desktop::getInstance().getDefaultLookAndFeel(), theme);

    // Only the About item: no Themes submenu, no Help item.
    EXPECT_EQ(describeMenu(e.header->getMainMenu()),
              (std::vector<std::string>{"About Vorn Digital HALVANE...#8193"}));
    EXPECT_EQ(e.header->currentPresetButton->getButtonText(), "Default hall");
}

TEST_F(HalvaneEditorTest, ControlsShowTheHostParametersAndSnapWhatTheyWriteBack)
{
    auto& e = open();
    EXPECT_DOUBLE_EQ(e.reverbTimeSlider->getValue(), 2.4) << "Default hall's 2.4 s";

    struct Case
    {
        float host0;     // set by the host
        double knob;     // shown after the next tick
        float host0Then; // what the knob's echo leaves in the processor
    };
    const Case cases[] = {
        {0.5f, 4.0, 0.5f},     {1.0f / 3.0f, 2.67, 0.33375f}, // 8/3 snapped to the 0.01 interval
        {0.03f, 0.5, 0.0625f}, // below the knob's minimum: the knob writes 0.0625
        {0.02f, 0.5, 0.02f},   // the knob already at 0.5 stays: the host's value too
        {1.0f, 8.0, 1.0f},
    };
    for (const auto& c : cases)
    {
        setHostValue(*processor, 0, c.host0);
        EXPECT_TRUE(e.needsRefreshPending());
        tick(e);
        EXPECT_NEAR(e.reverbTimeSlider->getValue(), c.knob, 1e-9) << c.host0;
        EXPECT_NEAR(hostValue(*processor, 0), c.host0Then, 1e-6) << c.host0;
    }

    setHostValue(*processor, 1, 0.25f);
    tick(e);
    EXPECT_NEAR(e.reverbMixSlider->getValue(), 25.0, 1e-4);
    EXPECT_NEAR(hostValue(*processor, 1), 0.25f, 1e-6);
}

TEST_F(HalvaneEditorTest, MovingTheControlsSetsHostParametersZeroAndOne)
{
    auto& e = open();
    HostRecorder host(*processor);
    struct Case
    {
        bool knob;
        double position;
        int parameter;
        float expected;
    };
    const Case cases[] = {{true, 8.0, 0, 1.0f},
                          {true, 0.5, 0, 0.0625f}, // never below 0.0625
                          {true, 4.0, 0, 0.5f},
                          {false, 100.0, 1, 1.0f},
                          {false, 25.0, 1, 0.25f}};
    for (const auto& c : cases)
    {
        juce::Slider& s =
            c.knob ? static_cast<juce::Slider&>(*e.reverbTimeSlider) : *e.reverbMixSlider;
        s.setValue(c.position, juce::sendNotificationSync);
        EXPECT_NEAR(hostValue(*processor, c.parameter), c.expected, 1e-5) << c.position;
    }
    // Straight to the processor: no parameter messages and no gestures for the host.
    EXPECT_TRUE(host.changes.empty());
    EXPECT_TRUE(host.gestures.empty());
}

TEST_F(HalvaneEditorTest, EachDragPushesOneUndoStateAndTheWheelNone)
{
    auto& e = open();
    const juce::ModifierKeys button(juce::ModifierKeys::leftButtonModifier);
    for (juce::Slider* s :
         {static_cast<juce::Slider*>(e.reverbTimeSlider.get()), e.reverbMixSlider.get()})
    {
        const int before = processor->getNumUndoStates();
        const juce::Point<float> start(300, 16);
        s->mouseDown(mouseEvent(*s, start, button, start));
        s->mouseDrag(mouseEvent(*s, {300, 6}, button, start));
        s->mouseDrag(mouseEvent(*s, {330, 2}, button, start));
        s->mouseUp(mouseEvent(*s, {330, 2}, {}, start));
        EXPECT_EQ(processor->getNumUndoStates(), before + 1) << s->getName();

        const double value = s->getValue();
        s->mouseWheelMove(mouseEvent(*s, start), wheel(-0.5f));
        EXPECT_NE(s->getValue(), value) << "the wheel moved " << s->getName();
        EXPECT_EQ(processor->getNumUndoStates(), before + 1) << "no undo state for the wheel";
    }

    // The drag is one undo step: undo returns the knob's parameter to its value before.
    const float before = hostValue(*processor, 0);
    auto& knob = *e.reverbTimeSlider;
    const juce::Point<float> start(320, 140);
    knob.mouseDown(mouseEvent(knob, start, button, start));
    knob.mouseDrag(mouseEvent(knob, {320, 100}, button, start));
    knob.mouseDrag(mouseEvent(knob, {320, 60}, button, start));
    knob.mouseUp(mouseEvent(knob, {320, 60}, {}, start));
    ASSERT_GT(hostValue(*processor, 0), before);
    click(*e.header->undoButton);
    EXPECT_FLOAT_EQ(hostValue(*processor, 0), before);
}

TEST_F(HalvaneEditorTest, AutomationFromAnotherThreadShowsWithinATimerTick)
{
    auto& e = open();
    std::thread automation([this] { setHostValue(*processor, 1, 0.75f); });
    automation.join();
    EXPECT_TRUE(e.needsRefreshPending()) << "the listener only sets the flag";
    EXPECT_NE(e.reverbMixSlider->getValue(), 75.0);
    pumpMessages(250); // the editor's own 100 ms timer
    EXPECT_FALSE(e.needsRefreshPending());
    EXPECT_NEAR(e.reverbMixSlider->getValue(), 75.0, 1e-4);
}

TEST(HalvaneEditorTimer, EachTickRecalculatesTheEngineOnce)
{
    ScratchEnvironment scratch;
    TestProcessor processor;
    HalvaneAudioProcessorEditor editor(processor);
    const int updates = processor.testEngine->updateCount;
    editor.timerCallback();
    EXPECT_EQ(processor.testEngine->updateCount, updates + 1);
    EXPECT_FALSE(editor.needsRefreshPending());
    processor.testEngine->setParameter(2, 4.0f, false);
    editor.processorChanged();
    editor.processorChanged();
    editor.timerCallback();
    EXPECT_EQ(processor.testEngine->updateCount, updates + 2);
    EXPECT_FALSE(editor.needsRefreshPending());
}

TEST_F(HalvaneEditorTest, HostHighlightColoursTheKnobForTheReverbCharacterOnly)
{
    auto& e = open();
    const auto fill = juce::Slider::rotarySliderFillColourId;
    const auto themeColour = e.getTheme()->findColour(fill);
    const juce::Colour red(0xffff0000);
    struct Case
    {
        int index;
        bool highlighted;
        juce::Colour expected;
    };
    const Case cases[] = {
        {1, true, themeColour},                   // the mix: another engine parameter
        {2, true, themeColour},                   // outside the table
        {-1, true, themeColour},                  // outside the table
        {0, true, red},          {5, false, red}, // ignored
        {0, false, themeColour},
    };
    for (const auto& c : cases)
    {
        e.setControlHighlight({c.index, c.highlighted, red});
        EXPECT_EQ(e.reverbTimeSlider->findColour(fill), c.expected) << c.index;
    }
}

TEST_F(HalvaneEditorTest, ReopeningFillsTheOtherSlotWithTheCurrentSettings)
{
    open();
    setHostValue(*processor, 0, 0.5f);
    editor.reset();
    processor->swapABSettings();
    EXPECT_NEAR(hostValue(*processor, 0), 0.3f, 1e-6) << "B held the settings of the opening";
    processor->swapABSettings();

    open();
    processor->swapABSettings();
    EXPECT_NEAR(hostValue(*processor, 0), 0.5f, 1e-6) << "reopening replaced B";
}

TEST_F(HalvaneEditorTest, ClosingLeavesNoWindowWithTheDeletedTheme)
{
    auto& desktop = juce::Desktop::getInstance();
    HalvaneAudioProcessor second;
    std::unique_ptr<juce::AudioProcessorEditor> other(second.createEditorIfNeeded());
    auto& mine = open();
    EXPECT_EQ(&desktop.getDefaultLookAndFeel(), mine.getTheme()) << "the last opened";
    // Closing the other instance's editor leaves this one's theme in place...
    other.reset();
    EXPECT_EQ(&desktop.getDefaultLookAndFeel(), mine.getTheme());
    // ...and closing this one takes it away.
    editor.reset();
    EXPECT_EQ(dynamic_cast<ReverbTheme*>(&desktop.getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ(processor->getActiveEditor(), nullptr);
}

TEST_F(HalvaneEditorTest, SnapshotShowsHeaderTitleKnobAndMix)
{
    auto& e = open();
    const auto image = e.createComponentSnapshot(e.getLocalBounds());
    writePng(image, "halvane-editor.png");
    ASSERT_EQ(image.getWidth(), 640);
    ASSERT_EQ(image.getHeight(), 480);
    EXPECT_EQ(image.getPixelAt(20, 300), juce::Colours::white) << "background";
    EXPECT_EQ(image.getPixelAt(104, 4), juce::Colour(0xffdfe1db)) << "header bar";
    // Pixels in the theme's orange, also where it is blended with the white background.
    const auto orangeIn = [&](juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt(x, y);
                n += c.getRed() > 180 && c.getRed() > c.getGreen() + 30 &&
                             c.getGreen() > c.getBlue() + 30
                         ? 1
                         : 0;
            }
        return n;
    };
    EXPECT_GT(orangeIn({244, 52, 152, 80}), 300) << "the title";
    EXPECT_GT(orangeIn({180, 168, 280, 280}), 1000) << "the knob's value arc";
    EXPECT_GT(orangeIn({64, 445, 504, 32}), 20) << "the mix thumb";
}
