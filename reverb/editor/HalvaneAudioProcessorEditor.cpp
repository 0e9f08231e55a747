// Halvane's editor: layout, the two controls' traffic with the processor and the refresh timer.
#include "reverb/editor/HalvaneAudioProcessorEditor.h"

#include "reverb/editor/ParameterSlider.h"
#include "reverb/editor/PlugInEditorHeader.h"
#include "reverb/themes/BaseTheme.h"
#include "reverb/themes/ReverbTheme.h"

#include "EditorResources.h"

namespace
{
// JUCE brackets each wheel step as a drag; the editor tells it apart from a mouse drag.
class MixSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;
    void mouseWheelMove(const juce::MouseEvent& event,
                        const juce::MouseWheelDetails& wheel) override
    {
        const juce::ScopedValueSetter<bool> turning(turningWheel, true);
        juce::Slider::mouseWheelMove(event, wheel);
    }
    bool turningWheel = false;
};

bool isTurningWheel(juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<ParameterSlider*>(slider))
        return knob->isTurningWheel();
    if (auto* mix = dynamic_cast<MixSlider*>(slider))
        return mix->turningWheel;
    return false;
}
} // namespace

HalvaneAudioProcessorEditor::HalvaneAudioProcessorEditor(BasePlugInProcessor& p)
    : BasePluginEditor(p)
{
    header = std::make_unique<PlugInEditorHeader>();
    addAndMakeVisible(*header);

    // The knob's engine binding stays unset: all parameter traffic goes through the listener.
    reverbTimeSlider = std::make_unique<ParameterSlider>("reverbTimeSlider");
    addAndMakeVisible(*reverbTimeSlider);
    reverbTimeSlider->setTooltip(
        juce::translate("Adjust the reverb character from small and bright to large and dark."));
    reverbTimeSlider->setRange(0.5, 8.0, 0.01);
    reverbTimeSlider->setSliderStyle(juce::Slider::RotaryVerticalDrag);
    reverbTimeSlider->setTextBoxStyle(juce::Slider::NoTextBox, false, 60, 20);
    reverbTimeSlider->addListener(this);
    // Angle proportional to the square root of (value - 0.5) / 7.5.
    reverbTimeSlider->setSkewFactor(0.5);

    reverbMixSlider = std::make_unique<MixSlider>("reverbMixSlider");
    addAndMakeVisible(*reverbMixSlider);
    reverbMixSlider->setTooltip(
        juce::translate("Adjusts the reverb and dry levels from all dry to all wet."));
    reverbMixSlider->setRange(0.0, 100.0, 0.0);
    reverbMixSlider->setSliderStyle(juce::Slider::LinearHorizontal);
    reverbMixSlider->setTextBoxStyle(juce::Slider::NoTextBox, false, 80, 20);
    reverbMixSlider->addListener(this);

    titleDrawable = juce::Drawable::createFromImageData(
        EditorResources::ProductTitle_svg,
        static_cast<size_t>(EditorResources::ProductTitle_svgSize));
    knobLabelsDrawable = juce::Drawable::createFromImageData(
        EditorResources::KnobLabels_svg, static_cast<size_t>(EditorResources::KnobLabels_svgSize));

    header->setEditorAndProcessor(this, &p);
    // This product's menu holds the About item alone.
    header->showThemesMenu = false;
    header->hideHelpItem();

    setSize(editorWidth, editorHeight);

    // The product theme replaces the one chosen in the settings; top-level windows opened
    // from the editor (menus, the About window) use it as well.
    installTheme(std::make_unique<ReverbTheme>());
    juce::Desktop::getInstance().setDefaultLookAndFeel(getTheme());

    engine = p.getAudioProcessor().get();

    refresh();
    p.addListener(this);
    needsRefresh = false;
    startTimer(timerIntervalMs);
}

