// The registered module in a graph: created by CLSID, fed from every container kind, with
// split, garbled and corrupted input, time stamps, type changes and refusing sinks.
#include "decoder/IAmbidec.h"
#include "decoder/tests/AudioSourceTestSupport.h"
#include "platform/com/ComRuntime.h"
#include "platform/registry/tests/ScopedStore.h"
#include "tools/graph/Graph.h"
#include "tools/graph/StreamInput.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
using vorn::graph::Graph;
using vorn::graph::PushOptions;
using vorn::graph::ReceivedSample;
using vorn::graph::SinkPolicy;
using vorn::graph::Split;
using Bytes = std::vector<BYTE>;

// The fixture files are made by a command run through the shell on the first call. Its result is
// kept for the life of the process, so a failed run is reported again by each later call instead
// of being retried.
std::string fixture(const std::string& name)
{
    static const bool made = std::system(GRAPH_MAKE_FIXTURES " " GRAPH_FIXTURES) == 0;
    EXPECT_TRUE(made);
    return std::string(GRAPH_FIXTURES) + "/" + name;
}

// A read failure is only an EXPECT: the test goes on with whatever readFile left in the buffer.
// Callers that index into the result check sizes or frame counts first where an empty buffer would
// mislead them.
Bytes fileBytes(const std::string& name)
{
    Bytes b;
    EXPECT_TRUE(vorn::graph::readFile(fixture(name), &b)) << name;
    return b;
}

// What one run left behind, copied out of the graph so that it outlives it. A sample's typeIndex
// is an index into types, so the two vectors belong together and must come from the same run.
struct GraphRun
{
    std::vector<ReceivedSample> samples;
    std::vector<CMediaType> types;
    std::vector<std::string> events;
    // Stays -1 when the filter could not be created, a value that is none of the documented modes.
    int speakerModeAfter = -1;
    std::vector<HRESULT> pushResults;

    Bytes bytes() const
    {
        Bytes out;
        for (const auto& s : samples)
            out.insert(out.end(), s.data.begin(), s.data.end());
        return out;
    }
    // Reads the joined bytes as 16-bit samples in the machine's own byte order. The division drops
    // an odd last byte. Meaningful only when the samples share one format, because bytes() joins
    // them across type changes.
    std::vector<std::int16_t> pcm() const
    {
        const Bytes b = bytes();
        std::vector<std::int16_t> out(b.size() / 2);
        std::memcpy(out.data(), b.data(), out.size() * 2);
        return out;
    }
    // The reference points into types, so it is valid only while this GraphRun lives. The type
    // must hold a wave format, as the result is dereferenced unchecked.
    const WAVEFORMATEX& formatOf(const ReceivedSample& s) const
    {
        return *waveFormatOf(types[static_cast<std::size_t>(s.typeIndex)]);
    }
};

// Initialised by position in the tests: {1, 0} is stereo at 0 dB, and {} is 5.1 at 0 dB.
struct Settings
{
    int speakerMode = 4;
    int gain = 0;
};

// One graph run: the pieces are pushed one by one (with the options of each), then end of
// stream.
GraphRun runGraph(const CMediaType& inputType, const std::vector<Bytes>& pieces, Settings settings,
                  SinkPolicy policy = {}, const std::vector<PushOptions>& options = {})
{
    GraphRun run;
    Graph graph(policy);
    EXPECT_EQ(graph.create(CLSID_Ambidec), S_OK);
    // A failed creation gives an empty run with no push results, so tests that assert on sample
    // counts stop there rather than use a null filter.
    if (graph.filter() == nullptr)
        return run;
    IAmbidec* ambidec = nullptr;
    EXPECT_EQ(graph.filter()->QueryInterface(IID_IAmbidec, reinterpret_cast<void**>(&ambidec)),
              S_OK);
    // Mode and gain are set before connecting and pushing, so they already hold for the first
    // frame.
    ambidec->SetSpeakerMode(settings.speakerMode);
    ambidec->SetGain(settings.gain);
    EXPECT_EQ(graph.connect(inputType), S_OK);
    EXPECT_EQ(graph.run(), S_OK);
    // options may be shorter than pieces. With one option and three pieces, pieces 1 and 2 are
    // pushed with a default PushOptions, which the time stamp tests use as a sample without times.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        run.pushResults.push_back(graph.push(pieces[i].data(), static_cast<int>(pieces[i].size()),
                                             i < options.size() ? options[i] : PushOptions{}));
    // End of stream has to come before the results are read: the decoder holds back the last
    // completed frame, and this call brings it out.
    graph.endOfStream();
    // Read back after the run because the filter may change the mode itself: a sink that refuses
    // the layout leaves it at 1.
    ambidec->GetSpeakerMode(&run.speakerModeAfter);
    // Gives back the reference that QueryInterface added, while the graph that owns the filter
    // still exists.
    ambidec->Release();
    run.samples = graph.received();
    run.types = graph.types();
    run.events = graph.events();
    return run;
}

