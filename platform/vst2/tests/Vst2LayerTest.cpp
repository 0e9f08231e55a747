// Loads the layer's test plug-in (and a Debian-packaged plug-in) through the host harness.
#include "tools/host/FileProcessor.h"
#include "tools/host/Plugin.h"
#include "tools/host/ProcessBlock.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

using vorn::host::HostCall;
using vorn::host::Plugin;

// A failed load is recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. The caller still gets a null pointer then, so each test asserts on the result before
// using it.
std::unique_ptr<Plugin> loadTestGain(vorn::host::HostConfig config = {})
{
    std::string error;
    auto plugin = Plugin::load(TEST_GAIN_PATH, config, &error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}

// Lists the library's exported names by running nm. If the command cannot be started the set is
// empty, which then fails the comparison in the test.
std::set<std::string> definedDynamicSymbols(const std::string& path)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
    {
        char address[128], type[8], name[384];
        // A defined symbol prints as address, type and name, and lines without all three are
        // skipped. Each width is one less than its array, leaving room for the terminator.
        if (std::sscanf(line, "%127s %7s %383s", address, type, name) == 3)
        {
            names.insert(name);
        }
    }
    pclose(pipe);
    return names;
}

TEST(Vst2Entry, ExportsExactlyTheTwoEntryNames)
{
    // The sets must be equal, so a symbol that leaks out of the plug-in fails this as surely as a
    // missing entry point.
    EXPECT_EQ(definedDynamicSymbols(TEST_GAIN_PATH),
              (std::set<std::string>{"VSTPluginMain", "main"}));
}

int versionCalls = 0;
// Answers 0 to everything and counts only the version question, so the test can tell a refusal
// after asking from one made without asking.
VstIntPtr versionZeroHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    versionCalls += opcode == audioMasterVersion ? 1 : 0;
    return 0;
}
VstIntPtr plainHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Both names run the same entry: NULL for a host answering 0 to audioMasterVersion, an effect
// otherwise.
TEST(Vst2Entry, BothNamesRefuseAVersionZeroHostAndServeOthers)
{
    // RTLD_LOCAL keeps the plug-in's "main" out of the symbols offered to libraries loaded later.
    // RTLD_NOW makes an unresolved symbol fail here rather than at some later call.
    void* lib = dlopen(TEST_GAIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"VSTPluginMain", "main"})
    {
        SCOPED_TRACE(name);
        void* sym = dlsym(lib, name);
        ASSERT_NE(sym, nullptr);
        VstPluginEntryProc entry = nullptr;
        // The bytes are copied because C++ does not guarantee a cast from an object pointer to a
        // function pointer.
        std::memcpy(&entry, &sym, sizeof(entry));
        versionCalls = 0;
        EXPECT_EQ(entry(&versionZeroHost), nullptr);
        // The counter is reset for each name, so this shows that each entry asks exactly once
        // before refusing.
        EXPECT_EQ(versionCalls, 1);
        EXPECT_EQ(entry(nullptr), nullptr);
        AEffect* effect = entry(&plainHost);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->magic, kEffectMagic);
        // The effect's code lives in the library, so the effect has to be closed before dlclose
        // unloads it.
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    dlclose(lib);
}

TEST(Vst2Entry, HarnessReportsAVersionZeroRefusal)
{
    vorn::host::HostConfig config;
    // The harness then plays the same refusing host as versionZeroHost, and the load must fail
    // with a message instead of returning an empty plug-in.
    config.version = 0;
    std::string error;
    EXPECT_EQ(Plugin::load(TEST_GAIN_PATH, config, &error), nullptr);
    EXPECT_NE(error.find("no effect"), std::string::npos) << error;
}

