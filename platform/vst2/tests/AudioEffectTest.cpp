// The effect base driven directly, with a scripted host callback.
#include "platform/vst2/AudioEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// What the scripted host answers, per opcode.
struct ScriptedHost
{
    // Zero stands for a host that does not know, so a test that sets nothing leaves the effect on
    // its own rate and block size.
    VstIntPtr sampleRate = 0;
    VstIntPtr blockSize = 0;
    VstIntPtr textAnswer = 0;
    std::string text;
    std::vector<VstInt32> opcodes;
};
// The host callback is a plain function pointer without a user argument, so it finds the running
// test's answers through this global. scriptedHost dereferences it unchecked, so it must be set
// before an effect that uses scriptedHost is built.
ScriptedHost* script = nullptr;

VstIntPtr scriptedHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    script->opcodes.push_back(opcode);
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetSampleRate:
        return script->sampleRate;
    case audioMasterGetBlockSize:
        return script->blockSize;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        // Writes the whole text, as a careless host would, however long it is.
        std::memcpy(ptr, script->text.c_str(), script->text.size() + 1);
        // The answer is independent of the text written above, so a test can have the host fill
        // the buffer and still answer 0.
        return script->textAnswer;
    default:
        return 0;
    }
}

// Adds only an empty processReplacing, so what the tests read back are the defaults of the base
// classes. The using-declaration makes getSampleRate callable from the tests.
class Bare : public AudioEffectX
{
public:
    explicit Bare(audioMasterCallback host) : AudioEffectX(host, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
    using AudioEffect::getSampleRate;
};

class AudioEffectBase : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so the answers start from zero again. The
    // pointer is cleared in TearDown because it would dangle once the fixture is destroyed.
    void SetUp() override { script = &host; }
    void TearDown() override { script = nullptr; }
    ScriptedHost host;
};

TEST_F(AudioEffectBase, DefaultsOfANewEffect)
{
    Bare fx(&scriptedHost);
    AEffect* e = fx.getAeffect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->object, &fx);
    EXPECT_EQ(e->numInputs, 1);
    EXPECT_EQ(e->numOutputs, 2);
    // Compared as a whole value, so an extra flag set by default fails here too.
    EXPECT_EQ(e->flags, effFlagsCanReplacing);
    EXPECT_FLOAT_EQ(fx.getSampleRate(), 44100.0f);
    EXPECT_EQ(fx.getBlockSize(), 1024);
    EXPECT_EQ(e->dispatcher(e, effGetPlugCategory, 0, 0, nullptr, 0.0f), kPlugCategUnknown);
    fx.isSynth();
    EXPECT_EQ(e->dispatcher(e, effGetPlugCategory, 0, 0, nullptr, 0.0f), kPlugCategSynth);
    // Texts the effect does not supply come back empty and answered false.
    char text[65];
    // The fill makes the empty string below proof that the dispatcher wrote a terminator.
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(e->dispatcher(e, effGetEffectName, 0, 0, text, 0.0f), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(fx.getMasterVersion(), 2400);
}

// Only a positive answer replaces the sample rate or block size: a host that does not know
// must not leave the effect at rate 0.
TEST_F(AudioEffectBase, HostRateAndBlockSizeOnlyWhenPositive)
{
    struct Case
    {
        VstIntPtr answer;
        float rate;
        VstInt32 block;
    };
    for (const Case c :
         {Case{0, 44100.0f, 1024}, Case{-5, 44100.0f, 1024}, Case{96000, 96000.0f, 96000}})
    {
        SCOPED_TRACE(c.answer);
        // A new effect per case starts from 44100 and 1024, so a kept default cannot be confused
        // with a value left by an earlier case.
        Bare fx(&scriptedHost);
        host.sampleRate = c.answer;
        host.blockSize = c.answer;
        // The return value is the rate now in force, not the host's answer: for -5 it is 44100.
        EXPECT_DOUBLE_EQ(fx.updateSampleRate(), c.rate);
        EXPECT_FLOAT_EQ(fx.getSampleRate(), c.rate);
        EXPECT_EQ(fx.updateBlockSize(), c.block);
    }
}

// A host's rate or block size that is not a positive number is dropped by the dispatcher.
TEST_F(AudioEffectBase, BadRatesAndBlockSizesNeverReachTheEffect)
{
    Bare fx(&scriptedHost);
    AEffect* e = fx.getAeffect();
    // NAN compares false with everything, so a test for "rate <= 0" alone would let it through,
    // and INFINITY is greater than zero.
    for (float rate : {0.0f, -48000.0f, NAN, INFINITY})
    {
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
        EXPECT_FLOAT_EQ(fx.getSampleRate(), 44100.0f) << rate;
    }
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_FLOAT_EQ(fx.getSampleRate(), 96000.0f);
    // The last size is positive but does not fit the 32 bits that getBlockSize returns.
    for (VstIntPtr size : {VstIntPtr{0}, VstIntPtr{-1}, VstIntPtr{1} << 40})
    {
        e->dispatcher(e, effSetBlockSize, 0, size, nullptr, 0.0f);
        EXPECT_EQ(fx.getBlockSize(), 1024) << size;
    }
    e->dispatcher(e, effSetBlockSize, 0, 64, nullptr, 0.0f);
    EXPECT_EQ(fx.getBlockSize(), 64);
}

