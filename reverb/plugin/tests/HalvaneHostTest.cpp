// The built Halvane plug-ins as hosts see them: VST3 and LV2 through JUCE's own hosting
// classes, VST 2 through our host harness.
#include "tools/host/FileProcessor.h"
#include "tools/host/Plugin.h"
#include "tools/host/ProcessBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unistd.h>
#include <vector>

namespace
{
constexpr const char* lv2Uri = "urn:vorn-digital:halvane";

std::unique_ptr<juce::AudioPluginInstance> loadWith(juce::AudioPluginFormat& format,
                                                    const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, identifier);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], 48000.0, 512, error);
    EXPECT_TRUE(error.isEmpty()) << error;
    return instance;
}

// Parameter and state checks shared by the formats. LV2 hosts own the control port values
// (they start at the ports' defaults and win over a state), so the preset and state checks
// are for formats whose state carries the parameters.
void checkInstance(juce::AudioPluginInstance& plugin, bool stateCarriesParameters)
{
    EXPECT_TRUE(plugin.getName().contains("HALVANE")) << plugin.getName();

    // The two host parameters, by name and id; a format may add its own bypass parameter.
    juce::StringArray names;
    for (auto* p : plugin.getParameters())
        names.add(p->getName(64));
    EXPECT_TRUE(names.contains("ReverbCharacter")) << names.joinIntoString(",");
    EXPECT_TRUE(names.contains("ReverbMix")) << names.joinIntoString(",");

    auto* character = plugin.getParameters()[names.indexOf("ReverbCharacter")];
    auto* mix = plugin.getParameters()[names.indexOf("ReverbMix")];
    ASSERT_NE(character, nullptr);
    ASSERT_NE(mix, nullptr);
    if (stateCarriesParameters)
    {
        // "Default hall" is the current preset after loading.
        EXPECT_NEAR(character->getValue(), 2.4f / 8.0f, 1e-3);
        EXPECT_EQ(character->getText(character->getValue(), 32), "2.40 %");

        // State: set, save, change, restore.
        character->setValueNotifyingHost(0.25f);
        mix->setValueNotifyingHost(0.5f);
        juce::MemoryBlock state;
        plugin.getStateInformation(state);
        EXPECT_GT(state.getSize(), 40u);
        character->setValueNotifyingHost(0.75f);
        plugin.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_NEAR(character->getValue(), 0.25f, 1e-4);
        EXPECT_NEAR(mix->getValue(), 0.5f, 1e-4);
    }

    // Processing: finite output of the right shape, an impulse gives a tail.
    plugin.prepareToPlay(48000.0, 512);
    EXPECT_EQ(plugin.getLatencySamples(), 0);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        if (block == 0)
            buffer.setSample(0, 0, 1.0f);
        plugin.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                const float v = buffer.getSample(c, i);
                ASSERT_TRUE(std::isfinite(v));
                if (block > 0)
                    energy += v * v;
            }
    }
    EXPECT_GT(energy, 0.0) << "a reverb tail follows the impulse";

    // The format's bypass reaches the engine's bypass path: the dry signal passes.
    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    bypass->setValueNotifyingHost(1.0f);
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample(c, i,
                                 0.25f * std::sin(0.03f * static_cast<float>(block * 512 + i)));
        const auto dry = buffer;
        plugin.processBlock(buffer, midi);
        if (block == 2)
        {
            for (int i = 0; i < 512; i += 37)
                EXPECT_NEAR(buffer.getSample(0, i), dry.getSample(0, i), 1e-3) << i;
        }
    }
    bypass->setValueNotifyingHost(0.0f);
    plugin.releaseResources();
}

using Channels = std::vector<std::vector<float>>;

// A test signal on every channel: noise bursts over a sine whose pitch depends on the channel.
float testSignal(int channel, int i)
{
    const auto hash = static_cast<unsigned>(i) * 2654435761u + static_cast<unsigned>(channel);
    const float noise =
        (i / 2400) % 3 == 0 ? (static_cast<float>(hash >> 8) / 16777216.0f - 0.5f) : 0.0f;
    return 0.5f * noise + 0.1f * std::sin(0.013f * static_cast<float>(i * (channel + 1)));
}

