// Runs a mono WAV file through an LV2 plug-in loaded with lilv, in fixed-size blocks, and reports
// the thread CPU time spent in the plug-in's run calls alone (file I/O and set-up excluded).
//   lv2_run URI in.wav out.wav [--block N] [--set symbol=value ...]
// Prints "run cpu seconds: S". Profile the plug-in alone with
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='vorn::bench::runBlock(*'
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>
#include <sndfile.h>

#include "tools/host/ThreadCpuTime.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace vorn::bench
{
// The one out-of-line call of the plug-in's run, so a profiler can count it alone.
__attribute__((noinline)) void runBlock(LilvInstance* instance, std::uint32_t frames)
{
    lilv_instance_run(instance, frames);
}
} // namespace vorn::bench

namespace
{
using vorn::host::threadCpuSeconds;

// URID map: every URI gets the next number.
struct UridMap
{
    // The map only grows during a run, so an id handed out once keeps its meaning until the
    // program ends.
    std::map<std::string, LV2_URID> ids;
    // A static function because the LV2 feature struct holds a plain C function pointer; the
    // object travels as the opaque handle and is cast back here.
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*>(handle)->ids;
        const auto found = ids.find(uri);
        // A URI seen before gets its old number back, so main and the plug-in agree on a type's id
        // whichever of them asks first.
        if (found != ids.end())
            return found->second;
        // Numbering starts at 1 because LV2 reserves 0 for "no id". Nothing is ever erased, so
        // size plus one is always unused: with two URIs stored, the next gets 3.
        const auto id = static_cast<LV2_URID>(ids.size() + 1);
        ids.emplace(uri, id);
        return id;
    }
};

// Hands back the exit status, so main can report an error and stop in one return statement.
int fail(const std::string& message)
{
    std::fprintf(stderr, "lv2_run: %s\n", message.c_str());
    return 1;
}