TEST(Vst2Effect, DescribesItselfInTheAEffect)
{
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    AEffect* e = p->effect();
    EXPECT_EQ(e->numPrograms, 2);
    EXPECT_EQ(e->numParams, 3);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->uniqueID, 0x54477431);
    // Compared as a whole value: the editor and chunk flags must be there, and the
    // double-precision one, which the plug-in declines, must not.
    EXPECT_EQ(e->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_EQ(p->vendorVersion(), 1234);
    EXPECT_EQ(p->category(), kPlugCategEffect);
    EXPECT_EQ(p->dispatch(effGetVstVersion), 2400);
    // The constructor asked the host for its version and sample rate while the entry ran.
    EXPECT_EQ(p->countCalls(audioMasterVersion), 1u);
    EXPECT_EQ(p->countCalls(audioMasterGetSampleRate), 1u);
}

// The limit counts characters without the terminator. A null expected text means the vendor
// string, which must come back as exactly limit letters 'v'.
struct TextCase
{
    const char* what;
    VstInt32 opcode;
    VstInt32 index;
    std::size_t limit;
    const char* expected;
};

// Every text the dispatcher writes is cut to its buffer size and terminated there; the test
// plug-in writes longer texts than any of these buffers hold.
TEST(Vst2Effect, TextsAreBoundedToTheHostBuffers)
{
    const TextCase cases[] = {
        {"effect name", effGetEffectName, 0, 32, "Test Gain Effect With A Name Lon"},
        {"vendor", effGetVendorString, 0, 64, nullptr},
        {"product", effGetProductString, 0, 64, "Test Gain"},
        {"param name", effGetParamName, 1, 32, "Latency Switch With A Much Longe"},
        {"short param name", effGetParamName, 0, 32, "Gain"},
        {"label of 8", effGetParamLabel, 0, 8, "decibels"},
        {"long label", effGetParamLabel, 1, 8, "samples-"},
        {"display", effGetParamDisplay, 0, 8, "0.500"},
        {"program name", effGetProgramName, 0, 24, "abcdefghijklmnopqrstuvwx"},
        {"indexed program name", effGetProgramNameIndexed, 0, 24, "abcdefghijklmnopqrstuvwx"},
    };
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    // 36 characters, which the plug-in stores whole in its 64-byte row. The cut to 24 seen in the
    // table is therefore the dispatcher's work.
    p->setProgramName("abcdefghijklmnopqrstuvwxyz0123456789");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto reply = p->queryText(c.opcode, c.index);
        EXPECT_TRUE(reply.terminated);
        // The one extra byte is the terminator: "decibels" fills all 8 characters of its label and
        // ends in the ninth byte.
        EXPECT_LE(reply.extent, c.limit + 1);
        if (c.expected != nullptr)
        {
            EXPECT_EQ(reply.text, c.expected);
        }
        else
        {
            EXPECT_EQ(reply.text, std::string(c.limit, 'v'));
        }
    }
    // A display longer than 8 characters.
    p->setParameter(1, 1.0f);
    const auto display = p->queryText(effGetParamDisplay, 1);
    // The first 8 characters of "ON with a long text", including the space at the end.
    EXPECT_EQ(display.text, "ON with ");
    EXPECT_LE(display.extent, 9u);
}

TEST(Vst2Effect, NameAndLabelAnOperationLeavesAloneKeepTheHostText)
{
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    // The plug-in has 3 parameters and writes nothing for index 7. Name and label then keep what
    // the host had in the buffer, while a display comes back empty.
    EXPECT_EQ(p->queryText(effGetParamName, 7, 0, "keep").text, "keep");
    EXPECT_EQ(p->queryText(effGetParamLabel, 7, 0, "unit").text, "unit");
    EXPECT_EQ(p->queryText(effGetParamDisplay, 7, 0, "gone").text, "");
}

