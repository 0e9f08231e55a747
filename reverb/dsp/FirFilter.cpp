// Zero-latency partitioned convolution with one or more long impulse responses.
#include "reverb/dsp/FirFilter.h"

#include "reverb/dsp/IppWrappers.h"
#include "reverb/dsp/LevelHelpers.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vorn::audio
{

// One slice [offset, offset + size) of every response, computed by overlap-save with FFTs of
// twice its size as soon as a whole transform block of input has arrived; what is computed
// ahead waits in one output queue per response.
class FirFilter::Partition
{
public:
    Partition(int channels, int responseCount, int offset, int size)
        : responses(responseCount), channelCount(channels), fftSize(2 * size), start(offset),
          timeBlock(channels, 2 * size), inputSpectrum(channels, size + 1), product(1, size + 1),
          inverseBlock(1, 2 * size), outputQueues(static_cast<std::size_t>(responseCount))
    {
        fft.init(fftSize);
    }

    int size() const { return fftSize / 2; }
    int offset() const { return start; }
    bool isEnabled() const { return enabled; }
    void setEnabledFlag(bool value) { enabled = value; }

    void clearOutput()
    {
        for (SignalQueue& queue : outputQueues)
            queue.clear();
    }

    // Taps [max(offset, firstTap), offset + size) of every response; the taps below firstTap
    // are left to a head that ends inside this slice.
    void setResponse(const std::vector<Signal>& all, int firstTap)
    {
        const int p = size();
        responseLength = all.front().length();
        cut = std::max(firstTap, start);
        responseSpectra.resize(all.size());
        for (std::size_t r = 0; r < all.size(); ++r)
        {
            const Signal& response = all[r];
            Signal slice(channelCount, fftSize, 0.0f);
            const int end = std::min(response.length(), start + p);
            if (end > cut)
                slice.write(cut - start, response, cut, end);
            responseSpectra[r] = ComplexSignal(channelCount, p + 1);
            fft.forward(slice, responseSpectra[r]);
        }
    }

    int firstTap() const { return cut; }

    // outputs[r]: channels x L, overwritten with this slice's share of response r.
    void process(const SignalRingBuffer& ring, std::vector<Signal>& outputs)
    {
        const int p = size();
        const int length = outputs.front().length();
        const int blocks = transformBlocks(length);
        if (blocks >= 1)
        {
            for (int r = 0; r < responses; ++r)
                fresh(r, blocks);
            for (int j = 0; j < blocks; ++j)
            {
                transformInput(ring, j);
                for (int r = 0; r < responses; ++r)
                {
                    Signal& out = pending[static_cast<std::size_t>(r)];
                    const ComplexSignal& h = responseSpectra[static_cast<std::size_t>(r)];
                    for (int c = 0; c < channelCount; ++c)
                    {
                        ipp::mulComplex(inputSpectrum.channelData(c), h.channelData(c),
                                        product.mutableChannelData(0), p + 1);
                        emit(out.mutableChannelData(c) + j * p);
                    }
                }
            }
            for (int r = 0; r < responses; ++r)
                outputQueues[static_cast<std::size_t>(r)].push(
                    pending[static_cast<std::size_t>(r)]);
        }
        const float scale = 1.0f / static_cast<float>(fftSize);
        for (int r = 0; r < responses; ++r)
        {
            Signal& out = outputs[static_cast<std::size_t>(r)];
            outputQueues[static_cast<std::size_t>(r)].read(out);
            out *= scale;
        }
    }

    // output: responseCount x L, overwritten; channel r sums every input channel's share.
    void processMatrix(const SignalRingBuffer& ring, Signal& output)
    {
        const int p = size();
        const int length = output.length();
        const int blocks = transformBlocks(length);
        if (blocks >= 1)
        {
            Signal out(responses, blocks * p);
            for (int j = 0; j < blocks; ++j)
            {
                transformInput(ring, j);
                for (int r = 0; r < responses; ++r)
                {
                    const ComplexSignal& h = responseSpectra[static_cast<std::size_t>(r)];
                    ipp::Complex* acc = product.mutableChannelData(0);
                    ipp::mulComplex(inputSpectrum.channelData(0), h.channelData(0), acc, p + 1);
                    for (int c = 1; c < channelCount; ++c)
                        ipp::addProductComplex(inputSpectrum.channelData(c), h.channelData(c), acc,
                                               p + 1);
                    emit(out.mutableChannelData(r) + j * p);
                }
            }
            outputQueues.front().push(out);
        }
        outputQueues.front().read(output);
        output *= 1.0f / static_cast<float>(fftSize);
    }

private:
    // Whole transform blocks whose input has arrived by the end of this block. The queue holds
    // output from the start of this block on; the next output to compute lies `queued` samples
    // later, and its transform block starts offset + size - queued samples before this block.
    int transformBlocks(int length) const { return (base() + length) / size() - 1; }

    int base() const { return start + size() - outputQueues.front().queuedLength(); }

    void fresh(int r, int blocks)
    {
        pending.resize(static_cast<std::size_t>(responses));
        // A new Signal every time: the previous one is shared with the queue.
        pending[static_cast<std::size_t>(r)] = Signal(channelCount, blocks * size());
    }

    void transformInput(const SignalRingBuffer& ring, int j)
    {
        const int from = j * size() - base();
        for (int c = 0; c < channelCount; ++c)
        {
            float* t = timeBlock.mutableChannelData(c);
            ring.readChannel(c, from, fftSize, t);
            fft.forward(t, inputSpectrum.mutableChannelData(c));
        }
    }

    // Inverse of `product`; its second half is valid circular-convolution output.
    void emit(float* dst)
    {
        float* t = inverseBlock.mutableChannelData(0);
        fft.inverse(product.channelData(0), t);
        ipp::copy(t + size(), dst, size());
    }

    int responses;
    int channelCount;
    int fftSize;
    int start;
    int cut = 0;
    int responseLength = 0;
    bool enabled = true;
    Signal timeBlock;
    ComplexSignal inputSpectrum;
    ComplexSignal product;
    Signal inverseBlock;
    std::vector<Signal> pending;
    std::vector<SignalQueue> outputQueues;
    std::vector<ComplexSignal> responseSpectra;
    Fft fft;
};

FirFilter::FirFilter() = default;

FirFilter::FirFilter(const Signal& response)
{
    setImpulseResponse(response);
}

FirFilter::FirFilter(FirFilter&&) noexcept = default;
FirFilter& FirFilter::operator=(FirFilter&&) noexcept = default;
FirFilter::~FirFilter() = default;

std::vector<int> FirFilter::schedulePartitions(int length, bool dense, int interval)
{
    std::vector<int> result;
    int covered = directTaps;
    int b = directTaps;
    if (length <= covered)
        return result;
    for (int i = 0;; ++i)
    {
        if (length < covered + b)
            break;
        result.push_back(b);
        covered += b;
        if (dense && i > 0 && interval > 0 && i % interval == 0)
        {
            result.push_back(b / 2);
            covered += b / 2;
        }
        b *= 2;
        if (covered >= length)
            return result;
    }
    while (covered + b / 2 > length)
        b /= 2;
    result.push_back(b);
    return result;
}

std::vector<int> FirFilter::partitionOffsets() const
{
    std::vector<int> offsets;
    for (const auto& p : partitions)
        offsets.push_back(p->offset());
    return offsets;
}

void FirFilter::setImpulseResponse(const Signal& response)
{
    setImpulseResponses({response});
}

void FirFilter::setImpulseResponses(const std::vector<Signal>& newResponses)
{
    if (newResponses.empty())
        throw std::invalid_argument("FirFilter::setImpulseResponses: no response");
    const int newChannels = newResponses.front().channels();
    const int length = newResponses.front().length();
    if (newChannels <= 0 || length <= 0)
        throw std::invalid_argument("FirFilter::setImpulseResponses: empty response");
    for (const Signal& r : newResponses)
    {
        if (r.channels() != newChannels || r.length() != length)
            throw std::invalid_argument(
                "FirFilter::setImpulseResponses: responses differ in channels or length");
    }
    const int count = static_cast<int>(newResponses.size());
    std::vector<int> newSizes = schedulePartitions(length, denseSchedule, denseInterval);
    for (const int size : newSizes)
    {
        if (size > maxPartitionSize)
            ipp::check(ippStsFftOrderErr);
    }

    responses = newResponses;
    if (count != responseTotal || newChannels != channelCount)
    {
        partitions.clear();
        headPartition.reset();
        // The input history has the old channel count.
        if (newChannels != channelCount)
            input.reset();
    }
    responseTotal = count;
    channelCount = newChannels;

    if (headLength > 0 && headPartition == nullptr)
        headPartition = std::make_shared<Partition>(channelCount, responseTotal, 0, headLength);
    if (headPartition != nullptr)
        headPartition->setResponse(responses, 0);

    std::vector<Signal> heads;
    heads.reserve(responses.size());
    for (const Signal& r : responses)
        heads.push_back(r.slice(0, std::min(length, directTaps)));
    direct.setResponses(heads);

    sizes = std::move(newSizes);
    int offset = directTaps;
    for (std::size_t i = 0; i < sizes.size(); ++i)
    {
        const int size = sizes[i];
        if (i >= partitions.size())
            partitions.push_back(nullptr);
        // Reuse compares sizes only; with one schedule setting equal sizes imply equal offsets.
        if (partitions[i] == nullptr || partitions[i]->size() != size)
            partitions[i] = std::make_unique<Partition>(channelCount, responseTotal, offset, size);
        const int head = headPartition != nullptr ? headLength : directTaps;
        const Coverage coverage = coverageOf(offset, size, head);
        partitions[i]->setResponse(responses, coverage.firstTap);
        setPartitionEnabled(*partitions[i], coverage.enabled);
        offset += size;
    }
    partitions.resize(sizes.size());
    coveredLength = sizes.empty() ? directTaps : length;

    // Only ever raised: lowering it while keeping the storage would scramble the history.
    input.grow(coveredLength + std::max(headLength, directTaps) + input.headroom());
}

FirFilter::Coverage FirFilter::coverageOf(int offset, int size, int headEnd)
{
    // Every tap exactly once: the head takes [0, headEnd), a slice that starts below headEnd
    // keeps only its taps from headEnd on (the dense schedule's offsets are not powers of two,
    // so a power-of-two head may end inside a slice), and a slice inside the head is idle.
    if (offset + size <= headEnd)
        return {false, offset};
    return {true, std::max(offset, headEnd)};
}

void FirFilter::setPartitionEnabled(Partition& partition, bool enabled)
{
    // Output queued before the partition was disabled belongs to an earlier time; recompute
    // from the input history instead.
    if (enabled && !partition.isEnabled())
        partition.clearOutput();
    partition.setEnabledFlag(enabled);
}

void FirFilter::configureHead(int length)
{
    if (length == blockLength)
        return;
    blockLength = length;
    const bool powerOfTwo = nextPowerOfTwo(length) == length;
    const int candidate =
        (length >= directTaps && powerOfTwo && length <= maxPartitionSize) ? length : -1;
    if (candidate == headLength)
        return;
    if (candidate == -1)
    {
        headPartition.reset();
        if (input.channels() > 0)
        {
            const int c = std::min(input.capacity(), directTaps);
            direct.prime(input.read(-c, c));
        }
    }
    else
    {
        headPartition = std::make_shared<Partition>(channelCount, responseTotal, 0, candidate);
        headPartition->setResponse(responses, 0);
    }
    const int head = candidate > 0 ? candidate : directTaps;
    for (auto& p : partitions)
    {
        const Coverage coverage = coverageOf(p->offset(), p->size(), head);
        if (coverage.enabled && coverage.firstTap != p->firstTap())
        {
            // The head now ends elsewhere inside this slice: new spectra, and what was computed
            // with the old ones is recomputed from the input history.
            p->setResponse(responses, coverage.firstTap);
            p->clearOutput();
        }
        setPartitionEnabled(*p, coverage.enabled);
    }
    headLength = candidate;
}

void FirFilter::prepareBlock(const Signal& in)
{
    if (responses.empty())
        throw std::logic_error("FirFilter: no impulse response set");
    if (in.channels() != channelCount)
        throw std::invalid_argument("FirFilter: input channel count differs from the responses'");
    const int length = in.length();
    const int p = nextPowerOfTwo(length);
    const int needed = std::max(p, directTaps) + std::max(p, nextPowerOfTwo(coveredLength));
    if (input.capacity() < needed)
        input.grow(needed + input.headroom());
    input.write(in);
    configureHead(length);
}

void FirFilter::finishBlock(int length)
{
    input.advance(length);
}

std::vector<Signal> FirFilter::processAll(const Signal& in)
{
    if (responses.empty())
        throw std::logic_error("FirFilter: no impulse response set");
    const int length = in.length();
    std::vector<Signal> outputs;
    outputs.reserve(static_cast<std::size_t>(responseTotal));
    for (int r = 0; r < responseTotal; ++r)
        outputs.emplace_back(channelCount, length);
    if (length == 0)
    {
        if (in.channels() != channelCount)
            throw std::invalid_argument("FirFilter: input channel count differs");
        return outputs;
    }
    prepareBlock(in);
    if (headPartition != nullptr)
        headPartition->process(input, outputs);
    else
        direct.process(in, outputs);

    scratch.resize(static_cast<std::size_t>(responseTotal));
    for (Signal& s : scratch)
        s.reserve(channelCount, length);
    for (auto& p : partitions)
    {
        if (!p->isEnabled())
            continue;
        p->process(input, scratch);
        for (int r = 0; r < responseTotal; ++r)
            outputs[static_cast<std::size_t>(r)] += scratch[static_cast<std::size_t>(r)];
    }
    finishBlock(length);
    return outputs;
}

Signal FirFilter::process(const Signal& in)
{
    return processAll(in).front();
}

Signal FirFilter::processMatrix(const Signal& in)
{
    if (responses.empty())
        throw std::logic_error("FirFilter: no impulse response set");
    const int length = in.length();
    Signal output(responseTotal, length);
    if (length == 0)
        return output;
    prepareBlock(in);
    if (headPartition != nullptr)
        headPartition->processMatrix(input, output);
    else
        direct.processMatrix(in, output);

    matrixScratch.reserve(responseTotal, length);
    for (auto& p : partitions)
    {
        if (!p->isEnabled())
            continue;
        p->processMatrix(input, matrixScratch);
        output += matrixScratch;
    }
    finishBlock(length);
    return output;
}

void FirFilter::reset()
{
    input.reset();
    for (auto& p : partitions)
        p->clearOutput();
    direct.clearHistory();
}

void FirFilter::setDenseSchedule()
{
    denseSchedule = true;
    denseInterval = 4;
}

} // namespace vorn::audio
