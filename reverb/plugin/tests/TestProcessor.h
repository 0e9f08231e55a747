// A product of the framework for tests: two linear host parameters over the test engine.
#pragma once

#include "reverb/plugin/BasePlugInProcessor.h"
#include "reverb/plugin/tests/TestEngine.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace halvane::test
{

// Wires a TestEngine into the plug-in base class and offers two of its parameters to the host. The
// same shared engine goes to the base class, to both parameter descriptions and to testEngine, so
// a test can drive the processor from the host side and inspect or disturb the engine behind it.
// ScratchEnvironment redirects the folders for as long as it lives, and writePreset fills them
// with preset files.
class TestProcessor : public BasePlugInProcessor
{
public:
    static constexpr int code = 0x54455354; // TEST

    explicit TestProcessor(std::shared_ptr<TestEngine> e = std::make_shared<TestEngine>(),
                           const juce::String& version = "1.0.3")
        : BasePlugInProcessor(e, "TEST PLUG", "TESTPLUG", code, version), testEngine(e)
    {
        // Position in this list and engine index differ: description(0) is engine parameter 2
        // (decay time) and description(1) is engine parameter 3 (the switch).
        parameterDescriptions.add(new ParameterDescription(e, 2, "Decay", "s", 0.1f));
        parameterDescriptions.add(new ParameterDescription(e, 3, "Switch", "", 1.0f));
    }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    ParameterDescription& description(int i) { return *parameterDescriptions[i]; }

    std::shared_ptr<TestEngine> testEngine;
};

// Counts processorChanged calls.
struct CountingListener : BasePlugInProcessor::Listener
{
    void processorChanged() override { ++calls; }
    // Atomic, so a test may read the count while another thread delivers the call.
    std::atomic<int> calls{0};
};

// A scratch folder that stands in for the module folder and the user's configuration folder,
// so no test touches the real ones.
class ScratchEnvironment
{
public:
    ScratchEnvironment()
        : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("halvane-test-" + juce::String(getpid()), "", false))
    {
        root.createDirectory();
        module().createDirectory();
        config().createDirectory();
        // Copied into a juce::String before setenv below replaces the variable, because the
        // pointer from getenv may not survive that. An empty string stands for "was not set".
        previousConfig = std::getenv("XDG_CONFIG_HOME") != nullptr
                             ? juce::String(std::getenv("XDG_CONFIG_HOME"))
                             : juce::String();
        setenv("XDG_CONFIG_HOME", config().getFullPathName().toRawUTF8(), 1);
        // This setting and the environment variable belong to the whole process, so two of these
        // objects must not overlap in time.
        BasePlugInProcessor::setModuleFolderForTesting(module());
    }
    ~ScratchEnvironment()
    {
        BasePlugInProcessor::setModuleFolderForTesting({});
        if (previousConfig.isEmpty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", previousConfig.toRawUTF8(), 1);
        // Deleted last, once neither the module folder nor the environment variable refers to it.
        root.deleteRecursively();
    }
    // A copy would restore the environment and delete the folder a second time.
    ScratchEnvironment(const ScratchEnvironment&) = delete;
    ScratchEnvironment& operator=(const ScratchEnvironment&) = delete;

    juce::File module() const { return root.getChildFile("module"); }
    juce::File config() const { return root.getChildFile("config"); }
    juce::File factory() const { return module().getChildFile("Presets"); }
    juce::File user() const
    {
        return config()
            .getChildFile("Vorn Digital")
            .getChildFile("TESTPLUG")
            .getChildFile("Presets");
    }

    juce::File root;

private:
    juce::String previousConfig;
};

// Writes a preset file with the given (id, value) parameters.
inline void writePreset(const juce::File& file,
                        std::initializer_list<std::pair<const char*, const char*>> parameters,
                        const juce::String& extra = {})
{
    // Ids, values and extra go in unescaped, so a caller who wants well-formed XML must pass
    // "&amp;" for "&".
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset><ParameterSettings>";
    for (const auto& p : parameters)
        xml << "<Parameter id=\"" << p.first << "\" unit=\"\" value=\"" << p.second
            << "\" name=\"x\"/>";
    xml << "</ParameterSettings>" << extra << "</Preset>";
    // ScratchEnvironment makes neither factory() nor user(), so the folder has to be created here.
    file.getParentDirectory().createDirectory();
    // A failure leaves this helper but not the calling test, which carries on.
    ASSERT_TRUE(file.replaceWithText(xml));
}

} // namespace halvane::test
