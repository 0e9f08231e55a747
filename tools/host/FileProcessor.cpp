// WAV in, plug-in, WAV out.
#include "tools/host/FileProcessor.h"

#include "tools/host/ProcessBlock.h"
#include "tools/host/ThreadCpuTime.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

namespace vorn::host
{

namespace
{
// Splits interleaved file samples into one buffer per plug-in input, runs them through
// processBlock and interleaves the outputs into the result file. processFile checks the plug-in
// before it creates the output, then settles sample rate, block size and resume state, and after
// that either streams block by block or gives the whole run to processWhole. Both paths fill the
// outputs with NaN beforehand and count what is still NaN afterwards, leaving those samples out of
// the peak. The caller's statistics are written on success only.
constexpr int kMaxChannels = 64;

// Closes the handle on each way out of a scope, early error returns included. For a written file
// sf_close also completes the header. It must not be copied, since two holders would close the
// same handle.
struct SndFile
{
    SNDFILE* handle = nullptr;
    ~SndFile()
    {
        if (handle != nullptr)
        {
            sf_close(handle);
        }
    }
};
// The whole input read and spread over the channels first, the blocks handed over straight
// from it and into one output buffer, the thread CPU time taken once around the loop, the
// output written afterwards.
bool processWhole(AEffect* effect, SNDFILE* in, SNDFILE* out, std::int64_t inputFrames,
                  std::int64_t total, int fileChannels, int numIn, int numOut, int fileOut,
                  std::size_t block, ProcessStats& result, std::string* error)
{
    // The length includes the tail, so it is at least inputFrames, and the input buffers can take
    // everything that is read.
    const auto length = static_cast<std::size_t>(total);
    std::vector<float> interleaved(static_cast<std::size_t>(inputFrames) *
                                   static_cast<std::size_t>(fileChannels));
    // Fewer frames than announced may arrive; the rest of each input then keeps the zeros it was
    // created with, and so does the tail.
    const auto got = static_cast<std::size_t>(
        sf_readf_float(in, interleaved.data(), static_cast<sf_count_t>(inputFrames)));
    // A plug-in without inputs still gets one silent buffer, so the pointer array is not empty.
    std::vector<std::vector<float>> inputs(static_cast<std::size_t>(std::max(numIn, 1)),
                                           std::vector<float>(length, 0.0f));
    for (int c = 0; c < numIn; ++c)
    {
        // Mono feeds every input. Otherwise channels map one to one: a stereo file into four
        // inputs fills 0 and 1, while 2 and 3 are skipped and stay silent.
        const int source = fileChannels == 1 ? 0 : c;
        if (source >= fileChannels)
        {
            continue;
        }
        float* dst = inputs[static_cast<std::size_t>(c)].data();
        for (std::size_t i = 0; i < got; ++i)
        {
            dst[i] = interleaved[i * static_cast<std::size_t>(fileChannels) +
                                 static_cast<std::size_t>(source)];
        }
    }
    std::vector<std::vector<float>> outputs(
        static_cast<std::size_t>(numOut),
        std::vector<float>(length, std::numeric_limits<float>::quiet_NaN()));
    std::vector<float*> inPtrs(inputs.size());
    std::vector<float*> outPtrs(outputs.size());

    // Inside this window there are just pointer updates and the plug-in calls; reading, spreading
    // and writing lie outside it.
    const double t0 = threadCpuSeconds();
    for (std::size_t position = 0; position < length; position += block)
    {
        for (std::size_t c = 0; c < inputs.size(); ++c)
        {
            inPtrs[c] = inputs[c].data() + position;
        }
        for (std::size_t c = 0; c < outputs.size(); ++c)
        {
            outPtrs[c] = outputs[c].data() + position;
        }
        // The last block takes what is left: 1200 frames in blocks of 512 run as 512, 512 and 176.
        processBlock(effect, inPtrs.data(), outPtrs.data(),
                     static_cast<VstInt32>(std::min(block, length - position)));
        ++result.blocks;
    }
    result.cpuSeconds = threadCpuSeconds() - t0;
    // One timed window, so the clock cost is counted once; the streaming path multiplies it by the
    // number of blocks.
    result.timerSeconds = emptyWindowSeconds();
    result.frames = total;

    std::vector<float> interleavedOut(length * static_cast<std::size_t>(fileOut));
    for (std::size_t i = 0; i < length; ++i)
    {
        for (int c = 0; c < fileOut; ++c)
        {
            const float v = outputs[static_cast<std::size_t>(c)][i];
            // A NaN that the plug-in computed itself is counted here as well, as it cannot be told
            // from the fill. Either way the value goes into the file unchanged.
            if (std::isnan(v))
            {
                ++result.unwrittenSamples;
            }
            else
            {
                result.samplePeak = std::max(result.samplePeak, std::fabs(v));
            }
            interleavedOut[i * static_cast<std::size_t>(fileOut) + static_cast<std::size_t>(c)] = v;
        }
    }
    if (sf_writef_float(out, interleavedOut.data(), static_cast<sf_count_t>(total)) !=
        static_cast<sf_count_t>(total))
    {
        *error = std::string("cannot write the output: ") + sf_strerror(out);
        return false;
    }
    return true;
}
} // namespace

// Opens the file just long enough to read its header. The three results are written on success
// only; frames counts sample frames, not single samples.
bool soundFileInfo(const std::string& path, double* sampleRate, int* channels, std::int64_t* frames,
                   std::string* error)
{
    // libsndfile expects a zeroed format field when it opens a file for reading.
    SF_INFO info{};
    SndFile file;
    file.handle = sf_open(path.c_str(), SFM_READ, &info);
    // A failed open leaves no handle to ask, so sf_strerror(nullptr) supplies the reason.
    if (file.handle == nullptr)
    {
        *error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    *sampleRate = info.samplerate;
    *channels = info.channels;
    *frames = info.frames;
    return true;
}

bool processFile(Plugin& plugin, const std::string& inputPath, const std::string& outputPath,
                 const ProcessOptions& options, ProcessStats* stats, std::string* error)
{
    AEffect* effect = plugin.effect();
    if (options.blockSize <= 0)
    {
        *error = "block size must be positive";
        return false;
    }
    SF_INFO inInfo{};
    SndFile in;
    in.handle = sf_open(inputPath.c_str(), SFM_READ, &inInfo);
    if (in.handle == nullptr)
    {
        *error = "cannot read " + inputPath + ": " + sf_strerror(nullptr);
        return false;
    }
    const int fileChannels = inInfo.channels;
    // Sent before the channel counts are read, because a plug-in may change them in answer to it.
    // The reply is not examined; the counts read next decide.
    if (options.speakers > 0)
    {
        plugin.setSpeakerArrangement(options.speakers, options.speakers);
    }
    // A negative count would turn into a huge size in the buffer allocations below.
    const int numIn = std::max(effect->numInputs, 0);
    const int numOut = std::max(effect->numOutputs, 0);
    if (numOut == 0)
    {
        *error = "the plug-in has no outputs";
        return false;
    }
    if (numIn > kMaxChannels || numOut > kMaxChannels)
    {
        *error = "the plug-in reports more than 64 channels";
        return false;
    }
    // Tested before the output is opened, since opening for writing would empty an existing file
    // at that path.
    if ((effect->flags & effFlagsCanReplacing) == 0 || effect->processReplacing == nullptr)
    {
        *error = "the plug-in offers no replacing process";
        return false;
    }

    SF_INFO outInfo{};
    outInfo.samplerate = inInfo.samplerate;
    // Limits the file, not the plug-in: with 8 outputs and 2 speakers, all 8 outputs get buffers
    // but 2 reach the file.
    const int fileOut = options.speakers > 0 ? std::min(numOut, options.speakers) : numOut;
    outInfo.channels = fileOut;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SndFile out;
    out.handle = sf_open(outputPath.c_str(), SFM_WRITE, &outInfo);
    if (out.handle == nullptr)
    {
        *error = "cannot write " + outputPath + ": " + sf_strerror(nullptr);
        return false;
    }

    const auto block = static_cast<std::size_t>(options.blockSize);
    std::vector<float> interleavedIn(block * static_cast<std::size_t>(fileChannels));
    std::vector<float> interleavedOut(block * static_cast<std::size_t>(fileOut));
    std::vector<std::vector<float>> inBuffers(static_cast<std::size_t>(std::max(numIn, 1)),
                                              std::vector<float>(block));
    std::vector<std::vector<float>> outBuffers(static_cast<std::size_t>(numOut),
                                               std::vector<float>(block));
    // The pointers stay valid for the whole run because the buffers are not resized after this.
    std::vector<float*> inPtrs;
    std::vector<float*> outPtrs;
    for (auto& b : inBuffers)
    {
        inPtrs.push_back(b.data());
    }
    for (auto& b : outBuffers)
    {
        outPtrs.push_back(b.data());
    }

    // Rate and block size are sent only when they differ, and before the resume, so the plug-in
    // can prepare for them when it is switched on.
    if (plugin.sampleRate() != static_cast<float>(inInfo.samplerate))
    {
        plugin.setSampleRate(static_cast<float>(inInfo.samplerate));
    }
    if (plugin.blockSize() != options.blockSize)
    {
        plugin.setBlockSize(options.blockSize);
    }
    if (options.resumeAndSuspend && !plugin.resumed())
    {
        plugin.resume();
    }

    ProcessStats result;
    result.inputChannels = numIn;
    result.outputChannels = fileOut;
    result.sampleRate = inInfo.samplerate;
    std::vector<TimedMidi> midi = options.midi;
    // The block loop walks this list once from front to back and so needs it sorted. The stable
    // sort keeps messages of the same frame in the given order, which matters for a note-off
    // followed by a note-on.
    std::stable_sort(midi.begin(), midi.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.frame < b.frame; });
    std::size_t nextMidi = 0;
    std::vector<VstMidiEvent> blockEvents;

    // A negative tail counts as none.
    const std::int64_t total = inInfo.frames + std::max<std::int64_t>(options.tailFrames, 0);
    if (options.timeWholeRun)
    {
        // Messages have to be sent ahead of the block they fall in, and the loop in processWhole
        // has no step for that.
        if (!midi.empty())
        {
            *error = "a run timed as a whole takes no MIDI";
            return false;
        }
        if (!processWhole(effect, in.handle, out.handle, inInfo.frames, total, fileChannels, numIn,
                          numOut, fileOut, block, result, error))
        {
            return false;
        }
        if (options.resumeAndSuspend && plugin.resumed())
        {
            plugin.suspend();
        }
        if (stats != nullptr)
        {
            *stats = result;
        }
        return true;
    }
    std::int64_t position = 0;
    while (position < total)
    {
        const auto frames = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(block), total - position));
        std::size_t got = 0;
        // Past the end of the file nothing is read, so got stays 0 and the tail blocks are pure
        // silence.
        if (position < inInfo.frames)
        {
            got = static_cast<std::size_t>(
                sf_readf_float(in.handle, interleavedIn.data(), static_cast<sf_count_t>(frames)));
        }
        // The buffer still holds the previous block. With a 1000-frame file and blocks of 512, the
        // second read brings 488 frames, and the last 24 would otherwise repeat old samples.
        std::fill(interleavedIn.begin() +
                      static_cast<std::ptrdiff_t>(got * static_cast<std::size_t>(fileChannels)),
                  interleavedIn.end(), 0.0f);
        for (int c = 0; c < numIn; ++c)
        {
            const int source = fileChannels == 1 ? 0 : c;
            float* dst = inBuffers[static_cast<std::size_t>(c)].data();
            for (std::size_t i = 0; i < frames; ++i)
            {
                dst[i] = source < fileChannels
                             ? interleavedIn[i * static_cast<std::size_t>(fileChannels) +
                                             static_cast<std::size_t>(source)]
                             : 0.0f;
            }
        }
        // Needed before each block because the buffers are reused; without it the last block's
        // output would pass for freshly written samples.
        for (auto& b : outBuffers)
        {
            std::fill(b.begin(), b.end(), std::numeric_limits<float>::quiet_NaN());
        }

