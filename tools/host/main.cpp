// vsthost: loads a VST 2 plug-in as a host does, prints what it reports and processes WAV files.
#include "tools/host/FileProcessor.h"
#include "tools/host/Plugin.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using vorn::host::Plugin;

// Turns the command line into one Options record, loads the plug-in with a HostConfig built from
// it, applies the requested settings and then runs info, chunk or process. Parsing finishes before
// the plug-in is loaded, so a usage error never runs plug-in code. Settings are applied before the
// command, so the info report, the saved chunk and the processed audio all reflect them. Usage
// errors print this text and exit with 2, failures in loading, settings, files or processing exit
// with 1, and success exits with 0.
constexpr const char* kUsage =
    "usage:\n"
    "  vsthost info PLUGIN.so [--rate HZ] [--block N] [options]\n"
    "  vsthost process PLUGIN.so IN.wav OUT.wav [--block N] [options]\n"
    "  vsthost chunk PLUGIN.so OUT.bin [--preset] [options]   (writes the plug-in's chunk)\n"
    "options:\n"
    "  --param INDEX=VALUE | --param NAME=VALUE   set a normalised parameter (repeatable)\n"
    "  --program N             select a program\n"
    "  --chunk-in FILE         load a chunk (bank unless --preset)\n"
    "  --preset                chunks are single programs\n"
    "  --midi FRAME:STATUS:D1:D2  send a MIDI message at an input frame (repeatable; numbers\n"
    "                          decimal or 0x hex)\n"
    "  --tail N                append N frames of silence to the input\n"
    "  --speakers N            set N-channel speaker arrangements before processing and\n"
    "                          write N output channels\n"
    "  --host-version N        answer to audioMasterVersion (default 2400)\n"
    "  --calls                 print every host callback the plug-in sent\n"
    "  --whole-run             process: read the input first, time the run of blocks as a\n"
    "                          whole (no clock call per block), write the output afterwards\n";

// Several defaults double as "not given": program -1, an empty chunkIn and speakers 0 lie outside
// what parseArgs accepts as useful values, so later code tests the value itself. The numeric
// fields are long long where parseNumber writes into them directly.
struct Options
{
    std::string command;
    std::vector<std::string> positional;
    float rate = 48000.0f;
    // Needed because --rate 48000 and no --rate leave the same number in rate, yet process takes
    // the input file's rate only in the second case.
    bool rateGiven = false;
    VstInt32 block = 512;
    // Keys stay text because a name can be resolved only once the plug-in is loaded. The vector
    // keeps command-line order, so when a parameter is given twice the later value is set last.
    std::vector<std::pair<std::string, float>> params;
    int program = -1;
    std::string chunkIn;
    bool preset = false;
    std::vector<vorn::host::TimedMidi> midi;
    long long tail = 0;
    long long speakers = 0;
    long long hostVersion = 2400;
    bool printCalls = false;
    bool wholeRun = false;
};

// Succeeds only when the whole text is one number; on failure *out keeps its old value.
bool parseNumber(const std::string& text, long long* out)
{
    if (text.empty())
    {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so a stale error from an
    // earlier call would reject a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "144" and "0x90" both give 144, while "010" is read
    // as octal 8.
    const long long v = std::strtoll(text.c_str(), &end, 0);
    // end marks the first character not used. For "12x" it points at the x and for "abc" at the a,
    // so both are refused.
    if (errno != 0 || end == nullptr || *end != '\0')
    {
        return false;
    }
    *out = v;
    return true;
}

// Follows the same whole-text rule as parseNumber. strtof also accepts "nan" and "inf", so a
// caller that needs a range has to test for it.
bool parseFloat(const std::string& text, float* out)
{
    if (text.empty())
    {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (errno != 0 || end == nullptr || *end != '\0')
    {
        return false;
    }
    *out = v;
    return true;
}

// Splits at the colons, then reads the first part as the frame and the others as message bytes.
// "480:0x90:60:100" gives frame 480 and bytes 144, 60, 100. On failure *out may be partly filled,
// so the caller must drop it.
bool parseMidi(const std::string& text, vorn::host::TimedMidi* out)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t colon = text.find(':', start);
        // For the last part colon is npos; npos - start is still at least the remaining length, so
        // substr takes everything to the end. Two adjacent colons give an empty part, which
        // parseNumber refuses.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos)
        {
            break;
        }
        start = colon + 1;
    }
    // One frame plus one to three bytes: messages without a second or any data byte may be written
    // short, and bytes left out keep the value TimedMidi started with.
    if (parts.size() < 2 || parts.size() > 4)
    {
        return false;
    }
    long long frame = 0;
    if (!parseNumber(parts[0], &frame) || frame < 0)
    {
        return false;
    }
    out->frame = frame;
    for (std::size_t k = 1; k < parts.size(); ++k)
    {
        long long b = 0;
        if (!parseNumber(parts[k], &b) || b < 0 || b > 255)
        {
            return false;
        }
        out->bytes[k - 1] = static_cast<std::uint8_t>(b);
    }
    return true;
}

