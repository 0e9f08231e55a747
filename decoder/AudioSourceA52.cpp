// AC-3 audio source over liba52 (ATSC A/52).
#include "decoder/AudioSourceA52.h"

#include <algorithm>
#include <cstdint>

// liba52 is a C library, so its declarations need C linkage; with C++ name mangling the linker
// would not find the functions.
extern "C"
{
#include <a52dec/a52.h>
}

namespace
{
// The member is a void* so that the class header needs no liba52 types.
a52_state_t* state(void* p)
{
    return static_cast<a52_state_t*>(p);
}
constexpr uint8_t N = 255;
} // namespace

// clang-format off
const ChannelMap CAudioSourceA52::kChannelMap[kRows] = {
    {2, {0, 1, N, N, N, N}, 0},          // A52_CHANNEL (dual mono)
    {1, {0, N, N, N, N, N}, 0},          // A52_MONO
    {2, {0, 1, N, N, N, N}, 0},          // A52_STEREO
    {3, {0, 2, 1, N, N, N}, 0x7},        // A52_3F
    {3, {0, 1, 2, N, N, N}, 0x103},      // A52_2F1R
    {4, {0, 2, 1, 3, N, N}, 0x107},      // A52_3F1R
    {4, {0, 1, 2, 3, N, N}, 0x33},       // A52_2F2R
    {5, {0, 2, 1, 3, 4, N}, 0x37},       // A52_3F2R
    {1, {0, N, N, N, N, N}, 0},          // A52_CHANNEL1
    {1, {0, N, N, N, N, N}, 0},          // A52_CHANNEL2
    {2, {0, 1, N, N, N, N}, 0},          // A52_DOLBY
    {3, {1, 2, 0, N, N, N}, 0xB},        // + LFE (liba52 delivers LFE first)
    {2, {1, 0, N, N, N, N}, 0xC},
    {3, {1, 2, 0, N, N, N}, 0xB},
    {4, {1, 3, 2, 0, N, N}, 0xF},
    {4, {1, 2, 0, 3, N, N}, 0x10B},
    {5, {1, 3, 2, 0, 4, N}, 0x10F},
    {5, {1, 2, 0, 3, 4, N}, 0x3B},
    {6, {1, 3, 2, 0, 4, 5}, 0x3F},
    {2, {1, 0, N, N, N, N}, 0xC},
    {2, {1, 0, N, N, N, N}, 0xC},
    {3, {1, 2, 0, N, N, N}, 0xB},
};
// clang-format on

CAudioSourceA52::CAudioSourceA52() : CAudioSource(0) {}

CAudioSourceA52::~CAudioSourceA52()
{
    Close();
}

int CAudioSourceA52::FlagsOfSpeakerMode(int mode)
{
    switch (mode)
    {
    case 0:
        return A52_MONO;
    case 2:
        return A52_DOLBY;
    case 3:
        return A52_2F2R;
    case 4:
        // The one request that keeps the LFE; for the other modes liba52 leaves that channel out
        // of the mix.
        return A52_3F2R | A52_LFE;
    default:
        return A52_STEREO;
    }
}

int CAudioSourceA52::RowOf(int flags)
{
    // The LFE rows start at 11: 3F2R with LFE gives 7 + 11 = 18, the six-channel row. The cap at
    // 10 keeps layout values above A52_DOLBY from running into the LFE half or past the table.
    return std::min(flags & A52_CHANNEL_MASK, 10) + ((flags & A52_LFE) ? 11 : 0);
}

bool CAudioSourceA52::Init(int sampleRate, int bitsPerSample, int channels)
{
    // Frees the state of an earlier Init, which would otherwise leak when the pointer is
    // overwritten.
    Close();
    m_State = a52_init(0);
    ResetStream(sampleRate, bitsPerSample, channels);
    return m_State != nullptr;
}

void CAudioSourceA52::Close()
{
    if (m_State)
        a52_free(state(m_State));
    // Lets Close run twice, as when the destructor follows an explicit call, without a double
    // free.
    m_State = nullptr;
}

int CAudioSourceA52::Decode(const DecoderSettings* settings, const uint8_t* data, int length,
                            int16_t* output, int outputCapacity, int* outputBytes,
                            bool* formatChanged)
{
    return DecodeStream(settings, data, length, output, outputCapacity, outputBytes, formatChanged);
}

CMediaType* CAudioSourceA52::SetOutputFormat(int sampleRate, int row)
{
    return BuildOutputFormat(sampleRate, row);
}

CAudioSource::FrameInfo CAudioSourceA52::Sync(uint8_t* header)
{
    FrameInfo info;
    int flags = 0;
    info.Length = a52_syncinfo(header, &flags, &info.SampleRate, &info.BitRate);
    info.Flags = flags;
    // An AC-3 frame has six blocks of 256 samples. This is set even for an invalid header, so
    // validity must be judged by Length.
    info.SamplesPerFrame = 1536;
    return info;
}

int CAudioSourceA52::DecodeFrame(const DecoderSettings& settings, int16_t* output, int capacity,
                                 int* row)
{
    int flags = FlagsOfSpeakerMode(settings.SpeakerMode) | A52_ADJUST_LEVEL;
    sample_t level = static_cast<sample_t>(settings.GainFactor);
    // flags goes in as the requested layout and comes back as the one liba52 will deliver, which
    // can be smaller: a stereo stream stays stereo when 5.1 is asked for. The row must therefore
    // be taken from flags after this call.
    if (a52_frame(state(m_State), FrameData(), &flags, &level, 0) != 0)
        return 0;
    const int r = RowOf(flags);
    const ChannelMap& map = kChannelMap[r];
    // Six blocks of 256 two-byte samples make 3072 bytes per channel, so stereo needs 6144 and 5.1
    // needs 18432.
    const int bytes = map.Channels * 3072;
    if (bytes > capacity)
        return 0;
    for (int block = 0; block < 6; ++block)
    {
        // A failed block drops the whole frame: blocks already written stay in output, but 0 is
        // returned and *row is left alone.
        if (a52_block(state(m_State)) != 0)
            return 0;
        // The offset counts samples, not bytes. Gain is 1 because liba52 has already scaled by
        // level; passing GainFactor here would apply it twice.
        Interleave(a52_samples(state(m_State)), map, output + block * 256 * map.Channels, 1.0f);
    }
    *row = r;
    return bytes;
}

int CAudioSourceA52::BuildBurst(uint8_t* output, int capacity)
{
    if (capacity < kAc3BurstBytes || FrameLength() + 8 > kAc3BurstBytes)
        return 0;
    // Data type 1 is AC-3. The 6144 bytes equal 1536 stereo 16-bit frames, so a burst lasts as
    // long as the audio it carries.
    PackBurst(FrameData(), FrameLength(), 1, output, kAc3BurstBytes);
    return kAc3BurstBytes;
}