        blockEvents.clear();
        // Takes the messages before the end of this block and leaves the rest for later ones. A
        // message at or beyond the total length is not sent.
        while (nextMidi < midi.size() &&
               midi[nextMidi].frame < position + static_cast<std::int64_t>(frames))
        {
            VstMidiEvent e{};
            // The offset is relative to the block: frame 700 in the block that starts at 512 gives
            // 188. The lower limit matters for messages with a negative frame, which go out at the
            // start of the first block.
            e.deltaFrames =
                static_cast<VstInt32>(std::max<std::int64_t>(midi[nextMidi].frame - position, 0));
            for (int k = 0; k < 3; ++k)
            {
                e.midiData[k] = static_cast<char>(midi[nextMidi].bytes[k]);
            }
            blockEvents.push_back(e);
            ++nextMidi;
        }
        // Must precede processBlock, because the offsets refer to the block that is processed
        // next.
        if (!blockEvents.empty())
        {
            plugin.sendMidi(blockEvents);
        }

        // Only the plug-in call is timed; file access, MIDI and the NaN checks stay outside.
        const double t0 = threadCpuSeconds();
        processBlock(effect, inPtrs.data(), outPtrs.data(), static_cast<VstInt32>(frames));
        result.cpuSeconds += threadCpuSeconds() - t0;

