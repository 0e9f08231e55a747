// DTS audio source over libdca (DTS Coherent Acoustics, ETSI TS 102 114).
#include "decoder/AudioSourceDTS.h"

#include <algorithm>
#include <cstdint>

extern "C"
{
#include <dca.h>
}

namespace
{
dca_state_t* state(void* p)
{
    return static_cast<dca_state_t*>(p);
}
constexpr uint8_t N = 255;
} // namespace

// clang-format off
const ChannelMap CAudioSourceDTS::kChannelMap[kRows] = {
    {1, {0, N, N, N, N, N}, 0},          // DCA_MONO
    {2, {0, 1, N, N, N, N}, 0},          // DCA_CHANNEL
    {2, {0, 1, N, N, N, N}, 0},          // DCA_STEREO
    {2, {0, 1, N, N, N, N}, 0},          // DCA_STEREO_SUMDIFF
    {2, {0, 1, N, N, N, N}, 0},          // DCA_STEREO_TOTAL
    {3, {1, 2, 0, N, N, N}, 0x7},        // DCA_3F (libdca delivers the centre first)
    {3, {0, 1, 2, N, N, N}, 0x103},      // DCA_2F1R
    {4, {1, 2, 0, 3, N, N}, 0x107},      // DCA_3F1R
    {4, {0, 1, 2, 3, N, N}, 0x33},       // DCA_2F2R
    {5, {1, 2, 0, 3, 4, N}, 0x37},       // DCA_3F2R and above
    {2, {0, 1, N, N, N, N}, 0xC},        // + LFE (libdca delivers LFE last)
    {3, {0, 1, 2, N, N, N}, 0xB},
    {3, {0, 1, 2, N, N, N}, 0xB},
    {3, {0, 1, 2, N, N, N}, 0xB},
    {3, {0, 1, 2, N, N, N}, 0xB},
    {4, {1, 2, 0, 3, N, N}, 0xF},
    {4, {0, 1, 3, 2, N, N}, 0x10B},
    {5, {1, 2, 0, 4, 3, N}, 0x10F},
    {5, {0, 1, 4, 2, 3, N}, 0x3B},
    {6, {1, 2, 0, 5, 3, 4}, 0x3F},
};
// clang-format on

CAudioSourceDTS::CAudioSourceDTS() : CAudioSource(1) {}

CAudioSourceDTS::~CAudioSourceDTS()
{
    Close();
}

int CAudioSourceDTS::FlagsOfSpeakerMode(int mode)
{
    switch (mode)
    {
    case 0:
        return DCA_MONO;
    case 3:
        return DCA_2F2R;
    case 4:
        return DCA_3F2R | DCA_LFE;
    default:
        return DCA_STEREO; // also Dolby Surround: libdca has no matrix encoder
    }
}

int CAudioSourceDTS::RowOf(int flags)
{
    return std::min(flags & DCA_CHANNEL_MASK, 9) + ((flags & DCA_LFE) ? 10 : 0);
}

bool CAudioSourceDTS::BurstTypeOf(int frameLength, int frameSamples, int* dataType, int* burstBytes)
{
    // IEC 61937-5: types I, II and III repeat every 512, 1,024 and 2,048 samples.
    static constexpr int kTypes[3][3] = {{11, 512, 2048}, {12, 1024, 4096}, {13, 2048, 8192}};
    for (const auto& t : kTypes)
    {
        if (frameSamples > 0 && frameSamples <= t[1] && frameLength + (frameLength & 1) + 8 <= t[2])
        {
            *dataType = t[0];
            *burstBytes = t[2];
            return true;
        }
    }
    return false;
}

bool CAudioSourceDTS::Init(int sampleRate, int bitsPerSample, int channels)
{
    Close();
    m_State = dca_init(0);
    ResetStream(sampleRate, bitsPerSample, channels);
    return m_State != nullptr;
}

void CAudioSourceDTS::Close()
{
    if (m_State)
        dca_free(state(m_State));
    m_State = nullptr;
}

int CAudioSourceDTS::Decode(const DecoderSettings* settings, const uint8_t* data, int length,
                            int16_t* output, int outputCapacity, int* outputBytes,
                            bool* formatChanged)
{
    return DecodeStream(settings, data, length, output, outputCapacity, outputBytes, formatChanged);
}

CMediaType* CAudioSourceDTS::SetOutputFormat(int sampleRate, int row)
{
    return BuildOutputFormat(sampleRate, row);
}

CAudioSource::FrameInfo CAudioSourceDTS::Sync(uint8_t* header)
{
    FrameInfo info;
    int flags = 0;
    info.Length = dca_syncinfo(state(m_State), header, &flags, &info.SampleRate, &info.BitRate,
                               &info.SamplesPerFrame);
    info.Flags = flags;
    return info;
}

int CAudioSourceDTS::DecodeFrame(const DecoderSettings& settings, int16_t* output, int capacity,
                                 int* row)
{
    // libdca accepts an output level but never scales by it, so the gain is applied here, in
    // the same place liba52 applies it for AC-3 (before clamping to full scale).
    int flags = FlagsOfSpeakerMode(settings.SpeakerMode) | DCA_ADJUST_LEVEL;
    level_t level = static_cast<level_t>(1.0);
    const auto gain = static_cast<float>(settings.GainFactor);
    if (dca_frame(state(m_State), FrameData(), &flags, &level, 0) != 0)
        return 0;
    const int r = RowOf(flags);
    const ChannelMap& map = kChannelMap[r];
    const int blocks = dca_blocks_num(state(m_State));
    if (blocks <= 0 || blocks > kMaxBlocks)
        return 0;
    const int bytes = blocks * map.Channels * 512;
    if (bytes > capacity)
        return 0;
    for (int block = 0; block < blocks; ++block)
    {
        if (dca_block(state(m_State)) != 0)
            return 0;
        Interleave(dca_samples(state(m_State)), map, output + block * 256 * map.Channels,
                        gain);
    }
    *row = r;
    return bytes;
}

int CAudioSourceDTS::BuildBurst(uint8_t* output, int capacity)
{
    // Bursts carry the 16-bit big-endian form only; the 14-bit and little-endian forms
    // would need repacking.
    const uint8_t* f = FrameData();
    if (!(f[0] == 0x7F && f[1] == 0xFE && f[2] == 0x80 && f[3] == 0x01))
        return 0;
    int type = 0;
    int bytes = 0;
    if (!BurstTypeOf(FrameLength(), FrameSamples(), &type, &bytes) || bytes > capacity)
        return 0;
    PackBurst(f, FrameLength(), type, output, bytes);
    return bytes;
}
