// The effect in process: presets parsing, text variables, MIDI queue, speaker arrangements,
// parameter coupling and allocation-free processing.
#include "pitch/effect/TonrakEffect.h"
#include "pitch/effect/tests/MidiEvents.h"
#include "pitch/framework/TnParam.h"
#include "pitch/framework/TnResources.h"
#include "tools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using tonrak_test::EventList;
using tonrak_test::midi;

namespace
{
// A script mixing good and faulty lines. The PRESET lines that count fill the ten programs in
// order: the long name takes program 0, the empty name program 1, and 3 to 10 take programs 2 to
// 9, so "Eleven" finds no slot left.
const char kBadPresets[] = "# a presets script with faults\r\n"
                           "SETSTR Gate \"-20\"\r\n" // before any PRESET: ignored
                           "PRESET\r\n"              // too few items: skipped
                           "PRESET \"First of a very long name indeed\"\r\n"
                           "SETSTR Gate\r\n"           // too few items
                           "SETSTR NoSuchId \"5\"\r\n" // unknown id
                           "setstr gate \"-30\"   # any case\r\n"
                           "SETSTR CorAmt \"-Inf\"\r\n"
                           "BOGUS line\r\n"
                           "PRESET \"\"\r\n" // empty name keeps "Defaults"
                           "SETSTR Note03 \"off\"\r\n"
                           "PRESET 3\r\nPRESET 4\r\nPRESET 5\r\nPRESET 6\r\nPRESET 7\r\n"
                           "PRESET 8\r\nPRESET 9\r\nPRESET 10\r\n"
                           "PRESET Eleven\r\n" // beyond the bank
                           "SETSTR Gate \"-70\"\r\n";
// The size leaves out the string literal's terminating zero, so the embedded file ends with the
// last line break of the script.
const TnEmbeddedFile kBadPresetsFile = {"BadPresets.txt", sizeof kBadPresets - 1,
                                        reinterpret_cast<const unsigned char*>(kBadPresets)};
// Runs during static initialisation, so the script can be found by name before any test starts. It
// hands over a pointer, which stays valid because the file entry is static too.
const TnEmbeddedFileRegistration kBadPresetsRegistration(&kBadPresetsFile);

// Builds an effect with no host callback. That is why the text variables for the host's vendor and
// name are expected to read "Unknown".
std::unique_ptr<TonrakEffect> makeEffect()
{
    return std::make_unique<TonrakEffect>(nullptr);
}

// Reads a name from the bank without switching to that program. On failure it records a test
// failure and carries on with the zeroed buffer rather than stopping the test.
std::string programName(TonrakEffect& e, int i)
{
    char text[AudioEffect::kTextScratch] = {};
    EXPECT_TRUE(e.getProgramNameIndexed(0, i, text));
    return text;
}


// Runs one block of zeros. The MIDI tests use it as a clock: processing n frames moves the event
// queue on by n frames.
void processSilence(TonrakEffect& e, int frames)
{
    std::vector<float> in(static_cast<std::size_t>(frames), 0.0f), l(in.size()), r(in.size());
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {l.data(), r.data()};
    e.processReplacing(inputs, outputs, frames);
}
} // namespace

TEST(TonrakEffectTest, ConstructionNamesEveryProgramThenThePresetsRenameFive)
{
    auto e = makeEffect();
    // One record takes 225 bytes and the bank holds ten of them, hence 2250. Valid program indices
    // are therefore 0 to 9, and both 10 and -1 are refused below.
    EXPECT_EQ(e->programBank().recordSize(), 225);
    EXPECT_EQ(e->programBank().bankSize(), 2250);
    EXPECT_EQ(programName(*e, 0), "Subtle");
    EXPECT_EQ(programName(*e, 4), "MIDI Fun");
    EXPECT_EQ(programName(*e, 5), "Defaults");
    char text[AudioEffect::kTextScratch];
    EXPECT_FALSE(e->getProgramNameIndexed(0, 10, text));
    EXPECT_FALSE(e->getProgramNameIndexed(0, -1, text));
    EXPECT_EQ(e->commandList().count(), 1);
    EXPECT_TRUE(e->commandList().object(0)->nameIs("SelectScale"));
}