        for (std::size_t i = 0; i < frames; ++i)
        {
            for (int c = 0; c < fileOut; ++c)
            {
                const float v = outBuffers[static_cast<std::size_t>(c)][i];
                if (std::isnan(v))
                {
                    ++result.unwrittenSamples;
                }
                else
                {
                    result.samplePeak = std::max(result.samplePeak, std::fabs(v));
                }
                interleavedOut[i * static_cast<std::size_t>(fileOut) +
                               static_cast<std::size_t>(c)] = v;
            }
        }
        if (sf_writef_float(out.handle, interleavedOut.data(), static_cast<sf_count_t>(frames)) !=
            static_cast<sf_count_t>(frames))
        {
            *error = "cannot write " + outputPath + ": " + sf_strerror(out.handle);
            return false;
        }
        // Moves on by the frames processed, not by those read, so the tail advances as well.
        position += static_cast<std::int64_t>(frames);
        ++result.blocks;
    }
    result.frames = position;
    // Each block opened its own pair of clock calls, so the estimate grows with the number of
    // blocks.
    result.timerSeconds = static_cast<double>(result.blocks) * emptyWindowSeconds();
    if (options.resumeAndSuspend && plugin.resumed())
    {
        plugin.suspend();
    }
    if (stats != nullptr)
    {
        *stats = result;
    }
    return true;
}

} // namespace vorn::host
