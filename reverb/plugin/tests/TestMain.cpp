// Test entry: JUCE's message manager and GUI singletons exist for the whole run.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Without DISPLAY JUCE tries ":0.0"; a display another test started there may vanish while
    // this one runs. The tests are headless, so point JUCE at a display that never exists.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        setenv("DISPLAY", ":32767", 1);
    // Plug-ins loaded here write settings and create preset folders: keep them out of the
    // user's configuration.
    const auto config = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("halvane-test-config-" + juce::String(getpid()));
    setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI gui;
    const int result = RUN_ALL_TESTS();
    config.deleteRecursively();
    return result;
}