TEST(Vst2Effect, ProgramsReachTheEffectOnlyWhenInRange)
{
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    p->setProgram(1);
    EXPECT_EQ(p->program(), 1);
    EXPECT_EQ(p->programName(), "Second");
    // The low 32 bits of the last value are 0, a valid program number. Narrowing it before the
    // range check would switch to program 0, and the program read back would no longer be 1.
    for (VstIntPtr bad : {VstIntPtr{2}, VstIntPtr{-1}, VstIntPtr{1} << 40})
    {
        p->dispatch(effSetProgram, 0, bad);
        EXPECT_EQ(p->program(), 1) << bad;
    }
    EXPECT_EQ(p->programNameIndexed(0), "First");
    EXPECT_EQ(p->queryText(effGetProgramNameIndexed, 5).result, 0);
}

TEST(Vst2Effect, ParametersTextsAndCapabilities)
{
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    // The plug-in's name is "Gain", so the lookup ignores case. An unknown name gives -1.
    EXPECT_EQ(p->findParameter("gain"), 0);
    EXPECT_EQ(p->findParameter("Events"), 2);
    EXPECT_EQ(p->findParameter("missing"), -1);
    EXPECT_TRUE(p->string2parameter(0, "0.75"));
    EXPECT_FLOAT_EQ(p->getParameter(0), 0.75f);
    // Only the gain accepts text. The null text in the next check asks whether parameter 0 could
    // be set that way, and changes nothing.
    EXPECT_FALSE(p->string2parameter(1, "1"));
    EXPECT_EQ(p->dispatch(effString2Parameter, 0, 0, nullptr), 1);
    EXPECT_EQ(p->canDo("bypass"), 1);
    EXPECT_EQ(p->canDo("offline"), 0);
    EXPECT_EQ(p->dispatch(effSetBypass, 0, 1), 1);
    EXPECT_EQ(p->dispatch(effCanBeAutomated, 0), 1);
    // Opcodes the layer does not handle get 0.
    EXPECT_EQ(p->dispatch(effVendorSpecific, 1, 2, nullptr, 3.0f), 0);
    EXPECT_EQ(p->dispatch(9999), 0);
}

// The input arrangement travels in value and the output one in ptr, both ways.
TEST(Vst2Effect, SpeakerArrangementsInBothDirections)
{
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    VstInt32 in = 0, out = 0;
    ASSERT_TRUE(p->getSpeakerArrangement(&in, &out));
    // The stereo layouts the plug-in allocated in its constructor, before the host has set any.
    EXPECT_EQ(in, 2);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(p->setSpeakerArrangement(1, 2), 1);
    ASSERT_TRUE(p->getSpeakerArrangement(&in, &out));
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 2);
    // Four inputs are more than the plug-in takes, so the mono input set just before has to
    // survive.
    EXPECT_EQ(p->setSpeakerArrangement(4, 2), 0);
    ASSERT_TRUE(p->getSpeakerArrangement(&in, &out));
    EXPECT_EQ(in, 1);
    // With both pointers null the answer is 0 in either direction.
    EXPECT_EQ(p->dispatch(effSetSpeakerArrangement, 0, 0, nullptr), 0);
    EXPECT_EQ(p->dispatch(effGetSpeakerArrangement, 0, 0, nullptr), 0);
}

TEST(Vst2Effect, NoExceptionLeavesTheEffect)
{
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    // The plug-in throws on this text, and the host sees only the answer 0.
    EXPECT_EQ(p->dispatch(effString2Parameter, 0, 0, const_cast<char*>("throw")), 0);

    // A throwing process call leaves silence in the outputs.
    p->setParameter(0, -1.0f);
    p->resume();
    // The outputs start at 7 so that the zeros checked below prove they were overwritten, not
    // merely left alone. The input is not silent either, so the zeros cannot come from it.
    std::vector<float> in(64, 0.5f), outL(64, 7.0f), outR(64, 7.0f);
    float* ins[] = {in.data(), in.data()};
    float* outs[] = {outL.data(), outR.data()};
    vorn::host::processBlock(p->effect(), ins, outs, 64);
    EXPECT_EQ(outL, std::vector<float>(64, 0.0f));
    EXPECT_EQ(outR, std::vector<float>(64, 0.0f));
}

