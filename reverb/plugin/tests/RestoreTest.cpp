// Halvane's sound after anything restores stored values (state chunk, preset file, program
// change, undo, redo, A/B) equals the sound of a fresh instance given the same host values; a
// factory preset sounds the same whatever was loaded before it.
#include "reverb/plugin/HalvaneAudioProcessor.h"
#include "reverb/plugin/tests/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

using halvane::test::ScratchEnvironment;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// At 48000 samples a second this is half a second. It is not a multiple of blockSize: 46 blocks of
// 512 cover 23552 samples and a last one of 448 covers the rest, so the processor also meets a
// short block.
constexpr int renderLength = 24000;

// Host values of the stored setting (fully wet and dark) and of another one.
constexpr float storedCharacter = 0.75f;
constexpr float storedMix = 1.0f;
// Both values lie far from the stored pair, so a path that leaves this setting in place fails the
// host value checks as well as the sound comparison.
constexpr float otherCharacter = 0.2f;
constexpr float otherMix = 0.3f;

// Two channels of noise bursts over a low sine, the same on every call.
juce::AudioBuffer<float> testInput()
{
    juce::AudioBuffer<float> input(2, renderLength);
    juce::Random random(20240611);
    for (int i = 0; i < renderLength; ++i)
    {
        // A segment is 2400 samples or 50 ms long. Segments 0, 3, 6 and 9 carry noise within plus
        // or minus 0.25; the gaps of 100 ms between them leave only the sine, so the decay can be
        // heard there. The noise is drawn per channel and the second sine runs at twice the
        // frequency, so the channels differ.
        const bool burst = (i / 2400) % 3 == 0;
        for (int c = 0; c < 2; ++c)
        {
            const float noise = burst ? 0.5f * (random.nextFloat() - 0.5f) : 0.0f;
            input.setSample(c, i,
                            noise + 0.1f * std::sin(0.013f * static_cast<float>(i * (c + 1))));
        }
    }
    return input;
}

// Works on a copy, so the same input can be rendered by many processors and compared with the dry
// signal afterwards. Any setting has to be made before the call, as the whole length is processed
// in one go.
juce::AudioBuffer<float> render(HalvaneAudioProcessor& p, const juce::AudioBuffer<float>& input)
{
    p.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> output(input);
    juce::MidiBuffer midi;
    for (int start = 0; start < renderLength; start += blockSize)
    {
        const int n = std::min(blockSize, renderLength - start);
        // This buffer refers to the samples of output from start on and copies nothing, so
        // processBlock writes its result straight into output.
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, start, n);
        p.processBlock(block, midi);
    }
    p.releaseResources();
    return output;
}

// Taken over all channels together and summed in double. An empty buffer gives 0 / 0, which is
// NaN.
double rms(const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += static_cast<double>(b.getSample(c, i)) * b.getSample(c, i);
    return std::sqrt(sum / (b.getNumChannels() * b.getNumSamples()));
}

// rms(a - b) / rms(b).
double relativeDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Adding b with a gain of -1 subtracts it. Both buffers must have the same shape. If b is
    // silent the quotient is infinite or NaN, and neither passes a check with EXPECT_LT.
    juce::AudioBuffer<float> d(a);
    for (int c = 0; c < d.getNumChannels(); ++c)
        d.addFrom(c, 0, b, c, 0, b.getNumSamples(), -1.0f);
    return rms(d) / rms(b);
}

// Normalised by both energies, so level does not matter: 1 means the same waveform at any positive
// gain, values near 0 mean little in common. No mean is subtracted.
double correlation(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double x = a.getSample(c, i), y = b.getSample(c, i);
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
    return ab / std::sqrt(aa * bb);
}

// Host parameter 0 is the character and 1 is the mix, both as the host sees them. The macros
// silence the deprecation warning for setParameter only around these calls.
void setHostValues(HalvaneAudioProcessor& p, float character, float mix)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    p.setParameter(0, character);
    p.setParameter(1, mix);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

// Programs are looked up by name because their index depends on which preset files exist. The
// first match wins, and -1 means there is none.
int programNamed(HalvaneAudioProcessor& p, const juce::String& name)
{
    for (int i = 0; i < p.getNumPrograms(); ++i)
        if (p.getProgramName(i) == name)
            return i;
    return -1;
}

class RestoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must happen before a test builds a processor that needs the presets. A failed copy is a
        // fatal failure, so the test body is then not run.
        ASSERT_TRUE(juce::File(HALVANE_PRESETS_DIR).copyDirectoryTo(scratch.factory()));
    }
    // Only builds the path. A file written there shows up in the program list under its name
    // without the extension, which the program change path relies on.
    juce::File userPreset(const juce::String& name) const
    {
        return scratch.config()
            .getChildFile("Vorn Digital")
            .getChildFile("HALVANE")
            .getChildFile("Presets")
            .getChildFile(name + ".xml");
    }

    ScratchEnvironment scratch;
    const juce::AudioBuffer<float> input = testInput();
};
} // namespace

