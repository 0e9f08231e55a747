// Zero-latency convolution of multichannel blocks with responses of up to a prepared length:
// the first taps in the time domain, the rest in levels of uniform FFT partitions whose input
// spectra are computed once and shared through a frequency-domain delay line.
#pragma once

#include "reverb/dsp/Fft.h"
#include "reverb/dsp/Signal.h"

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace vorn::audio
{

// The same convolutions as FirFilter (process and processMatrix), laid out for speed: every
// level's partitions share one forward transform per input channel and one inverse transform
// per output channel, and no block allocates. Output block n depends on input up to the end of
// block n only, for any block lengths.
//
// Threads: makeKernel may run on any thread while another processes (it reads only the layout,
// which prepare sets); load, process and reset must not overlap (the owner's lock).
class PartitionedConvolver
{
public:
    // channels: output c = input c convolved with channel c of one response (outputs = inputs).
    // matrix: output r = sum over input channels c of input c convolved with channel c of
    // response r.
    enum class Pairing
    {
        channels,
        matrix,
    };

    // Taps computed in the time domain.
    static constexpr int headTaps = 128;
    // Partitions per level before the next, eight times larger, level starts.
    static constexpr int partitionsPerLevel = 7;

    // Responses transformed for one layout; built by makeKernel, handed over by load.
    class Kernel;
    struct KernelDeleter
    {
        void operator()(Kernel* kernel) const;
    };
    using KernelPtr = std::unique_ptr<Kernel, KernelDeleter>;

    PartitionedConvolver();
    ~PartitionedConvolver();
    PartitionedConvolver(const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator=(const PartitionedConvolver&) = delete;

    // Sets up for responses of at most maxLength taps (>= 1) on `inputs` input channels and
    // `outputs` output channels (channels pairing: outputs = inputs) and forgets the response
    // (the output is silence until a load). Allocates. std::invalid_argument for bad shapes.
    void prepare(Pairing pairing, int inputs, int outputs, int maxLength);

    // The responses transformed for this layout: for the channels pairing one response of
    // inputs() channels, for the matrix pairing outputs() responses of inputs() channels; all
    // of one length of at most maxLength (std::invalid_argument otherwise). Allocates.
    KernelPtr makeKernel(const std::vector<Signal>& responses) const;

    // Uses `kernel` from the next sample on (the input history carries over) and returns the
    // one it replaces, for the caller to free outside its lock. Allocates nothing.
    KernelPtr load(KernelPtr kernel);

    // out (outputs() channels, at least in.length() samples, written) = the convolution of
    // in (inputs() channels). Allocates nothing.
    void process(const Signal& in, Signal& out);

    // Forgets the input history: the next output equals that of a freshly prepared convolver
    // with the same kernel.
    void reset();

    int inputs() const { return inputCount; }
    int outputs() const { return outputCount; }
    int maxLength() const { return lengthLimit; }
    // Partition size of each level of the layout, smallest first.
    std::vector<int> levelSizes() const;
    // Partitions the loaded kernel uses on each level (0 for an unused level; empty without a
    // kernel).
    std::vector<int> kernelPartitions() const;

private:
    struct Level;
    struct AlignedFree
    {
        void operator()(float* p) const;
    };
    // 64-byte aligned, zeroed floats.
    using Floats = std::unique_ptr<float, AlignedFree>;
    static Floats allocate(std::size_t count);

    void processChunk(const float* const* in, float* const* out, int n);
    void runHead(float* const* out, int n);
    void computeBlock(Level& level, std::int64_t block);
    // The split spectrum of input window `window` on a level (real part; the imaginary part
    // follows at the level's stride), transformed from the history unless the level holds it.
    const float* inputSpectrum(Level& level, int input, std::int64_t window);

    Pairing pairing = Pairing::channels;
    int inputCount = 0;
    int outputCount = 0;
    int lengthLimit = 0;
    // Input history: one ring per input channel, `ringSize` (a power of two) samples each.
    Floats history;
    int ringSize = 0;
    // The head's delay lines: per input channel headTaps - 1 past samples, then the chunk.
    Floats headInput;
    int headStride = 0;
    std::vector<std::unique_ptr<Level>> levels;
    // Scratch of the largest level: a transform block, a spectrum and a split sum.
    Floats timeBlock;
    Floats spectrumBlock;
    Floats sumReal;
    Floats sumImag;
    // The terms of one output's sum of products, and the channels of one chunk.
    std::vector<const float*> termXr;
    std::vector<const float*> termXi;
    std::vector<const float*> termHr;
    std::vector<const float*> termHi;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
    std::vector<char> outputWritten;
    std::int64_t position = 0;
    KernelPtr kernel;
};

} // namespace vorn::audio
