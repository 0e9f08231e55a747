// Base behaviour of the processor interface.
#include "reverb/dsp/BaseAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace vorn::audio
{
namespace
{

// Checks what a processor inherits when it implements nothing but process: default formats and
// latency, rejected parameter access, harmless update and reset, and prepare storing the formats.
// PassThrough supplies the one override, and the test reaches it through a base pointer, so the
// calls go through the interface. The defaults are read before prepare, which replaces them.
class PassThrough : public BaseAudioProcessor
{
public:
    Signal process(const Signal& input, bool /*bypassed*/) override { return input; }
};

TEST(BaseAudioProcessorTest, DefaultsParameterErrorsLatencyAndPrepare)
{
    const std::shared_ptr<BaseAudioProcessor> processor = std::make_shared<PassThrough>();
    EXPECT_EQ(processor->getInputFormat().channels, 0);
    EXPECT_EQ(processor->getOutputFormat().channels, 0);
    EXPECT_EQ(processor->getInputFormat().sampleRate, 0.0);
    EXPECT_TRUE(processor->getOutputFormat().layout.empty());
    EXPECT_EQ(processor->maxBlockSize, -1);

    const LatencyInfo latency = processor->getLatency();
    EXPECT_EQ(latency.bufferedSamples, 0);
    EXPECT_EQ(latency.latencySamples, 0);
    EXPECT_EQ(latency.lengthRatio, 1.0);

    // Sentinel values: a rejected getParameterRange call must leave the caller's minimum at -7.
    float minimum = -7.0f;
    float maximum = -7.0f;
    // Passes only for std::out_of_range with this exact text; returning normally is recorded as a
    // failure, and another exception type escapes and fails the test.
    const auto expectParameterIndex = [](const std::function<void()>& call)
    {
        try
        {
            call();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), "Parameter index");
        }
    };
    // With no parameters even index 0 is out of range; -1 and 3 cover both sides.
    expectParameterIndex([&] { (void)processor->getParameter(0); });
    expectParameterIndex([&] { processor->setParameter(0, 1.0f, true); });
    expectParameterIndex([&] { processor->setParameter(-1, 1.0f, false); });
    expectParameterIndex([&] { processor->getParameterRange(3, minimum, maximum); });
    EXPECT_EQ(minimum, -7.0f);
    EXPECT_NO_THROW(processor->update());
    EXPECT_NO_THROW(processor->reset());

    SignalFormat input(2, 44100.0);
    SignalFormat output(6, 48000.0);
    // Changes one layout entry from its default so that the comparison below also covers layout
    // contents.
    output.layout[3].kind = 1;
    EXPECT_TRUE(processor->prepare(input, output));
    input.channels = 5; // prepare copied its arguments
    EXPECT_EQ(processor->getInputFormat(), SignalFormat(2, 44100.0));
    EXPECT_EQ(processor->getOutputFormat(), output);
    EXPECT_EQ(processor->getOutputFormat().layout[3].kind, 1);
}

} // namespace
} // namespace vorn::audio
