// Queue of up to 512 MIDI events taken from the host's event list and handed to the effect at
// their sample. Audio thread only, except allocate (set-up).
#pragma once

#include "platform/vst2/VstAbi.h"

class TnEffect;

class MidiEventQueue
{
public:
    static constexpr int kCapacity = 512;

    explicit MidiEventQueue(TnEffect& receiver) : owner(receiver) {}
    MidiEventQueue(const MidiEventQueue&) = delete;
    MidiEventQueue& operator=(const MidiEventQueue&) = delete;
    ~MidiEventQueue();

    // Allocates the storage once; false when memory runs out. Not for the audio thread.
    bool allocate();
    bool allocated() const { return events != nullptr; }
    // Drops every event; the sample counter returns to 0.
    void clear();

    // Takes the MIDI events of a host list (NULL entries and other types skipped) after the
    // events still waiting, which are played first; events beyond the capacity are dropped.
    // The sample counter returns to 0.
    void take(const VstEvents& list);

    // Hands every waiting event whose delta is at or before the current sample to the owner,
    // then advances the counter. Call once per sample.
    void dispatchSample()
    {
        while (read < write && events[read].deltaFrames <= counter)
            deliver(events[read++]);
        if (counter < kCounterLimit)
            ++counter;
    }

    // How many of the samples after the current one (at most `limit`) pass before the next
    // waiting event is due; those samples need no dispatch, only skipSamples.
    int samplesBeforeNextEvent(int limit) const
    {
        if (read >= write)
            return limit;
        const long long due = static_cast<long long>(events[read].deltaFrames) - counter;
        return due <= 0 ? 0 : (due < limit ? static_cast<int>(due) : limit);
    }
    // Advances the counter over n samples in which no event is due (as n dispatchSample calls).
    void skipSamples(int n) { counter = counter < kCounterLimit - n ? counter + n : kCounterLimit; }

    int waiting() const { return write - read; }

private:
    static constexpr int kCounterLimit = 0x3fffffff;
    void deliver(const VstMidiEvent& event);

    TnEffect& owner;
    VstMidiEvent* events = nullptr;
    int read = 0;
    int write = 0;
    int counter = 0;
};