int usageError(const std::string& message)
{
    std::fprintf(stderr, "vsthost: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Walks the arguments once and stops at the first error with *error set. Options and positional
// arguments may be mixed freely. Whether the command exists and has the right number of arguments
// is left to main.
bool parseArgs(int argc, char** argv, Options* o, std::string* error)
{
    if (argc < 2)
    {
        *error = "no command";
        return false;
    }
    o->command = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. The next
        // argument is taken whatever it looks like, even when it starts with dashes.
        auto value = [&](std::string* v)
        {
            if (i + 1 >= argc)
            {
                *error = a + " needs a value";
                return false;
            }
            *v = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--rate")
        {
            // Written as !(rate > 0) rather than rate <= 0 so that NaN, for which every comparison
            // is false, is refused too. The error text is replaced only if still empty, which
            // keeps the "needs a value" message from the lambda; the other options do the same.
            if (!value(&v) || !parseFloat(v, &o->rate) || !(o->rate > 0.0f))
            {
                *error = error->empty() ? "bad --rate" : *error;
                return false;
            }
            o->rateGiven = true;
        }
        else if (a == "--block")
        {
            // The range is checked while n is still a long long, so the cast to VstInt32 below
            // cannot cut off bits. The largest block is 1048576 frames.
            if (!value(&v) || !parseNumber(v, &n) || n <= 0 || n > (1 << 20))
            {
                *error = error->empty() ? "bad --block" : *error;
                return false;
            }
            o->block = static_cast<VstInt32>(n);
        }
        else if (a == "--param")
        {
            // Splitting at the last '=' allows names that contain one: "A=B=0.5" sets "A=B" to
            // 0.5. A missing value also ends up as npos, so one test handles both cases.
            const std::size_t eq = value(&v) ? v.rfind('=') : std::string::npos;
            float x = 0.0f;
            if (eq == std::string::npos || eq == 0 || !parseFloat(v.substr(eq + 1), &x))
            {
                *error = error->empty() ? "bad --param (want INDEX=VALUE or NAME=VALUE)" : *error;
                return false;
            }
            o->params.emplace_back(v.substr(0, eq), x);
        }
        else if (a == "--program")
        {
            if (!value(&v) || !parseNumber(v, &n) || n < 0 || n > 0x7fffffff)
            {
                *error = error->empty() ? "bad --program" : *error;
                return false;
            }
            o->program = static_cast<int>(n);
        }
        else if (a == "--chunk-in")
        {
            if (!value(&o->chunkIn))
            {
                return false;
            }
        }
        else if (a == "--preset")
        {
            o->preset = true;
        }
        else if (a == "--midi")
        {
            vorn::host::TimedMidi m;
            if (!value(&v) || !parseMidi(v, &m))
            {
                *error = error->empty() ? "bad --midi (want FRAME:STATUS:D1:D2)" : *error;
                return false;
            }
            o->midi.push_back(m);
        }
        else if (a == "--tail")
        {
            if (!value(&v) || !parseNumber(v, &o->tail) || o->tail < 0)
            {
                *error = error->empty() ? "bad --tail" : *error;
                return false;
            }
        }
        else if (a == "--speakers")
        {
            // The lower limit of 1 keeps 0 free to mean that the option was not given.
            if (!value(&v) || !parseNumber(v, &o->speakers) || o->speakers < 1 || o->speakers > 8)
            {
                *error = error->empty() ? "bad --speakers (1 to 8)" : *error;
                return false;
            }
        }
        else if (a == "--host-version")
        {
            if (!value(&v) || !parseNumber(v, &o->hostVersion))
            {
                *error = error->empty() ? "bad --host-version" : *error;
                return false;
            }
        }
        else if (a == "--calls")
        {
            o->printCalls = true;
        }
        else if (a == "--whole-run")
        {
            o->wholeRun = true;
        }
        else if (a.size() > 1 && a[0] == '-' && a[1] == '-')
        {
            *error = "unknown option " + a;
            return false;
        }
        else
        {
            // Only a double dash marks an option, so an argument such as "-x" lands here as a file
            // name.
            o->positional.push_back(a);
        }
    }
    return true;
}

// Mixes two sources: counts, flags, id and version are read straight from the AEffect, while
// names, category and current program are asked through the dispatcher, so printing this report
// makes calls into the plug-in.
void printInfo(Plugin& p)
{
    AEffect* e = p.effect();
    std::printf("plugin: %s\n", p.path().c_str());
    std::printf("effect name: %s\n", p.effectName().c_str());
    std::printf("vendor: %s\n", p.vendorString().c_str());
    std::printf("product: %s\n", p.productString().c_str());
    std::printf("vendor version: %d\n", p.vendorVersion());
    std::printf("unique id: %s (0x%08x)\n", vorn::host::fourCharCode(e->uniqueID).c_str(),
                static_cast<unsigned>(e->uniqueID));
    std::printf("version: %d\n", e->version);
    std::printf("category: %d\n", p.category());
    std::printf("inputs: %d\noutputs: %d\n", e->numInputs, e->numOutputs);
    std::printf("flags: 0x%x%s%s%s%s%s\n", static_cast<unsigned>(e->flags),
                (e->flags & effFlagsHasEditor) != 0 ? " editor" : "",
                (e->flags & effFlagsCanReplacing) != 0 ? " replacing" : "",
                (e->flags & effFlagsCanDoubleReplacing) != 0 ? " double" : "",
                (e->flags & effFlagsProgramChunks) != 0 ? " chunks" : "",
                (e->flags & effFlagsIsSynth) != 0 ? " synth" : "");
    std::printf("sample rate: %.1f\n", static_cast<double>(p.sampleRate()));
    std::printf("latency: %d\n", p.latency());
    std::printf("programs: %d (current %d)\n", e->numPrograms, p.program());
    // Asks for each name by index instead of selecting the programs in turn, so the report does
    // not request a program change.
    for (VstInt32 i = 0; i < e->numPrograms; ++i)
    {
        std::printf("  program %d: %s\n", i, p.programNameIndexed(i).c_str());
    }
    std::printf("current program name: %s\n", p.programName().c_str());
    std::printf("parameters: %d\n", e->numParams);
    for (VstInt32 i = 0; i < e->numParams; ++i)
    {
        std::printf("  param %d: %s = %.6f [%s] %s\n", i, p.paramName(i).c_str(),
                    static_cast<double>(p.getParameter(i)), p.paramDisplay(i).c_str(),
                    p.paramLabel(i).c_str());
    }
}

void printCalls(const Plugin& p)
{
    // calls() returns its own vector, which lives for the whole loop, so callbacks recorded
    // meanwhile do not disturb the iteration.
    for (const auto& c : p.calls())
    {
        std::printf("host call: opcode %d index %d value %lld opt %g%s%s\n", c.opcode, c.index,
                    static_cast<long long>(c.value), static_cast<double>(c.opt),
                    c.text.empty() ? "" : " text ", c.text.c_str());
    }
}

// An empty file counts as success and leaves data empty.
bool readFile(const std::string& path, std::vector<std::uint8_t>* data)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
    {
        return false;
    }
    data->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Chunk, program and parameters, in the order a host restores a project.
bool applySettings(Plugin& p, const Options& o)
{
    // The chunk has to come first: loaded later, it could replace the values set by --program and
    // --param.
    if (!o.chunkIn.empty())
    {
        std::vector<std::uint8_t> data;
        if (!readFile(o.chunkIn, &data))
        {
            std::fprintf(stderr, "vsthost: cannot read %s\n", o.chunkIn.c_str());
            return false;
        }
        std::printf("chunk loaded: %lld of %zu bytes\n",
                    static_cast<long long>(p.setChunk(data, o.preset)), data.size());
    }
    if (o.program >= 0)
    {
        p.setProgram(o.program);
    }
    for (const auto& [key, value] : o.params)
    {
        // A key that reads as a number is an index, so "1=0.5" sets parameter 1 even if some
        // parameter is named "1". Other keys go through the name search, which gives -1 for no
        // match.
        long long index = -1;
        if (!parseNumber(key, &index))
        {
            index = p.findParameter(key);
        }
        // Compared before narrowing to VstInt32, so a huge index such as 4294967296 is refused
        // rather than wrapping to 0.
        if (index < 0 || index >= p.effect()->numParams)
        {
            std::fprintf(stderr, "vsthost: no parameter %s\n", key.c_str());
            return false;
        }
        p.setParameter(static_cast<VstInt32>(index), value);
        // The display text is asked for after the set, so it shows what the plug-in made of the
        // value.
        std::printf("set param %lld (%s) = %g -> %s\n", index,
                    p.paramName(static_cast<VstInt32>(index)).c_str(), static_cast<double>(value),
                    p.paramDisplay(static_cast<VstInt32>(index)).c_str());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string error;
    if (!parseArgs(argc, argv, &o, &error))
    {
        return usageError(error);
    }
    // Positional counts include the plug-in: process also needs input and output, chunk needs an
    // output. An unknown command gets 1 here, but the next test refuses it whatever its count.
    const std::size_t needed = o.command == "process" ? 3 : (o.command == "chunk" ? 2 : 1);
    if ((o.command != "info" && o.command != "process" && o.command != "chunk") ||
        o.positional.size() != needed)
    {
        return usageError(o.command == "info" || o.command == "process" || o.command == "chunk"
                              ? "wrong number of arguments"
                              : "unknown command " + o.command);
    }

    vorn::host::HostConfig config;
    config.version = static_cast<VstIntPtr>(o.hostVersion);
    config.blockSize = o.block;
    config.sampleRate = o.rate;
    // The file's rate must be known before load, because the plug-in receives its configuration
    // there.
    if (o.command == "process" && !o.rateGiven)
    {
        double rate = 0.0;
        int channels = 0;
        std::int64_t frames = 0;
        if (!vorn::host::soundFileInfo(o.positional[1], &rate, &channels, &frames, &error))
        {
            std::fprintf(stderr, "vsthost: %s\n", error.c_str());
            return 1;
        }
        config.sampleRate = static_cast<float>(rate);
    }

    auto plugin = Plugin::load(o.positional[0], config, &error);
    if (!plugin)
    {
        std::fprintf(stderr, "vsthost: %s\n", error.c_str());
        return 1;
    }
    if (!applySettings(*plugin, o))
    {
        return 1;
    }

    // From here failures set status instead of returning, so --calls still prints its list after a
    // failed run.
    int status = 0;
    if (o.command == "info")
    {
        printInfo(*plugin);
    }
    else if (o.command == "chunk")
    {
        // Taken after applySettings, so a chunk can be built from --chunk-in, --program and
        // --param.
        const auto data = plugin->getChunk(o.preset);
        std::ofstream f(o.positional[1], std::ios::binary);
        f.write(reinterpret_cast<const char*>(data.data()),
                static_cast<std::streamsize>(data.size()));
        if (!f)
        {
            std::fprintf(stderr, "vsthost: cannot write %s\n", o.positional[1].c_str());
            status = 1;
        }
        else
        {
            std::printf("chunk: %zu bytes\n", data.size());
        }
    }
    else
    {
        vorn::host::ProcessOptions po;
        po.blockSize = o.block;
        po.tailFrames = o.tail;
        po.speakers = static_cast<int>(o.speakers);
        po.midi = o.midi;
        po.timeWholeRun = o.wholeRun;
        vorn::host::ProcessStats stats;
        if (!vorn::host::processFile(*plugin, o.positional[1], o.positional[2], po, &stats, &error))
        {
            std::fprintf(stderr, "vsthost: %s\n", error.c_str());
            status = 1;
        }
        else
        {
            std::printf("effect name: %s\n", plugin->effectName().c_str());
            std::printf("latency: %d\n", plugin->latency());
            std::printf("sample rate: %.0f\n", stats.sampleRate);
            std::printf("frames: %lld\nblocks: %lld (block %d)\n",
                        static_cast<long long>(stats.frames), static_cast<long long>(stats.blocks),
                        o.block);
            // The logarithm of 0 is minus infinity, so silence prints -999 instead. A peak of 0.5
            // prints about -6.02 dBFS.
            std::printf("sample peak: %.6f (%.2f dBFS)\n", static_cast<double>(stats.samplePeak),
                        stats.samplePeak > 0.0f
                            ? 20.0 * std::log10(static_cast<double>(stats.samplePeak))
                            : -999.0);
            std::printf("unwritten samples: %lld\n",
                        static_cast<long long>(stats.unwrittenSamples));
            std::printf("process cpu seconds: %.6f\n", stats.cpuSeconds);
            std::printf("timer cpu seconds: %.6f\n", stats.timerSeconds);
        }
    }
    // Printed last so that the list also holds callbacks made during loading, settings and the
    // command itself.
    if (o.printCalls)
    {
        printCalls(*plugin);
    }
    return status;
}
