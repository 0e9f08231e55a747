// MIDI events and host event lists for the effect's tests.
#pragma once

#include "platform/vst2/VstAbi.h"

#include <utility>
#include <vector>

namespace tonrak_test
{
inline VstMidiEvent midi(int status, int d1, int d2, int delta = 0)
{
    VstMidiEvent e = {};
    e.type = kVstMidiType;
    e.byteSize = sizeof e;
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(d1);
    e.midiData[2] = static_cast<char>(d2);
    return e;
}

// An event list the way hosts lay it out: the header, then room for every pointer; the entries
// at nullAt are NULL.
struct EventList
{
    explicit EventList(std::vector<VstMidiEvent> list, std::vector<int> nullAt = {})
        : events(std::move(list)), storage(sizeof(VstEvents) + events.size() * sizeof(VstEvent*))
    {
        auto* header = reinterpret_cast<VstEvents*>(storage.data());
        header->numEvents = static_cast<VstInt32>(events.size());
        VstEvent** slots = header->events;
        for (std::size_t i = 0; i < events.size(); ++i)
            slots[i] = reinterpret_cast<VstEvent*>(&events[i]);
        for (int i : nullAt)
            slots[i] = nullptr;
    }
    VstEvents* get() { return reinterpret_cast<VstEvents*>(storage.data()); }
    std::vector<VstMidiEvent> events;
    std::vector<unsigned char> storage;
};
} // namespace tonrak_test