// Runs `length` samples of the test signal through the effect in blocks of 512, with as many
// channels as the effect announces. Output buffers start as NaN, so unwritten samples show.
Channels render(vorn::host::Plugin& plugin, int length)
{
    auto* effect = plugin.effect();
    const int ins = effect->numInputs;
    const int outs = effect->numOutputs;
    Channels result(static_cast<size_t>(outs));
    std::vector<std::vector<float>> in(static_cast<size_t>(ins), std::vector<float>(512));
    std::vector<std::vector<float>> out(static_cast<size_t>(outs), std::vector<float>(512));
    std::vector<float*> inPointers, outPointers;
    for (auto& b : in)
        inPointers.push_back(b.data());
    for (auto& b : out)
        outPointers.push_back(b.data());
    for (int start = 0; start < length; start += 512)
    {
        const int n = std::min(512, length - start);
        for (int c = 0; c < ins; ++c)
            for (int i = 0; i < n; ++i)
                in[static_cast<size_t>(c)][static_cast<size_t>(i)] = testSignal(c, start + i);
        for (auto& b : out)
            std::fill(b.begin(), b.end(), std::numeric_limits<float>::quiet_NaN());
        vorn::host::processBlock(effect, inPointers.data(), outPointers.data(), n);
        for (int c = 0; c < outs; ++c)
            result[static_cast<size_t>(c)].insert(result[static_cast<size_t>(c)].end(),
                                                  out[static_cast<size_t>(c)].begin(),
                                                  out[static_cast<size_t>(c)].begin() + n);
    }
    return result;
}

double rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

bool allFinite(const Channels& channels)
{
    for (const auto& c : channels)
        for (float v : c)
            if (!std::isfinite(v))
                return false;
    return true;
}

// rms(a - b) / rms(b) over all channels.
double relativeDifference(const Channels& a, const Channels& b)
{
    double difference = 0.0, reference = 0.0;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
        {
            const double d = static_cast<double>(a[c][i]) - b[c][i];
            difference += d * d;
            reference += static_cast<double>(b[c][i]) * b[c][i];
        }
    return std::sqrt(difference / reference);
}

std::unique_ptr<vorn::host::Plugin> loadVst2()
{
    std::string error;
    auto plugin = vorn::host::Plugin::load(HALVANE_VST2_PATH, {}, &error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}
} // namespace

TEST(HalvaneHostTest, Vst3LoadsInJuceHost)
{
    juce::VST3PluginFormat format;
    auto plugin = loadWith(format, HALVANE_VST3_PATH);
    ASSERT_NE(plugin, nullptr);
    checkInstance(*plugin, true);
}

TEST(HalvaneHostTest, Lv2LoadsInJuceHost)
{
    // JUCE's LV2 host scans ~/.lv2 when it is made (a second scan of the same world leaks in
    // its LV2 library), so a scratch home links our bundle there.
    const auto home =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getNonexistentChildFile("halvane-lv2-home-" + juce::String(getpid()), "", false);
    ASSERT_TRUE(home.getChildFile(".lv2").createDirectory());
    ASSERT_TRUE(
        juce::File(HALVANE_LV2_DIR)
            .getChildFile("Halvane.lv2")
            .createSymbolicLink(home.getChildFile(".lv2").getChildFile("Halvane.lv2"), true));
    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::LV2PluginFormat format;
    auto plugin = loadWith(format, lv2Uri);
    ASSERT_NE(plugin, nullptr);
    // LV2 hosts address parameters by URIs made from the parameter ids ("des:" marks a
    // parameter designation in JUCE's host); JUCE adds an "enabled" bypass port.
    juce::StringArray ids;
    for (auto* p : plugin->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            ids.add(hosted->getParameterID());
    EXPECT_TRUE(ids.contains("des:" + juce::String(lv2Uri) + ":ReverbMix"))
        << ids.joinIntoString(",");
    checkInstance(*plugin, false);
    plugin.reset();
    setenv("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();
}

TEST(HalvaneHostTest, Vst2LoadsInHarness)
{
    std::string error;
    auto plugin = vorn::host::Plugin::load(HALVANE_VST2_PATH, {}, &error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_EQ(plugin->effectName(), "Vorn Digital HALVANE");
    EXPECT_EQ(plugin->vendorString(), "Vorn Digital");
    EXPECT_EQ(plugin->productString(), "Vorn Digital HALVANE");
    EXPECT_EQ(plugin->vendorVersion(), 103);
    EXPECT_EQ(plugin->effect()->uniqueID, 0x484c564e);
    EXPECT_NE(plugin->effect()->flags & effFlagsProgramChunks, 0);
    ASSERT_EQ(plugin->effect()->numParams, 2);
    EXPECT_EQ(plugin->paramName(0), "ReverbCharacter");
    EXPECT_EQ(plugin->paramName(1), "ReverbMix");
    EXPECT_EQ(plugin->programNameIndexed(plugin->program()), "Default hall");

    // The program chunk is the state chunk: VORN, HLVN, 1.0.3, two records, marker, name.
    const auto chunk = plugin->getChunk(true);
    ASSERT_EQ(chunk.size(), 16u + 16u + 8u + std::strlen("Default hall") + 1u);
    const unsigned char head[] = {'N',  'R',  'O',  'V',  'N',  'V',  'L',  'H',
                                  0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(chunk.data(), head, sizeof(head)), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data()) + 40), "Default hall");

    plugin->setParameter(0, 0.25f);
    EXPECT_NEAR(plugin->getParameter(0), 0.25f, 1e-5);
    EXPECT_EQ(plugin->paramDisplay(0).substr(0, 4), "2.00");
    plugin->setChunk(chunk, true);
    EXPECT_NEAR(plugin->getParameter(0), 0.3f, 1e-5);
}

TEST(HalvaneHostTest, Vst2PinsFollowTheLayout)
{
    auto plugin = loadVst2();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->effect()->numInputs, 2) << "the stereo pair the processor starts with";
    EXPECT_EQ(plugin->effect()->numOutputs, 2);

    // Mono, a user-defined six-channel arrangement (unnamed speakers), stereo again; the last
    // change comes while the effect runs.
    struct Case
    {
        int channels;
        bool whileRunning;
    };
    int previous = 2;
    for (const Case c : {Case{1, false}, Case{6, false}, Case{6, false}, Case{2, true}})
    {
        SCOPED_TRACE(c.channels);
        if (c.whileRunning)
            plugin->resume();
        plugin->clearCalls();
        ASSERT_EQ(plugin->setSpeakerArrangement(c.channels, c.channels), 1);
        EXPECT_EQ(plugin->effect()->numInputs, c.channels);
        EXPECT_EQ(plugin->effect()->numOutputs, c.channels);
        EXPECT_EQ(plugin->countCalls(audioMasterIOChanged), c.channels != previous ? 1u : 0u);
        previous = c.channels;

        if (!plugin->resumed())
            plugin->resume();
        const auto out = render(*plugin, 9600);
        plugin->suspend();
        ASSERT_EQ(out.size(), static_cast<size_t>(c.channels));
        EXPECT_TRUE(allFinite(out)) << "every output written";
        for (size_t ch = 0; ch < out.size(); ++ch)
            EXPECT_GT(rms(out[ch]), 0.01) << "channel " << ch << " sounds";
    }
}

