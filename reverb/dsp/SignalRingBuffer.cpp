// Circular input history of a partitioned convolution.
#include "reverb/dsp/SignalRingBuffer.h"

#include "reverb/dsp/IppWrappers.h"

#include <algorithm>
#include <stdexcept>

namespace vorn::audio
{

// Keeps the recent input of every channel in one circular buffer. A block is written at
// writeIndex, read back relative to readIndex, and then advance moves readIndex past it; the two
// indices move independently, so the caller must advance by the lengths it wrote. Storage appears
// only with the first non-empty write. Capacity starts equal to the headroom and grows at least as
// much, so an accepted block fits in two copies at most.
void SignalRingBuffer::write(const Signal& block)
{
    const int length = block.length();
    if (block.channels() <= 0 || length <= 0)
        return;
    if (channelCount < 0)
        channelCount = block.channels();
    else if (block.channels() != channelCount)
        throw std::invalid_argument("SignalRingBuffer::write: channel count changed");
    if (reserveLength < length)
    {
        const int newHeadroom = std::max(2 * reserveLength, length);
        // From the initial 4096/4096, a block of 5000 gives headroom and capacity 8192; one of
        // 10000 gives 10000 for both.
        const int newCapacity = size + (newHeadroom - reserveLength);
        reserveLength = newHeadroom;
        grow(newCapacity);
    }
    if (buffer.isEmpty())
        buffer = Signal(channelCount, size, 0.0f);
    const int first = std::min(length, size - writeIndex);
    for (int c = 0; c < channelCount; ++c)
    {
        const float* src = block.channelData(c);
        float* dst = buffer.mutableChannelData(c);
        ipp::copy(src, dst + writeIndex, first);
        ipp::copy(src + first, dst, length - first);
    }
    writeIndex = (writeIndex + length) % size;
}

void SignalRingBuffer::readChannel(int c, int offset, int length, float* dst) const
{
    if (buffer.isEmpty())
    {
        ipp::zero(dst, length);
        return;
    }
    const float* src = buffer.channelData(c);
    // C++ % keeps the sign of the dividend, hence the second step: readIndex 10, offset -100, size
    // 4096 gives -90, then 4006.
    int position = ((readIndex + offset) % size + size) % size;
    while (length > 0)
    {
        const int run = std::min(length, size - position);
        ipp::copy(src + position, dst, run);
        dst += run;
        length -= run;
        position = 0;
    }
}

Signal SignalRingBuffer::read(int offset, int length) const
{
    if (channelCount <= 0)
        return Signal();
    Signal result(channelCount, length);
    for (int c = 0; c < channelCount; ++c)
        readChannel(c, offset, length, result.mutableChannelData(c));
    return result;
}

void SignalRingBuffer::grow(int newCapacity)
{
    if (newCapacity <= size)
        return;
    if (channelCount > 0 && !buffer.isEmpty())
    {
        Signal grown(channelCount, newCapacity, 0.0f);
        const int tail = size - writeIndex;
        for (int c = 0; c < channelCount; ++c)
        {
            const float* src = buffer.channelData(c);
            float* dst = grown.mutableChannelData(c);
            ipp::copy(src, dst, writeIndex);
            // Growing 4096 to 8192 with writeIndex 1000 keeps 0..999 and moves 1000..4095 to
            // 5096..8191, so stepping back from 0 still wraps onto the preceding sample.
            ipp::copy(src + writeIndex, dst + newCapacity - tail, tail);
        }
        buffer = grown;
    }
    writeIndex %= newCapacity;
    readIndex %= newCapacity;
    size = newCapacity;
}

void SignalRingBuffer::advance(int length)
{
    readIndex = (readIndex + length) % size;
}

void SignalRingBuffer::reset()
{
    buffer = Signal();
    channelCount = -1;
    writeIndex = 0;
    readIndex = 0;
}

} // namespace vorn::audio
