// Halvane's editor: a fixed 640 x 480 panel with the header bar, a large knob for the reverb
// character and a horizontal slider for the mix, in the product's own theme.
#pragma once

#include "reverb/editor/BasePluginEditor.h"
#include "reverb/plugin/BasePlugInProcessor.h"

#include <atomic>
#include <memory>

class ParameterSlider;
class PlugInEditorHeader;

// The controls set host parameters 0 (character = knob / 8) and 1 (mix = slider / 100) through
// the processor's setParameter. While the editor exists the engine recalculates from its
// 100 ms timer. Message thread, except processorChanged, which only sets the refresh flag.
class HalvaneAudioProcessorEditor : public BasePluginEditor,
                                    public juce::Timer,
                                    public BasePlugInProcessor::Listener,
                                    public juce::Slider::Listener
{
public:
    static constexpr int editorWidth = 640;
    static constexpr int editorHeight = 480;
    static constexpr int timerIntervalMs = 100;
    static constexpr int characterParameter = 0;
    static constexpr int mixParameter = 1;
    // The engine parameter of the reverb character (decay time).
    static constexpr int characterEngineParameter = 2;

    explicit HalvaneAudioProcessorEditor(BasePlugInProcessor& processor);
    ~HalvaneAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Reads both host parameters into the controls and the preset name into the header.
    void refresh() override;
    void setControlHighlight(ParameterControlHighlightInfo info) override;
    void timerCallback() override;
    // Any thread.
    void processorChanged() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

    bool needsRefreshPending() const { return needsRefresh.load(); }

    std::unique_ptr<PlugInEditorHeader> header;
    std::unique_ptr<ParameterSlider> reverbTimeSlider;
    std::unique_ptr<juce::Slider> reverbMixSlider;

private:
    std::atomic<bool> needsRefresh{false};
    // Kept alive by the processor for longer than any editor.
    vorn::audio::BaseAudioProcessor* engine = nullptr;
    std::unique_ptr<juce::Drawable> titleDrawable;
    std::unique_ptr<juce::Drawable> knobLabelsDrawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HalvaneAudioProcessorEditor)
};