// With splitSize 0 the pieces are cut the way loadStreamInput chose for the kind. A positive size
// replaces that by plain byte pieces, which ignore frame and pack borders.
GraphRun runFile(const std::string& kind, const std::string& file, Settings settings,
                 int splitSize = 0, SinkPolicy policy = {})
{
    vorn::graph::StreamInput in;
    std::string error;
    EXPECT_TRUE(vorn::graph::loadStreamInput(fixture(file), kind, &in, &error)) << error;
    if (splitSize > 0)
    {
        in.split = Split::Bytes;
        in.splitSize = splitSize;
    }
    return runGraph(in.type, vorn::graph::splitStream(in.bytes, in.split, in.splitSize), settings,
                    policy);
}

// Only MEDIASUBTYPE_DTS selects DTS; any other subtype gives the raw AC-3 type.
CMediaType rawType(const GUID& subtype)
{
    CMediaType mt;
    vorn::graph::mediaTypeOfKind(subtype == MEDIASUBTYPE_DTS ? "raw-dts" : "raw-ac3", &mt);
    return mt;
}

// AC-3 frames of a raw stream, cut at their sync words (fixed-rate streams: equal sizes).
std::vector<Bytes> ac3Frames(const Bytes& stream)
{
    // A sync word counts only if it lies at least 1536 bytes after the last one taken, so the same
    // two bytes inside a frame do not split it. With starts at 0 and a chance match at 700, the
    // match is skipped and the sync word at 1536 is taken. Frames shorter than 1536 bytes would be
    // joined to their successor. Bytes before the first sync word are dropped, and the last frame
    // runs to the end of the stream.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 1 < stream.size(); ++i)
        if (stream[i] == 0x0B && stream[i + 1] == 0x77 &&
            (starts.empty() || i - starts.back() >= 1536))
            starts.push_back(i);
    std::vector<Bytes> frames;
    for (std::size_t k = 0; k < starts.size(); ++k)
        frames.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                            stream.begin() + static_cast<std::ptrdiff_t>(k + 1 < starts.size()
                                                                             ? starts[k + 1]
                                                                             : stream.size()));
    return frames;
}

// Offsets of bytes that look like a pack, system or audio PES start code.
std::vector<std::size_t> startCodeLookalikes(const Bytes& stream)
{
    std::vector<std::size_t> at;
    // The bound is written as i + 3 < size, not i < size - 3, because the unsigned subtraction
    // would wrap for a stream shorter than three bytes.
    for (std::size_t i = 0; i + 3 < stream.size(); ++i)
    {
        const BYTE id = stream[i + 3];
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1 &&
            (id == 0xBA || id == 0xBB || id == 0xBD || (id >= 0xC0 && id <= 0xDF)))
            at.push_back(i);
    }
    return at;
}

// Pieces of `size` bytes after a first piece of `first` bytes (none when 0).
std::vector<Bytes> cutStream(const Bytes& stream, std::size_t first, std::size_t size)
{
    // Only the piece at position 0 uses first. A stream of 20 bytes with first 5 and size 7 gives
    // pieces of 5, 7, 7 and 1 bytes. size must be above 0, or the position stops advancing and the
    // loop does not end.
    std::vector<Bytes> pieces;
    for (std::size_t pos = 0; pos < stream.size();)
    {
        const std::size_t n = std::min(pos == 0 && first > 0 ? first : size, stream.size() - pos);
        pieces.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(pos),
                            stream.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    }
    return pieces;
}

class AmbidecGraphTest : public ::testing::Test
{
protected:
    // Registers the module before each test, so that Graph::create can find the filter by its
    // CLSID. The ASSERTs end the set-up on the first failure, and the test body is then not run.
    // The module handle is not closed, so its code stays loaded for the filters made later.
    void SetUp() override
    {
        void* module = ::dlopen(AMBIDEC_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << ::dlerror();
        auto reg = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), S_OK);
    }

    // A fixture member is constructed before SetUp runs and destroyed after the test body, so it
    // spans the registration as well as the graph's lookups.
    ScopedStore store;
};
} // namespace

// Pairs a wrapped stream with the raw stream that holds the same audio. One file can appear under
// two kinds: ac3.vob is fed both as pes-ac3 and as pack-ac3.
struct ContainerCase
{
    const char* kind;
    const char* file;
    const char* reference; // the raw stream's run
    const char* referenceKind;
};

