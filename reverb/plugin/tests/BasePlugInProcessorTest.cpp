// Block processing, latency, bypass, host parameters and bus rules of the framework processor.
#include "reverb/plugin/tests/TestProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <sstream>
#include <xmmintrin.h>

using halvane::test::CountingListener;
using halvane::test::ScratchEnvironment;
using halvane::test::TestEngine;
using halvane::test::TestProcessor;

namespace
{
// The test and the processor share one engine: a test sets the engine's fields, drives the
// processor as a host would, and reads the engine's counters afterwards. Members are destroyed in
// reverse order, so the processor goes first and the scratch environment last.
class ProcessorTest : public ::testing::Test
{
protected:
    ScratchEnvironment scratch;
    std::shared_ptr<TestEngine> engine = std::make_shared<TestEngine>();
    std::unique_ptr<TestProcessor> processor = std::make_unique<TestProcessor>(engine);

    // A stereo buffer whose sample i of channel c is ramp(c, i); poison in every sample first.
    static juce::AudioBuffer<float> ramp(int n, int offset = 0)
    {
        // JUCE leaves a new buffer uninitialised, so the loop writes all of it. Channel 0 counts
        // from 1000 and channel 1 from 2000, so a wrong channel or a shifted sample shows in the
        // value: ramp(64) holds 1010 at channel 0, sample 10, and 2063 at channel 1, sample 63.
        juce::AudioBuffer<float> b(2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                b.setSample(c, i, static_cast<float>((c + 1) * 1000 + offset + i));
        return b;
    }

    // Processes the buffer in place through one of the two entry points a host uses, with no MIDI
    // events.
    void run(juce::AudioBuffer<float>& b, bool bypassed = false)
    {
        juce::MidiBuffer midi;
        if (bypassed)
            processor->processBlockBypassed(b, midi);
        else
            processor->processBlock(b, midi);
    }
};

// Captures what the processor writes to standard error.
class CaptureStderr
{
public:
    // The initialiser of old uses buffer, so buffer must stay declared before it. Only text
    // written through std::cerr is caught, not what C functions print to stderr.
    CaptureStderr() : old(std::cerr.rdbuf(buffer.rdbuf())) {}
    // Without this, std::cerr would keep pointing at a buffer that is about to be destroyed.
    ~CaptureStderr() { std::cerr.rdbuf(old); }
    std::string text() const { return buffer.str(); }

private:
    std::stringstream buffer;
    std::streambuf* old;
};
} // namespace

TEST_F(ProcessorTest, ZeroLengthBlockCallsNoEngine)
{
    processor->prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> b(2, 0);
    run(b);
    EXPECT_EQ(engine->processCount, 0);
}

TEST_F(ProcessorTest, PassThroughWithoutBuffering)
{
    processor->prepareToPlay(48000.0, 64);
    auto b = ramp(64);
    run(b);
    EXPECT_EQ(engine->processCount, 1);
    EXPECT_FLOAT_EQ(b.getSample(0, 10), 1010.0f);
    EXPECT_FLOAT_EQ(b.getSample(1, 63), 2063.0f);
}

TEST_F(ProcessorTest, BufferedSamplesDelayOutputThroughFifo)
{
    constexpr int delay = 100;
    // The first number is what the processor must buffer itself, the second is latency that is
    // only reported: the host is told 107, but the output below moves by 100.
    engine->latency = {delay, 7, 1.0};
    processor->prepareToPlay(48000.0, 64);
    EXPECT_EQ(processor->getLatencySamples(), delay + 7);

    std::vector<float> out;
    int fed = 0;
    // The sizes cross the awkward places: the first three add up to 102, so the delayed signal
    // starts inside the third block, at its sample 35, and the last block is larger than both the
    // prepared 64 and the delay.
    for (int block : {64, 1, 37, 64, 200})
    {
        // The offset continues the ramp from block to block, so a sample lost or repeated at a
        // block boundary breaks the sequence.
        auto b = ramp(block, fed);
        fed += block;
        run(b);
        for (int i = 0; i < block; ++i)
            out.push_back(b.getSample(0, i));
    }
    for (int i = 0; i < static_cast<int>(out.size()); ++i)
    {
        // Output sample 99 is still silence, sample 100 is the first input value, 1000, and the
        // last one, sample 365, is 1265.
        const float expected = i < delay ? 0.0f : static_cast<float>(1000 + i - delay);
        ASSERT_FLOAT_EQ(out[static_cast<size_t>(i)], expected) << "sample " << i;
    }
}

TEST_F(ProcessorTest, LatencyChangesAreFollowedPerBlock)
{
    processor->prepareToPlay(48000.0, 64);
    EXPECT_EQ(processor->getLatencySamples(), 0);

    // There is no new prepareToPlay in this test: the processor has to notice the engine's new
    // latency while it handles a block.
    engine->latency = {0, 33, 1.0}; // only the further latency changes
    auto b = ramp(16);
    run(b);
    EXPECT_EQ(processor->getLatencySamples(), 33);
    EXPECT_FLOAT_EQ(b.getSample(0, 0), 1000.0f) << "no buffering yet";

    engine->latency = {4, 33, 1.0}; // only the buffering changes: the FIFO is primed again
    auto c = ramp(16);
    run(c);
    EXPECT_FLOAT_EQ(c.getSample(0, 3), 0.0f);
    EXPECT_FLOAT_EQ(c.getSample(0, 4), 1000.0f);
}

TEST_F(ProcessorTest, EngineExceptionSilencesOneBlock)
{
    processor->prepareToPlay(48000.0, 64);
    engine->throwNext = true;
    auto b = ramp(32);
    {
        CaptureStderr capture;
        run(b);
        // The comparison is exact, so the prefix and the absence of a line break are part of what
        // is checked.
        EXPECT_EQ(capture.text(), "IPP exception: test failure");
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(b.getSample(c, i), 0.0f);
    // The engine throws for one call only; this block shows that the processor carries on without
    // being prepared again.
    auto next = ramp(32);
    run(next);
    EXPECT_FLOAT_EQ(next.getSample(1, 5), 2005.0f);
}

TEST_F(ProcessorTest, ShortEngineOutputLeavesSilenceNotStaleSamples)
{
    processor->prepareToPlay(48000.0, 64);
    // The engine delivers 10 samples of one channel for a stereo block of 32. Input and output
    // share the buffer, so anything not cleared would still show the ramp: 1010 at channel 0,
    // sample 10, and 2000 at the start of channel 1.
    engine->outputChannelsOverride = 1;
    engine->outputLengthOverride = 10;
    auto b = ramp(32);
    run(b);
    EXPECT_FLOAT_EQ(b.getSample(0, 9), 1009.0f);
    EXPECT_EQ(b.getSample(0, 10), 0.0f);
    EXPECT_EQ(b.getSample(1, 0), 0.0f);
}

TEST_F(ProcessorTest, BypassedBlocksReachEngineWithFlag)
{
    processor->prepareToPlay(48000.0, 64);
    auto b = ramp(8);
    run(b, true);
    EXPECT_TRUE(engine->lastBypassed);
    // The second, normal block shows that the flag is passed for each block and does not stick.
    run(b, false);
    EXPECT_FALSE(engine->lastBypassed);
}

TEST_F(ProcessorTest, FlushToZeroOnlyDuringBlock)
{
    processor->prepareToPlay(48000.0, 64);
    // This reads the whole SSE control register, which belongs to the host's thread: the processor
    // must hand back the rounding mode and the exception flags unchanged as well as the flush
    // bits.
    const unsigned before = _mm_getcsr();
    auto b = ramp(8);
    run(b);
    EXPECT_EQ(_mm_getcsr(), before);
}

TEST_F(ProcessorTest, PrepareOnlyOnFormatChangeButAlwaysReset)
{
    processor->prepareToPlay(48000.0, 64);
    // A larger block size alone is no format change: the engine learns the new maximum and is
    // reset, but not prepared a second time. The new sample rate further down does prepare it.
    processor->prepareToPlay(48000.0, 128);
    EXPECT_EQ(engine->prepareCount, 1);
    EXPECT_EQ(engine->resetCount, 2);
    EXPECT_EQ(engine->maxBlockSize, 128);
    processor->prepareToPlay(44100.0, 128);
    EXPECT_EQ(engine->prepareCount, 2);
    const auto format = engine->getInputFormat();
    ASSERT_EQ(format.channels, 2);
    EXPECT_EQ(format.sampleRate, 44100.0);
    EXPECT_EQ(format.layout[0], BasePlugInProcessor::channelDescriptorFor("L"));
    EXPECT_EQ(format.layout[1], BasePlugInProcessor::channelDescriptorFor("R"));
}

TEST_F(ProcessorTest, MonoBusBecomesTheEnginesMonoChannel)
{
    ASSERT_TRUE(processor->setPreferredBusArrangement(true, 0, juce::AudioChannelSet::mono()));
    processor->prepareToPlay(48000.0, 64);
    const auto format = engine->getInputFormat();
    ASSERT_EQ(format.channels, 1);
    EXPECT_EQ(format.layout[0].kind, 1);
    // Only the input bus was set; the output has followed it to one channel.
    EXPECT_EQ(engine->getOutputFormat().channels, 1);
}

TEST_F(ProcessorTest, UnnamedChannelsGetTheDefaultPlacement)
{
    // A host's user-defined arrangement reaches the bus as discrete channels.
    ASSERT_TRUE(
        processor->setPreferredBusArrangement(true, 0, juce::AudioChannelSet::discreteChannels(6)));
    EXPECT_EQ(
        BasePlugInProcessor::speakerArrangementText(juce::AudioChannelSet::discreteChannels(6)),
        "");
    processor->prepareToPlay(48000.0, 64);
    EXPECT_EQ(engine->getInputFormat(), vorn::audio::SignalFormat(6, 48000.0));
    EXPECT_EQ(engine->getOutputFormat(), vorn::audio::SignalFormat(6, 48000.0));
}

TEST(SpeakerArrangementTest, TokensFromChannelSets)
{
    EXPECT_EQ(BasePlugInProcessor::speakerArrangementText(juce::AudioChannelSet::mono()), "M");
    EXPECT_EQ(BasePlugInProcessor::speakerArrangementText(juce::AudioChannelSet::stereo()), "L R");
    EXPECT_EQ(BasePlugInProcessor::speakerArrangementText(juce::AudioChannelSet::create5point1()),
              "L R C Lfe Ls Rs");
    EXPECT_EQ(BasePlugInProcessor::speakerArrangementText(juce::AudioChannelSet::create7point1()),
              "L R C Lfe Lss Rss Lsr Rsr");
}

TEST(ChannelDescriptorTest, Table)
{
    struct Case
    {
        const char* name;
        vorn::audio::ChannelDescriptor expected;
    };
    // The spellings "l" and "LSR" show that upper and lower case do not matter.
    const Case cases[] = {
        {"M", {0, 1, 0, 1, -1}},     {"l", {-1, 1, 0, 0, -1}},   {"Rc", {0.5f, 1, 0, 0, -1}},
        {"LSR", {-1, -1, 0, 0, -1}}, {"Tfc", {0, 0, 1, 0, -1}},  {"Trc", {0, -1, 1, 0, -1}},
        {"Lfe", {0, 1, 0, 2, -1}},   {"Lfe2", {1, 1, 0, 2, -1}}, {"Wl", {0, 0, 0, 3, -1}},
        {"", {0, 0, 0, 3, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BasePlugInProcessor::channelDescriptorFor(c.name), c.expected) << c.name;
}

TEST_F(ProcessorTest, BusRules)
{
    // Three requests are refused: a second bus, a disabled bus and nine channels. The channel
    // count checked after them shows that a refusal leaves the arrangement as it was.
    EXPECT_FALSE(processor->setPreferredBusArrangement(true, 1, juce::AudioChannelSet::stereo()));
    EXPECT_FALSE(processor->setPreferredBusArrangement(false, 0, juce::AudioChannelSet()));
    EXPECT_FALSE(processor->setPreferredBusArrangement(false, 0,
                                                       juce::AudioChannelSet::discreteChannels(9)));
    EXPECT_EQ(processor->getTotalNumOutputChannels(), 2);

    ASSERT_TRUE(
        processor->setPreferredBusArrangement(true, 0, juce::AudioChannelSet::create5point1()));
    EXPECT_EQ(processor->getTotalNumInputChannels(), 6);
    EXPECT_EQ(processor->getTotalNumOutputChannels(), 6) << "output follows the input";
    EXPECT_TRUE(
        processor->setPreferredBusArrangement(false, 0, juce::AudioChannelSet::create7point1()));
    // The link works in both directions: setting the output to 7.1 takes the input from 6 channels
    // to 8.
    EXPECT_EQ(processor->getTotalNumInputChannels(), 8);

    // A host asking for different sets on the two sides is refused.
    auto layout = processor->getBusesLayout();
    // This changes a copy of the layout, giving 8 channels in and 2 out, so the processor itself
    // is not touched.
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::stereo();
    EXPECT_FALSE(processor->checkBusesLayoutSupported(layout));
}

TEST_F(ProcessorTest, InvalidHostIndicesGiveNeutralValues)
{
    CountingListener listener;
    processor->addListener(&listener);
    // The valid indices are 0 and 1, so 2 is the first one past the end.
    for (int index : {-1, 2, 1000})
    {
        EXPECT_EQ(processor->getParameter(index), -1.0f);
        EXPECT_EQ(processor->getParameterName(index), "");
        EXPECT_EQ(processor->getParameterText(index), "");
        EXPECT_EQ(processor->getParameterDefaultValue(index), 0.0f);
        EXPECT_EQ(processor->getEngineParameterIndex(index), -1);
        processor->setParameter(index, 0.5f);
    }
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(engine->setCount, 0);
    // The listener is a local object and the processor outlives it, so it has to be taken off the
    // list before the test returns.
    processor->removeListener(&listener);
}

TEST_F(ProcessorTest, HostValuesAreClampedAndNanIgnored)
{
    CountingListener listener;
    processor->addListener(&listener);
    processor->addListener(&listener); // a second add is ignored
    processor->setParameter(0, 0.5f);
    // Host index 0 drives engine range 2, which runs linearly from 0.1 to 20: the middle is 0.1 +
    // 0.5 * 19.9 = 10.05.
    EXPECT_NEAR(engine->ranges[2].value, 0.1f + 0.5f * 19.9f, 1e-5);
    EXPECT_EQ(engine->updateCount, 1) << "no editor: the engine recalculates at once";
    EXPECT_EQ(listener.calls, 1);
    // NaN compares false with both limits, so clamping by comparison need not catch it. The value
    // stays at 10.05 and no listener is called.
    processor->setParameter(0, std::nanf(""));
    EXPECT_NEAR(engine->ranges[2].value, 10.05f, 1e-5);
    EXPECT_EQ(listener.calls, 1);
    processor->setParameter(0, 7.0f);
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 20.0f);
    processor->setParameter(0, -3.0f);
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 0.1f);
    processor->removeListener(&listener);
}

TEST_F(ProcessorTest, ParameterNamesIdsAndTexts)
{
    EXPECT_EQ(processor->getNumParameters(), 2);
    EXPECT_EQ(processor->getParameterName(0), "Decay");
    EXPECT_EQ(processor->getParameterID(1), "Switch");
    // The default is also given on the host's scale from 0 to 1: 2.0 becomes 1.9 / 19.9, about
    // 0.095.
    EXPECT_NEAR(processor->getParameterDefaultValue(0), (2.0f - 0.1f) / 19.9f, 1e-6);

    // A host may have switched the process locale to one with a decimal comma.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The string returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale is switched.
    const std::string saved = previous != nullptr ? previous : "C";
    // Where this locale is not installed, the call changes nothing; the expected texts are the
    // same either way.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    engine->ranges[2].value = 2.0f;
    EXPECT_EQ(processor->getParameterText(0), "2.00 s");
    engine->ranges[2].value = 12.345f;
    // The nearest float to 12.345 lies slightly above it, so two decimals round up to 12.35.
    EXPECT_EQ(processor->getParameterText(0), "12.35 s");
    std::setlocale(LC_NUMERIC, saved.c_str());

    // The switch's interval equals its range: "On" above 0.5, "Off" at 0.5 and below.
    struct Case
    {
        float value;
        const char* text;
    };
    // The space at the end belongs to the expected text.
    for (const auto& c : {Case{0.51f, "On "}, Case{0.5f, "Off "}, Case{0.0f, "Off "}})
    {
        engine->ranges[3].value = c.value;
        EXPECT_EQ(processor->getParameterText(1), c.text) << c.value;
    }
}

TEST_F(ProcessorTest, MappingModes)
{
    auto& d = processor->description(0);
    d.mappingMode = ParameterDescription::logarithmicMapping;
    d.setValue(0.5f, false);
    // Equal steps multiply here: halfway between 0.1 and 20 is 0.1 times the root of their ratio
    // 200, about 1.41, where the linear mapping gives 10.05.
    EXPECT_NEAR(engine->ranges[2].value, 0.1f * std::sqrt(200.0f), 1e-4);
    EXPECT_NEAR(d.getValue(), 0.5f, 1e-5);
    d.mappingMode = 2;
    EXPECT_THROW(d.getValue(), std::runtime_error);
    // EXPECT_THROW cannot look at the message, so the second call is caught by hand; FAIL ends the
    // test if nothing is thrown.
    try
    {
        d.setValue(0.1f, false);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Unknown mapping mode");
    }
    // Through the host interface the error is caught and reported as the neutral value.
    CaptureStderr capture;
    EXPECT_EQ(processor->getParameter(0), -1.0f);
    EXPECT_EQ(capture.text(), "Unknown mapping mode");
}

TEST_F(ProcessorTest, EngineIndexLookups)
{
    EXPECT_EQ(processor->getEngineParameterIndex(0), 2);
    EXPECT_EQ(processor->indexOfEngineParameter(3), 1);
    // Engine parameter 4 has no host index, unlike 2 and 3, which the host sees as 0 and 1.
    EXPECT_EQ(processor->indexOfEngineParameter(4), -1);
    EXPECT_EQ(processor->getAudioProcessor(), engine);
    EXPECT_EQ(processor->getName(), "Vorn Digital TESTPLUG");
    // Channel names are the index plus one, also for index 4, which lies beyond a stereo bus.
    EXPECT_EQ(processor->getInputChannelName(0), "1");
    EXPECT_EQ(processor->getOutputChannelName(4), "5");
}

TEST_F(ProcessorTest, ParameterDefaultsReturnToConstructionValues)
{
    engine->ranges[2].value = 9.0f;
    engine->ranges[3].value = 1.0f;
    // The defaults were taken when the processor was built, so the values written to the engine
    // since then do not count as new defaults.
    processor->applyParameterDefaults();
    EXPECT_FLOAT_EQ(engine->ranges[2].value, 2.0f);
    EXPECT_FLOAT_EQ(engine->ranges[3].value, 0.0f);
}

TEST_F(ProcessorTest, ListenerRemovedDuringNotificationIsSkipped)
{
    struct SelfRemoving : BasePlugInProcessor::Listener
    {
        BasePlugInProcessor* p = nullptr;
        BasePlugInProcessor::Listener* other = nullptr;
        int calls = 0;
        void processorChanged() override
        {
            ++calls;
            // The removal happens while the processor is still going through its listeners. It
            // must neither skip out of its list nor call the removed one, which a loop over a copy
            // made beforehand would do.
            p->removeListener(other);
        }
    };
    CountingListener first;
    SelfRemoving second;
    second.p = processor.get();
    second.other = &first;
    processor->addListener(&first);
    processor->addListener(&second); // called first: most recently added
    processor->setParameter(0, 0.2f);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.calls, 0);
    // The first listener was already removed inside the callback, so only this one is left to take
    // off.
    processor->removeListener(&second);
}