TEST(Vst2Effect, HostCallbacksFromTheEffect)
{
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    // Drops the calls recorded while loading, so the counts below cover only what this test
    // triggers.
    p->clearCalls();

    // Latency change: the effect updates initialDelay and tells the host.
    p->setParameter(1, 1.0f);
    EXPECT_EQ(p->latency(), 32);
    EXPECT_EQ(p->countCalls(audioMasterIOChanged), 1u);

    p->resume();
    EXPECT_EQ(p->countCalls(audioMasterWantMidi), 1u);

    // The editor's idle makes one gesture: begin, automate, end, update display.
    p->clearCalls();
    p->dispatch(effEditIdle);
    const auto calls = p->calls();
    // Asserted before the entries are indexed, and exact, so an extra notification in the gesture
    // fails too.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[1].index, 0);
    EXPECT_FLOAT_EQ(calls[1].opt, 0.25f);
    EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(calls[3].opcode, audioMasterUpdateDisplay);
    // setParameterAutomated set the value before telling the host.
    EXPECT_FLOAT_EQ(p->getParameter(0), 0.25f);
}

TEST(Vst2Effect, EditorOpcodes)
{
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    ERect* rect = nullptr;
    // ptr carries the address of a pointer, which the editor points at its own rectangle. The test
    // must not free it, and may read it only while the plug-in is loaded.
    EXPECT_EQ(p->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 120);
    EXPECT_EQ(rect->right, 300);
    // Any non-null address serves as the parent window, since the test editor only passes it on to
    // its base class.
    int parent = 0;
    EXPECT_EQ(p->dispatch(effEditOpen, 0, 0, &parent), 1);
    EXPECT_EQ(p->dispatch(effEditClose), 1);
    EXPECT_EQ(p->dispatch(effEditGetRect, 0, 0, nullptr), 0);
}

TEST(Vst2Effect, ChunksRoundTrip)
{
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    p->setParameter(0, 0.3f);
    auto program = p->getChunk(true);
    // A program chunk holds just the current program's gain, so it is one float.
    ASSERT_EQ(program.size(), sizeof(float));
    float g = 0.0f;
    std::memcpy(&g, program.data(), sizeof(g));
    EXPECT_FLOAT_EQ(g, 0.3f);

    // One gain per program: 0.1 is read back at once under program 0, and 0.9 only after switching
    // to program 1.
    const float bank[2] = {0.1f, 0.9f};
    std::vector<std::uint8_t> bytes(sizeof(bank));
    std::memcpy(bytes.data(), bank, sizeof(bank));
    EXPECT_EQ(p->setChunk(bytes, false), static_cast<VstIntPtr>(sizeof(bank)));
    EXPECT_FLOAT_EQ(p->getParameter(0), 0.1f);
    p->setProgram(1);
    EXPECT_FLOAT_EQ(p->getParameter(0), 0.9f);
    // The bank is the raw gain array, so what comes back must match byte for byte.
    EXPECT_EQ(p->getChunk(false), bytes);

    // A chunk of the wrong size is refused and changes nothing; a NULL one never arrives.
    EXPECT_EQ(p->setChunk({1, 2, 3}, true), 0);
    EXPECT_FLOAT_EQ(p->getParameter(0), 0.9f);
    EXPECT_EQ(p->dispatch(effSetChunk, 1, 4, nullptr), 0);
    EXPECT_EQ(p->dispatch(effGetChunk, 1, 0, nullptr), 0);
}

