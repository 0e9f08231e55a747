// The effect base with a small product: program switching, chunks, display cutting, hooks.
#include "pitch/framework/TnEffect.h"
#include "pitch/framework/TnRangeParam.h"
#include "pitch/framework/TnSwitchParam.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Drives the effect base through a small product with a range parameter at index 0 and a switch at
// index 1. The product counts its resets and change notifications and records the changed indices,
// so the tests can see which calls on the base reach the product's hooks. Its counters start at
// zero with each new TestEffect, and each test builds its own.
class TestEffect : public TnEffect
{
public:
    TestEffect() : TnEffect(nullptr, 2)
    {
        auto* wide = new TnRangeParam;
        wide->setName("Wide");
        // The huge range is there for the display test: the default 5e39 has 40 digits before the
        // point and 5 decimals after it, far more than the 32 characters shown.
        wide->max = 1e40;
        wide->setDecimals(5);
        wide->setDefault(5e39);
        addParameter(wide);
        auto* onOff = new TnSwitchParam;
        onOff->setName("OnOff");
        onOff->setDefault(1.0);
        addParameter(onOff);
        setupProgramBank();
    }
    void resetState() override { ++resets; }
    bool isIoSupported(int inputs, int outputs) override { return inputs == 2 && outputs == 2; }
    void allParametersChanged() override { ++changes; }
    void parameterChanged(int index) override { changed.push_back(index); }
    void processReplacing(float**, float**, VstInt32) override {}

    int resets = 0;
    int changes = 0;
    std::vector<int> changed;
};
} // namespace

TEST(TnEffectTest, ProgramsStartAsDefaultsAndEveryChangeNotifies)
{
    TestEffect e;
    char name[AudioEffect::kTextScratch];
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE(e.getProgramNameIndexed(0, i, name));
        EXPECT_STREQ(name, "Defaults");
    }
    // Two parameters of 8 bytes each on top of 25 other bytes make 41 bytes a record, so the ten
    // programs take the 410 bytes used below.
    EXPECT_EQ(e.programBank().recordSize(), 25 + 16);

    e.setProgram(3);
    e.setProgram(12); // refused, but the product still re-reads its values
    EXPECT_EQ(e.getProgram(), 3);
    EXPECT_EQ(e.changes, 2);

    // 0.2 lies under the switch's threshold of 0.5, so the plain value becomes 0 in program 3
    // while the other programs keep their default of 1.
    e.setParameter(1, 0.2f);
    EXPECT_EQ(e.changed, std::vector<int>{1});
    EXPECT_EQ(e.changes, 3);
    EXPECT_EQ(e.getParamPlain(1), 0.0);
    e.setParameter(7, 0.5f); // no such parameter: ignored
    EXPECT_EQ(e.changes, 3);

    // The bank is copied first, so that the chunk passed in does not overlap the storage it is
    // loaded into.
    std::vector<unsigned char> bank(e.programBank().bank(), e.programBank().bank() + 410);
    EXPECT_EQ(e.setChunk(bank.data(), 410, false), 410);
    EXPECT_EQ(e.changes, 4);
    // With true the chunk is a single program, so 41 bytes from the start of the bank are program
    // 0's record. One byte less is refused, and a refused chunk sends no notification.
    EXPECT_EQ(e.setChunk(bank.data(), 41, true), 41);
    EXPECT_EQ(e.changes, 5);
    EXPECT_EQ(e.setChunk(bank.data(), 40, true), 0);
    EXPECT_EQ(e.changes, 5);

    e.setParameter(1, 0.0f); // the program chunk brought program 0's values
    // Copies the current program into slot 8. That slot's switch was on by default, so reading 0
    // after the change to program 8 proves the copy.
    ASSERT_TRUE(e.copyProgram(8));
    e.setProgram(8);
    EXPECT_EQ(e.getParamPlain(1), 0.0);

    e.suspend();
    e.resume();
    // The count runs from construction, so an extra reset caused by the program changes or chunk
    // loads above would show up here.
    EXPECT_EQ(e.resets, 2);
}

TEST(TnEffectTest, DisplayTextsAreCutAt32WithAnEllipsis)
{
    TestEffect e;
    char text[AudioEffect::kTextScratch];
    e.getParameterDisplay(0, text);
    EXPECT_EQ(std::strlen(text), 32u);
    // The dots are part of the 32 characters, which leaves 29 for the number itself.
    EXPECT_EQ(std::string(text).substr(29), "...");
    EXPECT_EQ(std::string(text, 5), "50000");
    e.getParameterDisplay(1, text);
    EXPECT_STREQ(text, "On");
    e.getParameterName(0, text);
    EXPECT_STREQ(text, "Wide");
    EXPECT_EQ(e.findParameter("onoff"), 1);
    EXPECT_EQ(e.findParameter("Missing"), -1);
}

TEST(TnEffectTest, CapabilitiesArrangementsAndBypass)
{
    TestEffect e;
    struct Case
    {
        const char* text;
        VstInt32 answer;
    };
    // The channel texts follow isIoSupported, which accepts 2 in and 2 out only. In VST terms 1 is
    // yes, -1 is no and 0 is "don't know".
    for (const auto& c : {Case{"2in2out", 1}, Case{"1in1out", -1}, Case{"8in8out", -1},
                          Case{"bypass", 0}, Case{"receiveVstMidiEvent", 0}, Case{"other", 0}})
    {
        // canDo takes a writable char pointer, so the literal is copied together with its
        // terminator.
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        EXPECT_EQ(e.canDo(text.data()), c.answer) << c.text;
    }
    EXPECT_FALSE(e.setBypass(true)); // the base does not claim "bypass"
    EXPECT_FALSE(e.isBypassed());

    VstSpeakerArrangement mono = {};
    mono.numChannels = 1;
    VstSpeakerArrangement stereo = {};
    stereo.numChannels = 2;
    stereo.type = kSpeakerArrStereo;
    // One input channel fails isIoSupported; two on both sides pass.
    EXPECT_FALSE(e.setSpeakerArrangement(&mono, &stereo));
    EXPECT_TRUE(e.setSpeakerArrangement(&stereo, &stereo));
    char out[16];
    e.expandText(out, sizeof out, "${Inputs}x${Outputs}");
    EXPECT_STREQ(out, "2x2");
    e.expandText(out, sizeof out, "${HostVend}");
    EXPECT_STREQ(out, "Unknown");
}
