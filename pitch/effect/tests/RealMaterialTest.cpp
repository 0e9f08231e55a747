// Pitch detector on recorded material (Debian's speech samples and soundfont instruments
// rendered by fluidsynth), compared frame by frame with aubio's pitch tracker.
#include "pitch/effect/PitchDetector.h"
#include "pitch/effect/tests/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tonrak_test;

namespace
{
// aubio's yinfft track: (time in samples, frequency or 0), one line per hop.
std::vector<std::pair<double, double>> aubioTrack(const std::string& path, int hop)
{
    // Time stamps are requested in samples because compare() uses them as indices into the sound.
    // The path is quoted for the shell, and messages on stderr are dropped so that only number
    // pairs arrive.
    const std::string command = "aubiopitch -i " + quoted(path) + " -p yinfft -u freq -H " +
                                std::to_string(hop) + " -s -45 -T samples 2>/dev/null";
    std::vector<std::pair<double, double>> track;
    // When the command cannot be started the track stays empty, which shows up later as an
    // agreement of 0 frames.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return track;
    double t, f;
    // Reading stops at the first text that is not a pair of numbers.
    while (std::fscanf(pipe, "%lf %lf", &t, &f) == 2)
        track.emplace_back(t, f);
    pclose(pipe);
    return track;
}

// Without common frames the figures stay at 0, and a median of 0 would look like perfect
// agreement, so the tests check the frame count as well.
struct Agreement
{
    int frames = 0; // frames where both trackers report a pitch
    double medianCents = 0.0;
    double within50 = 0.0; // fraction of those frames within 50 cents
    double octaves = 0.0;  // fraction within 50 cents of one octave off
};

// Compares the detector's confirmed pitch at each aubio frame's time stamp (aubio's stamps
// already lag the frame's analysis) with aubio's pitch of that frame.
Agreement compare(const Sound& sound, const std::vector<std::pair<double, double>>& track,
                  double lowest, double highest)
{
    PitchDetector detector;
    EXPECT_TRUE(detector.setup(sound.rate));
    detector.setMinFrequency(lowest);
    detector.setMaxFrequency(highest);
    detector.setSpeed(2);
    // One period per sample, so that any time stamp of the track can be looked up directly after
    // the run.
    std::vector<double> periods(sound.samples.size());
    for (std::size_t i = 0; i < sound.samples.size(); ++i)
    {
        detector.processSample(sound.samples[i]);
        periods[i] = detector.confirmedPeriod();
    }
    std::vector<double> differences;
    for (const auto& [t, f] : track)
    {
        const auto at = static_cast<std::size_t>(t);
        // aubio reports 0 for an unpitched frame, which is below the lowest frequency and drops
        // out here. The period check skips frames where our detector has nothing and keeps the
        // division below valid.
        if (f < lowest || f > highest || at >= periods.size() || periods[at] <= 0.0)
            continue;
        // The period is in samples, so rate / period is the frequency: 44100 / 100 = 441 Hz
        // against 440 Hz is about 3.9 cents. The sign is dropped, so sharp and flat errors count
        // alike.
        differences.push_back(std::fabs(1200.0 * std::log2(sound.rate / periods[at] / f)));
    }
    Agreement a;
    a.frames = static_cast<int>(differences.size());
    if (differences.empty())
        return a;
    std::sort(differences.begin(), differences.end());
    // The upper of the two middle values when the count is even: index 2 of 4.
    a.medianCents = differences[differences.size() / 2];
    a.within50 = static_cast<double>(std::count_if(differences.begin(), differences.end(),
                                                   [](double d) { return d < 50.0; })) /
                 static_cast<double>(differences.size());
    // Counts differences between 1150 and 1250 cents, an octave up or down. This range does not
    // overlap the one below 50 cents, so the two fractions can be added.
    a.octaves =
        static_cast<double>(std::count_if(differences.begin(), differences.end(),
                                          [](double d) { return std::fabs(d - 1200.0) < 50.0; })) /
        static_cast<double>(differences.size());
    return a;
}

} // namespace

