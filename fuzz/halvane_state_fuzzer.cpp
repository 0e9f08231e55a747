// Fuzzes Halvane's state chunk: every input goes to setStateInformation of one product
// processor. Afterwards its host values stay in range, its own chunk restores to the same
// bytes, and a block of audio comes out finite; then the processor returns to where it began.
#include "reverb/plugin/HalvaneAudioProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace
{
HalvaneAudioProcessor* processor = nullptr;
juce::MemoryBlock initialState;

void restore(const juce::MemoryBlock& chunk)
{
    processor->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A scratch configuration and module folder with the factory presets, as the tests use.
    static const auto root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getChildFile("halvane-state-fuzzer-" + juce::String(getpid()));
    std::atexit([] { root.deleteRecursively(); });
    juce::File(HALVANE_PRESETS_DIR).copyDirectoryTo(root.getChildFile("module/Presets"));
    setenv("XDG_CONFIG_HOME", root.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    BasePlugInProcessor::setModuleFolderForTesting(root.getChildFile("module"));
    std::cerr.rdbuf(nullptr); // the processor's own messages would flood the log
    processor = new HalvaneAudioProcessor();
    processor->prepareToPlay(48000.0, 64);
    processor->getStateInformation(initialState);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    processor->setStateInformation(data, static_cast<int>(size));

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    for (int i = 0; i < processor->getNumParameters(); ++i)
    {
        const float v = processor->getParameter(i);
        if (!(v >= 0.0f && v <= 1.0f))
            __builtin_trap();
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    juce::MemoryBlock first, second;
    processor->getStateInformation(first);
    restore(first);
    processor->getStateInformation(second);
    if (first != second)
        __builtin_trap();

    juce::AudioBuffer<float> buffer(2, 64);
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample(c, i, i < static_cast<int>(size) ? (data[i] - 128) / 128.0f : 0.0f);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (!std::isfinite(buffer.getSample(c, i)))
                __builtin_trap();

    restore(initialState);
    return 0;
}
