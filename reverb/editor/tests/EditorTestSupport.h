// Helpers for driving editor components headless: mouse events, button clicks, menu contents,
// snapshots and a host listener that records parameter traffic.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace juce
{
// JUCE's message dispatch (juce_events, Linux): one message from the system queue; false when
// there was none and returnIfNoPendingMessages is set.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace halvane::test
{

inline juce::MouseEvent mouseEvent(juce::Component& component, juce::Point<float> position,
                                   juce::ModifierKeys mods = {},
                                   juce::Point<float> downPosition = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
        clicks, false);
}

inline juce::MouseWheelDetails wheel(float deltaY, bool inertial = false, bool reversed = false)
{
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = reversed;
    w.isSmooth = false;
    w.isInertial = inertial;
    return w;
}

// Runs the message loop for a while: async notifications, button clicks and timers. The
// plug-in's JUCE has no modal loops (no runDispatchLoopUntil), so this is that loop: JUCE's own
// dispatch of one system-queue message at a time.
inline void pumpMessages(int milliseconds = 20)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

// A real click through the button (delivered by the message loop).
inline void click(juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}

// One line per item: "[header]", "---", "name#id" (+ " (ticked)" / " (disabled)"), and a
// sub-menu as "name>" followed by its items indented by two spaces.
inline void describeMenu(const juce::PopupMenu& menu, std::vector<std::string>& lines,
                         const std::string& indent = {})
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::String line(indent);
        if (item.isSectionHeader)
            line << "[" << item.text << "]";
        else if (item.isSeparator)
            line << "---";
        else if (item.subMenu != nullptr)
            line << item.text << ">";
        else
        {
            line << item.text << "#" << item.itemID;
            if (item.isTicked)
                line << " (ticked)";
            if (!item.isEnabled)
                line << " (disabled)";
        }
        lines.push_back(line.toStdString());
        if (item.subMenu != nullptr)
            describeMenu(*item.subMenu, lines, indent + "  ");
    }
}

inline std::vector<std::string> describeMenu(const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    describeMenu(menu, lines);
    return lines;
}

// Records what the processor tells its host while it exists.
struct HostRecorder : juce::AudioProcessorListener
{
    explicit HostRecorder(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~HostRecorder() override { processor.removeListener(this); }
    HostRecorder(const HostRecorder&) = delete;
    HostRecorder& operator=(const HostRecorder&) = delete;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back({index, value});
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        gestures.push_back("begin " + std::to_string(index));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        gestures.push_back("end " + std::to_string(index));
    }
    std::vector<std::pair<int, float>> changes;
    std::vector<std::string> gestures;
    juce::AudioProcessor& processor;
};

// The build folder, for snapshots a person can look at.
inline juce::File snapshotFolder()
{
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile("snapshots");
    folder.createDirectory();
    return folder;
}

inline void writePng(const juce::Image& image, const juce::String& name)
{
    const auto file = snapshotFolder().getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
}

} // namespace halvane::test
