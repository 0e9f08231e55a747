// Halvane's processor: the reverb engine behind two host parameters, "ReverbCharacter" (decay
// time) and "ReverbMix" (wet level), starting on the factory preset "Default hall".
#pragma once

#include "reverb/plugin/BasePlugInProcessor.h"

class HalvaneAudioProcessor : public BasePlugInProcessor
{
public:
    // The four characters HLVN, first character in the most significant byte.
    static constexpr int pluginCode = 0x484c564e;

    // Decay time: engine parameter 2 = 8 x (seconds per unit), with the modulation-related
    // engine parameter 21 following as 500 / (x + 0.05).
    class ReverbCharacterParameterDescription : public ParameterDescription
    {
    public:
        explicit ReverbCharacterParameterDescription(
            std::shared_ptr<vorn::audio::BaseAudioProcessor> engine);
        float getValue() override;
        void setValue(float normalised, bool update) override;
    };

    // Mix: the wet level as a linear gain; setting it also sets the dry level to 1 - x.
    class ReverbMixParameterDescription : public ParameterDescription
    {
    public:
        explicit ReverbMixParameterDescription(
            std::shared_ptr<vorn::audio::BaseAudioProcessor> engine);
        float getValue() override;
        void setValue(float normalised, bool update) override;
    };

    HalvaneAudioProcessor();

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
};