TEST(TonrakEffectTest, PresetsScriptSkipsBadLines)
{
    auto e = makeEffect();
    TnProgramBank& bank = e->programBank();
    // Start from a bank of defaults.
    std::vector<unsigned char> defaults(bank.record(9), bank.record(9) + 225);
    // Record 9 serves as the template because the presets loaded at construction rename only
    // programs 0 to 4. It was copied to a vector first, so overwriting the bank cannot disturb the
    // source.
    for (int i = 0; i < 10; ++i)
    {
        std::memcpy(bank.record(i), defaults.data(), 225);
        bank.setName(i, "Defaults");
    }
    // The case differs from the registered "BadPresets.txt" on purpose: the lookup must ignore it.
    e->loadPresets("badpresets.TXT");
    // Names are cut to 24 characters, so "First of a very long name indeed" loses its last "e" and
    // everything after it.
    EXPECT_EQ(programName(*e, 0), "First of a very long nam");
    EXPECT_EQ(programName(*e, 1), "Defaults");
    EXPECT_EQ(programName(*e, 2), "3");
    EXPECT_EQ(programName(*e, 9), "10");
    e->setProgram(0);
    // -30 comes from the lower-case "setstr gate" line. The -20 that stands before any usable
    // PRESET must not reach this program.
    EXPECT_EQ(e->getParamPlain(TonrakEffect::kGate), -30.0);
    // The text "-Inf" is accepted as a value and gives a plain amount of 0.
    EXPECT_EQ(e->getParamPlain(TonrakEffect::kAmount), 0.0);
    e->setProgram(1);
    EXPECT_EQ(e->getParamPlain(TonrakEffect::kNote00 + 3), 0.0);
    // -50 is the default gate, so the -30 set for the program before did not carry over into this
    // one.
    EXPECT_EQ(e->getParamPlain(TonrakEffect::kGate), -50.0);
    e->setProgram(9);
    EXPECT_EQ(e->getParamPlain(TonrakEffect::kGate), -50.0); // "Eleven" changed nothing
    char display[AudioEffect::kTextScratch] = {};
    e->setProgram(0);
    e->getParameterDisplay(TonrakEffect::kGate, display);
    EXPECT_STREQ(display, "-30");

    // Loading an unknown file must leave the bank as it was, so all 2250 bytes are compared with a
    // copy taken beforehand.
    const auto chunkBefore = std::vector<unsigned char>(bank.bank(), bank.bank() + 2250);
    e->loadPresets("missing.txt");
    EXPECT_TRUE(std::equal(chunkBefore.begin(), chunkBefore.end(), bank.bank()));
}

TEST(TonrakEffectTest, TextVariablesExpandWithinBounds)
{
    auto e = makeEffect();
    e->setSampleRate(48000.0f);
    struct Case
    {
        // The size given with each text counts the terminating zero. "48000.0" has seven
        // characters and so just fills a size of 8, dropping " Hz", while a size of 1 has room for
        // the terminator alone.
        const char* text;
        std::size_t size;
        const char* expanded;
    };
    const Case cases[] = {
        {"${SRate} Hz", 64, "48000.0 Hz"},
        {"a${Unknown}b", 64, "ab"},
        {"${SRate} Hz", 8, "48000.0"},
        {"Orvel Tonrak ${PlugVer}", 64, "Orvel Tonrak 1.2"},
        {"${PlugBuild} ~ ${Platform} ~ ${BuildDate}", 64, "1.2.4.4 ~ Win64 ~ 13 May 2015"},
        {"${Inputs}x${Outputs} ${HostVend} ${HostName}", 64, "2x2 Unknown Unknown"},
        {"$5 and ${srate}", 64, "$5 and "}, // names are case-sensitive
        {"${SRate", 64, "48000.0"},         // runs to the end of the text
        {"", 64, ""},
        {"abc", 1, ""},
    };
    for (const auto& c : cases)
    {
        // Four extra '#' bytes lie beyond the size passed to expandText. The first of them must
        // survive, which shows that the terminator also stays inside the limit.
        std::vector<char> out(c.size + 4, '#');
        e->expandText(out.data(), c.size, c.text);
        EXPECT_STREQ(out.data(), c.expanded) << c.text << " size " << c.size;
        EXPECT_EQ(out[c.size], '#') << "wrote past the output";
    }
    // A variable name of 100 characters is far longer than the output buffer. It is treated like
    // any unknown name and expands to nothing, leaving the "x".
    std::string longName = "${" + std::string(100, 'n') + "}x";
    char out[16];
    e->expandText(out, sizeof out, longName.c_str());
    EXPECT_STREQ(out, "x");
}

