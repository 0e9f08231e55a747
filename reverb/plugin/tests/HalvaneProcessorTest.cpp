// Halvane's product processor: identity, the two parameter mappings, the start on "Default
// hall", the golden state chunk and the shipped factory presets.
#include "reverb/plugin/HalvaneAudioProcessor.h"
#include "reverb/plugin/tests/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using halvane::test::ScratchEnvironment;

namespace
{
// Tests only read this folder or copy from it; anything a processor might write goes to the
// scratch folders.
const juce::File shippedPresets(HALVANE_PRESETS_DIR);

// GoogleTest builds a new fixture for each test, so a test starts without factory presets unless
// it calls installPresets(). That call has to come before the processor is constructed, because
// the constructor picks the starting preset.
class HalvaneProcessorTest : public ::testing::Test
{
protected:
    ScratchEnvironment scratch;

    // Installs the shipped factory presets beside the (scratch) module.
    void installPresets() { ASSERT_TRUE(shippedPresets.copyDirectoryTo(scratch.factory())); }
    // Reads a value by the engine's own index and in the engine's units, whereas getParameter() on
    // the processor takes the host index and answers 0 to 1. Comparing the two is how these tests
    // check the mappings.
    float engineValue(HalvaneAudioProcessor& p, int index)
    {
        return p.getAudioProcessor()->getParameter(index);
    }
};
} // namespace

TEST_F(HalvaneProcessorTest, IdentityAndParameters)
{
    HalvaneAudioProcessor p;
    EXPECT_EQ(p.getName(), "Vorn Digital HALVANE");
    EXPECT_EQ(p.getProductName(), "HALVANE");
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    ASSERT_EQ(p.getNumParameters(), 2);
    EXPECT_EQ(p.getParameterName(0), "ReverbCharacter");
    EXPECT_EQ(p.getParameterID(1), "ReverbMix");
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    EXPECT_EQ(p.getEngineParameterIndex(0), 2);
    // Host and engine numbering differ: host 0 is engine 2 and host 1 is engine 1.
    EXPECT_EQ(p.getEngineParameterIndex(1), 1);
    EXPECT_FALSE(p.acceptsMidi());
    // 65539 is 0x010003, version 1.0.3 with one byte per part: 1 * 65536 + 0 * 256 + 3.
    EXPECT_EQ(p.getVersionNumber(), 65539);
}

TEST_F(HalvaneProcessorTest, WithoutPresetsTheEngineKeepsItsDefaults)
{
    HalvaneAudioProcessor p;
    EXPECT_EQ(p.getNumPrograms(), 0);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ(engineValue(p, 2), 2.0f);
    EXPECT_FLOAT_EQ(engineValue(p, 1), -15.0f);
}

