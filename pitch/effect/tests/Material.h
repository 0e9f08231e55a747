// Recorded test material: Debian's speech samples (alsa-utils) and soundfont instruments rendered
// by fluidsynth, read with libsndfile and brought to a rate with sox. Each helper answers empty
// when a tool or a file is missing, so the tests can skip.
#pragma once

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tonrak_test
{
inline const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
inline const char* kSpeechFolder = "/usr/share/sounds/alsa";

inline bool haveTool(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline std::string quoted(const std::string& path)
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

inline bool readSound(const std::string& path, Sound& sound)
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

// A scratch folder of this process under the temporary folder.
inline std::filesystem::path workFolder(const std::string& name)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeVarLength(std::vector<unsigned char>& out, unsigned value)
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
inline void writeMidi(const std::string& path, int program, const std::vector<int>& notes)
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

// Renders notes of a General MIDI program with fluidsynth at 44.1 kHz; false without the tools.
inline bool renderNotes(const std::string& wav, int program, const std::vector<int>& notes)
{
    if (!haveTool("fluidsynth") || !std::filesystem::exists(kSoundFont))
        return false;
    const std::string midi = wav + ".mid";
    writeMidi(midi, program, notes);
    const std::string render = "fluidsynth -ni -q -g 0.8 -r 44100 -F " + quoted(wav) + " " +
                               quoted(kSoundFont) + " " + quoted(midi) + " >/dev/null 2>&1";
    return std::system(render.c_str()) == 0;
}

// Mono samples of files joined, trimmed to `seconds` and resampled to `rate` by sox.
inline std::vector<double> joinedAt(const std::vector<std::string>& files, double rate,
                                    double seconds, const std::string& scratch)
{
    if (!haveTool("sox"))
        return {};
    std::string command = "sox -V1";
    for (const auto& f : files)
    {
        if (!std::filesystem::exists(f))
            return {};
        command += ' ';
        command += quoted(f);
    }
    command += " -c 1 -r ";
    command += std::to_string(static_cast<int>(rate));
    command += " -e floating-point ";
    command += quoted(scratch);
    command += " trim 0 ";
    command += std::to_string(seconds);
    command += " >/dev/null 2>&1";
    Sound sound;
    if (std::system(command.c_str()) != 0 || !readSound(scratch, sound))
        return {};
    return sound.samples;
}

// Speech: a few of Debian's spoken channel names.
inline std::vector<double> speechAt(double rate, double seconds)
{
    const std::string dir = kSpeechFolder;
    const auto scratch = workFolder("tonrak_speech");
    auto samples = joinedAt({dir + "/Front_Left.wav", dir + "/Rear_Center.wav",
                             dir + "/Side_Right.wav", dir + "/Front_Center.wav"},
                            rate, seconds, (scratch / "speech.wav").string());
    std::filesystem::remove_all(scratch);
    return samples;
}

// A sung line: the soundfont's choir "aah" voices on a few notes of a major scale.
inline std::vector<double> sungAt(double rate, double seconds)
{
    const auto scratch = workFolder("tonrak_sung");
    const std::string wav = (scratch / "choir.wav").string();
    std::vector<double> samples;
    if (renderNotes(wav, 52, {48, 52, 55, 57, 60}))
        samples = joinedAt({wav}, rate, seconds, (scratch / "sung.wav").string());
    std::filesystem::remove_all(scratch);
    return samples;
}
} // namespace tonrak_test