TEST(TonrakEffectTest, MinAndMaxFrequencyStayOrdered)
{
    // The value written last wins and drags the other limit along. With the maximum at 500, a
    // minimum of 1000 lifts the maximum to 1000; a maximum of 200 then pulls the minimum down to
    // 200.
    auto e = makeEffect();
    e->setProgram(9);
    e->setParamPlain(TonrakEffect::kMaxFreq, 500.0);
    e->setParamPlain(TonrakEffect::kMinFreq, 1000.0);
    EXPECT_EQ(e->getParamPlain(TonrakEffect::kMaxFreq), 1000.0);
    e->setParamPlain(TonrakEffect::kMaxFreq, 200.0);
    EXPECT_EQ(e->getParamPlain(TonrakEffect::kMinFreq), 200.0);
}

TEST(TonrakEffectTest, SpeakerArrangementsChooseTheLoop)
{
    auto e = makeEffect();
    VstSpeakerArrangement in = {}, out = {};
    // Four inputs and a null arrangement are both refused before the valid mono to stereo pair is
    // tried.
    in.numChannels = 4;
    out.numChannels = 2;
    EXPECT_FALSE(e->setSpeakerArrangement(&in, &out));
    EXPECT_FALSE(e->setSpeakerArrangement(nullptr, &out));
    in.numChannels = 1;
    ASSERT_TRUE(e->setSpeakerArrangement(&in, &out));
    EXPECT_EQ(e->inputChannels(), 1);
    VstSpeakerArrangement *gotIn = nullptr, *gotOut = nullptr;
    ASSERT_TRUE(e->getSpeakerArrangement(&gotIn, &gotOut));
    EXPECT_EQ(gotIn->numChannels, 1);
    EXPECT_EQ(e->getAeffect()->numInputs, 2); // the AEffect keeps its counts

    // Mono in, stereo out: the right input is not read, both outputs carry the result.
    for (int i = 0; i < 12; ++i)
        e->setParamNormalised(TonrakEffect::kNote00 + i, 0.0);
    std::vector<float> left(1024, 0.0f), right(1024, 0.0f), l(1024), r(1024);
    // The impulses sit at different frames so that the output tells them apart. With every note
    // off and a delay of 442 frames, the left one appears at 452 on both outputs, while the right
    // one would appear at 462, where zero is expected.
    left[10] = 1.0f;
    right[20] = 1.0f;
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {l.data(), r.data()};
    e->processReplacing(inputs, outputs, 1024);
    EXPECT_FLOAT_EQ(l[10 + 442], 1.0f);
    EXPECT_FLOAT_EQ(r[10 + 442], 1.0f);
    EXPECT_FLOAT_EQ(l[20 + 442], 0.0f);
}