TEST_F(RestoreTest, EveryRestorePathSoundsLikeTheLiveSetting)
{
    HalvaneAudioProcessor live;
    setHostValues(live, storedCharacter, storedMix);
    juce::MemoryBlock chunk;
    live.getStateInformation(chunk);
    // Chunk and file are both taken from the same live instance before it renders, so all paths
    // aim at one setting.
    ASSERT_TRUE(live.writePresetFile(userPreset("Wet and dark")));
    const auto liveOutput = render(live, input);

    struct Path
    {
        const char* name;
        std::function<void(HalvaneAudioProcessor&)> restore;
    };
    // Each entry gets a new processor and must leave it at the stored setting. An ASSERT inside a
    // lambda leaves only that lambda; the loop still goes on to the checks below.
    const Path paths[] = {
        {"state chunk", [&](HalvaneAudioProcessor& p)
         { p.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize())); }},
        {"preset file", [&](HalvaneAudioProcessor& p)
         { ASSERT_TRUE(p.readPresetFile(userPreset("Wet and dark"))); }},
        {"program change",
         [&](HalvaneAudioProcessor& p)
         {
             const int program = programNamed(p, "Wet and dark");
             ASSERT_GE(program, 0);
             p.setCurrentProgram(program);
         }},
        {"undo",
         [&](HalvaneAudioProcessor& p)
         {
             setHostValues(p, storedCharacter, storedMix);
             p.pushUndoState();
             setHostValues(p, otherCharacter, otherMix);
             p.undo();
         }},
        {"redo",
         [&](HalvaneAudioProcessor& p)
         {
             // Undo brings back the other setting and keeps the stored one, which was live at that
             // moment, for redo to return.
             setHostValues(p, otherCharacter, otherMix);
             p.pushUndoState();
             setHostValues(p, storedCharacter, storedMix);
             p.undo();
             p.redo();
         }},
        {"A/B swap",
         [&](HalvaneAudioProcessor& p)
         {
             // The copy puts the stored setting in the other slot, so the swap brings it back in
             // place of the later values.
             setHostValues(p, storedCharacter, storedMix);
             p.copySettingsToOtherSlot();
             setHostValues(p, otherCharacter, otherMix);
             p.swapABSettings();
         }},
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE(path.name);
        HalvaneAudioProcessor restored;
        path.restore(restored);
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
        EXPECT_NEAR(restored.getParameter(0), storedCharacter, 1e-6f);
        EXPECT_NEAR(restored.getParameter(1), storedMix, 1e-6f);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        const auto output = render(restored, input);
        const double difference = relativeDifference(output, liveOutput);
        // Only printed, not checked. If a restore loses the mix, a correlation well above the live
        // one shows that too much dry signal came through.
        const double dry = correlation(output, input);
        std::printf("restore %-15s rms(restored - live) / rms(live) = %.3g, correlation with "
                    "the dry input %.3f (live %.3f)\n",
                    path.name, difference, dry, correlation(liveOutput, input));
        // A ratio of 1e-4 is 80 dB below the live output.
        EXPECT_LT(difference, 1e-4);
    }
}

TEST_F(RestoreTest, ARestoredWetLevelAboveZeroDecibelsStays)
{
    HalvaneAudioProcessor p;
    const auto engine = p.getAudioProcessor();
    // Set on the engine itself, past the host parameters. After the restore this tells the stored
    // 6 apart from the level that the host's mix value would map to.
    engine->setParameter(1, 6.0f, false);
    juce::MemoryBlock chunk;
    p.getStateInformation(chunk);
    HalvaneAudioProcessor restored;
    restored.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    const auto restoredEngine = restored.getAudioProcessor();
    EXPECT_FLOAT_EQ(restoredEngine->getParameter(1), 6.0f) << "the stored value, not the host's 1";
    EXPECT_FLOAT_EQ(restoredEngine->getParameter(0), -48.0f) << "the mix mapping of host value 1";
}

TEST_F(RestoreTest, FactoryPresetsSoundTheSameAfterAnyOtherPreset)
{
    // A user preset that sets engine parameters no host parameter is bound to.
    halvane::test::writePreset(userPreset("Odd corners"), {{"23", "1"},
                                                           {"7", "100"},
                                                           {"12", "7"},
                                                           {"25", "1"},
                                                           {"21", "300"},
                                                           {"0", "-20"},
                                                           {"16", "-9"}});
    HalvaneAudioProcessor probe;
    juce::StringArray factory;
    for (int i = 0; i < probe.getNumPrograms(); ++i)
        if (probe.getProgramName(i) != "Odd corners")
            factory.add(probe.getProgramName(i));
    // Without this, an empty or nearly empty program list would let the loops below pass without
    // comparing much.
    ASSERT_GE(factory.size(), 4);

    // Every factory preset is tried after each of the others and after the user preset. With four
    // factory presets that makes 4 * 4 = 16 comparisons against four fresh renders.
    juce::StringArray before(factory);
    before.add("Odd corners");
    for (const auto& preset : factory)
    {
        SCOPED_TRACE(preset);
        HalvaneAudioProcessor fresh;
        fresh.setCurrentProgram(programNamed(fresh, preset));
        const auto expected = render(fresh, input);
        for (const auto& earlier : before)
        {
            if (earlier == preset)
                continue;
            SCOPED_TRACE("after " + earlier);
            HalvaneAudioProcessor p;
            // The earlier preset is loaded but not rendered, so a difference can only come from
            // settings that the second program change left behind.
            p.setCurrentProgram(programNamed(p, earlier));
            p.setCurrentProgram(programNamed(p, preset));
            EXPECT_LT(relativeDifference(render(p, input), expected), 1e-4);
        }
    }
}
