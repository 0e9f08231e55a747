// Tonrak.so as a host sees it: loaded through its entry by the host harness.
#include "platform/vst2/VstAbi.h"
#include "tools/host/Plugin.h"
#include "tools/host/ProcessBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using vorn::host::Plugin;

namespace
{
// Loads the built module through Plugin::load and checks what a host can observe: identity,
// exports, latency, parameters, programs, chunks and MIDI. Tests that use the plug-in load their
// own instance and stop on null, because the loader itself records a failed load but still returns
// the pointer. Audio tests configure the plug-in, call resume, push a signal through process in
// blocks and judge the left output by its peak or by crossingFrequency. Chunk tests use readDouble
// and writeDouble to reach single values inside the saved bytes.
std::unique_ptr<Plugin> loadTonrak()
{
    std::string error;
    auto plugin = Plugin::load(TONRAK_PATH, {}, &error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

// Assembles eight bytes, lowest first, into a double whatever the byte order of the machine. It
// walks from byte 7 down so that the top byte is shifted furthest. The caller must ensure that at
// + 8 does not pass the end, as nothing is checked here.
double readDouble(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[at + static_cast<std::size_t>(i)];
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// Inverse of readDouble: emits the low byte first and shifts the rest down. For example 0.25 has
// the bits 0x3FD0000000000000, so bytes 0 to 5 are 0, byte 6 is 0xD0 and byte 7 is 0x3F.
void writeDouble(std::vector<std::uint8_t>& bytes, std::size_t at, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i, bits >>= 8)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits & 0xff);
}

// Runs a mono signal through both inputs in blocks; returns the left output.
std::vector<float> process(Plugin& plugin, const std::vector<float>& x, int block = 256)
{
    std::vector<float> left(x.size()), right(x.size()), in(static_cast<std::size_t>(block));
    for (std::size_t at = 0; at < x.size(); at += static_cast<std::size_t>(block))
    {
        // The last block may be short: 88200 samples in blocks of 256 give 344 full blocks and one
        // of 136. Passing n keeps the outputs inside their vectors and the stale tail of the input
        // unread. The block size must be positive, or the loop would not advance.
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(block), x.size() - at);
        std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(at), n, in.begin());
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data() + at, right.data() + at};
        vorn::host::processBlock(plugin.effect(), inputs, outputs, static_cast<VstInt32>(n));
    }
    return left;
}

std::vector<float> sine(double rate, double f, int n)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * f * i / rate));
    return x;
}

// Measures pitch from upward zero crossings after index from, which lets a caller skip the part
// where the output is still settling. N crossings span N - 1 periods, so the frequency is (N - 1)
// * rate divided by the distance from first to last. Fewer than two crossings give 0.
double crossingFrequency(const std::vector<float>& y, std::size_t from, double rate)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (std::size_t i = from + 1; i < y.size(); ++i)
        if (y[i - 1] <= 0.0f && y[i] > 0.0f)
        {
            // Linear interpolation places the crossing between two samples: -0.1 followed by 0.3
            // gives a fraction of -0.1 / -0.4 = 0.25. The condition above makes the divisor
            // strictly negative, so it cannot be zero.
            const double t = static_cast<double>(i - 1) + y[i - 1] / (y[i - 1] - y[i]);
            if (first < 0)
                first = t;
            last = t;
            ++count;
        }
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

// The C three semitones above A 440, about 523.25 Hz: the factor is 2 to the power 3/12. It is the
// pitch of MIDI note 72.
constexpr double kC = 440.0 * 1.189207115002721;
} // namespace

TEST(TonrakHostTest, Identity)
{
    auto plugin = loadTonrak();
    ASSERT_NE(plugin, nullptr);
    const AEffect* e = plugin->effect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(plugin->effectName(), "Tonrak");
    EXPECT_EQ(plugin->vendorString(), "Orvel");
    EXPECT_EQ(plugin->productString(), "Tonrak");
    EXPECT_EQ(plugin->vendorVersion(), 1200);
    EXPECT_EQ(e->version, 1200);
    EXPECT_EQ(vorn::host::fourCharCode(e->uniqueID), "qzEk");
    EXPECT_EQ(plugin->category(), kPlugCategEffect);
    EXPECT_EQ(e->numPrograms, 10);
    EXPECT_EQ(e->numParams, 25);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->flags & effFlagsCanReplacing, effFlagsCanReplacing);
    EXPECT_EQ(e->flags & effFlagsCanDoubleReplacing, effFlagsCanDoubleReplacing);
    EXPECT_EQ(e->flags & effFlagsProgramChunks, effFlagsProgramChunks);
    EXPECT_EQ(e->flags & effFlagsHasEditor, effFlagsHasEditor); // the embedded skin

    struct Capability
    {
        const char* text;
        VstInt32 answer;
    };
    for (const auto& c :
         {Capability{"receiveVstMidiEvent", 1}, Capability{"receiveVstEvents", 1},
          Capability{"bypass", 1}, Capability{"sendVstEvents", -1}, Capability{"offline", -1},
          Capability{"1in2out", 1}, Capability{"2in2out", 1}, Capability{"4in4out", -1},
          Capability{"noRealTime", 0}, Capability{"somethingElse", 0}})
        EXPECT_EQ(plugin->canDo(c.text), c.answer) << c.text;

    // resume asks the host for MIDI.
    plugin->clearCalls();
    // The calls recorded so far are cleared first, so the count below covers this resume alone.
    plugin->resume();
    EXPECT_EQ(plugin->countCalls(audioMasterWantMidi), 1u);
}