TEST(HalvaneHostTest, Vst2ProcessWhileSuspendedAnswersSilence)
{
    auto plugin = loadVst2();
    ASSERT_NE(plugin, nullptr);
    plugin->resume();
    EXPECT_GT(rms(render(*plugin, 4096)[0]), 0.01);
    plugin->suspend();
    const auto out = render(*plugin, 4096);
    ASSERT_EQ(out.size(), 2u);
    for (const auto& channel : out)
        for (float v : channel)
            ASSERT_EQ(v, 0.0f);
    // Switched on again, it sounds again.
    plugin->resume();
    EXPECT_GT(rms(render(*plugin, 4096)[1]), 0.01);
}

TEST(HalvaneHostTest, Vst2WithoutResumeStillProcesses)
{
    // Some hosts never switch the mains on; the first block starts the effect.
    auto plugin = loadVst2();
    ASSERT_NE(plugin, nullptr);
    const auto out = render(*plugin, 4096);
    EXPECT_TRUE(allFinite(out));
    EXPECT_GT(rms(out[0]), 0.01);
}

TEST(HalvaneHostTest, Vst2RestoredChunkAndProgramSoundLikeTheLiveSetting)
{
    constexpr int length = 24000;
    auto live = loadVst2();
    ASSERT_NE(live, nullptr);
    live->setParameter(0, 0.75f);
    live->setParameter(1, 1.0f);
    const auto chunk = live->getChunk(true);
    live->resume();
    const auto liveOutput = render(*live, length);

    // The same setting as a user preset, reached as a host program.
    const auto userFolder =
        juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}))
            .getChildFile("Vorn Digital/HALVANE/Presets");
    ASSERT_TRUE(userFolder.createDirectory());
    const auto preset = userFolder.getChildFile("Host wet and dark.xml");
    ASSERT_TRUE(
        preset.replaceWithText("<Preset><ParameterSettings><Parameter id=\"2\" value=\"6\"/>"
                               "<Parameter id=\"1\" value=\"0\"/></ParameterSettings></Preset>"));

    for (const char* path : {"effSetChunk", "effSetProgram"})
    {
        SCOPED_TRACE(path);
        auto restored = loadVst2();
        ASSERT_NE(restored, nullptr);
        if (std::strcmp(path, "effSetChunk") == 0)
            restored->setChunk(chunk, true);
        else
        {
            VstInt32 program = -1;
            for (VstInt32 i = 0; i < restored->effect()->numPrograms; ++i)
                if (restored->programNameIndexed(i) == "Host wet and dark")
                    program = i;
            ASSERT_GE(program, 0);
            restored->setProgram(program);
        }
        EXPECT_NEAR(restored->getParameter(0), 0.75f, 1e-6f);
        EXPECT_NEAR(restored->getParameter(1), 1.0f, 1e-6f);
        restored->resume();
        const auto output = render(*restored, length);
        const double difference = relativeDifference(output, liveOutput);
        std::printf("VST 2 %s: rms(restored - live) / rms(live) = %.3g\n", path, difference);
        EXPECT_LT(difference, 1e-4);
    }
    preset.deleteFile();
}