TEST_F(AmbidecGraphTest, EveryContainerGivesTheSamePcm)
{
    const ContainerCase cases[] = {
        {"wav", "ac3.wav", "ac3.ac3", "raw-ac3"},      {"pes-ac3", "ac3.vob", "ac3.ac3", "raw-ac3"},
        {"pack-ac3", "ac3.vob", "ac3.ac3", "raw-ac3"}, {"dvd-ac3", "ac3.dvd", "ac3.ac3", "raw-ac3"},
        {"wav", "dts.wav", "dts.dts", "raw-dts"},      {"pes-dts", "dts.vob", "dts.dts", "raw-dts"},
        {"pack-dts", "dts.vob", "dts.dts", "raw-dts"}, {"dvd-dts", "dts.dvd", "dts.dts", "raw-dts"},
    };
    for (const ContainerCase& c : cases)
    {
        const GraphRun reference = runFile(c.referenceKind, c.reference, {});
        const GraphRun run = runFile(c.kind, c.file, {});
        // Without this check two empty runs would compare equal and the case would pass with
        // nothing decoded.
        ASSERT_FALSE(reference.samples.empty());
        // The count is compared as well as the bytes, because the joined bytes would hide a frame
        // delivered in two parts or two frames delivered in one.
        EXPECT_EQ(run.samples.size(), reference.samples.size()) << c.kind << " " << c.file;
        EXPECT_TRUE(run.bytes() == reference.bytes()) << c.kind << " " << c.file;
    }
}