TEST(TonrakHostTest, ExportsOnlyTheTwoEntryNames)
{
    FILE* pipe = popen("nm -D --defined-only " TONRAK_PATH " 2>/dev/null", "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> names;
    char address[64], kind[8], name[256];
    // Each line must yield three fields: address, type letter and name. The widths leave one byte
    // in each buffer for the terminator.
    while (std::fscanf(pipe, "%63s %7s %255s", address, kind, name) == 3)
        names.emplace_back(name);
    pclose(pipe);
    // Sorting makes the comparison independent of the order nm prints; upper case sorts before
    // lower case, hence VSTPluginMain first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VSTPluginMain", "main"}));
}

TEST(TonrakHostTest, LatencyFollowsTheSampleRateAndMatchesTheOutputDelay)
{
    auto plugin = loadTonrak();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->latency(), 481); // host rate 48 kHz
    plugin->setSampleRate(44100.0f);
    EXPECT_EQ(plugin->latency(), 442);
    // A rejected rate must leave the last accepted one in force, so the latency stays at its 44.1
    // kHz value. The finite positive values 100 and 5000000 are refused too, not just the
    // nonsensical ones.
    for (float bad : {0.0f, -48000.0f, NAN, INFINITY, 100.0f, 5.0e6f})
    {
        plugin->setSampleRate(bad);
        EXPECT_EQ(plugin->latency(), 442) << bad;
    }
    // With every note off nothing is corrected: an impulse comes out after the latency.
    for (int i = 8; i < 20; ++i)
        plugin->setParameter(i, 0.0f);
    plugin->resume();
    std::vector<float> x(2048, 0.0f);
    x[100] = 1.0f;
    const auto y = process(*plugin, x, 128);
    // Comparing magnitudes finds the peak even if its sign were flipped. It is expected at sample
    // 542, in the fifth block of 128, so the delay has to carry over block boundaries.
    const auto peak = std::max_element(
        y.begin(), y.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(peak - y.begin(), 100 + 442);
    EXPECT_FLOAT_EQ(*peak, 1.0f);
}

TEST(TonrakHostTest, ParametersWithNamesLabelsAndDisplays)
{
    auto plugin = loadTonrak();
    ASSERT_NE(plugin, nullptr);
    plugin->setProgram(9); // "Defaults"
    struct Case
    {
        const char* name;
        const char* label;
        const char* display;
    };
    const Case cases[25] = {
        {"MinFreq", "Hz", "40"},   {"MaxFreq", "Hz", "2000"},    {"Gate", "dB", "-50"},
        {"Speed", "", "4"},        {"CorThrsh", "cents", "100"}, {"CorAmt", "%", "100"},
        {"CorAtk", "ms", "150"},   {"CorRel", "ms", "150"},      {"Note00", "", "On"},
        {"Note01", "", "On"},      {"Note02", "", "On"},         {"Note03", "", "On"},
        {"Note04", "", "On"},      {"Note05", "", "On"},         {"Note06", "", "On"},
        {"Note07", "", "On"},      {"Note08", "", "On"},         {"Note09", "", "On"},
        {"Note10", "", "On"},      {"Note11", "", "On"},         {"MidiMode", "", "Off"},
        {"BendAmt", "cents", "0"}, {"VibAmt", "cents", "0"},     {"VibSpeed", "Hz", "1.0"},
        {"Calib", "Hz", "440"},
    };
    // The index is the host's handle for a parameter, so this table fixes the order as well as the
    // texts. Other tests here rely on it, such as 8 to 19 for the notes and 20 for MidiMode.
    for (int i = 0; i < 25; ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(plugin->paramName(i), c.name) << i;
        EXPECT_EQ(plugin->paramLabel(i), c.label) << i;
        EXPECT_EQ(plugin->paramDisplay(i), c.display) << i;
        const auto reply = plugin->queryText(effGetParamDisplay, i);
        EXPECT_TRUE(reply.terminated);
        EXPECT_LE(reply.extent, 33u);
    }
    // Values and texts set through the host.
    plugin->setParameter(2, 0.5f);
    EXPECT_EQ(plugin->paramDisplay(2), "-45");
    EXPECT_FLOAT_EQ(plugin->getParameter(2), 0.5f);
    // NaN is stored as 0, while a value above the range is clamped to 1, as the next parameter
    // shows.
    plugin->setParameter(2, NAN);
    EXPECT_EQ(plugin->getParameter(2), 0.0f);
    plugin->setParameter(5, 7.0f);
    EXPECT_EQ(plugin->getParameter(5), 1.0f);
    EXPECT_TRUE(plugin->string2parameter(23, "4.0"));
    EXPECT_EQ(plugin->paramDisplay(23), "4.0");
    EXPECT_TRUE(plugin->string2parameter(20, "on"));
    EXPECT_EQ(plugin->paramDisplay(20), "On");
    // Out-of-range indices are answered neutrally.
    EXPECT_EQ(plugin->getParameter(25), 0.0f);
    EXPECT_EQ(plugin->getParameter(-1), 0.0f);
    plugin->setParameter(25, 0.5f);
    EXPECT_EQ(plugin->paramDisplay(25), "");
}

TEST(TonrakHostTest, TheTenBuiltInPrograms)
{
    auto plugin = loadTonrak();
    ASSERT_NE(plugin, nullptr);
    const char* names[10] = {"Subtle",   "Subtle C Major", "Share the Pain", "Snappy C Major",
                             "MIDI Fun", "Defaults",       "Defaults",       "Defaults",
                             "Defaults", "Defaults"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(plugin->programNameIndexed(i), names[i]);
    EXPECT_EQ(plugin->queryText(effGetProgramNameIndexed, 10).result, 0);
    EXPECT_EQ(plugin->queryText(effGetProgramNameIndexed, -1).result, 0);

    // Program 2 differs from program 1 only in its note switches: C major.
    std::vector<float> first, second;
    plugin->setProgram(0);
    for (int i = 0; i < 25; ++i)
        first.push_back(plugin->getParameter(i));
    plugin->setProgram(1);
    for (int i = 0; i < 25; ++i)
        second.push_back(plugin->getParameter(i));
    for (int i = 0; i < 25; ++i)
    {
        // Parameter 8 is the first note switch, so these are notes 1, 4, 6, 9 and 11. Counted from
        // A they are A#, C#, D#, F# and G#, the five notes outside C major.
        const bool offInCMajor = i == 9 || i == 12 || i == 14 || i == 17 || i == 19;
        EXPECT_EQ(second[static_cast<std::size_t>(i)],
                  offInCMajor ? 0.0f : first[static_cast<std::size_t>(i)])
            << i;
    }
    plugin->setProgram(4);
    EXPECT_EQ(plugin->programName(), "MIDI Fun");
    EXPECT_EQ(plugin->paramDisplay(20), "On");
    EXPECT_EQ(plugin->paramDisplay(4), "600");
    EXPECT_EQ(plugin->paramDisplay(21), "200");
    EXPECT_EQ(plugin->paramDisplay(23), "4.0");
    plugin->setProgram(12); // refused by the host interface and by the effect
    EXPECT_EQ(plugin->program(), 4);
    plugin->setProgramName("A name longer than twenty-four characters");
    // 24 characters remain, which together with a terminator fill the 25-byte name field of a
    // chunk record.
    EXPECT_EQ(plugin->programName(), "A name longer than twent");
}

TEST(TonrakHostTest, ChunksAreRawRecordsThatRoundTrip)
{
    auto plugin = loadTonrak();
    ASSERT_NE(plugin, nullptr);
    plugin->setProgram(3);
    const auto program = plugin->getChunk(true);
    // One record is a 25-byte name followed by 25 doubles of 8 bytes: 25 + 200 = 225. A bank is
    // ten such records in program order, 2250 bytes, so program 3 starts at byte 675.
    ASSERT_EQ(program.size(), 225u);
    EXPECT_STREQ(reinterpret_cast<const char*>(program.data()), "Snappy C Major");
    for (int j = 0; j < 25; ++j)
        EXPECT_EQ(static_cast<float>(readDouble(program, 25 + 8 * static_cast<std::size_t>(j))),
                  plugin->getParameter(j))
            << j;
    auto bank = plugin->getChunk(false);
    ASSERT_EQ(bank.size(), 2250u);
    EXPECT_TRUE(std::equal(program.begin(), program.end(), bank.begin() + 3 * 225));

    // An edited bank comes back whole into another instance.
    std::memset(bank.data() + 7 * 225, 0, 25);
    std::memcpy(bank.data() + 7 * 225, "Edited", 6);
    // Parameter 2 of program 7 lies at 7 * 225 + 25 + 16 = byte 1616. The value 0.25 is exact in
    // binary, so the byte-for-byte comparison of the bank below is not disturbed by rounding.
    writeDouble(bank, 7 * 225 + 25 + 8 * 2, 0.25);
    auto other = loadTonrak();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->setChunk(bank, false), 2250);
    EXPECT_EQ(other->programNameIndexed(7), "Edited");
    EXPECT_EQ(other->getChunk(false), bank);
    other->setProgram(7);
    EXPECT_EQ(other->paramDisplay(2), "-62"); // display texts refreshed: -80 + 70 x 0.25

    // A program chunk replaces only the current program.
    other->setProgram(0);
    // The result is the number of bytes taken, 225 for a program and 2250 for a bank; 0 means
    // refused.
    EXPECT_EQ(other->setChunk(program, true), 225);
    EXPECT_EQ(other->programName(), "Snappy C Major");
    EXPECT_EQ(other->programNameIndexed(1), "Subtle C Major");
}

TEST(TonrakHostTest, BadChunksAreRefusedOrSanitised)
{
    auto plugin = loadTonrak();
    ASSERT_NE(plugin, nullptr);
    // This snapshot is compared after the three refusals to prove that none of them wrote part of
    // its data. Two of the chunks are just one byte short.
    const auto before = plugin->getChunk(false);
    // Short chunks are refused and change nothing.
    EXPECT_EQ(plugin->setChunk(std::vector<std::uint8_t>(224, 0x41), true), 0);
    EXPECT_EQ(plugin->setChunk(std::vector<std::uint8_t>(2249, 0x41), false), 0);
    EXPECT_EQ(plugin->setChunk({}, false), 0);
    EXPECT_EQ(plugin->getChunk(false), before);

    // Oversized: extra bytes ignored. Names without a terminator and values out of range,
    // NaN and infinite are made safe.
    std::vector<std::uint8_t> chunk(300, 0);
    std::memset(chunk.data(), 'x', 25);
    const double values[] = {NAN, -1.0, 2.0, INFINITY, -INFINITY, 0.5};
    // The six values repeat over the 25 parameters, so each kind of bad value lands on several of
    // them. Parameter 0 receives NaN.
    for (int j = 0; j < 25; ++j)
        writeDouble(chunk, 25 + 8 * static_cast<std::size_t>(j), values[j % 6]);
    EXPECT_EQ(plugin->setChunk(chunk, true), 225);
    EXPECT_EQ(plugin->programName(), std::string(24, 'x'));
    const auto stored = plugin->getChunk(true);
    EXPECT_EQ(stored[24], 0);
    for (int j = 0; j < 25; ++j)
    {
        const double v = readDouble(stored, 25 + 8 * static_cast<std::size_t>(j));
        // A NaN fails both comparisons, so this range test also proves that no NaN was stored.
        EXPECT_TRUE(v >= 0.0 && v <= 1.0) << j << " " << v;
    }
    EXPECT_EQ(plugin->paramDisplay(0), "40"); // NaN became 0
}

TEST(TonrakHostTest, MidiNotesThroughProcessEventsSteerTheCorrection)
{
    auto plugin = loadTonrak();
    ASSERT_NE(plugin, nullptr);
    plugin->setSampleRate(44100.0f);
    // The program is chosen before the single parameters, since selecting one replaces the
    // parameter values. The D used below lies 200 cents above the held C, within the threshold.
    plugin->setProgram(4);          // "MIDI Fun": MIDI mode, threshold 600 cents
    plugin->setParameter(21, 0.0f); // no pitch bend range, so the bend is irrelevant
    plugin->setParameter(22, 0.0f); // no vibrato
    plugin->resume();
    // Held C (MIDI 72): a D is pulled down two semitones.
    VstMidiEvent on = {};
    on.midiData[0] = static_cast<char>(0x90);
    on.midiData[1] = 72;
    on.midiData[2] = 100;
    EXPECT_EQ(plugin->sendMidi({on}), 1);
    const auto x = sine(44100.0, kC * std::pow(2.0, 2.0 / 12.0), 2 * 44100);
    const auto y = process(*plugin, x);
    // Skipping the first second leaves out the latency and the settling of the correction. The
    // error is measured in cents from C: 0 means fully corrected, and an untouched D would read
    // 200.
    EXPECT_NEAR(1200.0 * std::log2(crossingFrequency(y, 44100, 44100.0) / kC), 0.0, 3.0);

    // The note off arrives late in a list; afterwards the D passes unchanged.
    VstMidiEvent off = on;
    off.midiData[0] = static_cast<char>(0x80);
    off.deltaFrames = 10;
    EXPECT_EQ(plugin->sendMidi({off}), 1);
    // The same instance continues with the signal restarted at phase zero, so this pass also
    // measures only its second half.
    const auto z = process(*plugin, x);
    EXPECT_NEAR(1200.0 * std::log2(crossingFrequency(z, 44100, 44100.0) / kC), 200.0, 3.0);
}