TEST(Vst2Effect, MidiEventsReachProcessEvents)
{
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    // Only the first event holds a real message, a note-on for key 69 at velocity 100. The plug-in
    // looks at the event type alone, so the two zeroed ones count as well and the display reads 3.
    std::vector<VstMidiEvent> events(3);
    events[0].midiData[0] = static_cast<char>(0x90);
    events[0].midiData[1] = 69;
    events[0].midiData[2] = 100;
    EXPECT_EQ(p->sendMidi(events), 1);
    EXPECT_EQ(p->paramDisplay(2), "3");
    EXPECT_EQ(p->dispatch(effProcessEvents, 0, 0, nullptr), 0);
}

// A short stereo float WAV of distinct values.
std::string writeRamp(const std::string& name, int frames, int rate)
{
    // The process id keeps concurrent runs (other build trees) apart.
    const std::string path = (std::filesystem::temp_directory_path() /
                              (std::to_string(::getpid()) + "_" + name))
                                 .string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> data(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        // The channels differ in sign and in period, 100 frames against 37, so swapped channels or
        // a shifted block change the values. Frame 137, for example, holds 0.37 on the left and
        // -26/37 on the right.
        data[2 * static_cast<std::size_t>(i)] = static_cast<float>(i % 100) / 100.0f;
        data[2 * static_cast<std::size_t>(i) + 1] = -static_cast<float>(i % 37) / 37.0f;
    }
    sf_writef_float(f, data.data(), frames);
    sf_close(f);
    return path;
}

std::vector<float> readAll(const std::string& path, SF_INFO* info)
{
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, info);
    // sf_open has filled in info by now, so the frame and channel counts are those of the file.
    // The samples are interleaved, which makes the size frames times channels.
    std::vector<float> data(static_cast<std::size_t>(info->frames * info->channels));
    sf_readf_float(f, data.data(), info->frames);
    sf_close(f);
    return data;
}

class Vst2FileProcessing : public ::testing::TestWithParam<int>
{
};

// The harness feeds every frame through in host-sized blocks (the last one shorter) and writes
// every output sample.
TEST_P(Vst2FileProcessing, GainAppliesToEveryFrameAtEveryBlockSize)
{
    const int block = GetParam();
    const int frames = 5000;
    // The block size in the name gives each parameter value its own files.
    const std::string in = writeRamp("vst2_ramp_" + std::to_string(block) + ".wav", frames, 44100);
    const std::string out = in + ".out.wav";
    auto p = loadTestGain();
    ASSERT_TRUE(p);
    p->setParameter(0, 0.25f); // x 0.5
    vorn::host::ProcessOptions options;
    options.blockSize = block;
    vorn::host::ProcessStats stats;
    std::string error;
    ASSERT_TRUE(vorn::host::processFile(*p, in, out, options, &stats, &error)) << error;
    EXPECT_EQ(stats.frames, frames);
    // The division rounds up to count the shorter last block: 5000 frames make 79 blocks of 64,
    // the last holding 8 frames, and 2 blocks of 4096.
    EXPECT_EQ(stats.blocks, (frames + block - 1) / block);
    EXPECT_EQ(stats.unwrittenSamples, 0);
    EXPECT_FLOAT_EQ(p->sampleRate(), 44100.0f);

    SF_INFO a{}, b{};
    const auto x = readAll(in, &a);
    const auto y = readAll(out, &b);
    ASSERT_EQ(b.frames, frames);
    ASSERT_EQ(b.channels, 2);
    EXPECT_EQ(b.samplerate, 44100);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // Exact equality holds because halving these floats loses no bits and both files store
        // samples as floats.
        ASSERT_EQ(y[i], x[i] * 0.5f) << i;
    }
    // A failed ASSERT returns before this, so the files stay in the temporary directory for a
    // look.
    std::filesystem::remove(in);
    std::filesystem::remove(out);
}

// Only 1 divides 5000 evenly. The other sizes end in a short block, of 904 frames in the case of
// 4096.
INSTANTIATE_TEST_SUITE_P(Blocks, Vst2FileProcessing, ::testing::Values(1, 7, 64, 511, 4096));

} // namespace