// Room for an atom sequence port's buffer (input: empty sequence; output: capacity).
constexpr std::size_t kAtomBytes = 8192;
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return fail("usage: lv2_run URI in.wav out.wav [--block N] [--set symbol=value ...]");
    const std::string uri = argv[1];
    const char* inPath = argv[2];
    const char* outPath = argv[3];
    int block = 512;
    std::map<std::string, float> settings;
    // Options start at index 4, after the program name and the three required arguments.
    for (int i = 4; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option that stands last with no value fails the i + 1 test and ends up in the final
        // branch, where it is reported as an unknown argument.
        if (arg == "--block" && i + 1 < argc)
            block = std::atoi(argv[++i]);
        else if (arg == "--set" && i + 1 < argc)
        {
            const std::string s = argv[++i];
            const auto eq = s.find('=');
            if (eq == std::string::npos)
                return fail("--set wants symbol=value: " + s);
            // For "gain=0.5" the equals sign is at index 4, so the key is "gain" and the number is
            // parsed from index 5. A repeated symbol overwrites the earlier value.
            settings[s.substr(0, eq)] = std::strtof(s.c_str() + eq + 1, nullptr);
        }
        else
            return fail("unknown argument " + arg);
    }
    // atoi returns 0 for text that is not a number, so such a block size is caught here too. The
    // shift binds tighter than the comparison, which makes the upper limit 1048576 frames.
    if (block <= 0 || block > 1 << 20)
        return fail("block size out of range");

    SF_INFO inInfo{};
    SNDFILE* in = sf_open(inPath, SFM_READ, &inInfo);
    if (in == nullptr)
        return fail(std::string("cannot read ") + inPath);
    // With one channel a frame is one sample, so the file can be read straight into the plug-in's
    // input buffer and its output written back without any interleaving.
    if (inInfo.channels != 1)
        return fail("the input must be mono");

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uriNode = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* plugin =
        lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
    // The node is needed for the lookup alone. The plug-in found belongs to the world, so the
    // world has to stay alive while the plug-in is in use.
    lilv_node_free(uriNode);
    if (plugin == nullptr)
        return fail("no LV2 plug-in " + uri);

    // The plug-in may keep the map feature and call it later, so these objects sit in main's scope
    // and outlive the instance.
    UridMap uridMap;
    LV2_URID_Map mapFeature{&uridMap, &UridMap::map};
    LV2_Feature mapEntry{LV2_URID__map, &mapFeature};
    // LV2 takes the features as an array of pointers ended by a null.
    const LV2_Feature* features[] = {&mapEntry, nullptr};
    LilvInstance* instance = lilv_plugin_instantiate(plugin, inInfo.samplerate, features);
    if (instance == nullptr)
        return fail("cannot instantiate " + uri);

    LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(ports, 0.0f);
    // Only the defaults are asked for; the two null arguments skip the minimum and maximum. Lilv
    // writes NaN for a port without a default.
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    // Sized once for every port and never resized, because the plug-in is given pointers to single
    // elements and a reallocation would leave them dangling.
    std::vector<float> controls(ports, 0.0f);
    const auto frames = static_cast<std::size_t>(block);
    std::vector<float> audioIn(frames), audioOut(frames);
    std::vector<std::vector<std::uint64_t>> atoms; // 8-byte aligned atom buffers
    std::vector<LV2_Atom_Sequence*> atomInputs;
    // These go through the same map the plug-in was given, so the numbers written into the atom
    // headers are the ones it compares against.
    const LV2_URID sequenceType = UridMap::map(&uridMap, LV2_ATOM__Sequence);
    const LV2_URID chunkType = UridMap::map(&uridMap, LV2_ATOM__Chunk);
    atoms.reserve(ports);
    bool haveIn = false, haveOut = false;
    for (std::uint32_t p = 0; p < ports; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        const bool input = lilv_port_is_a(plugin, port, inputClass);
        const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        if (lilv_port_is_a(plugin, port, audioClass))
        {
            float* buffer = input ? audioIn.data() : audioOut.data();
            // There is one buffer for each direction, so a second audio port the same way would
            // share it with the first; the run stops instead.
            if ((input && haveIn) || (!input && haveOut))
                return fail("more than one audio port each way: " + symbol);
            (input ? haveIn : haveOut) = true;
            lilv_instance_connect_port(instance, p, buffer);
        }
        else if (lilv_port_is_a(plugin, port, controlClass))
        {
            // NaN is the one value that differs from itself, so this comparison replaces a missing
            // default with 0.
            controls[p] = defaults[p] == defaults[p] ? defaults[p] : 0.0f;
            const auto set = settings.find(symbol);
            if (set != settings.end())
            {
                controls[p] = set->second;
                // Matched settings are removed, so whatever is left after the loop names no
                // control port and can be reported.
                settings.erase(set);
            }
            lilv_instance_connect_port(instance, p, &controls[p]);
        }
        else if (lilv_port_is_a(plugin, port, atomClass))
        {
            // 8192 bytes make 1024 zeroed words of 8 bytes.
            atoms.emplace_back(kAtomBytes / sizeof(std::uint64_t), 0);
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(atoms.back().data());
            if (input)
                atomInputs.push_back(seq);
            else
            {
                seq->atom.size = kAtomBytes - sizeof(LV2_Atom);
                seq->atom.type = chunkType;
            }
            lilv_instance_connect_port(instance, p, seq);
        }
        else
            lilv_instance_connect_port(instance, p, nullptr);
    }
    lilv_node_free(audioClass);
    lilv_node_free(controlClass);
    lilv_node_free(inputClass);
    lilv_node_free(atomClass);
    if (!haveIn || !haveOut)
        return fail("the plug-in needs one audio input and one audio output");
    // Only the first leftover symbol in sorted order is named, since the map is ordered by key.
    if (!settings.empty())
        return fail("no control port " + settings.begin()->first);

    SF_INFO outInfo{};
    outInfo.samplerate = inInfo.samplerate;
    outInfo.channels = 1;
    // Float samples keep output beyond plus or minus 1.0 without clipping.
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(outPath, SFM_WRITE, &outInfo);
    if (out == nullptr)
        return fail(std::string("cannot write ") + outPath);

    // LV2 wants activate before the first run and deactivate before the instance is freed.
    lilv_instance_activate(instance);
    double cpu = 0.0;
    sf_count_t done = 0;
    for (;;)
    {
        // The last block may be short: 1000 frames in blocks of 512 come as 512 and then 488. The
        // count read is passed on to the run and write calls, so no stale samples from the
        // previous block are processed.
        const sf_count_t got = sf_readf_float(in, audioIn.data(), block);
        if (got <= 0)
            break;
        for (LV2_Atom_Sequence* seq : atomInputs)
        {
            // A size that covers just the sequence body header means no events. The header is
            // written again before each block, so every run starts from an empty sequence whatever
            // happened to the buffer before.
            seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
            seq->atom.type = sequenceType;
        }
        // Just the run call lies between the two clock reads; reading, writing and the atom
        // headers stay outside.
        const double t0 = threadCpuSeconds();
        vorn::bench::runBlock(instance, static_cast<std::uint32_t>(got));
        cpu += threadCpuSeconds() - t0;
        sf_writef_float(out, audioOut.data(), got);
        done += got;
    }
    lilv_instance_deactivate(instance);
    // The instance goes before the world that holds the plug-in's description.
    lilv_instance_free(instance);
    lilv_world_free(world);
    sf_close(out);
    sf_close(in);
    std::printf("frames: %lld\nrun cpu seconds: %.6f\n", static_cast<long long>(done), cpu);
    return 0;
}
