// Feeds arbitrary input samples through the filter's container parsing into an audio source,
// as the filter's Transform does: each sample is a heap block of exactly its size, cut from
// the input at lengths the input chooses; container and raw input, AC-3 and DTS.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "decoder/AmbidecPayload.h"
#include "decoder/AudioSourceA52.h"
#include "decoder/AudioSourceDTS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    std::unique_ptr<CAudioSource> source;
    if (data[0] & 1)
        source = std::make_unique<CAudioSourceDTS>();
    else
        source = std::make_unique<CAudioSourceA52>();
    source->Init(0, 0, 0);
    const bool container = (data[0] & 2) != 0;
    const DecoderSettings settings{data[1] % 7, (data[0] >> 2) & 1, 1.0};
    std::vector<int16_t> out(CAudioSource::kMaxOutputBytes / 2);
    size_t pos = 2;
    while (pos + 2 <= size)
    {
        // two bytes of sample length, then the sample
        const size_t want = (size_t{data[pos]} << 8 | data[pos + 1]) % 4096;
        pos += 2;
        const size_t length = std::min(want, size - pos);
        std::vector<uint8_t> sample(data + pos, data + pos + length);
        pos += length;
        const PayloadSpan span =
            FindPayload(sample.data(), static_cast<int>(sample.size()), container);
        if (span.offset < 0 || span.length < 0 ||
            static_cast<size_t>(span.offset) + static_cast<size_t>(span.length) > sample.size())
            std::abort();
        int consumed = 0;
        while (consumed < span.length)
        {
            int bytes = 0;
            bool changed = false;
            const int taken = source->Decode(&settings, sample.data() + span.offset + consumed,
                                             span.length - consumed, out.data(),
                                             CAudioSource::kMaxOutputBytes, &bytes, &changed);
            if (taken < 0 || bytes < 0 || bytes > CAudioSource::kMaxOutputBytes)
                std::abort();
            if (taken == 0 && bytes == 0)
                break;
            consumed += taken;
        }
    }
    return 0;
}
