// Test entry: JUCE's message manager and GUI singletons exist for the whole run.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Without DISPLAY JUCE tries ":0.0"; a display another test started there may vanish while
    // this one runs. The tests are headless, so point JUCE at a display that never exists.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        setenv("DISPLAY", ":32767", 1);
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
