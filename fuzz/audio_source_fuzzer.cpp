// Feeds arbitrary bytes to the AC-3 and DTS sources in arbitrary pieces, speaker modes, gains and
// output buffer sizes; every piece and buffer is a heap block of exactly its size. A second
// source decodes the same through the plain conversion, and both must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "decoder/AudioSourceA52.h"
#include "decoder/AudioSourceDTS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    std::unique_ptr<CAudioSource> source, plain;
    if (data[0] & 1)
    {
        source = std::make_unique<CAudioSourceDTS>();
        plain = std::make_unique<CAudioSourceDTS>();
    }
    else
    {
        source = std::make_unique<CAudioSourceA52>();
        plain = std::make_unique<CAudioSourceA52>();
    }
    source->Init(0, 0, 0);
    plain->Init(0, 0, 0);
    plain->SetReferenceConversion(true);
    static constexpr double kGains[] = {4.0, 1.0, 0.1, 10.0};
    const double gain = kGains[(data[0] >> 1) & 3];
    static constexpr int kCapacities[] = {CAudioSource::kMaxOutputBytes, 8192, 6144, 3072, 64};
    const int capacity = kCapacities[data[2] % 5];
    uint32_t seed = data[3];
    size_t pos = 4;
    int call = 0;
    while (pos <= size)
    {
        seed = seed * 1664525u + 1013904223u;
        const size_t length = std::min<size_t>((seed >> 16) % 4096, size - pos);
        const DecoderSettings settings{(data[1] + call / 4) % 8 - 1, call & 1, gain};
        ++call;
        std::vector<uint8_t> piece(data + pos, data + pos + length);
        std::vector<int16_t> out(static_cast<size_t>(capacity) / 2);
        int bytes = 0;
        bool changed = false;
        const int taken = source->Decode(&settings, piece.data(), static_cast<int>(length),
                                         out.data(), capacity, &bytes, &changed);
        if (taken < 0 || static_cast<size_t>(taken) > length || bytes < 0 || bytes > capacity)
            std::abort();
        std::vector<int16_t> reference(out.size());
        int plainBytes = 0;
        bool plainChanged = false;
        const int plainTaken =
            plain->Decode(&settings, piece.data(), static_cast<int>(length), reference.data(),
                          capacity, &plainBytes, &plainChanged);
        if (plainTaken != taken || plainBytes != bytes || plainChanged != changed ||
            std::memcmp(out.data(), reference.data(), static_cast<size_t>(bytes)) != 0)
            std::abort(); // the fast conversion differs from the plain one
        if (length == 0 && bytes == 0)
            break; // flushed
        if (length > 0 && taken == 0 && bytes == 0)
            std::abort(); // no progress
        pos += static_cast<size_t>(taken);
    }
    return 0;
}
