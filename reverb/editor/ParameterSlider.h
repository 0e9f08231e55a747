// A slider that can be bound to one engine parameter: it sets that parameter itself, tells the
// host, brackets drags as gestures and adds a fine adjustment with Ctrl or Alt held.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BasePlugInProcessor;

namespace vorn::audio
{
class BaseAudioProcessor;
}

// Message thread only. The owner binds the slider by setting processor, engine and the two
// indices after construction; without engine and processor it works as a plain slider.
class ParameterSlider : public juce::Slider
{
public:
    // Fine mouse and wheel steps are at least this far apart; quicker events are ignored.
    static constexpr double fineEventIntervalMs = 50.0;

    explicit ParameterSlider(const juce::String& sliderName);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event,
                        const juce::MouseWheelDetails& wheel) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    // True while the slider's own wheel handling runs: JUCE brackets each wheel step as a
    // drag, which owners that act on drags may want to tell apart from a mouse drag.
    bool isTurningWheel() const { return turningWheel; }

    // The binding acts only while true.
    bool active = true;
    // Receives the gestures and the host notification; not owned.
    BasePlugInProcessor* processor = nullptr;
    // The engine whose parameter the slider sets; not owned (the processor keeps it alive).
    vorn::audio::BaseAudioProcessor* engine = nullptr;
    // Host parameter of the gestures and of the editor's getControlParameterIndex.
    int hostParameterIndex = -1;
    int engineParameterIndex = -1;
    // Passed with each engine set: false defers the recalculation to the editor's timer.
    bool updateEngine = true;
    // Value step of the fine adjustment (a drag moves fineStep / 4 per pixel).
    float fineStep = 1.0f;
    juce::Point<int> lastMousePosition;
    double lastEventTimeMs = 0.0;
    bool fineWheelActive = false;

protected:
    // Milliseconds from juce::Time::getMillisecondCounterHiRes; tests replace the clock.
    virtual double now() const;

private:
    bool turningWheel = false;
    static bool isFineModifier(const juce::ModifierKeys& mods);
    bool isHorizontalStyle() const;
};