TEST_F(AmbidecGraphTest, DecodesLikeFfmpegInTheWaveChannelOrder)
{
    // ffmpeg's 5.1(side) order FL FR FC LFE SL SR is the mask order 0x3F of the output
    struct Case
    {
        const char* file;
        const char* kind;
        const char* reference;
    };
    for (const Case& c : {Case{"ac3.ac3", "raw-ac3", "ac3.native.s16"},
                          Case{"dts.dts", "raw-dts", "dts.native.s16"}})
    {
        const GraphRun run = runFile(c.kind, c.file, {4, 0});
        ASSERT_FALSE(run.samples.empty());
        // The last sample is used because the connection starts with a stereo type, and the
        // six-channel type only arrives with the stream.
        const WAVEFORMATEX& wf = run.formatOf(run.samples.back());
        ASSERT_EQ(wf.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
        ASSERT_EQ(wf.nChannels, 6);
        const auto& type = run.types[static_cast<std::size_t>(run.samples.back().typeIndex)];
        EXPECT_EQ(reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(type.Format())->dwChannelMask,
                  0x3Fu);
        const auto ref = testsupport::readS16(fixture(c.reference));
        const auto ours = run.pcm();
        for (int ch = 0; ch < 6; ++ch)
        {
            // Both sides are interleaved with six channels, and channel ch is compared with
            // channel ch, so two swapped channels would fail even if their sound were perfect.
            const auto m = testsupport::compareChannel(ours, 6, ch, ref, 6, ch);
            // Two decoders need not round alike, so closeness is measured instead of equality. 50
            // dB means an error about 316 times smaller than the signal.
            EXPECT_GT(m.snrDb, 50.0) << c.file << " channel " << ch;
            EXPECT_GT(m.correlation, 0.999) << c.file << " channel " << ch;
        }
    }
}

TEST_F(AmbidecGraphTest, ByteByByteEqualsWholeFramesAndGarbageIsSkipped)
{
    for (const char* file : {"ac3.ac3", "dts.dts"})
    {
        const std::string kind = std::string(file) == "ac3.ac3" ? "raw-ac3" : "raw-dts";
        // The reference run uses 32,768-byte pieces, and the second run single bytes. The second
        // forces sync words, headers and frame bodies to be put together across calls.
        const GraphRun whole = runFile(kind, file, {}, 1 << 15);
        const GraphRun bytes = runFile(kind, file, {}, 1);
        EXPECT_EQ(bytes.samples.size(), whole.samples.size()) << file;
        EXPECT_TRUE(bytes.bytes() == whole.bytes()) << file;

        // The fixed seed gives the same garbage on each run. With 3001 bytes of it and pieces of
        // 4096, the first piece ends 1095 bytes into the real stream, so the first true frame
        // starts in the middle of a sample.
        std::mt19937 rng(99);
        Bytes garbage(3001);
        for (auto& b : garbage)
            b = static_cast<BYTE>(rng());
        Bytes stream = fileBytes(file);
        stream.insert(stream.begin(), garbage.begin(), garbage.end());
        vorn::graph::StreamInput in;
        vorn::graph::mediaTypeOfKind(kind, &in.type);
        const GraphRun garbled =
            runGraph(in.type, vorn::graph::splitStream(stream, Split::Bytes, 4096), {});
        // a false header in the garbage may cost nothing more than its own bytes
        const Bytes a = garbled.bytes();
        const Bytes b = whole.bytes();
        // Garbage may happen to decode into extra output at the front. The garbled run may
        // therefore be longer, and only its tail has to match; the size check keeps the iterator
        // below from starting before the buffer.
        ASSERT_GE(a.size(), b.size()) << file;
        EXPECT_TRUE(std::equal(b.begin(), b.end(), a.end() - static_cast<std::ptrdiff_t>(b.size())))
            << file;
    }
}

TEST_F(AmbidecGraphTest, RawStreamsCutAnywhereGiveEveryFrame)
{
    // Raw streams whose payload holds start-code look-alikes, cut as a player might: from the
    // start, and with the cuts placed so that a look-alike begins a sample.
    struct Case
    {
        const char* kind;
        const char* file;
        const char* spdif;
        // Size of one S/PDIF burst, which stands for one frame: 1536 sample periods of 4 bytes for
        // AC-3 (6144) and 512 for DTS (2048). Dividing the reference file by it gives the expected
        // frame count independently of the decoder.
        std::size_t burstBytes;
    };
    for (const Case& c : {Case{"raw-ac3", "lookalike.ac3", "lookalike.spdif", 6144},
                          Case{"raw-dts", "dts.dts", "dts.spdif", 2048}})
    {
        const Bytes stream = fileBytes(c.file);
        const Bytes spdif = fileBytes(c.spdif);
        const std::vector<std::size_t> lookalikes = startCodeLookalikes(stream);
        // Two are needed so that front() and back() are different places in the stream.
        ASSERT_GE(lookalikes.size(), 2u) << c.file << " no longer holds start-code look-alikes";
        const std::size_t frames = spdif.size() / c.burstBytes;
        CMediaType type;
        ASSERT_TRUE(vorn::graph::mediaTypeOfKind(c.kind, &type));
        const GraphRun pcm = runGraph(type, cutStream(stream, 0, 1 << 15), {4, 0});
        ASSERT_EQ(pcm.samples.size(), frames) << c.file;
        for (std::size_t size : {1, 7, 109, 763, 1526, 2048})
        {
            // The remainder of the offset makes a later cut fall exactly on the look-alike. For an
            // offset of 10000 and size 763 the first piece is 81 bytes, and 13 pieces of 763 then
            // end at 10000. A remainder of 0 needs no extra case, because uniform cuts already
            // land there; with size 1 only the uniform cut is left.
            std::vector<std::size_t> firsts = {0};
            for (std::size_t at : {lookalikes.front(), lookalikes.back()})
                if (at % size != 0)
                    firsts.push_back(at % size);
            for (std::size_t first : firsts)
            {
                const std::vector<Bytes> pieces = cutStream(stream, first, size);
                // Mode 5 carries the frames' own bytes to the output, so a payload byte lost or
                // stripped at a cut shows up against the reference file. The mode 4 run below
                // checks the same cuts through the decoder.
                const GraphRun bursts = runGraph(type, pieces, {5, 0});
                EXPECT_EQ(bursts.samples.size(), frames) << c.file << " " << first << "+" << size;
                EXPECT_TRUE(bursts.bytes() == spdif) << c.file << " " << first << "+" << size;
                const GraphRun decoded = runGraph(type, pieces, {4, 0});
                EXPECT_EQ(decoded.samples.size(), frames) << c.file << " " << first << "+" << size;
                EXPECT_TRUE(decoded.bytes() == pcm.bytes())
                    << c.file << " " << first << "+" << size;
            }
        }
    }
}

TEST_F(AmbidecGraphTest, ACorruptedFrameCostsAtMostThatFrame)
{
    const Bytes stream = fileBytes("ac3.ac3");
    const std::vector<Bytes> frames = ac3Frames(stream);
    // More than 20 frames make index 10 valid and keep the unsigned frames.size() - 12 below from
    // wrapping.
    ASSERT_GT(frames.size(), 20u);
    std::vector<Bytes> corrupted = frames;
    // The first 40 bytes, sync word included, stay intact, so the damage lies in the frame's body.
    // XOR with a nonzero value changes each byte it touches.
    for (std::size_t i = 40; i < corrupted[10].size(); i += 7)
        corrupted[10][i] ^= 0x5A;
    const GraphRun good = runGraph(rawType(MEDIASUBTYPE_DOLBY_AC3), frames, {});
    const GraphRun bad = runGraph(rawType(MEDIASUBTYPE_DOLBY_AC3), corrupted, {});
    ASSERT_EQ(good.samples.size(), frames.size());
    // One output may be missing, since the damaged frame can be dropped or delivered.
    ASSERT_GE(bad.samples.size(), frames.size() - 1);
    for (std::size_t k = 0; k < 10; ++k)
        EXPECT_TRUE(bad.samples[k].data == good.samples[k].data) << k;
    // after the damaged frame and the one its overlap touches, the tails agree again
    const std::size_t tail = frames.size() - 12;
    // Counted from the end, because a dropped frame would shift the indexes from the front. The 12
    // frames left out are the ten compared above, the damaged frame 10 and its neighbour 11.
    for (std::size_t k = 0; k < tail; ++k)
    {
        const auto& x = bad.samples[bad.samples.size() - 1 - k].data;
        const auto& y = good.samples[good.samples.size() - 1 - k].data;
        int worst = 0;
        for (std::size_t i = 0; i + 1 < std::min(x.size(), y.size()); i += 2)
        {
            // Builds a signed sample from two bytes, low byte first. The cast restores the sign:
            // 0xFF and 0xFF give 65535, which becomes -1.
            const int a = static_cast<std::int16_t>(x[i] | (x[i + 1] << 8));
            const int b = static_cast<std::int16_t>(y[i] | (y[i + 1] << 8));
            worst = std::max(worst, std::abs(a - b));
        }
        // liba52's dither generator runs on differently after the damaged frame: the later
        // frames agree to a few steps of the last bit, not exactly
        EXPECT_EQ(x.size(), y.size()) << k;
        EXPECT_LE(worst, 32) << k;
    }
}

TEST_F(AmbidecGraphTest, EndOfStreamDeliversTheLastFrameFirst)
{
    const std::vector<Bytes> frames = ac3Frames(fileBytes("ac3.ac3"));
    const GraphRun run = runGraph(rawType(MEDIASUBTYPE_DOLBY_AC3), frames, {1, 0});
    // A frame comes out on the call after the one that completed it. Equal counts therefore show
    // that the last frame, which has no later sample to push it out, was delivered at end of
    // stream.
    EXPECT_EQ(run.samples.size(), frames.size());
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back(), "end-of-stream");
}

