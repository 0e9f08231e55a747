// Parameter slider: engine binding, host gestures and the Ctrl/Alt fine adjustment.
#include "reverb/editor/ParameterSlider.h"

#include "reverb/plugin/BasePlugInProcessor.h"

#include <stdexcept>

ParameterSlider::ParameterSlider(const juce::String& sliderName) : juce::Slider(sliderName) {}

double ParameterSlider::now() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

bool ParameterSlider::isFineModifier(const juce::ModifierKeys& mods)
{
    return mods.isCtrlDown() || mods.isAltDown();
}

bool ParameterSlider::isHorizontalStyle() const
{
    switch (getSliderStyle())
    {
    case LinearHorizontal:
    case LinearBar:
    case RotaryHorizontalDrag:
    case TwoValueHorizontal:
    case ThreeValueHorizontal:
        return true;
    default:
        return false;
    }
}

void ParameterSlider::mouseDown(const juce::MouseEvent& event)
{
    juce::Slider::mouseDown(event);
    // Every press restarts the fine timer, so a fine drag's first step comes 50 ms after it.
    lastMousePosition = event.getPosition();
    lastEventTimeMs = now();
}

void ParameterSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (!isFineModifier(event.mods))
    {
        juce::Slider::mouseDrag(event);
        return;
    }
    // An ignored event keeps the stored position, so the next accepted one applies the whole
    // movement since the last accepted one.
    if (now() - lastEventTimeMs <= fineEventIntervalMs)
        return;
    const auto position = event.getPosition();
    const int delta =
        isHorizontalStyle() ? position.x - lastMousePosition.x : lastMousePosition.y - position.y;
    setValue(getValue() + delta * static_cast<double>(fineStep) * 0.25, juce::sendNotification);
    lastMousePosition = position;
    lastEventTimeMs = now();
}

void ParameterSlider::mouseWheelMove(const juce::MouseEvent& event,
                                     const juce::MouseWheelDetails& wheel)
{
    if (isFineModifier(event.mods))
    {
        fineWheelActive = true;
        const double t = now();
        if (t - lastEventTimeMs > fineEventIntervalMs)
        {
            if (!wheel.isInertial)
            {
                const double direction = wheel.deltaY >= 0.0f ? 1.0 : -1.0;
                const double sense = wheel.isReversed ? -1.0 : 1.0;
                setValue(getValue() + sense * direction * fineStep, juce::sendNotification);
            }
            lastEventTimeMs = t;
        }
        return;
    }
    if (!wheel.isInertial)
        fineWheelActive = false;
    // The momentum of a fine wheel gesture must not move the slider coarsely once the key is
    // released.
    if (!(wheel.isInertial && fineWheelActive))
    {
        const juce::ScopedValueSetter<bool> turning(turningWheel, true);
        juce::Slider::mouseWheelMove(event, wheel);
    }
}

void ParameterSlider::startedDragging()
{
    if (processor != nullptr)
    {
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
        processor->beginParameterChangeGesture(hostParameterIndex);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}

void ParameterSlider::stoppedDragging()
{
    if (processor != nullptr)
    {
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
        processor->endParameterChangeGesture(hostParameterIndex);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}

void ParameterSlider::valueChanged()
{
    if (!active || engine == nullptr || processor == nullptr)
        return;
    try
    {
        engine->setParameter(engineParameterIndex, static_cast<float>(getValue()), updateEngine);
    }
    catch (const std::out_of_range&)
    {
        return; // a binding to an index outside the engine's table sets nothing
    }
    processor->notifyHostOfEngineParameter(engineParameterIndex);
}
