// MIDI event queue.
#include "pitch/effect/MidiEventQueue.h"

#include "pitch/framework/TnEffect.h"

#include <cstring>
#include <new>

MidiEventQueue::~MidiEventQueue()
{
    delete[] events;
}

bool MidiEventQueue::allocate()
{
    if (events == nullptr)
        events = new (std::nothrow) VstMidiEvent[kCapacity]();
    clear();
    return events != nullptr;
}

void MidiEventQueue::clear()
{
    read = write = counter = 0;
}

void MidiEventQueue::take(const VstEvents& list)
{
    if (events == nullptr)
        return;
    // Events of the last list that were not played yet go first, at once: a note-off lost
    // here would leave its note held.
    int kept = 0;
    for (int i = read; i < write; ++i, ++kept)
    {
        events[kept] = events[i];
        events[kept].deltaFrames = 0;
    }
    read = 0;
    write = kept;
    counter = 0;
    for (VstInt32 i = 0; i < list.numEvents && write < kCapacity; ++i)
    {
        const VstEvent* e = list.events[i];
        if (e == nullptr || e->type != kVstMidiType)
            continue;
        std::memcpy(&events[write++], e, sizeof(VstMidiEvent));
    }
}

void MidiEventQueue::deliver(const VstMidiEvent& event)
{
    owner.midiEvent(event);
}