TEST_F(AmbidecGraphTest, TimeStampsFollowFramesAndBytes)
{
    // AC-3: 32 ms a frame from the sample's start time, back to back within one sample
    const std::vector<Bytes> frames = ac3Frames(fileBytes("ac3.ac3"));
    Bytes firstHalf, secondHalf;
    for (std::size_t k = 0; k < frames.size(); ++k)
        (k < 10 ? firstHalf : secondHalf)
            .insert((k < 10 ? firstHalf : secondHalf).end(), frames[k].begin(), frames[k].end());
    // Times are in units of 100 ns: 0.5 s and 9 s. The wide gap shows which input sample an output
    // took its time from.
    const REFERENCE_TIME t0 = 5'000'000, t1 = 90'000'000;
    std::vector<PushOptions> options(3);
    options[0].start = t0;
    options[1].start = t1;
    // A stop time far too short for the data. The outputs still advance by a full frame each from
    // the start time, so the input's stop does not limit them.
    options[1].stop = t1 + 1;
    // One byte that completes no frame. Its only effect is a further call, which brings out the
    // last frame under a sample that has no time.
    const Bytes tailByte = {0x00};
    const GraphRun ac3 = runGraph(rawType(MEDIASUBTYPE_DOLBY_AC3),
                                  {firstHalf, secondHalf, tailByte}, {1, 0}, {}, options);
    ASSERT_EQ(ac3.samples.size(), frames.size());
    // frame k's output appears on the call after the one that completed it: the first sample
    // yields frames 0-8, the second frame 9 onwards
    for (std::size_t k = 0; k < ac3.samples.size(); ++k)
    {
        const auto& s = ac3.samples[k];
        if (k < 9)
        {
            ASSERT_TRUE(s.hasStart && s.hasStop) << k;
            EXPECT_EQ(s.start, t0 + static_cast<REFERENCE_TIME>(k) * 320000) << k;
            EXPECT_EQ(s.stop - s.start, 320000) << k;
        }
        else if (k < frames.size() - 1)
        {
            ASSERT_TRUE(s.hasStart) << k;
            // Frame 9 was completed by the first sample but takes the second one's start, because
            // it comes out on that call. Frame 12 thus starts at 90,000,000 + 3 * 320,000 =
            // 90,960,000.
            EXPECT_EQ(s.start, t1 + static_cast<REFERENCE_TIME>(k - 9) * 320000) << k;
        }
        else
            EXPECT_FALSE(s.hasStart) << "the last sample carried no time";
    }

    // DTS by byte count, after the change to six channels: 512 samples a frame at 48 kHz
    const auto pieces = vorn::graph::splitStream(fileBytes("dts.dts"), Split::Bytes, 60000);
    // A single entry, so only the first 60,000-byte piece has a start time.
    std::vector<PushOptions> one(1);
    one[0].start = 0;
    const GraphRun run = runGraph(rawType(MEDIASUBTYPE_DTS), pieces, {4, 0}, {}, one);
    ASSERT_GT(run.samples.size(), 2u);
    // every output of the first input sample has times; the frames decoded from later
    // samples (which carry none) have none
    std::size_t timed = 0;
    for (std::size_t k = 0; k + 1 < run.samples.size() && run.samples[k].hasStart; ++k, ++timed)
    {
        const auto& s = run.samples[k];
        const auto& wf = run.formatOf(s);
        // Derived from the bytes delivered: 6144 bytes at 12 bytes per six-channel period are 512
        // periods, and 512 * 10,000,000 / 48,000 is 106,666 after integer division.
        const REFERENCE_TIME expected =
            static_cast<REFERENCE_TIME>(s.data.size() / (2 * wf.nChannels)) * UNITS /
            wf.nSamplesPerSec;
        ASSERT_TRUE(s.hasStop) << k;
        EXPECT_EQ(wf.nChannels, 6);
        EXPECT_EQ(s.stop - s.start, expected) << k;
        EXPECT_EQ(s.stop - s.start, 106666) << k;
        if (k > 0)
        {
            // Each start must equal the previous stop exactly, so the rounding of a single frame
            // leaves no gap or overlap between neighbours.
            EXPECT_EQ(s.start, run.samples[k - 1].stop) << k;
        }
    }
    // The loop ends at the first output without a time, even if that is the very first one. This
    // count makes sure that it really checked a long row.
    EXPECT_GT(timed, 25u);
}

