// Decodes a raw AC-3 or DTS file with an audio source and writes the output (16-bit PCM or
// IEC 61937 bursts) to a file, or drops it; used to time the sources against other decoders.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "decoder/AudioSourceA52.h"
#include "decoder/AudioSourceDTS.h"

int main(int argc, char** argv)
{
    if ((argc != 4 && argc != 5) ||
        (std::strcmp(argv[1], "ac3") != 0 && std::strcmp(argv[1], "dts") != 0))
    {
        std::fprintf(stderr, "usage: decoder_driver ac3|dts <speaker-mode> <input> [<output>]\n"
                             "without an output the decoded bytes are dropped\n");
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary | std::ios::ate);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[3]);
        return 1;
    }
    // one read of the whole file, so that the timing is the decoding's
    std::vector<uint8_t> data(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[3]);
        return 1;
    }
    std::FILE* out = argc == 5 ? std::fopen(argv[4], "wb") : nullptr;
    if (argc == 5 && !out)
    {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    std::unique_ptr<CAudioSource> source;
    if (std::strcmp(argv[1], "ac3") == 0)
        source = std::make_unique<CAudioSourceA52>();
    else
        source = std::make_unique<CAudioSourceDTS>();
    source->Init(0, 0, 0);
    const DecoderSettings settings{std::atoi(argv[2]), 0, 1.0};
    std::vector<int16_t> buffer(CAudioSource::kMaxOutputBytes / 2);
    size_t pos = 0;
    long frames = 0;
    for (;;)
    {
        int bytes = 0;
        bool changed = false;
        const int left = static_cast<int>(data.size() - pos);
        pos += static_cast<size_t>(source->Decode(&settings, data.data() + pos, left, buffer.data(),
                                                  CAudioSource::kMaxOutputBytes, &bytes, &changed));
        if (bytes > 0)
        {
            if (out)
                std::fwrite(buffer.data(), 1, static_cast<size_t>(bytes), out);
            ++frames;
        }
        else if (left == 0)
        {
            break;
        }
    }
    if (out)
        std::fclose(out);
    std::fprintf(stderr, "%ld frames, %d channels, %d Hz\n", frames, source->GetOutputChannels(),
                 source->GetOutputSampleRate());
    return 0;
}
