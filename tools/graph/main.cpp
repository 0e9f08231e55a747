// The graph runner: registers a filter module, or decodes a file through a filter created by
// its CLSID and writes what the filter delivers (WAV for PCM, raw bytes for IEC 61937).
#include "decoder/IAmbidec.h"
#include "platform/com/ComRuntime.h"
#include "tools/graph/Graph.h"
#include "tools/graph/StreamInput.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace
{
void usage()
{
    std::fprintf(stderr,
                 "usage: graph_runner --register MODULE.so | --unregister MODULE.so\n"
                 "       graph_runner --clsid {GUID} --input FILE --kind KIND --output FILE\n"
                 "                    [--split N] [--speaker-mode N] [--gain DB]\n"
                 "                    [--max-channels N] [--no-spdif]\n"
                 "KIND: raw-ac3 raw-dts wav pes-ac3 pes-dts pack-ac3 pack-dts dvd-ac3 dvd-dts\n");
}

int registerModule(const char* path, bool doRegister)
{
    void* module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf(stderr, "graph_runner: %s\n", ::dlerror());
        return 1;
    }
    using Entry = HRESULT (*)();
    auto entry = reinterpret_cast<Entry>(
        ::dlsym(module, doRegister ? "DllRegisterServer" : "DllUnregisterServer"));
    if (entry == nullptr)
    {
        std::fprintf(stderr, "graph_runner: %s has no registration entry\n", path);
        return 1;
    }
    const HRESULT hr = entry();
    std::printf("%s %s: 0x%08X\n", doRegister ? "registered" : "unregistered", path,
                static_cast<unsigned>(hr));
    return FAILED(hr) ? 1 : 0;
}

std::string describe(const CMediaType& type)
{
    const WAVEFORMATEX* wf = waveFormatOf(type);
    if (wf == nullptr)
        return "no wave format";
    char text[160];
    const char* kind = wf->wFormatTag == WAVE_FORMAT_DOLBY_AC3_SPDIF ? "IEC 61937 (S/PDIF)"
                       : wf->wFormatTag == WAVE_FORMAT_EXTENSIBLE    ? "PCM extensible"
                                                                     : "PCM";
    unsigned mask = 0;
    if (wf->wFormatTag == WAVE_FORMAT_EXTENSIBLE && type.FormatLength() >= 40)
        mask = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(type.Format())->dwChannelMask;
    std::snprintf(text, sizeof text, "%s, tag 0x%04X, %u ch, %u Hz, %u bits, mask 0x%X", kind,
                  wf->wFormatTag, wf->nChannels, static_cast<unsigned>(wf->nSamplesPerSec),
                  wf->wBitsPerSample, mask);
    return text;
}

std::string segmentPath(const std::string& path, int segment)
{
    if (segment == 0)
        return path;
    const std::size_t dot = path.rfind('.');
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%d", segment + 1);
    const std::string n = suffix;
    return dot == std::string::npos ? path + n : path.substr(0, dot) + n + path.substr(dot);
}

bool writeSegment(const std::string& path, const CMediaType& type, const std::vector<BYTE>& data)
{
    const WAVEFORMATEX* wf = waveFormatOf(type);
    if (wf == nullptr)
        return false;
    if (wf->wFormatTag == WAVE_FORMAT_DOLBY_AC3_SPDIF)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr)
            return false;
        std::fwrite(data.data(), 1, data.size(), f);
        return std::fclose(f) == 0;
    }
    return vorn::graph::writeWav(path, *wf, static_cast<int>(type.FormatLength()), data);
}
} // namespace

int main(int argc, char** argv)
{
    std::string clsidText, input, kind, output;
    int split = 0, speakerMode = -1000, gain = -1000;
    vorn::graph::SinkPolicy policy;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        auto next = [&]() -> const char*
        {
            if (i + 1 >= argc)
            {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--register" || a == "--unregister")
            return registerModule(next(), a == "--register");
        else if (a == "--clsid")
            clsidText = next();
        else if (a == "--input")
            input = next();
        else if (a == "--kind")
            kind = next();
        else if (a == "--output")
            output = next();
        else if (a == "--split")
            split = std::atoi(next());
        else if (a == "--speaker-mode")
            speakerMode = std::atoi(next());
        else if (a == "--gain")
            gain = std::atoi(next());
        else if (a == "--max-channels")
            policy.maxChannels = std::atoi(next());
        else if (a == "--no-spdif")
            policy.acceptSpdif = false;
        else
        {
            usage();
            return 2;
        }
    }
    GUID clsid{};
    if (!GuidFromString(clsidText, &clsid) || input.empty() || kind.empty() || output.empty())
    {
        usage();
        return 2;
    }
    vorn::graph::StreamInput in;
    std::string error;
    if (!vorn::graph::loadStreamInput(input, kind, &in, &error))
    {
        std::fprintf(stderr, "graph_runner: %s\n", error.c_str());
        return 1;
    }
    if (split > 0)
    {
        in.split = vorn::graph::Split::Bytes;
        in.splitSize = split;
    }

    vorn::graph::Graph graph(policy);
    HRESULT hr = graph.create(clsid);
    if (FAILED(hr))
    {
        std::fprintf(stderr, "graph_runner: CoCreateInstance failed: 0x%08X\n",
                     static_cast<unsigned>(hr));
        return 1;
    }
    IAmbidec* settings = nullptr;
    if (graph.filter()->QueryInterface(IID_IAmbidec, reinterpret_cast<void**>(&settings)) == S_OK)
    {
        if (speakerMode != -1000)
            settings->SetSpeakerMode(speakerMode);
        if (gain != -1000)
            settings->SetGain(gain);
        settings->Release();
    }
    std::printf("input:  %s, %zu bytes (%s)\n", input.c_str(), in.bytes.size(), kind.c_str());
    hr = graph.connect(in.type);
    if (SUCCEEDED(hr))
        hr = graph.run();
    if (FAILED(hr))
    {
        std::fprintf(stderr, "graph_runner: connection failed: 0x%08X\n",
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("output: %s (connection)\n", describe(graph.types().front()).c_str());
    for (const auto& piece : vorn::graph::splitStream(in.bytes, in.split, in.splitSize))
        graph.push(piece.data(), static_cast<int>(piece.size()));
    graph.endOfStream();

    // one output file per output type that carried data
    int segment = 0;
    std::vector<BYTE> data;
    int typeIndex = -1;
    std::size_t samples = 0;
    auto flush = [&]()
    {
        if (typeIndex >= 0 && !data.empty())
        {
            const std::string path = segmentPath(output, segment++);
            const CMediaType& type = graph.types()[static_cast<std::size_t>(typeIndex)];
            if (!writeSegment(path, type, data))
                std::fprintf(stderr, "graph_runner: cannot write %s\n", path.c_str());
            std::printf("wrote:  %s: %s, %zu bytes\n", path.c_str(), describe(type).c_str(),
                        data.size());
        }
        data.clear();
    };
    for (const auto& r : graph.received())
    {
        if (r.type)
            std::printf("output: %s (in-band change)\n", describe(*r.type).c_str());
        if (r.typeIndex != typeIndex)
        {
            flush();
            typeIndex = r.typeIndex;
        }
        data.insert(data.end(), r.data.begin(), r.data.end());
        ++samples;
    }
    flush();
    std::printf("delivered %zu samples\n", samples);
    return samples > 0 ? 0 : 1;
}