TEST_F(AmbidecGraphTest, NegativeStartTimesAreTimesToo)
{
    // samples before a seek point carry negative times (preroll); their outputs keep them so
    // that the renderer can drop them, and count on from there
    const std::vector<Bytes> frames = ac3Frames(fileBytes("ac3.ac3"));
    Bytes firstHalf, secondHalf;
    for (std::size_t k = 0; k < frames.size(); ++k)
        (k < 10 ? firstHalf : secondHalf)
            .insert((k < 10 ? firstHalf : secondHalf).end(), frames[k].begin(), frames[k].end());
    // Three frames of 32 ms before zero. Frame 3 starts at exactly 0 and frame 8 at 1,600,000, so
    // the row passes through zero, and neither a negative time nor 0 may be taken for a missing
    // one.
    const REFERENCE_TIME t0 = -960'000;
    std::vector<PushOptions> options(2);
    options[0].start = t0;
    const GraphRun run =
        runGraph(rawType(MEDIASUBTYPE_DOLBY_AC3), {firstHalf, secondHalf}, {1, 0}, {}, options);
    ASSERT_EQ(run.samples.size(), frames.size());
    for (std::size_t k = 0; k < 9; ++k)
    {
        const auto& s = run.samples[k];
        ASSERT_TRUE(s.hasStart && s.hasStop) << k;
        EXPECT_EQ(s.start, t0 + static_cast<REFERENCE_TIME>(k) * 320000) << k;
        EXPECT_EQ(s.stop - s.start, 320000) << k;
    }
    EXPECT_FALSE(run.samples[9].hasStart) << "the second sample carried no time";
}

TEST_F(AmbidecGraphTest, ShortInputFormatBlocksGiveOnlyWholeFields)
{
    // the first output type is stereo at the input's rate; a block that ends inside the rate
    // field has no rate (48 kHz is used), it does not give the rate's low bytes
    struct Case
    {
        ULONG bytes;
        DWORD rate;
    };
    // The rate field ends at byte 8, after two 2-byte fields. At 6 bytes only its low half is
    // there, which for 96000 would read as 30464. At 7 bytes the three bytes present already spell
    // 96000, yet the field is incomplete and 48000 is expected.
    for (const Case& c : {Case{6, 48000}, Case{7, 48000}, Case{8, 96000}, Case{18, 96000}})
    {
        CMediaType in = rawType(MEDIASUBTYPE_DOLBY_AC3);
        in.SetFormatType(&FORMAT_WaveFormatEx);
        const WAVEFORMATEX wf{WAVE_FORMAT_AC3, 2, 96000, 24000, 1, 0, 0};
        in.SetFormat(reinterpret_cast<const BYTE*>(&wf), c.bytes);
        Graph graph;
        ASSERT_EQ(graph.create(CLSID_Ambidec), S_OK);
        ASSERT_EQ(graph.connect(in), S_OK) << c.bytes;
        // Nothing is run or pushed: the type examined is the one agreed while connecting, before
        // any frame header could supply a rate.
        ASSERT_FALSE(graph.types().empty());
        const WAVEFORMATEX* out = waveFormatOf(graph.types().front());
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->nSamplesPerSec, c.rate) << c.bytes << " bytes";
        EXPECT_EQ(out->nChannels, 2);
    }
}

