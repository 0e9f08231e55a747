// Maps one normalised host parameter onto one engine parameter.
#pragma once

#include "reverb/dsp/BaseAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <memory>

// Host parameter i of a BasePlugInProcessor is described by its i-th ParameterDescription.
// Linear mode maps 0..1 onto the engine parameter's range, logarithmic mode onto its range in
// equal ratios. A product derives from it for a mapping of its own.
class ParameterDescription
{
public:
    static constexpr int linearMapping = 0;
    static constexpr int logarithmicMapping = 1;

    // Reads the engine parameter's current value as the default; the mapping starts linear.
    ParameterDescription(std::shared_ptr<vorn::audio::BaseAudioProcessor> engine,
                         int engineParameterIndex, const juce::String& name,
                         const juce::String& unit, float interval);
    virtual ~ParameterDescription() = default;

    // The engine parameter's current value as a normalised value. Throws std::runtime_error
    // "Unknown mapping mode" for a mode other than linear or logarithmic.
    virtual float getValue();
    // Sets the engine parameter from a normalised value; no clamping here. With update the
    // engine recalculates at once. Throws like getValue.
    virtual void setValue(float normalised, bool update);

    std::shared_ptr<vorn::audio::BaseAudioProcessor> engine;
    int engineParameterIndex;
    juce::String name;
    juce::String unit;
    float interval;
    float defaultValue;           // engine units, read at construction
    float defaultNormalisedValue; // reported to hosts
    int mappingMode = linearMapping;
};
