// Fuzzes Halvane's state chunk: every input goes to setStateInformation of one product
// processor. Afterwards its host values stay in range, its own chunk restores to the same
// bytes, and a block of audio comes out finite; then the processor returns to where it began.
#include "reverb/plugin/HalvaneAudioProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace
{
// A broken promise: says which one (std::cerr is silenced) and stops the run.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

HalvaneAudioProcessor* processor = nullptr;
juce::MemoryBlock initialState;
std::vector<float> initialEngine; // every engine parameter as the processor began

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
    const auto engine = processor->getAudioProcessor();
    for (int i = 0;; ++i)
    {
        try
        {
            initialEngine.push_back(engine->getParameter(i));
        }
        catch (const std::out_of_range&)
        {
            break;
        }
    }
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
            fail("a host value outside 0..1");
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    juce::MemoryBlock first, second;
    processor->getStateInformation(first);
    restore(first);
    processor->getStateInformation(second);
    if (first != second)
        fail("the processor's own chunk does not restore to itself");

    juce::AudioBuffer<float> buffer(2, 64);
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample(c, i, i < static_cast<int>(size) ? (data[i] - 128) / 128.0f : 0.0f);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (!std::isfinite(buffer.getSample(c, i)))
                fail("a sample that is not finite");

    // A chunk may hold any engine parameter: all of them, the name and the engine's history go
    // back to where they began, so every input runs on the same processor.
    const auto engine = processor->getAudioProcessor();
    for (size_t i = 0; i < initialEngine.size(); ++i)
        engine->setParameter(static_cast<int>(i), initialEngine[i], false);
    restore(initialState);
    engine->reset();
    return 0;
}