TEST_F(AudioEffectBase, HostTextsAreCutToTheirSize)
{
    Bare fx(&scriptedHost);
    char text[kVstMaxVendorStrLen + 1];

    // The host writes "ignored" and answers 0. The caller's text survives only if the host was
    // given a different buffer to write into.
    std::strcpy(text, "default");
    host.textAnswer = 0;
    host.text = "ignored";
    EXPECT_FALSE(fx.getHostVendorString(text));
    EXPECT_STREQ(text, "default");

    host.textAnswer = 1;
    // With its terminator this is 101 bytes, more than the caller's array holds, so the cut has to
    // happen before the copy into text.
    host.text = std::string(100, 'h');
    EXPECT_TRUE(fx.getHostProductString(text));
    EXPECT_EQ(std::string(text), std::string(kVstMaxProductStrLen, 'h'));

    host.text = "Host";
    EXPECT_TRUE(fx.getHostVendorString(text));
    EXPECT_STREQ(text, "Host");
}

TEST_F(AudioEffectBase, NoHostMeansNoCallsAndNoCrash)
{
    // Without a callback the requests answer false, the rate stays at its default and the version
    // falls back to 1.
    Bare fx(nullptr);
    EXPECT_FALSE(fx.ioChanged());
    EXPECT_FALSE(fx.updateDisplay());
    EXPECT_DOUBLE_EQ(fx.updateSampleRate(), 44100.0);
    fx.setParameterAutomated(0, 0.5f);
    EXPECT_EQ(fx.getMasterVersion(), 1);
}

// The result points into storage, so it is valid only until storage is next assigned or destroyed.
// Room is made for at least 8 speakers, even for a count of 0 or 1.
VstSpeakerArrangement* makeHostArrangement(std::vector<unsigned char>& storage, VstInt32 channels)
{
    storage.assign(offsetof(VstSpeakerArrangement, speakers) +
                       static_cast<std::size_t>(std::max(channels, 8)) *
                           sizeof(VstSpeakerProperties),
                   0);
    auto* a = reinterpret_cast<VstSpeakerArrangement*>(storage.data());
    a->type = 7;
    a->numChannels = channels;
    VstSpeakerProperties* speakers = a->speakers;
    for (VstInt32 i = 0; i < channels; ++i)
    {
        // Each speaker carries its own index, so checking the last one shows that the copy reached
        // the end.
        speakers[i].azimuth = static_cast<float>(i);
    }
    return a;
}

// Copies grow the stored arrangement when the host's has more channels than it holds; counts
// outside 0..256 are refused and leave it as it was.
TEST(SpeakerArrangement, MatchGrowsAndRefusesBadCounts)
{
    VstSpeakerArrangement* stored = nullptr;
    ASSERT_TRUE(AudioEffectX::allocateArrangement(&stored, 2));
    EXPECT_EQ(stored->numChannels, 2);
    EXPECT_EQ(stored->type, 0);

    std::vector<unsigned char> storage;
    for (VstInt32 channels : {1, 2, 8, 24})
    {
        SCOPED_TRACE(channels);
        const VstSpeakerArrangement* from = makeHostArrangement(storage, channels);
        ASSERT_TRUE(AudioEffectX::matchArrangement(&stored, from));
        EXPECT_EQ(stored->numChannels, channels);
        EXPECT_EQ(stored->type, 7);
        const VstSpeakerProperties* speakers = stored->speakers;
        EXPECT_FLOAT_EQ(speakers[channels - 1].azimuth, static_cast<float>(channels - 1));
    }
    for (VstInt32 bad : {-1, 257, 0x7fffffff})
    {
        // Only the count is bad; the storage behind it still holds 8 speakers. The refusal
        // therefore has to come before any speaker is read.
        auto* from = makeHostArrangement(storage, 0);
        from->numChannels = bad;
        EXPECT_FALSE(AudioEffectX::matchArrangement(&stored, from));
        EXPECT_EQ(stored->numChannels, 24);
    }
    EXPECT_FALSE(AudioEffectX::matchArrangement(&stored, nullptr));
    EXPECT_TRUE(AudioEffectX::deallocateArrangement(&stored));
    EXPECT_EQ(stored, nullptr);
    // Releasing an already null pointer also succeeds, so cleanup may run twice.
    EXPECT_TRUE(AudioEffectX::deallocateArrangement(&stored));
}

} // namespace