// One host value drives two engine parameters. 0.25 gives 0.25 * 8 s = 2 s of decay and pulls the
// low pass down to about 1667, while 0 leaves the low pass at 10000.
TEST_F(HalvaneProcessorTest, CharacterMapsDecayTimeAndLowPass)
{
    HalvaneAudioProcessor p;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    p.setParameter(0, 0.25f);
    EXPECT_FLOAT_EQ(engineValue(p, 2), 2.0f);
    EXPECT_NEAR(engineValue(p, 21), 1666.67f, 0.01f);
    EXPECT_FLOAT_EQ(p.getParameter(0), 0.25f);
    p.setParameter(0, 0.0f);
    EXPECT_FLOAT_EQ(engineValue(p, 21), 10000.0f);
    // Written straight to the engine, past the host mapping, so the next read has to derive the
    // host value from the engine. 12 / 8 = 1.5 would leave the host's range and is limited to 1.
    p.getAudioProcessor()->setParameter(2, 12.0f, false);
    EXPECT_FLOAT_EQ(p.getParameter(0), 1.0f) << "8 s and more read as 1";
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F(HalvaneProcessorTest, MixMapsWetAndDryLevels)
{
    HalvaneAudioProcessor p;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    p.setParameter(1, 0.5f);
    // Half as linear gain is 20 * log10(0.5) = -6.0206 dB. At the middle position the wet and dry
    // levels are equal, and reading back inverts the formula to 0.5.
    EXPECT_NEAR(engineValue(p, 0), -6.0206f, 1e-3);
    EXPECT_NEAR(engineValue(p, 1), -6.0206f, 1e-3);
    EXPECT_NEAR(p.getParameter(1), 0.5f, 1e-5);
    // A preset may set the wet level above 0 dB; the host still sees at most 1.
    p.getAudioProcessor()->setParameter(1, 6.0f, false);
    EXPECT_FLOAT_EQ(p.getParameter(1), 1.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F(HalvaneProcessorTest, StartsOnDefaultHallWithUndoToReset)
{
    installPresets();
    HalvaneAudioProcessor p;
    ASSERT_GT(p.getNumPrograms(), 0);
    EXPECT_EQ(p.getProgramName(p.getCurrentProgram()), "Default hall");
    EXPECT_EQ(p.getCurrentPresetName(), "Default hall");
    EXPECT_FLOAT_EQ(engineValue(p, 2), 2.4f);
    EXPECT_FLOAT_EQ(engineValue(p, 1), -12.0f);
    // Loading the starting preset leaves one undo state behind. Undoing it brings back the
    // engine's defaults, the same 2 and -15 as without presets, under the name "Reset".
    ASSERT_EQ(p.getNumUndoStates(), 1);
    p.undo();
    EXPECT_FLOAT_EQ(engineValue(p, 2), 2.0f);
    EXPECT_FLOAT_EQ(engineValue(p, 1), -15.0f);
    EXPECT_EQ(p.getCurrentPresetName(), "Reset");
}

// Compares the whole chunk byte by byte, since saved host sessions depend on this layout. The
// stream writes integers and floats in little-endian order.
TEST_F(HalvaneProcessorTest, GoldenStateChunk)
{
    installPresets();
    HalvaneAudioProcessor p;
    juce::MemoryBlock chunk;
    p.getStateInformation(chunk);
    juce::MemoryOutputStream expected;
    expected.write("NROVNVLH", 8); // VORN and HLVN, most significant character first
    expected.writeInt(65539);
    // The first 2 is the record count, the next one the engine index of the first record. Each
    // record is an index and a float, 8 bytes together.
    expected.writeInt(2);
    expected.writeInt(2);
    expected.writeFloat(2.4f);
    expected.writeInt(1);
    expected.writeFloat(-12.0f);
    expected.writeInt64(static_cast<juce::int64>(BasePlugInProcessor::stateMarker));
    // 13 bytes are the 12 characters and the terminating zero. The chunk is 16 + 16 + 8 + 13 = 53
    // bytes long.
    expected.write("Default hall", 13);
    // The sizes must match before memcmp, which would otherwise read past the shorter block.
    ASSERT_EQ(chunk.getSize(), expected.getDataSize());
    EXPECT_EQ(std::memcmp(chunk.getData(), expected.getData(), chunk.getSize()), 0);
}

TEST_F(HalvaneProcessorTest, ShippedPresetsAreClean)
{
    const auto files = shippedPresets.findChildFiles(juce::File::findFiles, true, "*.xml");
    // With an empty list the loop below would check nothing and pass.
    ASSERT_FALSE(files.isEmpty());
    bool defaultHall = false;
    for (const auto& f : files)
    {
        const auto name = f.getFileNameWithoutExtension();
        defaultHall = defaultHall || name == "Default hall";
        for (auto c : name)
            EXPECT_TRUE(c >= 0x20 && c != '"' && c != '\\' && c != 0x7f) << name;
        const auto xml = juce::XmlDocument::parse(f);
        ASSERT_NE(xml, nullptr) << name;
        const auto* settings = xml->getChildByName("ParameterSettings");
        ASSERT_NE(settings, nullptr) << name;
        for (const auto* parameter : settings->getChildIterator())
        {
            // A missing id reads as -1 and fails the check below. 1 and 2 are the engine
            // parameters behind ReverbMix and ReverbCharacter.
            const int id = parameter->getIntAttribute("id", -1);
            EXPECT_TRUE(id == 1 || id == 2) << name;
            EXPECT_TRUE(std::isfinite(parameter->getDoubleAttribute("value"))) << name;
        }
    }
    EXPECT_TRUE(defaultHall);
}

TEST_F(HalvaneProcessorTest, AaxBypassReachesTheEngine)
{
    // The AudioProcessor constructor takes its wrapper type from this setting, so it is set just
    // before construction and put back right after, or later processors would also count as AAX.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_AAX);
    HalvaneAudioProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ(p.wrapperType, juce::AudioProcessor::wrapperType_AAX);
    p.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 256; ++i)
        buffer.setSample(0, i, std::sin(0.05f * static_cast<float>(i)));
    // The processor works in place, so the input is copied for the comparison.
    auto dry = buffer;
    p.processBlockBypassed(buffer, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(std::isfinite(buffer.getSample(0, i)));
    // A bypassed reverb passes the dry signal.
    EXPECT_NEAR(buffer.getSample(0, 100), dry.getSample(0, 100), 1e-4);
}
