// Decodes a raw AC-3 or DTS file through the built filter module in a graph: registers the
// module in the registry store, creates the filter by CLSID, pushes the stream in 2,048-byte
// samples and counts what the sink receives. The comparison script times it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <vector>

#include "decoder/IAmbidec.h"
#include "tools/graph/Graph.h"

int main(int argc, char** argv)
{
    if (argc != 5 || (std::strcmp(argv[2], "ac3") != 0 && std::strcmp(argv[2], "dts") != 0))
    {
        std::fprintf(stderr,
                     "usage: decoder_graph_driver <module> ac3|dts <speaker-mode> <input>\n");
        return 2;
    }
    // RTLD_NOW resolves the module's functions at load, so a missing symbol is reported here and
    // not in the middle of a timed run. A failed load leaves registerServer null and ends in the
    // same error as a missing export or a failed registration.
    void* module = dlopen(argv[1], RTLD_NOW);
    auto* registerServer =
        module ? reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer")) : nullptr;
    if (!registerServer || FAILED(registerServer()))
    {
        std::fprintf(stderr, "cannot register %s\n", argv[1]);
        return 1;
    }
    std::ifstream in(argv[4], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[4]);
        return 1;
    }
    const std::vector<BYTE> data{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};

    long received = 0;
    size_t samples = 0;
    {
        // The totals live outside this block because the graph and its received samples are
        // destroyed at its end, before the result is printed.
        vorn::graph::Graph graph;
        if (FAILED(graph.create(CLSID_Ambidec)))
        {
            std::fprintf(stderr, "cannot create the filter\n");
            return 1;
        }
        IAmbidec* settings = nullptr;
        // A filter without this interface is still run, with whatever settings it starts with.
        // Release gives back the reference that QueryInterface added.
        if (SUCCEEDED(
                graph.filter()->QueryInterface(IID_IAmbidec, reinterpret_cast<void**>(&settings))))
        {
            settings->SetSpeakerMode(std::atoi(argv[3]));
            settings->SetGain(0);
            settings->Release();
        }
        CMediaType type;
        type.SetType(&MEDIATYPE_Audio);
        type.SetSubtype(std::strcmp(argv[2], "ac3") == 0 ? &MEDIASUBTYPE_DOLBY_AC3
                                                         : &MEDIASUBTYPE_DTS);
        if (FAILED(graph.connect(type)) || FAILED(graph.run()))
        {
            std::fprintf(stderr, "cannot connect or run the graph\n");
            return 1;
        }
        // The last sample carries the remainder: 5,000 bytes are pushed as 2,048, 2,048 and 904.
        for (size_t pos = 0; pos < data.size(); pos += 2048)
            graph.push(data.data() + pos,
                       static_cast<int>(std::min<size_t>(2048, data.size() - pos)));
        graph.endOfStream();
        // Summed after the end of the stream, so output delivered during endOfStream is counted,
        // and before stop.
        for (const auto& s : graph.received())
            received += static_cast<long>(s.data.size());
        samples = graph.received().size();
        graph.stop();
    }
    std::fprintf(stderr, "%zu samples, %ld bytes\n", samples, received);
    return 0;
}