TEST_F(AmbidecGraphTest, DiscontinuityMarksTheNextOutput)
{
    const std::vector<Bytes> frames = ac3Frames(fileBytes("ac3.ac3"));
    std::vector<PushOptions> options(frames.size());
    // One frame is pushed per sample, so the option index is also the frame index. The loop below
    // also checks that the mark appears on no other output.
    options[5].discontinuity = true;
    const GraphRun run = runGraph(rawType(MEDIASUBTYPE_DOLBY_AC3), frames, {1, 0}, {}, options);
    ASSERT_EQ(run.samples.size(), frames.size());
    for (std::size_t k = 0; k < run.samples.size(); ++k)
        EXPECT_EQ(run.samples[k].discontinuity, k == 4) << k; // frame 4 comes out with sample 5
}

TEST_F(AmbidecGraphTest, OutputTypeFollowsTheStreamWithAFlushBeforeEachChange)
{
    // stereo at 48 kHz, then 44.1 kHz
    const GraphRun run = runFile("raw-ac3", "ratechange.ac3", {1, 0}, 1000);
    // Only samples that bring a new type have one set. The 48 kHz stereo type was already agreed
    // at connection, so the list holds the later change alone.
    std::vector<DWORD> rates;
    for (const auto& s : run.samples)
        if (s.type)
            rates.push_back(waveFormatOf(*s.type)->nSamplesPerSec);
    EXPECT_EQ(rates, (std::vector<DWORD>{44100}));
    const auto& last = run.samples.back();
    EXPECT_EQ(run.formatOf(last).nSamplesPerSec, 44100u);
    // The change of rate leaves the frame size alone: 1536 periods of two 16-bit channels are 6144
    // bytes.
    EXPECT_EQ(last.data.size(), 6144u);
    int flushes = 0;
    for (const auto& e : run.events)
        flushes += e == "begin-flush";
    EXPECT_EQ(flushes, 1);
}

TEST_F(AmbidecGraphTest, ARefusedLayoutFallsBackToStereo)
{
    struct Case
    {
        const char* what;
        int speakerMode;
        SinkPolicy policy;
    };
    for (const Case& c : {Case{"six channels", 4, SinkPolicy{2, true, true}},
                          Case{"six channels, no dynamic check", 4, SinkPolicy{2, true, false}},
                          Case{"S/PDIF", 5, SinkPolicy{8, false, true}}})
    {
        const GraphRun run = runFile("raw-ac3", "ac3.ac3", {c.speakerMode, 0}, 4096, c.policy);
        // The fallback is written back to the setting, so GetSpeakerMode reports stereo and not
        // the mode that was asked for.
        EXPECT_EQ(run.speakerModeAfter, 1) << c.what;
        ASSERT_GT(run.samples.size(), 3u);
        // Starts at 1 because the first output is where the refusal is met. From then on the
        // output has to be plain stereo PCM.
        for (std::size_t k = 1; k < run.samples.size(); ++k)
        {
            // the second frame may bring the stereo type back; nothing else changes later
            EXPECT_EQ(run.samples[k].type.has_value() && k > 1, false) << c.what << " " << k;
            EXPECT_EQ(run.samples[k].data.size(), 6144u) << c.what << " " << k;
            EXPECT_EQ(run.formatOf(run.samples[k]).wFormatTag, WAVE_FORMAT_PCM) << c.what;
        }
    }
}

TEST_F(AmbidecGraphTest, SpdifThroughTheGraphEqualsFfmpeg)
{
    for (const char* stream : {"ac3", "dts"})
    {
        const std::string s = stream;
        const GraphRun run = runFile("raw-" + s, s + "." + s, {5, 0}, 4096);
        ASSERT_FALSE(run.samples.empty());
        // The new type has to arrive with the very first sample; a burst delivered under a PCM
        // type would be played as noise.
        ASSERT_TRUE(run.samples.front().type.has_value());
        EXPECT_EQ(waveFormatOf(*run.samples.front().type)->wFormatTag, WAVE_FORMAT_DOLBY_AC3_SPDIF);
        EXPECT_TRUE(run.bytes() == fileBytes(s + ".spdif")) << stream;
    }
}