TEST(RealMaterialTest, SpeechAgreesWithAubio)
{
    if (!haveTool("aubiopitch") || !fs::exists(kSpeechFolder))
        GTEST_SKIP() << "aubio-tools or alsa-utils' sounds missing";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kSpeechFolder))
    {
        const std::string path = entry.path().string();
        // Recordings with "Noise" in their path are left out, as they offer no pitch to compare.
        if (entry.path().extension() != ".wav" || path.find("Noise") != std::string::npos)
            continue;
        Sound sound;
        ASSERT_TRUE(readSound(path, sound)) << path;
        // A hop of 10 ms at the file's own rate, 480 samples at 48 kHz.
        const int hop = static_cast<int>(sound.rate / 100);
        const Agreement a = compare(sound, aubioTrack(path, hop), 60.0, 600.0);
        std::printf(
            "speech %-20s voiced frames %4d, median %5.1f cents, within 50 cents %5.1f %%\n",
            entry.path().filename().c_str(), a.frames, a.medianCents, 100.0 * a.within50);
        EXPECT_GT(a.frames, 20) << path;
        EXPECT_LT(a.medianCents, 25.0) << path;
        EXPECT_GT(a.within50, 0.75) << path;
        ++files;
    }
    // An empty folder would otherwise pass without comparing anything.
    EXPECT_GE(files, 8);
}

TEST(RealMaterialTest, SoundfontInstrumentsAgreeWithAubio)
{
    if (!haveTool("aubiopitch") || !haveTool("fluidsynth") || !fs::exists(kSoundFont))
        GTEST_SKIP() << "aubio-tools, fluidsynth or fluid-soundfont-gm missing";
    struct Instrument
    {
        const char* name;
        // General MIDI program counted from 0, so the violin is 40; the notes are MIDI numbers
        // with 69 as A 440.
        int program;
        std::vector<int> notes;
    };
    const Instrument instruments[] = {
        {"violin", 40, {55, 62, 69, 76}},   {"cello", 42, {43, 50, 57}},
        {"clarinet", 71, {50, 57, 64, 69}}, {"flute", 73, {72, 79, 84}},
        {"trumpet", 56, {58, 65, 70}},      {"choir aahs", 52, {57, 64}},
    };
    const fs::path dir = workFolder("tonrak_material");
    for (const auto& instrument : instruments)
    {
        // Each instrument overwrites the same file, so it has to be rendered, read and tracked
        // before the next one.
        const std::string wav = (dir / "notes.wav").string();
        ASSERT_TRUE(renderNotes(wav, instrument.program, instrument.notes)) << instrument.name;
        Sound sound;
        ASSERT_TRUE(readSound(wav, sound));
        // The limits leave room for octave errors on these notes: the lowest, 43, is 98 Hz and
        // halves to 49, and the highest, 84, is 1047 Hz and doubles to 2093. Such frames stay in
        // the comparison and are counted in octaves.
        const Agreement a = compare(sound, aubioTrack(wav, 441), 40.0, 2200.0);
        std::printf("%-10s voiced frames %4d, median %5.1f cents, within 50 cents %5.1f %%, an "
                    "octave off %4.1f %%\n",
                    instrument.name, a.frames, a.medianCents, 100.0 * a.within50,
                    100.0 * a.octaves);
        EXPECT_GT(a.frames, 100) << instrument.name;
        EXPECT_LT(a.medianCents, 10.0) << instrument.name;
        // Period doubling is the detector's typical error (the flute's G5 is followed an
        // octave low); everything else agrees.
        EXPECT_GT(a.within50, 0.6) << instrument.name;
        // Nearly every frame has to be right or exactly an octave off: 0.62 within 50 cents and
        // 0.35 an octave off pass together, while errors of a third or a fifth have only 5 % to
        // hide in.
        EXPECT_GT(a.within50 + a.octaves, 0.95) << instrument.name;
    }
    fs::remove_all(dir);
}