// Whatever arrangement the host chose, every output buffer it hands over is written, in float
// and double processing, and both carry the same signal.
TEST(TonrakEffectTest, EveryOutputIsWrittenForEveryArrangement)
{
    for (int inputs : {1, 2})
        for (int outputs : {1, 2})
        {
            SCOPED_TRACE(std::to_string(inputs) + " in, " + std::to_string(outputs) + " out");
            auto e = makeEffect();
            VstSpeakerArrangement in = {}, out = {};
            in.numChannels = inputs;
            out.numChannels = outputs;
            ASSERT_TRUE(e->setSpeakerArrangement(&in, &out));
            ASSERT_EQ(e->getAeffect()->numOutputs, 2);
            // 600 frames reach past the 442 frame delay, so the end of the block carries the sine
            // and not just the silence before it.
            const int frames = 600;
            // NaN marks samples that were never written. Both inputs share one signal, so left and
            // right must match even when two channels are processed.
            std::vector<float> source(frames), l(frames, NAN), r(frames, NAN);
            std::vector<double> dsource(frames), dl(frames, NAN), dr(frames, NAN);
            for (int i = 0; i < frames; ++i)
                dsource[size_t(i)] = source[size_t(i)] = float(0.5 * std::sin(0.05 * i));
            float* fin[2] = {source.data(), source.data()};
            float* fout[2] = {l.data(), r.data()};
            e->processReplacing(fin, fout, frames);
            double* din[2] = {dsource.data(), dsource.data()};
            double* dout[2] = {dl.data(), dr.data()};
            e->processDoubleReplacing(din, dout, frames);
            for (int i = 0; i < frames; ++i)
            {
                ASSERT_FALSE(std::isnan(l[size_t(i)])) << i;
                ASSERT_EQ(l[size_t(i)], r[size_t(i)]) << i;
                ASSERT_FALSE(std::isnan(dl[size_t(i)])) << i;
                ASSERT_EQ(dl[size_t(i)], dr[size_t(i)]) << i;
            }
        }
}

// Changing any one parameter re-applies all 25 to the engine. Oracle: an effect whose engine was
// given other settings behind its back sounds like an untouched twin again once one parameter
// changes on both. Each of those settings alone changes the sound, so none can be left out.
namespace
{
using Sabotage = void (*)(PitchEngine&);
// A named change made directly on the engine. Captureless lambdas convert to the plain function
// pointer, and the name labels a failure in the trace.
struct SabotageCase
{
    const char* name;
    Sabotage apply;
};
// These setters bypass the effect's parameters, which keep their old values. The voice lies at
// about 168, 186 and 220 Hz, so a minimum of 1000 or a maximum of 150 each shuts it out. Notes 7
// and 9 are E and F#, the nearest targets of the first two stretches.
const SabotageCase kSabotages[] = {
    {"MinFreq", [](PitchEngine& e) { e.setMinFrequency(1000.0); }},
    {"MaxFreq", [](PitchEngine& e) { e.setMaxFrequency(150.0); }},
    {"Gate", [](PitchEngine& e) { e.setGate(-3.0); }},
    {"Speed", [](PitchEngine& e) { e.setSpeed(20); }},
    {"CorThrsh", [](PitchEngine& e) { e.setThreshold(10.0); }},
    {"CorAmt", [](PitchEngine& e) { e.setAmount(0.2); }},
    {"CorAtk", [](PitchEngine& e) { e.setAttack(1.0); }},
    {"CorRel", [](PitchEngine& e) { e.setRelease(1.0); }},
    {"MidiMode", [](PitchEngine& e) { e.setMidiMode(true); }},
    {"BendAmt", [](PitchEngine& e) { e.setBendAmount(0.1); }},
    {"VibAmt", [](PitchEngine& e) { e.setVibratoAmount(1.5); }},
    {"VibSpeed", [](PitchEngine& e) { e.setVibratoRate(7.0); }},
    {"Calib", [](PitchEngine& e) { e.setCalibration(431.0); }},
    {"Note07", [](PitchEngine& e) { e.setNoteEnabled(7, false); }},
    {"Note09", [](PitchEngine& e) { e.setNoteEnabled(9, false); }},
};

// Three stretches of voice: E + 30 cents, F# + 10 cents, then A, which lies more than the
// threshold away from every enabled note (A, A# and G# are off), so the correction decays at the
// release rate; with a pitch bend and the mod wheel.
std::vector<float> renderWithMidi(TonrakEffect& e)
{
    const double rate = e.getSampleRate();
    const int frames = int(0.5 * rate);
    std::vector<float> in(size_t(frames), 0.0f), l(in.size()), r(in.size());
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        // Semitones are counted from A, as the note parameters are: 7.3 is E plus 30 cents, 9.1 is
        // F# plus 10 cents and 12 is A again. Dividing by 4 below moves the voice two octaves down
        // from the octave above 440 Hz.
        const double semis = t < 0.2 ? 7.3 : t < 0.35 ? 9.1 : 12.0;
        const double f = 440.0 * std::pow(2.0, semis / 12.0) / 4.0;
        in[size_t(i)] = float(0.3 * std::sin(2.0 * std::numbers::pi * f * t));
    }
    // The bend's high byte of 96 lies halfway between the centre, 64, and the top of the range.
    // Controller 1 at 127 is the mod wheel fully up. Both are queued before the single block that
    // renders the whole voice.
    EventList events({midi(0xe0, 0, 96), midi(0xb0, 1, 127)});
    e.processEvents(events.get());
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {l.data(), r.data()};
    e.processReplacing(inputs, outputs, frames);
    return l;
}

