// Pitch detector on recorded material (Debian's speech samples and soundfont instruments
// rendered by fluidsynth), compared frame by frame with aubio's pitch tracker.
#include "pitch/effect/PitchDetector.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* kSpeech = "/usr/share/sounds/alsa";

bool haveTool(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string quoted(const std::string& path)
{
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Sound
{
    double rate = 0.0;
    std::vector<double> samples; // first channel
};

bool readSound(const std::string& path, Sound& sound)
{
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return false;
    std::vector<double> all(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, all.data(), info.frames);
    sf_close(file);
    sound.rate = info.samplerate;
    sound.samples.resize(static_cast<std::size_t>(info.frames));
    for (sf_count_t i = 0; i < info.frames; ++i)
        sound.samples[static_cast<std::size_t>(i)] =
            all[static_cast<std::size_t>(i * info.channels)];
    return true;
}

// aubio's yinfft track: (time in samples, frequency or 0), one line per hop.
std::vector<std::pair<double, double>> aubioTrack(const std::string& path, int hop)
{
    const std::string command = "aubiopitch -i " + quoted(path) + " -p yinfft -u freq -H " +
                                std::to_string(hop) + " -s -45 -T samples 2>/dev/null";
    std::vector<std::pair<double, double>> track;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return track;
    double t, f;
    while (std::fscanf(pipe, "%lf %lf", &t, &f) == 2)
        track.emplace_back(t, f);
    pclose(pipe);
    return track;
}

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
        if (f < lowest || f > highest || at >= periods.size() || periods[at] <= 0.0)
            continue;
        differences.push_back(std::fabs(1200.0 * std::log2(sound.rate / periods[at] / f)));
    }
    Agreement a;
    a.frames = static_cast<int>(differences.size());
    if (differences.empty())
        return a;
    std::sort(differences.begin(), differences.end());
    a.medianCents = differences[differences.size() / 2];
    a.within50 = static_cast<double>(std::count_if(differences.begin(), differences.end(),
                                                   [](double d) { return d < 50.0; })) /
                 static_cast<double>(differences.size());
    a.octaves =
        static_cast<double>(std::count_if(differences.begin(), differences.end(),
                                          [](double d) { return std::fabs(d - 1200.0) < 50.0; })) /
        static_cast<double>(differences.size());
    return a;
}

void writeVarLength(std::vector<unsigned char>& out, unsigned value)
{
    unsigned char bytes[4];
    int n = 0;
    do
    {
        bytes[n++] = static_cast<unsigned char>(value & 0x7f);
        value >>= 7;
    } while (value != 0 && n < 4);
    while (n-- > 0)
        out.push_back(static_cast<unsigned char>(bytes[n] | (n > 0 ? 0x80 : 0)));
}

// A format-0 MIDI file: one instrument, each note 1 s long with 0.25 s rests (120 bpm, 480
// ticks per quarter).
void writeMidi(const std::string& path, int program, const std::vector<int>& notes)
{
    std::vector<unsigned char> track;
    writeVarLength(track, 0);
    track.insert(track.end(), {0xc0, static_cast<unsigned char>(program)});
    for (int note : notes)
    {
        writeVarLength(track, 240);
        track.insert(track.end(), {0x90, static_cast<unsigned char>(note), 100});
        writeVarLength(track, 960);
        track.insert(track.end(), {0x80, static_cast<unsigned char>(note), 0});
    }
    writeVarLength(track, 480);
    track.insert(track.end(), {0xff, 0x2f, 0x00});
    std::ofstream file(path, std::ios::binary);
    const unsigned char header[] = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                                    0,   0,   1,   0x01, 0xe0, 'M', 'T', 'r', 'k'};
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    const auto size = static_cast<unsigned>(track.size());
    const unsigned char length[] = {
        static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
        static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
    file.write(reinterpret_cast<const char*>(length), 4);
    file.write(reinterpret_cast<const char*>(track.data()),
               static_cast<std::streamsize>(track.size()));
}

fs::path workFolder()
{
    const fs::path dir =
        fs::temp_directory_path() / ("tonrak_material_" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}
} // namespace

TEST(RealMaterialTest, SpeechAgreesWithAubio)
{
    if (!haveTool("aubiopitch") || !fs::exists(kSpeech))
        GTEST_SKIP() << "aubio-tools or alsa-utils' sounds missing";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kSpeech))
    {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".wav" || path.find("Noise") != std::string::npos)
            continue;
        Sound sound;
        ASSERT_TRUE(readSound(path, sound)) << path;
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
    EXPECT_GE(files, 8);
}

TEST(RealMaterialTest, SoundfontInstrumentsAgreeWithAubio)
{
    if (!haveTool("aubiopitch") || !haveTool("fluidsynth") || !fs::exists(kSoundFont))
        GTEST_SKIP() << "aubio-tools, fluidsynth or fluid-soundfont-gm missing";
    struct Instrument
    {
        const char* name;
        int program;
        std::vector<int> notes;
    };
    const Instrument instruments[] = {
        {"violin", 40, {55, 62, 69, 76}},   {"cello", 42, {43, 50, 57}},
        {"clarinet", 71, {50, 57, 64, 69}}, {"flute", 73, {72, 79, 84}},
        {"trumpet", 56, {58, 65, 70}},      {"choir aahs", 52, {57, 64}},
    };
    const fs::path dir = workFolder();
    for (const auto& instrument : instruments)
    {
        const std::string midi = (dir / "notes.mid").string();
        const std::string wav = (dir / "notes.wav").string();
        writeMidi(midi, instrument.program, instrument.notes);
        const std::string render = "fluidsynth -ni -q -g 0.8 -r 44100 -F " + quoted(wav) + " " +
                                   quoted(kSoundFont) + " " + quoted(midi) + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(render.c_str()), 0) << instrument.name;
        Sound sound;
        ASSERT_TRUE(readSound(wav, sound));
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
        EXPECT_GT(a.within50 + a.octaves, 0.95) << instrument.name;
    }
    fs::remove_all(dir);
}
