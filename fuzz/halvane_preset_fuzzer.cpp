// Fuzzes Halvane's preset reader: every input is written as a preset file and loaded by one
// product processor (readPresetFile), whose host values must stay in range. The input also
// goes to XmlInput's check alone: whatever the check accepts, JUCE's parser must read, into a
// tree no deeper than the check allows.
#include "reverb/plugin/HalvaneAudioProcessor.h"
#include "reverb/plugin/XmlInput.h"
#include "reverb/plugin/tests/XmlTreeDepth.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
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
juce::File presetFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const auto root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getChildFile("halvane-preset-fuzzer-" + juce::String(getpid()));
    std::atexit([] { root.deleteRecursively(); });
    juce::File(HALVANE_PRESETS_DIR).copyDirectoryTo(root.getChildFile("module/Presets"));
    setenv("XDG_CONFIG_HOME", root.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    BasePlugInProcessor::setModuleFolderForTesting(root.getChildFile("module"));
    presetFile = root.getChildFile("Fuzzed.xml");
    std::cerr.rdbuf(nullptr); // every refused file would be reported
    processor = new HalvaneAudioProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    presetFile.replaceWithData(data, size);
    processor->readPresetFile(presetFile);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    for (int i = 0; i < processor->getNumParameters(); ++i)
    {
        const float v = processor->getParameter(i);
        if (!(v >= 0.0f && v <= 1.0f))
            fail("a host value outside 0..1");
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    const auto text = juce::String::createStringFromData(data, static_cast<int>(size));
    if (XmlInput::check(text) == XmlInput::Status::ok)
    {
        const auto xml = juce::XmlDocument(text).getDocumentElement();
        if (xml == nullptr)
            fail("JUCE cannot parse a text that XmlInput accepted");
        if (vorn::testing::depthOf(*xml) > XmlInput::maxDepth)
            fail("JUCE built a deeper tree than XmlInput allows");
    }
    return 0;
}