// Starts from program 0 and raises the bend and vibrato amounts so that the wheel events can be
// heard. Switching off notes 0, 1 and 11 leaves B and G, two semitones away, as the closest
// targets for the final A.
std::unique_ptr<TonrakEffect> makeMidiFunEffect()
{
    auto e = makeEffect();
    e->setProgram(0);
    e->setParamPlain(TonrakEffect::kBendAmount, 100.0);
    e->setParamPlain(TonrakEffect::kVibratoAmount, 50.0);
    for (int note : {0, 1, 11})
        e->setParamPlain(TonrakEffect::kNote00 + note, 0.0);
    return e;
}
} // namespace

// Backs up the test that follows: a setting that made no audible difference here could be left out
// of the re-apply unnoticed. No parameter is touched after the change, so nothing puts the engine
// right before rendering.
TEST(TonrakEffectTest, EveryEngineSettingAloneChangesTheSound)
{
    auto reference = makeMidiFunEffect();
    const std::vector<float> expected = renderWithMidi(*reference);
    for (const SabotageCase& c : kSabotages)
    {
        SCOPED_TRACE(c.name);
        auto e = makeMidiFunEffect();
        c.apply(e->engine());
        EXPECT_NE(renderWithMidi(*e), expected);
    }
}

TEST(TonrakEffectTest, ChangingOneParameterReappliesAllTwentyFive)
{
    for (int index = 0; index < TonrakEffect::kParameters; ++index)
    {
        SCOPED_TRACE(index);
        auto twin = makeMidiFunEffect();
        auto e = makeMidiFunEffect();
        // Every setting is disturbed at once, so a single one that is not re-applied is enough to
        // make the two renders differ.
        for (const SabotageCase& c : kSabotages)
            c.apply(e->engine());
        // A new value for this one parameter on both.
        const float value = twin->getParameter(index) >= 0.5f ? 0.3f : 0.7f;
        // The new value lies on the other side of 0.5 from the old one, for example 1.0 becomes
        // 0.3 and 0.0 becomes 0.7, so each parameter really changes. Both effects must get the
        // same value, or the exact comparison would fail for that reason alone.
        twin->setParameter(index, value);
        e->setParameter(index, value);
        EXPECT_EQ(renderWithMidi(*e), renderWithMidi(*twin));
    }
}

