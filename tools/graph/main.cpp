// The graph runner: registers a filter module, or decodes a file through a filter created by
// its CLSID and writes what the filter delivers (WAV for PCM, raw bytes for IEC 61937).
#include "decoder/IAmbidec.h"
#include "platform/com/ComRuntime.h"
#include "tools/graph/Graph.h"
#include "tools/graph/StreamInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace
{
// Works in one of two modes chosen by the arguments: registering calls a single exported entry of
// a module and ends there, while decoding needs a CLSID, an input, a kind and a place for the
// output. A decode loads the input, creates the graph under the sink policy, applies the filter
// settings, connects, runs and then pushes the input piece by piece. Delivered samples come back
// through a callback that feeds OutputWriter, which starts a new file when the output type
// changes. The exit code is 2 for bad arguments, 1 for a failed run and 0 for success.
void usage()
{
    std::fprintf(
        stderr,
        "usage: graph_runner --register MODULE.so | --unregister MODULE.so\n"
        "       graph_runner --clsid {GUID} --input FILE --kind KIND --output FILE|--discard\n"
        "                    [--split N] [--speaker-mode N] [--gain DB]\n"
        "                    [--max-channels N] [--no-spdif]\n"
        "KIND: raw-ac3 raw-dts wav pes-ac3 pes-dts pack-ac3 pack-dts dvd-ac3 dvd-dts\n");
}

// The two entry names are the ones a COM module exports for self-registration. The HRESULT is
// printed in full, but the exit code depends on FAILED alone, so a success code such as S_FALSE
// still gives 0.
int registerModule(const char* path, bool doRegister)
{
    // RTLD_NOW binds every symbol here, so a missing dependency shows up as a dlerror text instead
    // of stopping the process in the middle of the entry.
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

// Any tag besides the two tested ones is labelled "PCM", which is why the numeric tag is printed
// as well.
std::string describe(const CMediaType& type)
{
    const WAVEFORMATEX* wf = waveFormatOf(type);
    if (wf == nullptr)
        return "no wave format";
    char text[160];
    const char* kind = wf->wFormatTag == WAVE_FORMAT_DOLBY_AC3_SPDIF ? "IEC 61937 (S/PDIF)"
                       : wf->wFormatTag == WAVE_FORMAT_EXTENSIBLE    ? "PCM extensible"
                                                                     : "PCM";
    // Stays 0 unless the block is long enough to hold the mask. A full WAVEFORMATEXTENSIBLE takes
    // 40 bytes, and a shorter block with that tag would be read past its end.
    unsigned mask = 0;
    if (wf->wFormatTag == WAVE_FORMAT_EXTENSIBLE && type.FormatLength() >= 40)
        mask = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(type.Format())->dwChannelMask;
    std::snprintf(text, sizeof text, "%s, tag 0x%04X, %u ch, %u Hz, %u bits, mask 0x%X", kind,
                  wf->wFormatTag, wf->nChannels, static_cast<unsigned>(wf->nSamplesPerSec),
                  wf->wBitsPerSample, mask);
    return text;
}

// Segment numbers count from 0 but names count from 1, and the first file keeps the given path:
// "out.wav" is followed by "out.2.wav" and "out.3.wav", and "out" by "out.2".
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

// Writes the delivered samples as they come: one file per output type that carries data, WAV
// for PCM (sizes patched when the file is finished), raw bytes for IEC 61937.
class OutputWriter
{
public:
    explicit OutputWriter(std::string path) : m_path(std::move(path)) {}
    // Calling finish again after an explicit finish does nothing, because the file pointer is null
    // by then.
    ~OutputWriter() { finish(); }

    void write(const vorn::graph::ReceivedSample& sample, const BYTE* data, std::size_t length,
               const CMediaType& type)
    {
        // Dropping empty samples before the type is compared keeps a type change without data from
        // opening a file.
        if (length == 0)
            return;
        if (m_file == nullptr || sample.typeIndex != m_typeIndex)
        {
            finish();
            open(type, sample.typeIndex);
        }
        if (m_file != nullptr)
        {
            m_ok = m_ok && std::fwrite(data, 1, length, m_file) == length;
            m_bytes += length;
        }
    }

    // Closes the current file; false when any write failed.
    bool finish()
    {
        // Without an open file this reports the result so far. With --discard no file is ever
        // opened, so the answer is true.
        if (m_file == nullptr)
            return m_ok;
        if (m_wav)
        {
            // RIFF and data sizes; a stream that cannot seek (a pipe, /dev/null) keeps zeros
            if (std::fseek(m_file, 4, SEEK_SET) == 0)
            {
                // The RIFF size counts what follows its own field: "WAVE", the fmt header and
                // block, the data header and the samples. With a 16-byte block and 1000 bytes of
                // samples that is 4 + 8 + 16 + 8 + 1000 = 1036.
                put32(static_cast<std::uint32_t>(4 + 8 + m_fmtSize + 8 + m_bytes));
                // Skips the 12-byte RIFF header, the 8-byte fmt header, the block and the "data"
                // tag, which gives offset 40 for a 16-byte block and 64 for a 40-byte one.
                std::fseek(m_file, 12 + 8 + m_fmtSize + 4, SEEK_SET);
                put32(static_cast<std::uint32_t>(m_bytes));
            }
        }
        // fclose stands first so that the file is closed even after an earlier failure; its own
        // result counts too, since buffered bytes may reach the disk only here.
        m_ok = std::fclose(m_file) == 0 && m_ok;
        std::printf("wrote:  %s: %s, %zu bytes\n", m_current.c_str(), m_description.c_str(),
                    m_bytes);
        m_file = nullptr;
        return m_ok;
    }

private:
    // Writes the bytes low to high whatever the machine's order, as RIFF requires: 0x12345678
    // becomes 78 56 34 12.
    void put32(std::uint32_t v)
    {
        const BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
        m_ok = m_ok && std::fwrite(b, 1, 4, m_file) == 4;
    }

    void open(const CMediaType& type, int typeIndex)
    {
        m_typeIndex = typeIndex;
        m_bytes = 0;
        m_current = segmentPath(m_path, m_segment++);
        // Kept as text because finish prints it later, when the stream may already have moved on
        // to another type.
        m_description = describe(type);
        const WAVEFORMATEX* wf = waveFormatOf(type);
        m_file = std::fopen(m_current.c_str(), "wb");
        // A type without a wave format counts as a failure too. The file already exists at this
        // point, so it is closed and stays empty, and m_ok carries the failure through to the exit
        // code.
        if (m_file == nullptr || wf == nullptr)
        {
            std::fprintf(stderr, "graph_runner: cannot write %s\n", m_current.c_str());
            if (m_file != nullptr)
                std::fclose(m_file);
            m_file = nullptr;
            m_ok = false;
            return;
        }
        m_wav = wf->wFormatTag != WAVE_FORMAT_DOLBY_AC3_SPDIF;
        if (!m_wav)
            return;
        // The 16-byte form leaves out the cbSize field that ends a WAVEFORMATEX; the 40-byte form
        // keeps the extensible block whole, with mask and subtype.
        m_fmtSize = wf->wFormatTag == WAVE_FORMAT_EXTENSIBLE && type.FormatLength() >= 40 ? 40 : 16;
        // Starts zeroed, and the copy is bounded on both sides, so a short format block leaves
        // zeros in the header and a long one is cut.
        WAVEFORMATEXTENSIBLE block{};
        std::memcpy(&block, type.Format(),
                    std::min<std::size_t>(type.FormatLength(), sizeof block));
        std::fwrite("RIFF", 1, 4, m_file);
        // Both sizes are unknown until the last sample; finish seeks back and fills them in.
        put32(0);
        std::fwrite("WAVEfmt ", 1, 8, m_file);
        put32(static_cast<std::uint32_t>(m_fmtSize));
        std::fwrite(&block, 1, static_cast<std::size_t>(m_fmtSize), m_file);
        std::fwrite("data", 1, 4, m_file);
        put32(0);
    }

    std::string m_path;
    std::string m_current;
    std::string m_description;
    std::FILE* m_file = nullptr;
    int m_segment = 0;
    int m_typeIndex = -1;
    int m_fmtSize = 16;
    bool m_wav = true;
    // Once false it stays false across all segments, so one failed write decides the final result.
    bool m_ok = true;
    std::size_t m_bytes = 0;
};
} // namespace

int main(int argc, char** argv)
{
    std::string clsidText, input, kind, output;
    bool discard = false;
    // -1000 marks a setting that was not given, so the filter keeps its own value; split 0 leaves
    // the splitting as loadStreamInput set it.
    int split = 0, speakerMode = -1000, gain = -1000;
    vorn::graph::SinkPolicy policy;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Takes the value after the current option and moves i past it, so the loop does not read
        // it as an option. A missing value ends the program with code 2.
        auto next = [&]() -> const char*
        {
            if (i + 1 >= argc)
            {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        // Returns at once, so arguments after the module path are not looked at.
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
        else if (a == "--discard")
            discard = true;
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
    // The last test demands exactly one of --output and --discard: neither gives true == true,
    // both give false == false, and each case ends in the usage text.
    if (!GuidFromString(clsidText, &clsid) || input.empty() || kind.empty() ||
        output.empty() == !discard)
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
    // Settings go in before connect, so they are in place when the output type is agreed. A filter
    // without this interface is run all the same, and the two options then have no effect.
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
    OutputWriter writer(output);
    std::size_t samples = 0;
    // Has to be installed before the first push, or the samples that push delivers would be
    // neither counted nor written.
    graph.setSampleCallback(
        [&](const vorn::graph::ReceivedSample& r, const BYTE* data, std::size_t length,
            const CMediaType& type)
        {
            // Set when the sample brings a new type with it, so it must be tested before it is
            // dereferenced.
            if (r.type)
                std::printf("output: %s (in-band change)\n", describe(*r.type).c_str());
            if (!discard)
                writer.write(r, data, length, type);
            ++samples;
        });
    // Pieces are offsets into in.bytes, which therefore has to stay unchanged until the loop ends.
    for (const auto& piece : vorn::graph::splitPieces(in.bytes, in.split, in.splitSize))
        graph.push(in.bytes.data() + piece.offset, static_cast<int>(piece.length));
    // Comes before finish, because samples delivered during the end of stream still belong in the
    // open file.
    graph.endOfStream();

    const bool written = writer.finish();
    std::printf("delivered %zu samples\n", samples);
    // A run that delivers nothing counts as a failure, even when no write went wrong.
    return samples > 0 && written ? 0 : 1;
}
