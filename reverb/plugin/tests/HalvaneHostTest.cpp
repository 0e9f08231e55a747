// The built Halvane plug-ins as hosts see them: VST3 and LV2 through JUCE's own hosting
// classes, VST 2 through our host harness.
#include "tools/host/FileProcessor.h"
#include "tools/host/Plugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <unistd.h>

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