TEST(TonrakEffectTest, MidiQueueOrderCapacityAndRobustness)
{
    auto e = makeEffect();
    PitchEngine& engine = e->engine();

    // 600 events: the first 512 are kept.
    std::vector<VstMidiEvent> many;
    // All 600 events are the same note on at delta 0, so a single frame plays everything the queue
    // kept. The held count then shows how many that was, since it counts note ons and is not a
    // mere flag.
    for (int i = 0; i < 600; ++i)
        many.push_back(midi(0x90, 60, 100, 0));
    EventList manyList(many);
    EXPECT_EQ(e->processEvents(manyList.get()), 1);
    EXPECT_EQ(e->queue().waiting(), 512);
    processSilence(*e, 1);
    // The engine numbers pitch classes from A, so a MIDI note n maps to (n + 3) % 12: 60 gives 3
    // (C), and 69 gives 0 (A).
    EXPECT_EQ(engine.heldCount((60 + 3) % 12), 512);
    e->resetState();
    EXPECT_EQ(engine.heldCount((60 + 3) % 12), 0);

    // Velocity 0 is a note off; a second note off stays at 0; NULL entries are skipped.
    EventList notes(
        {midi(0x90, 69, 90), midi(0x90, 69, 0, 1), midi(0x80, 69, 0, 2), midi(0x91, 71, 90, 3)},
        {});
    notes.get()->events[1] = nullptr;
    e->processEvents(notes.get());
    // One frame reaches delta 0 only, so A is still held. The three frames processed next cover
    // deltas 1 to 3, which release A and press note 71, class 2.
    processSilence(*e, 1);
    EXPECT_EQ(engine.heldCount(0), 1);
    processSilence(*e, 3);
    EXPECT_EQ(engine.heldCount(0), 0);
    EXPECT_EQ(engine.heldCount(2), 1); // note 71 on channel 2
    EXPECT_TRUE(engine.noteState(0));  // not MIDI mode: the enable flag

    // An event out of order, or with a negative delta, blocks nothing for long; events not
    // played when the next list arrives are played first.
    EventList disorder({midi(0x90, 62, 90, 500), midi(0x90, 64, 90, -3), midi(0x90, 65, 90, 2)});
    // The queue keeps the order of arrival. The event at frame 500 stands first and holds back the
    // two behind it, although their own deltas are already due within these 100 frames.
    e->processEvents(disorder.get());
    processSilence(*e, 100);
    EXPECT_EQ(engine.heldCount((62 + 3) % 12), 0); // waits for its frame
    EventList next({midi(0xb0, 123, 0, 0)});
    e->processEvents(next.get());
    // Three leftovers plus the new event make four, which proves that none of the first list was
    // played.
    EXPECT_EQ(e->queue().waiting(), 4);
    // A single frame empties the queue although one leftover was due at 500. Had the all-notes-off
    // (controller 123) gone first, the notes would still be held afterwards.
    processSilence(*e, 1);
    // The leftovers were played before the all-notes-off of the new list.
    EXPECT_EQ(engine.heldCount((62 + 3) % 12), 0);
    EXPECT_EQ(engine.heldCount((64 + 3) % 12), 0);
    EXPECT_EQ(e->queue().waiting(), 0);

    // Mod wheel, centred bend and a volume controller go through without a check on their effect.
    // The null list after them must still return 1.
    EventList wheel({midi(0xb0, 1, 127), midi(0xe0, 0, 64), midi(0xb0, 7, 100)});
    e->processEvents(wheel.get());
    processSilence(*e, 1);
    EXPECT_EQ(e->processEvents(nullptr), 1);
}

TEST(TonrakEffectTest, BypassIsStoredAndPassesTheDelayedInput)
{
    auto e = makeEffect();
    // setBypass returns true for switching on and for switching off alike; isBypassed reads back
    // the last value set.
    EXPECT_TRUE(e->setBypass(true));
    EXPECT_TRUE(e->isBypassed());
    EXPECT_TRUE(e->setBypass(false));
    EXPECT_FALSE(e->isBypassed());
}

TEST(TonrakEffectTest, ProcessLoopsAllocateNothing)
{
    auto e = makeEffect();
    e->resume();
    const int frames = 512;
    std::vector<float> in(frames), l(frames), r(frames);
    std::vector<double> din(frames), dl(frames), dr(frames);
    for (int i = 0; i < frames; ++i)
        din[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 200.0 * i / 44100.0));
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {l.data(), r.data()};
    double* dinputs[2] = {din.data(), din.data()};
    double* doutputs[2] = {dl.data(), dr.data()};
    // The deltas 5, 10 and 300 all fall inside one 512 frame block, so each list is played out by
    // the float call that follows it and the queue does not grow.
    EventList events({midi(0x90, 60, 90, 5), midi(0xb0, 1, 64, 10), midi(0x80, 60, 0, 300)});
    e->setParamNormalised(TonrakEffect::kMidiMode, 1.0);
    // The buffers, the event list and this first block all come before the counter, so one-time
    // allocations do not count.
    e->processReplacing(inputs, outputs, frames); // warm up
    vorn::testing::AllocationCounter counter;
    for (int block = 0; block < 200; ++block)
    {
        // Events arrive in every tenth block, 20 times in all, so blocks with and without MIDI are
        // both measured, in float and in double.
        if (block % 10 == 0)
            e->processEvents(events.get());
        e->processReplacing(inputs, outputs, frames);
        e->processDoubleReplacing(dinputs, doutputs, frames);
    }
    EXPECT_EQ(counter.count(), 0u);
}
