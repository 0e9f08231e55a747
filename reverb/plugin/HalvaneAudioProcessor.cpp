// Halvane's processor, its two parameter mappings and the factory function for JUCE's wrappers.
#include "reverb/plugin/HalvaneAudioProcessor.h"

#include "reverb/editor/HalvaneAudioProcessorEditor.h"

#include "reverb/dsp/Reverberation.h"

#include <algorithm>
#include <cmath>

namespace
{
// State chunks store engine indices, so renumbering would make existing chunks restore into other
// parameters.
constexpr int dryLevelIndex = 0;
constexpr int wetLevelIndex = 1;
constexpr int decayTimeIndex = 2;
constexpr int characterIndex = 21;
} // namespace

HalvaneAudioProcessor::ReverbCharacterParameterDescription::ReverbCharacterParameterDescription(
    std::shared_ptr<vorn::audio::BaseAudioProcessor> e)
    : ParameterDescription(std::move(e), decayTimeIndex, "ReverbCharacter", "%", 0.1f)
{
    // The engine's value at construction becomes the default. The call names its class because
    // virtual dispatch in a constructor reaches no further derived override.
    defaultNormalisedValue = ReverbCharacterParameterDescription::getValue();
}

float HalvaneAudioProcessor::ReverbCharacterParameterDescription::getValue()
{
    // The inverse of the factor 8 in setValue: 4 reads as 0.5, and anything above 8 is held at 1.
    return std::clamp(engine->getParameter(decayTimeIndex) * 0.125f, 0.0f, 1.0f);
}

void HalvaneAudioProcessor::ReverbCharacterParameterDescription::setValue(float x, bool update)
{
    engine->setParameter(decayTimeIndex, 8.0f * x, false);
    // The 0.05 keeps the divisor above zero: x = 0 gives 10000, x = 1 about 476. Only this second
    // write passes update on, so both values are in place by then.
    engine->setParameter(characterIndex, 500.0f / (x + 0.05f), update);
}

HalvaneAudioProcessor::ReverbMixParameterDescription::ReverbMixParameterDescription(
    std::shared_ptr<vorn::audio::BaseAudioProcessor> e)
    : ParameterDescription(std::move(e), wetLevelIndex, "ReverbMix", "%", 0.1f)
{
    defaultNormalisedValue = ReverbMixParameterDescription::getValue();
}

float HalvaneAudioProcessor::ReverbMixParameterDescription::getValue()
{
    // A preset may set the wet level above 0 dB; hosts are never given more than 1.
    return std::min(1.0f, std::pow(10.0f, engine->getParameter(wetLevelIndex) / 20.0f));
}

void HalvaneAudioProcessor::ReverbMixParameterDescription::setValue(float x, bool update)
{
    // x = 0.5 puts both levels at about -6.02 dB, which getValue turns back into 0.5.
    engine->setParameter(dryLevelIndex, 20.0f * std::log10(1.0f - x), false);
    engine->setParameter(wetLevelIndex, 20.0f * std::log10(x), update);
}

HalvaneAudioProcessor::HalvaneAudioProcessor()
    : BasePlugInProcessor(std::make_shared<vorn::audio::Reverberation>(), "HALVANE", "HALVANE",
                          pluginCode, "1.0.3")
{
    const auto reverb = getAudioProcessor();
    // Created before the preset is chosen, so their defaults do not come from the selection below.
    parameterDescriptions.add(new ReverbCharacterParameterDescription(reverb));
    parameterDescriptions.add(new ReverbMixParameterDescription(reverb));
    // Searching by name keeps this independent of the preset order; without a match the current
    // program stays.
    for (int i = 0; i < getNumPrograms(); ++i)
        if (getProgramName(i).equalsIgnoreCase("Default hall"))
            setCurrentProgram(i);
}

juce::AudioProcessorEditor* HalvaneAudioProcessor::createEditor()
{
    return new HalvaneAudioProcessorEditor(*this);
}

bool HalvaneAudioProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalvaneAudioProcessor();
}
