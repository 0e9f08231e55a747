// The fast detector, engine and process loops against the plain references run one sample at a
// time: the same output bits and the same state the editor reads, over recorded speech and song,
// pink noise and tones, at 44.1 to 192 kHz, in blocks from 1 to 4096 samples, through every
// correction mode and through setting, program and rate changes mid-run.
#include "pitch/effect/PitchDetector.h"
#include "pitch/effect/PitchEngine.h"
#include "pitch/effect/TonrakEffect.h"
#include "pitch/effect/reference/ReferencePitchDetector.h"
#include "pitch/effect/reference/ReferencePitchEngine.h"
#include "pitch/effect/tests/Material.h"
#include "pitch/effect/tests/MidiEvents.h"
#include "pitch/effect/tests/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include <xmmintrin.h>

using namespace tonrak_test;

namespace
{
// Each size runs over the whole signal, so the block edges fall at different places: after each
// sample, at 7, 14 and 21, or only every 4096 samples.
constexpr int kBlocks[] = {1, 7, 64, 512, 4096};
constexpr double kRates[] = {44100.0, 48000.0, 96000.0, 192000.0};

// Comparing bits is stricter than ==, as 0.0 and -0.0 differ here, and it still works for NaN,
// which == never finds equal to itself.
bool same(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Index of the first sample whose bits differ, or -1.
template <typename T> long firstDifference(const std::vector<T>& a, const std::vector<T>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
            return static_cast<long>(i);
    // When one vector is the beginning of the other, the first index missing from the shorter one
    // counts as the difference: lengths 5 and 8 give 5.
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

enum class Material
{
    Speech,
    Sung,
    Pink,
    Tones
};

// These strings become part of gtest parameter names, which may hold only letters, digits and
// underscores.
const char* materialName(Material m)
{
    switch (m)
    {
    case Material::Speech:
        return "speech";
    case Material::Sung:
        return "sung";
    case Material::Pink:
        return "pink";
    case Material::Tones:
        return "tones";
    }
    return "?";
}

// A glide over three semitones with harmonics, 40 ms of silence, a tone 30 cents sharp of C, a
// tone that fades below the quiet level, and a low tone (long periods).
std::vector<double> tones(double rate, double seconds)
{
    // The parts are measured in fractions of n. For 2 s at 44.1 kHz, n is 88200: a glide of 29400,
    // about 1764 of silence, 22050 of the sharp tone, 11025 of fade, and the low tone for the
    // remaining 23961 or so.
    const int n = static_cast<int>(rate * seconds);
    std::vector<double> x;
    x.reserve(static_cast<std::size_t>(n));
    double phase = 0.0;
    const int glide = n / 3;
    for (int i = 0; i < glide; ++i)
    {
        // Summed phase, so the glide has no jumps, and the harmonics stay locked to it because
        // they use multiples of the same phase.
        phase += 2.0 * std::numbers::pi * 196.0 * std::pow(2.0, 3.0 * i / glide / 12.0) / rate;
        x.push_back(0.4 * std::sin(phase) + 0.2 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
    }
    x.resize(x.size() + static_cast<std::size_t>(0.04 * rate), 0.0);
    // C is 3 semitones above A; the extra 0.3 is the 30 cents.
    const double sharpC = 440.0 * std::pow(2.0, 3.3 / 12.0);
    for (double v : harmonicTone(rate, sharpC, {0.5, 0.2}, n / 4))
        x.push_back(v);
    const int fade = n / 8;
    for (int i = 0; i < fade; ++i)
        x.push_back(0.3 * (1.0 - static_cast<double>(i) / fade) *
                    std::sin(2.0 * std::numbers::pi * 330.0 * i / rate));
    for (double v : harmonicTone(rate, 70.0, {0.3, 0.3, 0.2}, n))
        x.push_back(v);
    // The low tone was added at the full length n, so this always cuts and never pads with zeros.
    x.resize(static_cast<std::size_t>(n));
    return x;
}

// Material at a rate, made once per process.
const std::vector<double>& material(Material m, double rate, double seconds)
{
    // The map owns the signals and callers hold references into it. Elements of a std::map stay
    // where they are when others are added, so a reference remains valid while further material is
    // made; runEffect keeps two at once.
    static std::map<std::tuple<Material, double, double>, std::vector<double>> made;
    const auto key = std::make_tuple(m, rate, seconds);
    auto found = made.find(key);
    if (found != made.end())
        return found->second;
    std::vector<double> x;
    const int n = static_cast<int>(rate * seconds);
    switch (m)
    {
    case Material::Speech:
        x = speechAt(rate, seconds);
        break;
    case Material::Sung:
        x = sungAt(rate, seconds);
        break;
    case Material::Pink:
        // Noise is made by sample count alone, without regard to the rate.
        x = pinkNoise(0.5, n);
        break;
    case Material::Tones:
        x = tones(rate, seconds);
        break;
    }
    // An empty result is stored too, so missing tools or files are tried only once per key, and
    // each caller skips when it sees an empty signal.
    return made.emplace(key, std::move(x)).first->second;
}

// Flush-to-zero and denormals-are-zero, as the effect's process loops set them.
struct DenormalsOff
{
    // In the SSE control register 0x8000 flushes tiny results to zero and 0x0040 reads tiny inputs
    // as zero. Without the same mode on both sides, fading signals could differ in their last
    // bits.
    DenormalsOff() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040); }
    // Puts the thread's former mode back, so the setting ends with the scope.
    ~DenormalsOff() { _mm_setcsr(saved); }
    unsigned saved;
};

// Everything the editor and the tests read of an engine.
template <typename Fast, typename Reference>
::testing::AssertionResult sameState(const Fast& f, const Reference& r, bool withHistory)
{
    // Each check names what differs, and the first difference ends the comparison, so a failure
    // reports one cause.
    const auto fail = [](const char* what) { return ::testing::AssertionFailure() << what; };
    if (!same(f.readPosition(), r.readPosition()))
        return fail("read position");
    if (!same(f.correction(), r.correction()))
        return fail("correction");
    if (!same(f.smoothedClass(), r.smoothedClass()))
        return fail("smoothed pitch class");
    if (!same(f.detector().confirmedPeriod(), r.detector().confirmedPeriod()))
        return fail("confirmed period");
    if (!same(f.detector().newPeriod(), r.detector().newPeriod()))
        return fail("new period");
    // The counts are compared before the entries, because the loop below uses the fast engine's
    // count to index both tables.
    if (f.targetCount() != r.targetCount())
        return fail("target count");
    for (int i = 0; i < f.targetCount(); ++i)
        if (!same(f.targetBoundary(i), r.targetBoundary(i)) ||
            !same(f.targetValue(i), r.targetValue(i)))
            return fail("target table");
    for (int i = 0; i < PitchEngine::kNotes; ++i)
        if (f.heldCount(i) != r.heldCount(i) || f.noteState(i) != r.noteState(i))
            return fail("held notes");
    if (f.historyEnabled() != r.historyEnabled())
        return fail("history flag");
    // The history is compared only on request, since it walks all of its points. Its counters come
    // first: the points are addressed by age, and equal ages mean the same moment only if both
    // have written equally many.
    if (withHistory)
    {
        const PitchHistory& a = f.history();
        const PitchHistory& b = r.history();
        if (a.pointsWritten() != b.pointsWritten() || a.samplesPerPoint() != b.samplesPerPoint())
            return fail("history counters");
        for (int i = 0; i < PitchHistory::kPoints; ++i)
            if (!same(a.detectedAgo(i), b.detectedAgo(i)) ||
                !same(a.correctedAgo(i), b.correctedAgo(i)))
                return fail("history points");
    }
    return ::testing::AssertionSuccess();
}

// --- Detector ---

struct DetectorCase
{
    Material what;
    double rate;
    bool pluginSettings; // the effect's defaults (40..2000 Hz, gate -50 dB, speed 4)
};

// The rate is cut to a whole number because a decimal point is not allowed in a test name.
std::string detectorCaseName(const ::testing::TestParamInfo<DetectorCase>& info)
{
    return std::string(materialName(info.param.what)) + "_" +
           std::to_string(static_cast<int>(info.param.rate)) +
           (info.param.pluginSettings ? "_plugin" : "_defaults");
}

// gtest finds this by overload and prints the text in place of the raw bytes of the struct.
void PrintTo(const DetectorCase& c, std::ostream* os)
{
    *os << materialName(c.what) << " at " << c.rate << " Hz";
}

class DetectorMatchesReference : public ::testing::TestWithParam<DetectorCase>
{
};

TEST_P(DetectorMatchesReference, InEveryBlockSize)
{
    const DetectorCase& c = GetParam();
    const auto& x = material(c.what, c.rate, 2.0);
    if (x.empty())
        GTEST_SKIP() << "sox, fluidsynth or the sound files missing";
    // One generic lambda serves both detector types, so their settings cannot drift apart. A
    // failing ASSERT inside it leaves only the lambda, not the test.
    const auto configure = [&c](auto& d)
    {
        ASSERT_TRUE(d.setup(c.rate));
        if (c.pluginSettings)
        {
            d.setMinFrequency(40.0);
            d.setMaxFrequency(2000.0);
            d.setGate(-50.0);
            d.setSpeed(4);
        }
    };
    // This first run records the confirmed period after every sample; it is the expected output
    // for all block sizes.
    ReferencePitchDetector reference;
    configure(reference);
    std::vector<double> expected(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        reference.processSample(x[i]);
        expected[i] = reference.confirmedPeriod();
    }
    // Two detectors that never find anything would agree perfectly, so the pitched materials have
    // to yield a period. Pink noise is exempt.
    if (c.what != Material::Pink)
    {
        ASSERT_GT(*std::max_element(expected.begin(), expected.end()), 0.0) << "nothing detected";
    }
    // Spans for the AMDF: ordinary ones, and ones that read beyond the ring (clamped).
    const int spans[] = {reference.shortestSpan(), reference.longestSpan() / 3,
                         reference.longestSpan(), reference.longestSpan() + 40,
                         2 * reference.longestSpan() + 3};

    for (int block : kBlocks)
    {
        SCOPED_TRACE("block " + std::to_string(block));
        // A second reference moves along with the fast detector. The recorded run holds only
        // confirmed periods, while the new period and the AMDF have to be read at the very sample
        // where a block ends.
        ReferencePitchDetector again;
        configure(again);
        PitchDetector fast;
        configure(fast);
        std::vector<double> got(x.size());
        for (std::size_t i = 0; i < x.size(); i += static_cast<std::size_t>(block))
        {
            // The last block is shortened to what is left of the signal.
            const int n = static_cast<int>(std::min<std::size_t>(block, x.size() - i));
            fast.process(&x[i], &got[i], n);
            for (int k = 0; k < n; ++k)
                again.processSample(x[i + static_cast<std::size_t>(k)]);
            ASSERT_TRUE(same(fast.newPeriod(), again.newPeriod())) << "sample " << i;
            // The AMDF is sampled on the first block and each 97th after it, to limit the cost.
            // With 88200 samples in blocks of 64 that makes 15 checks of 1379 blocks.
            if ((i / static_cast<std::size_t>(block)) % 97 == 0)
            {
                for (int s : spans)
                    ASSERT_TRUE(same(fast.amdf(s), again.amdf(s))) << "span " << s << " at " << i;
            }
        }
        EXPECT_EQ(firstDifference(got, expected), -1);
    }
}

std::vector<DetectorCase> detectorCases()
{
    std::vector<DetectorCase> cases;
    for (Material m : {Material::Speech, Material::Sung, Material::Pink, Material::Tones})
        for (double rate : kRates)
            cases.push_back({m, rate, m == Material::Speech || rate == 48000.0});
    // Speech uses the effect's settings at all four rates, the other materials only at 48 kHz, so
    // 7 of the 16 cases have them and 9 keep the detector's own.
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Material, DetectorMatchesReference, ::testing::ValuesIn(detectorCases()),
                         detectorCaseName);

// --- Engine ---

// One change applied to both engines at a sample.
struct Step
{
    // The two engines are distinct types, so the same change is stored once for each.
    std::function<void(PitchEngine&)> fast;
    std::function<void(ReferencePitchEngine&)> reference;
};
template <typename F> Step both(F f)
{
    // f is a generic lambda, so one body converts to both function types, and the engines receive
    // the same calls in the same order.
    return {f, f};
}
struct Action
{
    // Converted to a sample with the first segment's rate, even where a later segment runs at
    // another.
    double at; // seconds into the input
    Step step;
};

struct EngineCase
{
    std::string name;
    // Input segments, each of a material at a rate; the engine is set up anew at each rate
    // after the first.
    std::vector<std::pair<Material, double>> segments;
    double seconds; // per segment
    // Applied once, after the first setup and before the first sample. It is not repeated after a
    // rate change, so what setup keeps or clears has to match in both engines.
    Step configure;
    std::vector<Action> actions;
};

// The settings of the program "Snappy C Major": C major, attack 1 ms, release 50 ms.
void snappyCMajor(auto& e)
{
    e.setMinFrequency(80.0);
    e.setMaxFrequency(800.0);
    e.setGate(-50.0);
    e.setSpeed(2);
    e.setThreshold(100.0);
    e.setAmount(1.0);
    e.setAttack(1.0);
    e.setRelease(50.0);
    // Notes count semitones up from A, so these are A, B, C, D, E, F and G.
    for (int i = 0; i < PitchEngine::kNotes; ++i)
        e.setNoteEnabled(i, i == 0 || i == 2 || i == 3 || i == 5 || i == 7 || i == 8 || i == 10);
}

class EngineMatchesReference : public ::testing::TestWithParam<EngineCase>
{
};

TEST_P(EngineMatchesReference, InEveryBlockSize)
{
    const EngineCase& c = GetParam();
    std::vector<double> x;
    std::vector<std::pair<std::size_t, double>> rateChanges; // sample, new rate
    for (const auto& [what, rate] : c.segments)
    {
        const auto& part = material(what, rate, c.seconds);
        if (part.empty())
            GTEST_SKIP() << "sox, fluidsynth or the sound files missing";
        // The first segment needs no entry, because both engines are set up at its rate before the
        // loop. The others start where the signal has grown to so far.
        if (!x.empty())
            rateChanges.emplace_back(x.size(), rate);
        x.insert(x.end(), part.begin(), part.end());
    }
    const double firstRate = c.segments.front().second;
    // Actions in samples of the first segment's rate; rate changes are actions too.
    struct At
    {
        std::size_t sample;
        Step step;
    };
    std::vector<At> actions;
    // For a first rate of 48 kHz, 1.5 s becomes sample 72000.
    for (const Action& a : c.actions)
        actions.push_back({static_cast<std::size_t>(a.at * firstRate), a.step});
    for (const auto& [sample, rate] : rateChanges)
        actions.push_back({sample, both([r = rate](auto& e) { ASSERT_TRUE(e.setup(r)); })});
    // A stable sort, so changes at the same sample keep the order in which the case lists them,
    // with a rate change after the case's own actions.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const At& a, const At& b) { return a.sample < b.sample; });

    for (int block : kBlocks)
    {
        SCOPED_TRACE("block " + std::to_string(block));
        // Both engines are new for each block size, so no state from the previous size can hide or
        // cause a difference.
        PitchEngine fast;
        ReferencePitchEngine reference;
        ASSERT_TRUE(fast.setup(firstRate));
        ASSERT_TRUE(reference.setup(firstRate));
        c.configure.fast(fast);
        c.configure.reference(reference);
        std::vector<double> got(x.size()), expected(x.size());
        std::size_t next = 0, i = 0, lastHistoryCheck = 0;
        while (i < x.size())
        {
            bool acted = false;
            // Applies everything that is due. Afterwards the next action lies strictly beyond i,
            // which keeps the length computed below at 1 or more.
            while (next < actions.size() && actions[next].sample <= i)
            {
                actions[next].step.fast(fast);
                actions[next].step.reference(reference);
                ++next;
                acted = true;
            }
            std::size_t n = std::min<std::size_t>(block, x.size() - i);
            // Blocks are cut short at an action so that it reaches both engines at exactly its
            // sample. From sample 43200, seven blocks of 4096 lead to 71872; with an action at
            // 72000 the next block has 128 samples.
            if (next < actions.size())
                n = std::min(n, actions[next].sample - i);
            fast.process(&x[i], &got[i], static_cast<int>(n));
            for (std::size_t k = i; k < i + n; ++k)
                expected[k] = reference.processSample(x[k]);
            i += n;
            // The full history is compared right after a change, at the end, and otherwise once
            // 4096 samples have passed since the last time. With a block size of 1 it would
            // otherwise be walked after each sample.
            const bool withHistory = acted || i == x.size() || i - lastHistoryCheck >= 4096;
            if (withHistory)
                lastHistoryCheck = i;
            // Checked after each block as well as at the end, so a difference in state is caught
            // near its origin, even if the output still agrees.
            ASSERT_TRUE(sameState(fast, reference, withHistory)) << "after sample " << i;
        }
        EXPECT_EQ(firstDifference(got, expected), -1);
    }
}

std::string engineCaseName(const ::testing::TestParamInfo<EngineCase>& info)
{
    return info.param.name;
}

void PrintTo(const EngineCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<EngineCase> engineCases()
{
    std::vector<EngineCase> cases;
    // C major on every material at every rate; the history on in half of them.
    int k = 0;
    for (Material m : {Material::Speech, Material::Sung, Material::Pink, Material::Tones})
        for (double rate : kRates)
        {
            // There are four rates per material, so the alternation turns the history on at 44.1
            // and 96 kHz and leaves it off at 48 and 192 kHz, for each material alike.
            const bool history = (k++ % 2) == 0;
            cases.push_back({std::string("CMajor_") + materialName(m) + "_" +
                                 std::to_string(static_cast<int>(rate)),
                             {{m, rate}},
                             2.0,
                             both(
                                 [history](auto& e)
                                 {
                                     snappyCMajor(e);
                                     e.setHistoryEnabled(history);
                                 }),
                             {}});
        }

    // The mod wheel and the bend overlap from 0.9 to 1.5 s; before and after that only one of the
    // two is away from 0, so each is tried alone and together.
    cases.push_back({"ChromaticVibratoAndBend",
                     {{Material::Speech, 48000.0}},
                     2.0,
                     both(
                         [](auto& e)
                         {
                             e.setThreshold(100.0);
                             e.setVibratoAmount(1.0);
                             e.setVibratoRate(5.5);
                             e.setBendAmount(2.0);
                             e.setHistoryEnabled(true);
                         }),
                     {{0.3, both([](auto& e) { e.setModWheel(0.8); })},
                      {0.9, both([](auto& e) { e.setBend(0.5); })},
                      {1.5, both([](auto& e) { e.setModWheel(0.0); })},
                      {1.8, both([](auto& e) { e.setBend(-1.0); })}}});

    // Only the vibrato's rate and the wheel are set here; its amount keeps the value the engine
    // starts with.
    cases.push_back({"VibratoOffWithTheWheelUp",
                     {{Material::Sung, 44100.0}},
                     2.0,
                     both(
                         [](auto& e)
                         {
                             snappyCMajor(e);
                             e.setVibratoRate(6.0);
                         }),
                     {{0.1, both([](auto& e) { e.setModWheel(1.0); })}}});

    // Note 7 is pressed twice and released once, so at 1.4 s one press is still counted and only
    // allNotesOff clears it. The last note then starts from an empty state.
    cases.push_back({"MidiNotes",
                     {{Material::Sung, 96000.0}},
                     2.0,
                     both(
                         [](auto& e)
                         {
                             e.setMidiMode(true);
                             e.setThreshold(300.0);
                             e.setAttack(20.0);
                             e.setHistoryEnabled(true);
                         }),
                     {{0.2, both([](auto& e) { e.noteOn(3); })},
                      {0.8, both([](auto& e) { e.noteOn(7); })},
                      {0.8, both([](auto& e) { e.noteOn(7); })},
                      {1.2, both([](auto& e) { e.noteOff(3); })},
                      {1.4, both([](auto& e) { e.noteOff(7); })},
                      {1.6, both([](auto& e) { e.allNotesOff(); })},
                      {1.7, both([](auto& e) { e.noteOn(10); })}}});

    cases.push_back({"SettingsChangeMidRun",
                     {{Material::Speech, 44100.0}},
                     2.0,
                     both([](auto& e) { snappyCMajor(e); }),
                     {{0.2, both([](auto& e) { e.setHistoryEnabled(true); })},
                      {0.4, both([](auto& e) { e.setThreshold(20.0); })},
                      {0.7, both(
                                [](auto& e)
                                {
                                    // Correction, smoothing and vibrato change at the same sample,
                                    // so the engines have to pick up several settings together.
                                    e.setAmount(0.5);
                                    e.setAttack(30.0);
                                    e.setVibratoAmount(0.5);
                                    e.setModWheel(1.0);
                                })},
                      {0.8, both([](auto& e) { e.setNoteEnabled(3, false); })},
                      {1.0, both([](auto& e) { e.setBypass(true); })},
                      {1.1, both(
                                [](auto& e)
                                {
                                    // These detector limits change while bypass is on, from 1.0 to
                                    // 1.3 s, so both engines must handle them alike in bypass and
                                    // when correction resumes.
                                    e.setMinFrequency(120.0);
                                    e.setMaxFrequency(400.0);
                                    e.setGate(-30.0);
                                    e.setSpeed(6);
                                })},
                      {1.3, both([](auto& e) { e.setBypass(false); })},
                      {1.4, both(
                                [](auto& e)
                                {
                                    e.setCalibration(432.0);
                                    e.setVibratoRate(3.0);
                                    e.setRelease(5.0);
                                })},
                      {1.5, both([](auto& e) { e.setHistoryEnabled(false); })},
                      {1.6, both([](auto& e) { e.setHistoryEnabled(true); })},
                      {1.7, both([](auto& e) { e.reset(); })},
                      {1.8, both([](auto& e) { e.setThreshold(600.0); })}}});

    // 48 kHz, then 96 kHz, then back down to 44.1 kHz (the rings keep their larger size).
    cases.push_back(
        {"RateChangesMidRun",
         {{Material::Speech, 48000.0}, {Material::Speech, 96000.0}, {Material::Tones, 44100.0}},
         1.5,
         both(
             [](auto& e)
             {
                 // Configured once at 48 kHz; the two later setups come as actions at samples
                 // 72000 and 216000, where the segments meet.
                 snappyCMajor(e);
                 e.setHistoryEnabled(true);
             }),
         {}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Mode, EngineMatchesReference, ::testing::ValuesIn(engineCases()),
                         engineCaseName);

// --- Effect ---

// The effect's engine mapping and MIDI handling, written out again over the reference engine,
// with the queue's dispatch: events of a list in order, each at its sample; events not played
// when the next list comes are played first.
struct ReferenceEffect
{
    ReferencePitchEngine engine;
    std::vector<VstMidiEvent> queue;
    // Index of the next event to play: entries before it are done, and those from it on are still
    // waiting.
    std::size_t read = 0;
    // Samples processed since the last list arrived. It runs on across block ends, so an event may
    // lie beyond its own block and still play on time.
    int counter = 0;

    // Reads the plain values back from the effect, so it has to follow any change of program or
    // parameter. Switches count as on from 0.5, and amounts in hundredths are divided by 100, so
    // 100 becomes 1.0.
    void map(TonrakEffect& fx)
    {
        double p[TonrakEffect::kParameters];
        for (int i = 0; i < TonrakEffect::kParameters; ++i)
            p[i] = fx.getParamPlain(i);
        engine.setMinFrequency(p[TonrakEffect::kMinFreq]);
        engine.setMaxFrequency(p[TonrakEffect::kMaxFreq]);
        engine.setGate(p[TonrakEffect::kGate]);
        // Rounded, because a plain cast would turn 3.9999 into 3.
        engine.setSpeed(static_cast<int>(std::lround(p[TonrakEffect::kSpeed])));
        engine.setThreshold(p[TonrakEffect::kThreshold]);
        engine.setAmount(p[TonrakEffect::kAmount] / 100.0);
        engine.setAttack(p[TonrakEffect::kAttack]);
        engine.setRelease(p[TonrakEffect::kRelease]);
        engine.setMidiMode(p[TonrakEffect::kMidiMode] >= 0.5);
        engine.setBendAmount(p[TonrakEffect::kBendAmount] / 100.0);
        engine.setVibratoRate(p[TonrakEffect::kVibratoSpeed]);
        engine.setVibratoAmount(p[TonrakEffect::kVibratoAmount] / 100.0);
        engine.setCalibration(p[TonrakEffect::kCalibration]);
        for (int i = 0; i < 12; ++i)
            engine.setNoteEnabled(i, p[TonrakEffect::kNote00 + i] >= 0.5);
    }
    void resetState(TonrakEffect& fx)
    {
        engine.reset();
        queue.clear();
        read = 0;
        counter = 0;
        // Mapped after the reset, so the engine leaves here with the effect's current settings.
        map(fx);
    }
    void take(const std::vector<VstMidiEvent>& list)
    {
        // Only the events not yet played are carried over. With a delta of 0 and a place ahead of
        // the new list, they play at the next sample, in their old order.
        std::vector<VstMidiEvent> kept(queue.begin() + static_cast<std::ptrdiff_t>(read),
                                       queue.end());
        for (auto& e : kept)
            e.deltaFrames = 0;
        kept.insert(kept.end(), list.begin(), list.end());
        queue = kept;
        read = 0;
        counter = 0;
    }
    void play(const VstMidiEvent& e)
    {
        // The lower four bits hold the channel and are dropped, so all channels are treated alike.
        const int status = static_cast<unsigned char>(e.midiData[0]) & 0xf0;
        // A bend joins both values to 14 bits with 8192 as the centre: 80 and 0 give 10240, hence
        // 2048 / 8192 = 0.25, and 64 and 0 give 0.
        const int d1 = e.midiData[1] & 0x7f, d2 = e.midiData[2] & 0x7f;
        // Adding 3 turns a MIDI note into semitones above A: 60 (C) gives 63 % 12 = 3, and 69 (A)
        // gives 0. A note-on with velocity 0 is a release by the MIDI convention and falls to the
        // next branch.
        if (status == 0x90 && d2 > 0)
            engine.noteOn((d1 + 3) % 12);
        else if (status == 0x80 || status == 0x90)
            engine.noteOff((d1 + 3) % 12);
        else if (status == 0xe0)
            engine.setBend(((d2 * 128 + d1) - 8192) / 8192.0);
        else if (status == 0xb0 && d1 == 1)
            engine.setModWheel(d2 / 127.0);
        else if (status == 0xb0 && (d1 == 121 || d1 == 123))
            engine.allNotesOff();
    }
    double processSample(double x)
    {
        // Strictly in list order: an event that is not due yet holds back those behind it. With
        // deltas of 41 and then 20, both play at sample 41. Negative deltas are due at once.
        while (read < queue.size() && queue[read].deltaFrames <= counter)
            play(queue[read++]);
        ++counter;
        return engine.processSample(x);
    }
};

// What the host does before a block: the block's events and other calls, by block index.
struct HostCall
{
    int block;
    // Carries out the same call on the effect and on its reference, so that the two stay in step.
    std::function<void(TonrakEffect&, ReferenceEffect&)> apply;
};

template <typename Sample> void runEffect(int blockSize, bool expectHistory)
{
    const double rate = 44100.0;
    const auto& speech = material(Material::Speech, rate, 3.0);
    const auto& sung = material(Material::Sung, 48000.0, 1.5);
    if (speech.empty() || sung.empty())
        GTEST_SKIP() << "sox, fluidsynth or the sound files missing";
    std::vector<double> x = speech;
    x.insert(x.end(), sung.begin(), sung.end());
    const std::size_t rateChange = speech.size();

    auto fx = std::make_unique<TonrakEffect>(nullptr);
    ReferenceEffect ref;
    // Setup is repeated just as the effect goes through it, first at the constructor's rate and
    // then at the host's, in case anything remains from the first.
    ASSERT_TRUE(ref.engine.setup(44100.0)); // the effect's constructor
    fx->setSampleRate(static_cast<float>(rate));
    ASSERT_TRUE(ref.engine.setup(rate));
    // The program is chosen before resetState, which copies the effect's values at that moment.
    fx->setProgram(3); // "Snappy C Major"
    fx->resume();
    ref.resetState(*fx);
    if (expectHistory)
    {
        fx->editorShown();
        ref.engine.setHistoryEnabled(true);
    }

    // Host calls at block starts, given in samples and moved to the block that holds them.
    const auto blockAt = [blockSize](std::size_t sample)
    { return static_cast<int>(sample / static_cast<std::size_t>(blockSize)); };
    // Events keep their exact sample by means of this offset, while other calls move to the start
    // of the block. Sample 44100 with blocks of 512 is block 86, offset 68, so a delta of 2
    // becomes 70.
    const auto inBlock = [blockSize](std::size_t sample)
    { return static_cast<int>(sample % static_cast<std::size_t>(blockSize)); };
    std::vector<HostCall> calls;
    // The list is taken by value, so its deltas can be shifted here, and the stored call keeps its
    // own copy for later.
    const auto events = [&](std::size_t sample, std::vector<VstMidiEvent> list)
    {
        for (auto& e : list)
            e.deltaFrames += inBlock(sample);
        calls.push_back({blockAt(sample), [list](TonrakEffect& f, ReferenceEffect& r)
                         {
                             EventList l(list);
                             f.processEvents(l.get());
                             r.take(list);
                         }});
    };
    const auto s = [rate](double seconds) { return static_cast<std::size_t>(seconds * rate); };
    events(s(0.3), {midi(0xb0, 1, 90, 0), midi(0xe0, 0, 80, 3)}); // mod wheel, bend up
    calls.push_back({blockAt(s(0.5)), [](TonrakEffect& f, ReferenceEffect& r)
                     {
                         // The host's values run from 0 to 1. Mapping afterwards lets the effect
                         // do the conversion to plain values, so the reference receives exactly
                         // what the effect holds.
                         f.setParameter(TonrakEffect::kVibratoAmount, 0.6f);
                         f.setParameter(TonrakEffect::kBendAmount, 0.5f);
                         r.map(f);
                     }});
    calls.push_back({blockAt(s(0.9)), [](TonrakEffect& f, ReferenceEffect& r)
                     {
                         f.setProgram(4); // "MIDI Fun"
                         r.map(f);
                     }});
    events(s(1.0), {midi(0x90, 60, 100, 2), midi(0x90, 64, 100, 2), midi(0x80, 60, 0, 900)});
    events(s(1.3), {midi(0x90, 67, 90, 0), midi(0xb0, 123, 0, 40), midi(0x90, 62, 90, 41),
                    midi(0x90, 65, 90, 20)}); // the last waits behind the one before
    // Odd deltas: one before the block, one far beyond it that holds back the next until the
    // following list, which plays both first.
    events(s(1.45), {midi(0x90, 69, 80, -7), midi(0x80, 69, 0, 0x7fff0000), midi(0xb0, 1, 20, 5)});
    events(s(1.5), {midi(0xe0, 0, 64, 0)});
    calls.push_back({blockAt(s(1.6)), [](TonrakEffect& f, ReferenceEffect& r)
                     {
                         f.setBypass(true);
                         // map() does not carry the bypass, so it is set on the reference engine
                         // directly.
                         r.engine.setBypass(true);
                     }});
    calls.push_back({blockAt(s(1.8)), [](TonrakEffect& f, ReferenceEffect& r)
                     {
                         f.setBypass(false);
                         r.engine.setBypass(false);
                         f.setProgram(0);
                         r.map(f);
                     }});
    calls.push_back({blockAt(s(2.2)), [](TonrakEffect& f, ReferenceEffect& r)
                     {
                         f.suspend();
                         f.resume();
                         // One reset for suspend and one for resume, both with the parameters of
                         // the effect as they are after the two calls.
                         r.resetState(f);
                         r.resetState(f);
                     }});
    // The change takes effect at the start of the block that holds the first sung sample. That is
    // sample 132300, so with blocks of 4096 it comes at 131072, 1228 samples early, for the effect
    // and the reference alike.
    calls.push_back({blockAt(rateChange), [expectHistory](TonrakEffect& f, ReferenceEffect& r)
                     {
                         f.setSampleRate(48000.0f);
                         ASSERT_TRUE(r.engine.setup(48000.0));
                         r.resetState(f);
                         // The effect was told once that its editor is shown, and the state check
                         // compares the history flag, so the reference has it set again after the
                         // new setup.
                         if (expectHistory)
                             r.engine.setHistoryEnabled(true);
                     }});
    // Calls that large blocks bring together in one block keep the order in which they were added.
    std::stable_sort(calls.begin(), calls.end(),
                     [](const HostCall& a, const HostCall& b) { return a.block < b.block; });

    std::vector<Sample> left(x.size()), right(x.size()), outLeft(x.size()), outRight(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        left[i] = static_cast<Sample>(x[i]);
        // The channels differ so that the mix can be told from either one: (x + 0.5x) * 0.5 is
        // 0.75x.
        right[i] = static_cast<Sample>(0.5 * x[i]);
    }
    std::vector<Sample> expected(x.size());
    std::size_t next = 0;
    for (std::size_t start = 0; start < x.size(); start += static_cast<std::size_t>(blockSize))
    {
        const int block = blockAt(start);
        // Calls are applied before the block is processed, to the effect and the reference
        // together.
        while (next < calls.size() && calls[next].block <= block)
            calls[next++].apply(*fx, ref);
        const auto n = static_cast<VstInt32>(
            std::min<std::size_t>(static_cast<std::size_t>(blockSize), x.size() - start));
        Sample* inputs[2] = {&left[start], &right[start]};
        Sample* outputs[2] = {&outLeft[start], &outRight[start]};
        // Only the branch that fits the sample type is compiled; the other would not accept the
        // pointers.
        if constexpr (sizeof(Sample) == sizeof(float))
            fx->processReplacing(inputs, outputs, n);
        else
            fx->processDoubleReplacing(inputs, outputs, n);
        // Declared after the effect has run, so the effect works with the modes it sets itself and
        // only the reference code relies on this guard. It ends with each pass of the loop.
        const DenormalsOff guard;
        for (std::size_t k = start; k < start + static_cast<std::size_t>(n); ++k)
            expected[k] = static_cast<Sample>(ref.processSample(
                (static_cast<double>(left[k]) + static_cast<double>(right[k])) * 0.5));
        ASSERT_TRUE(sameState(fx->engine(), ref.engine, true)) << "after sample " << start + n;
    }
    // Both outputs are held against the same mono result, since the effect mixes its inputs and
    // writes the corrected signal to each side.
    EXPECT_EQ(firstDifference(outLeft, expected), -1);
    EXPECT_EQ(firstDifference(outRight, expected), -1);
}

class EffectMatchesReference : public ::testing::TestWithParam<int>
{
};

TEST_P(EffectMatchesReference, FloatWithTheEditorShown)
{
    // Blocks of float run with the history on and blocks of double with it off, so each sample
    // type and each history state is covered once per block size.
    runEffect<float>(GetParam(), true);
}

TEST_P(EffectMatchesReference, Double)
{
    runEffect<double>(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Block, EffectMatchesReference, ::testing::ValuesIn(kBlocks));
} // namespace
