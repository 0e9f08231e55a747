// Circular input history of a partitioned convolution: blocks are written at the write
// position and read back relative to the first sample of the block being processed.
#pragma once

#include "reverb/dsp/Signal.h"

namespace vorn::audio
{

class SignalRingBuffer
{
public:
    // Appends a block at the write position, wrapping. The first write sets the channel count
    // and creates the buffer as zeros; later blocks must have that many channels
    // (std::invalid_argument otherwise). A block longer than the headroom raises the headroom to
    // max(2 x headroom, length) and grows the capacity by the difference.
    void write(const Signal& block);

    // New Signal of `length` samples starting `offset` samples after readPosition (offset may be
    // negative down to -capacity), wrapping; the empty Signal before the first write.
    Signal read(int offset, int length) const;

    // Copies `length` samples of channel c starting `offset` after readPosition into dst.
    void readChannel(int c, int offset, int length, float* dst) const;

    // Raises the capacity to newCapacity; never lowers it. The history keeps its order: samples
    // before the write position stay, samples from it to the old end move to the new end, and
    // the gap is zero.
    void grow(int newCapacity);

    // Moves the read position on by `length` samples (after a block has been processed).
    void advance(int length);

    // Drops the storage (re-created as zeros on the next write), forgets the channel count and
    // sets both positions to 0. Capacity and headroom stay.
    void reset();

    int capacity() const { return size; }
    int headroom() const { return reserveLength; }
    int channels() const { return channelCount; }
    int readPosition() const { return readIndex; }
    int writePosition() const { return writeIndex; }

private:
    Signal buffer;
    int reserveLength = 4096;
    int size = 4096;
    int writeIndex = 0;
    int readIndex = 0;
    int channelCount = -1;
};

} // namespace vorn::audio