HalvaneAudioProcessorEditor::~HalvaneAudioProcessorEditor()
{
    getPlugInProcessor().removeListener(this);
    // Another instance's editor may have made its own theme the default since.
    auto& desktop = juce::Desktop::getInstance();
    if (&desktop.getDefaultLookAndFeel() == static_cast<juce::LookAndFeel*>(getTheme()))
        desktop.setDefaultLookAndFeel(nullptr);
    header.reset();
    reverbTimeSlider.reset();
    reverbMixSlider.reset();
    titleDrawable.reset();
    knobLabelsDrawable.reset();
    stopTimer();
}

void HalvaneAudioProcessorEditor::refresh()
{
    auto& p = getPlugInProcessor();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    // A value that differs from the control's comes back through sliderValueChanged (snapped
    // to the knob's interval) and is written to the processor once more.
    reverbTimeSlider->setValue(p.getParameter(characterParameter) * 8.0,
                               juce::sendNotificationAsync);
    reverbMixSlider->setValue(p.getParameter(mixParameter) * 100.0, juce::sendNotificationAsync);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    header->updatePresetName();
    needsRefresh = false;
}

void HalvaneAudioProcessorEditor::timerCallback()
{
    // The processor defers recalculation while an editor exists; this performs it, at most
    // once per tick however many values arrived.
    if (engine != nullptr)
        engine->update();
    if (needsRefresh)
        refresh();
}

void HalvaneAudioProcessorEditor::processorChanged()
{
    needsRefresh = true;
}

void HalvaneAudioProcessorEditor::sliderValueChanged(juce::Slider* slider)
{
    auto& p = getPlugInProcessor();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    if (slider == reverbTimeSlider.get())
        p.setParameter(characterParameter, static_cast<float>(slider->getValue() * 0.125));
    else if (slider == reverbMixSlider.get())
        p.setParameter(mixParameter, static_cast<float>(slider->getValue() / 100.0));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void HalvaneAudioProcessorEditor::sliderDragStarted(juce::Slider* slider)
{
    // Each drag undoes in one step; turning the wheel pushes nothing.
    if ((slider == reverbTimeSlider.get() || slider == reverbMixSlider.get()) &&
        !isTurningWheel(slider))
        getPlugInProcessor().pushUndoState();
}

void HalvaneAudioProcessorEditor::sliderDragEnded(juce::Slider*) {}

void HalvaneAudioProcessorEditor::setControlHighlight(ParameterControlHighlightInfo info)
{
    auto& p = getPlugInProcessor();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    if (info.parameterIndex < 0 || info.parameterIndex >= p.getNumParameters())
        return;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    if (p.getEngineParameterIndex(info.parameterIndex) != characterEngineParameter)
        return;
    if (info.isHighlighted)
        reverbTimeSlider->setColour(juce::Slider::rotarySliderFillColourId, info.suggestedColour);
    else if (auto* currentTheme = getTheme())
        reverbTimeSlider->setColour(
            juce::Slider::rotarySliderFillColourId,
            currentTheme->findColour(juce::Slider::rotarySliderFillColourId));
}

void HalvaneAudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    header->setBounds(0, 0, w, 56);
    reverbTimeSlider->setBounds(0, h - 312, w, 280);
    reverbMixSlider->setBounds(64, 445, 504, 32);
}

void HalvaneAudioProcessorEditor::paint(juce::Graphics& g)
{
    const int w = getWidth();
    if (auto* currentTheme = getTheme())
        currentTheme->drawEditorBackground(g, w, getHeight());
    g.setColour(juce::Colours::black);
    if (titleDrawable != nullptr)
        titleDrawable->drawWithin(
            g, juce::Rectangle<float>(0.0f, 52.0f, float(w), 124.0f),
            juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    g.setColour(juce::Colours::black);
    if (knobLabelsDrawable != nullptr)
        knobLabelsDrawable->drawWithin(g, juce::Rectangle<float>(0.0f, 380.0f, float(w), 100.0f),
                                       juce::RectanglePlacement::centred, 1.0f);
}
