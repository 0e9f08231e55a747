// Opens help files and web pages in the desktop's viewer; tests replace the launcher.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace halvane
{
// Called with the program and its arguments. The default starts the program through
// posix_spawnp (never a shell) and does not wait for it.
using LaunchFunction =
    std::function<void(const juce::String& program, const juce::StringArray& arguments)>;

// Replaces the launcher (an empty function restores the default). Message thread.
void setLaunchFunction(LaunchFunction function);

// Starts program with arguments through the current launcher; the result is not examined.
void launch(const juce::String& program, const juce::StringArray& arguments);
} // namespace halvane