TEST_F(AmbidecGraphTest, InBandInputTypesSwitchSourcesOrAreRefused)
{
    const Bytes ac3 = fileBytes("ac3.ac3");
    const Bytes dts = fileBytes("dts.dts");
    const CMediaType dtsType = rawType(MEDIASUBTYPE_DTS);
    CMediaType video(&MEDIATYPE_Stream);
    video.SetSubtype(&MEDIASUBTYPE_DTS);
    std::vector<PushOptions> options(3);
    // The options hold pointers, so both media types must stay alive until runGraph returns.
    options[1].type = &video;
    options[2].type = &dtsType;
    const Bytes dtsPiece(dts.begin(), dts.begin() + 60000);
    const GraphRun run =
        runGraph(rawType(MEDIASUBTYPE_DOLBY_AC3), {ac3, dtsPiece, dtsPiece}, {1, 0}, {}, options);
    ASSERT_EQ(run.pushResults.size(), 3u);
    // The refused sample fails by itself: the next push, with a type the filter takes, succeeds in
    // the same running graph.
    EXPECT_EQ(run.pushResults[1], VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(run.pushResults[2], S_OK);
    // AC-3 frames (6,144 bytes of stereo) then DTS frames (2,048 bytes); the AC-3 frame
    // pending at the switch is lost with the old source
    const GraphRun dtsOnly = runGraph(dtsType, {dtsPiece}, {1, 0});
    // More outputs than the DTS piece gives alone, so AC-3 frames were delivered before the
    // switch.
    ASSERT_GT(run.samples.size(), dtsOnly.samples.size());
    const Bytes all = run.bytes();
    const Bytes tail = dtsOnly.bytes();
    // The tail must equal a run that saw only DTS, which shows that nothing left over from the
    // AC-3 source leaks into the new one.
    ASSERT_GE(all.size(), tail.size());
    EXPECT_TRUE(
        std::equal(tail.begin(), tail.end(), all.end() - static_cast<std::ptrdiff_t>(tail.size())));
}

TEST_F(AmbidecGraphTest, MalformedInputNeverCrashes)
{
    // The test makes no claim about the output: it passes if the runs finish. The fixed seed makes
    // a failing input repeatable.
    std::mt19937 rng(2024);
    const Bytes vob = fileBytes("ac3.vob");
    const Bytes dts = fileBytes("dts.dts");
    for (const char* kind : {"raw-ac3", "raw-dts", "pes-ac3", "pack-dts", "dvd-ac3"})
    {
        CMediaType type;
        ASSERT_TRUE(vorn::graph::mediaTypeOfKind(kind, &type));
        std::vector<Bytes> pieces;
        for (int i = 0; i < 150; ++i)
        {
            // random bytes, truncated packs and mutated real data
            const Bytes& base = i % 2 ? vob : dts;
            // Leaves 2048 bytes after the start, and a piece is 1 to 2047 bytes long, so it stays
            // inside the file and is never empty. An empty piece would make the modulo below
            // divide by zero.
            const std::size_t at = rng() % (base.size() - 2048);
            Bytes piece(base.begin() + static_cast<std::ptrdiff_t>(at),
                        base.begin() + static_cast<std::ptrdiff_t>(at + 1 + rng() % 2047));
            for (int m = 0; m < 8; ++m)
                piece[rng() % piece.size()] = static_cast<BYTE>(rng());
            // Every third piece becomes noise with about a third of its bytes forced to zero,
            // which makes the 00 00 that opens a start code far more common than in even noise.
            if (i % 3 == 0)
                for (auto& b : piece)
                    b = static_cast<BYTE>(rng() % 3 == 0 ? 0 : rng());
            pieces.push_back(std::move(piece));
        }
        // Covers stereo, 5.1 and S/PDIF output with the largest gain the settings keep, 20 dB, so
        // that loud decoded noise reaches the limits of the sample range.
        for (int mode : {1, 4, 5})
            runGraph(type, pieces, {mode, 20});
    }
}

TEST_F(AmbidecGraphTest, ConnectionFailuresLeaveNothingHalfConnected)
{
    {
        // the sink takes no type the filter offers: the output connection fails, and the
        // filter's input stays connected
        Graph graph(SinkPolicy{0, false, true});
        ASSERT_EQ(graph.create(CLSID_Ambidec), S_OK);
        EXPECT_EQ(graph.connect(rawType(MEDIASUBTYPE_DOLBY_AC3)), VFW_E_NO_ACCEPTABLE_TYPES);
        IPin* in = nullptr;
        IPin* out = nullptr;
        ASSERT_EQ(graph.filter()->FindPin("In", &in), S_OK);
        ASSERT_EQ(graph.filter()->FindPin("Out", &out), S_OK);
        // A non-null marker, so the check below proves that the failing call itself stored null.
        // It is never dereferenced.
        IPin* peer = reinterpret_cast<IPin*>(1);
        EXPECT_EQ(out->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
        EXPECT_EQ(peer, nullptr);
        EXPECT_EQ(in->ConnectedTo(&peer), S_OK);
        // A successful ConnectedTo hands out a counted reference, as FindPin did for both pins.
        // The three are released before the graph goes out of scope.
        peer->Release();
        in->Release();
        out->Release();
    }
    {
        // an input type the filter does not take
        Graph graph;
        ASSERT_EQ(graph.create(CLSID_Ambidec), S_OK);
        // Here the filter's input refuses the type, which gives a different error from the case
        // above, where the input connected and the output found no type to agree on.
        CMediaType pcm(&MEDIATYPE_Audio);
        pcm.SetSubtype(&MEDIASUBTYPE_PCM);
        pcm.SetFormatType(&FORMAT_None);
        EXPECT_EQ(graph.connect(pcm), VFW_E_TYPE_NOT_ACCEPTED);
    }
}
