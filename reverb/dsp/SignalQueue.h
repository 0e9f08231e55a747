// First-in first-out store of multichannel samples held as a list of whole Signal blocks:
// producers push blocks of any length, consumers take samples in other block lengths.
#pragma once

#include "reverb/dsp/Signal.h"

#include <cstddef>
#include <list>

namespace vorn::audio
{

// Not thread-safe; each queue is used by one thread at a time.
class SignalQueue
{
public:
    // Default growth limit: a push that would hold more blocks than this raises
    // std::length_error("list<T> too long").
    static constexpr std::size_t defaultMaxBlocks = 1u << 20;

    explicit SignalQueue(std::size_t maxBlocks = defaultMaxBlocks);

    // Appends a copy of block (sharing its data; no samples are copied). Nothing for an empty
    // block. The first non-empty block sets channels(). Raises std::length_error
    // ("list<T> too long") when the list is at its limit, leaving the queue unchanged. Blocks
    // are expected to share one channel count; it is not checked here, but taking samples
    // from a block with fewer channels than asked for raises std::invalid_argument.
    void push(const Signal& block);

    // Consumes out.length() samples from the front into every channel of out, from position 0.
    // Raises std::logic_error (nothing consumed) when fewer samples are queued.
    void read(Signal& out);

    // A new Signal of channels() x length filled by read; the empty Signal (nothing consumed)
    // while no non-empty block has been pushed. Raises std::logic_error when fewer than length
    // samples are queued.
    Signal pop(int length);

    // Consumes n samples without copying them. Raises std::logic_error when fewer are queued.
    void skip(int n);

    // A new Signal of channels() x length holding the samples that start offset samples after
    // the read position (offset <= 0: at it), consuming nothing; samples past the queued
    // content are zero. The empty Signal while no non-empty block has been pushed.
    Signal peek(int offset, int length) const;
    Signal peek(int length) const { return peek(0, length); }

    // Drops every block: length 0, offset 0, channels -1.
    void clear();

    // Samples held, counted from the read position.
    int queuedLength() const { return queued; }
    // Samples already consumed from the first block.
    int frontOffset() const { return offset; }
    // Channel count of the first non-empty push; -1 before it.
    int channels() const { return channelCount; }
    // Blocks held.
    std::size_t blockCount() const { return blocks.size(); }
    // The growth limit given at construction.
    std::size_t blockLimit() const { return maxBlocks; }

private:
    // Front walk shared by read (out not null) and skip.
    void consume(int n, Signal* out);

    std::list<Signal> blocks;
    std::size_t maxBlocks;
    int queued = 0;
    int offset = 0;
    int channelCount = -1;
};

} // namespace vorn::audio
