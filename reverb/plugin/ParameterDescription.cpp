// Linear and logarithmic mapping of host parameters onto engine parameters.
#include "reverb/plugin/ParameterDescription.h"

#include <cmath>
#include <stdexcept>

// Converts between the host's 0..1 scale and the engine's own units, asking the engine for the
// range on each call, so no range is kept here. getValue and setValue are inverses that both
// branch on mappingMode. The constructor dereferences engine while initialising defaultValue, so
// the pointer must not be null and engine must stay declared before defaultValue.
ParameterDescription::ParameterDescription(std::shared_ptr<vorn::audio::BaseAudioProcessor> e,
                                           int index, const juce::String& n, const juce::String& u,
                                           float step)
    : engine(std::move(e)), engineParameterIndex(index), name(n), unit(u), interval(step),
      defaultValue(engine->getParameter(index)), defaultNormalisedValue(0.0f)
{
    // Computed with the linear mapping, since mappingMode still has its initial value; a later
    // change of mode does not update it.
    defaultNormalisedValue = ParameterDescription::getValue();
}

float ParameterDescription::getValue()
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    engine->getParameterRange(engineParameterIndex, minimum, maximum);
    const float v = engine->getParameter(engineParameterIndex);
    switch (mappingMode)
    {
    case linearMapping:
        return (v - minimum) / (maximum - minimum);
    case logarithmicMapping:
        // For a range of 20 to 20000, a value of 200 gives log10(10) / log10(1000) = 1/3. Both
        // bounds must be non-zero and of the same sign.
        return std::log10(v / minimum) / std::log10(maximum / minimum);
    default:
        throw std::runtime_error("Unknown mapping mode");
    }
}

void ParameterDescription::setValue(float x, bool update)
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    engine->getParameterRange(engineParameterIndex, minimum, maximum);
    switch (mappingMode)
    {
    case linearMapping:
        engine->setParameter(engineParameterIndex, minimum + x * (maximum - minimum), update);
        break;
    case logarithmicMapping:
        engine->setParameter(engineParameterIndex, minimum * std::pow(maximum / minimum, x),
                             update);
        break;
    default:
        throw std::runtime_error("Unknown mapping mode");
    }
}
