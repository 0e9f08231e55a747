// Signal queue: a list of shared blocks with a read offset into the first one.
#include "reverb/dsp/SignalQueue.h"

#include <climits>
#include <stdexcept>
#include <string>

namespace vorn::audio
{

// Buffers pushed blocks and hands their samples out in order, across block boundaries. push,
// consume and clear keep queued equal to the sum of the block lengths minus offset, the samples
// already taken from the first block. read, pop and skip all go through consume, while peek walks
// the same blocks without changing them.
SignalQueue::SignalQueue(std::size_t maxBlockCount) : maxBlocks(maxBlockCount) {}

void SignalQueue::push(const Signal& block)
{
    if (block.isEmpty())
    {
        return;
    }
    // Written as a subtraction so that the total cannot overflow while being tested.
    if (blocks.size() >= maxBlocks || queued > INT_MAX - block.length())
    {
        throw std::length_error("list<T> too long");
    }
    blocks.push_back(block);
    // Only the first block after construction or clear sets the count that pop and peek use;
    // emptying the queue by reading keeps it.
    if (channelCount == -1)
    {
        channelCount = block.channels();
    }
    queued += block.length();
}

void SignalQueue::consume(int n, Signal* out)
{
    if (n < 0)
    {
        throw std::invalid_argument("SignalQueue: negative length");
    }
    if (n > queued)
    {
        throw std::logic_error("SignalQueue: taking " + std::to_string(n) + " samples, " +
                               std::to_string(queued) + " queued");
    }
    if (out != nullptr && n > 0)
    {
        // Checked before anything is consumed, so a mismatch leaves the queue as it was.
        int covered = -offset;
        for (auto it = blocks.begin(); it != blocks.end() && covered < n; ++it)
        {
            if (it->channels() < out->channels())
            {
                throw std::invalid_argument("SignalQueue: reading more channels than queued");
            }
            covered += it->length();
        }
    }
    int remaining = n;
    int written = 0;
    while (remaining > 0)
    {
        const Signal& front = blocks.front();
        const int available = front.length() - offset;
        const int taken = remaining < available ? remaining : available;
        if (out != nullptr)
        {
            out->write(written, front, offset, offset + taken);
        }
        written += taken;
        remaining -= taken;
        if (taken < available)
        {
            offset += taken;
        }
        else
        {
            // The front reference dies here; only the saved counts are used afterwards.
            blocks.pop_front();
            offset = 0;
        }
        queued -= taken;
    }
}

void SignalQueue::read(Signal& out)
{
    consume(out.length(), &out);
}

Signal SignalQueue::pop(int length)
{
    if (channelCount <= 0)
    {
        return {};
    }
    // Raises before a Signal of that length is allocated.
    if (length < 0 || length > queued)
    {
        consume(length, nullptr); // raises
    }
    Signal out(channelCount, length);
    consume(length, &out);
    return out;
}

void SignalQueue::skip(int n)
{
    consume(n, nullptr);
}

Signal SignalQueue::peek(int start, int length) const
{
    if (channelCount <= 0)
    {
        return {};
    }
    if (length < 0)
    {
        throw std::invalid_argument("SignalQueue::peek: negative length");
    }
    Signal out(channelCount, length);
    int skipLeft = start > 0 ? start : 0;
    int written = 0;
    int position = offset;
    for (auto it = blocks.begin(); it != blocks.end() && written < length; ++it)
    {
        const int available = it->length() - position;
        // With two blocks of 10, offset 4 and start 8, the first block's 6 samples are skipped and
        // reading begins at sample 2 of the second.
        if (skipLeft >= available)
        {
            skipLeft -= available;
            position = 0;
            continue;
        }
        const int from = position + skipLeft;
        const int wanted = length - written;
        const int taken = wanted < it->length() - from ? wanted : it->length() - from;
        out.write(written, *it, from, from + taken);
        written += taken;
        skipLeft = 0;
        position = 0;
    }
    // out starts uninitialised, so whatever lies past the queued samples is zeroed.
    if (written < length)
    {
        out.fill(0.0f, written, length);
    }
    return out;
}

void SignalQueue::clear()
{
    blocks.clear();
    queued = 0;
    offset = 0;
    channelCount = -1;
}

} // namespace vorn::audio
