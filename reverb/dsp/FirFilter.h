// Zero-latency partitioned convolution of multichannel blocks with one or more long impulse
// responses: a time-domain or single-FFT head plus overlap-save FFT partitions that double in
// size with their offset.
#pragma once

#include "reverb/dsp/DirectFirSection.h"
#include "reverb/dsp/Fft.h"
#include "reverb/dsp/Signal.h"
#include "reverb/dsp/SignalQueue.h"
#include "reverb/dsp/SignalRingBuffer.h"

#include <memory>
#include <vector>

namespace vorn::audio
{

// Blocks may have any length and the length may change from block to block; output block n
// depends on input up to the end of block n only. Not safe for concurrent use.
class FirFilter
{
public:
    // Taps run in the time domain at the head (or the whole head as one FFT of twice the block
    // length when the block length is a power of two of at least directTaps).
    static constexpr int directTaps = 128;
    // Largest partition (head or tail): its FFT of twice the size is the kit's largest.
    static constexpr int maxPartitionSize = 1 << (ippMaxFftOrder - 1);

    FirFilter();
    explicit FirFilter(const Signal& response);
    FirFilter(const FirFilter&) = delete;
    FirFilter& operator=(const FirFilter&) = delete;
    FirFilter(FirFilter&&) noexcept;
    FirFilter& operator=(FirFilter&&) noexcept;
    ~FirFilter();

    void setImpulseResponse(const Signal& response);
    // Every response must have the channel count and length of the first (at least 1 each),
    // otherwise std::invalid_argument. A response whose schedule needs a partition above
    // maxPartitionSize (more than about 1,500,000 taps) raises the kit's FFT-order error. Either
    // error leaves the filter as it was. Partitions whose size is unchanged are reused, so the
    // input history and pending tail output survive a response change.
    void setImpulseResponses(const std::vector<Signal>& responses);

    // One output per response, channels x in.length(): output k of channel c is input channel
    // c convolved with channel c of response k. `in` must have the responses' channel count
    // (std::invalid_argument otherwise); std::logic_error before a response was set.
    std::vector<Signal> processAll(const Signal& in);
    // The first output of processAll.
    Signal process(const Signal& in);
    // responseCount x in.length(): output channel k = sum over input channels c of input
    // channel c convolved with channel c of response k. Use either processMatrix or
    // process/processAll on one filter, not both.
    Signal processMatrix(const Signal& in);

    // Forgets the input history and pending output; responses and partitions stay. The next
    // output equals that of a new filter with the same responses.
    void reset();

    // Adds half-size partitions after every fourth doubling (fewer large partitions arrive
    // at once); applies from the next setImpulseResponses.
    void setDenseSchedule();

    // Partition sizes for a response of `length` taps, in order of offset; the first starts at
    // directTaps and each next one at the end of the previous one.
    static std::vector<int> schedulePartitions(int length, bool denseSchedule, int denseInterval);

    // Introspection for tests and diagnostics.
    const std::vector<int>& partitionSizes() const { return sizes; }
    std::vector<int> partitionOffsets() const;
    int headSize() const { return headLength; }
    int inputCapacity() const { return input.capacity(); }
    int responseCount() const { return responseTotal; }
    int channels() const { return channelCount; }

private:
    class Partition;

    // Whether a tail slice [offset, offset + size) runs beside a head that covers taps
    // [0, headEnd), and the first tap it then delivers.
    struct Coverage
    {
        bool enabled;
        int firstTap;
    };
    static Coverage coverageOf(int offset, int size, int headEnd);

    void configureHead(int blockLength);
    void setPartitionEnabled(Partition& partition, bool enabled);
    void prepareBlock(const Signal& in);
    void finishBlock(int length);

    SignalRingBuffer input;
    std::vector<Signal> responses;
    std::vector<std::unique_ptr<Partition>> partitions;
    std::shared_ptr<Partition> headPartition;
    std::vector<Signal> scratch;
    Signal matrixScratch;
    int channelCount = 0;
    int responseTotal = 0;
    int blockLength = -1;
    int headLength = -1;
    int coveredLength = 0;
    DirectFirSection direct;
    int denseInterval = 1;
    bool denseSchedule = false;
    std::vector<int> sizes;
};

} // namespace vorn::audio
