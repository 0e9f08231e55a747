// Audio source base: the frame loop shared by the AC-3 and DTS sources.
#include "decoder/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Frames longer than kFrameBufferSize are refused in DecodeStream, so frame bytes never reach the
// zeroed slack behind it. The timing mode decides how CAmbidec::DeliverOutput computes durations.
CAudioSource::CAudioSource(int timingMode)
    : m_TimingMode(timingMode), m_FrameBuffer(new uint8_t[kFrameBufferSize + kReadSlack]())
{
}

CAudioSource::~CAudioSource() = default;

CMediaType* CAudioSource::GetMediaType()
{
    // Points at the member itself, which BuildOutputFormat overwrites; a caller that needs the
    // type for longer must copy it.
    return &m_OutputType;
}

int16_t CAudioSource::ToPcm16(float sample)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(sample))
        return 0;
    const float clamped = std::clamp(sample, -1.0f, 1.0f);
    // Truncates toward zero: 0.5 gives 16383 and -1 gives -32767, so -32768 never appears. The
    // vector converter relies on that.
    return static_cast<int16_t>(clamped * 32767.0f);
}

// Mixes a quarter of the third channel into the first two, in place. The caller makes sure there
// are at least three channels and that the third is the front centre.
void CAudioSource::ExpandVoice(int16_t* buffer, int frames, int channels)
{
    for (int i = 0; i < frames; ++i)
    {
        int16_t* frame = buffer + static_cast<long>(i) * channels;
        const int c = frame[2] / 4;
        // The sum is formed as int and clamped, so loud passages saturate instead of wrapping:
        // 32000 with a centre of 4000 gives 33000, stored as 32767.
        frame[0] = static_cast<int16_t>(std::clamp(frame[0] + c, -32768, 32767));
        frame[1] = static_cast<int16_t>(std::clamp(frame[1] + c, -32768, 32767));
    }
}

void CAudioSource::InterleaveBlock(const float* samples, const ChannelMap& row, int16_t* out,
                                   float gain)
{
    const int channels = row.Channels;
    for (int t = 0; t < 256; ++t)
    {
        // Input is planar, 256 samples per decoder channel, and Order[k] names the plane for
        // output channel k. With six channels and Order[2] = 3, the value for t = 10 goes from
        // samples[778] to out[62].
        for (int k = 0; k < channels; ++k)
            out[t * channels + k] = ToPcm16(samples[row.Order[k] * 256 + t] * gain);
    }
}

namespace
{
constexpr int kBlock = 256;

#if defined(__SSE2__)
// Eight samples of one decoder channel as 16-bit, as ToPcm16(sample * gain) gives them: clamp
// to -1..1 (maxps/minps with the sample second, so that NaN passes through), times 32767,
// truncation (cvttps2dq; the values fit, so the saturating pack only narrows). NaN becomes the
// integer indefinite, packed to -32768, which no number gives: those lanes are zeroed.
template <bool Scaled> struct Converter
{
    __m128 gain, lo, hi, scale;
    __m128i nan;

    explicit Converter(float g)
        : gain(_mm_set1_ps(g)), lo(_mm_set1_ps(-1.0f)), hi(_mm_set1_ps(1.0f)),
          scale(_mm_set1_ps(32767.0f)), nan(_mm_set1_epi16(-32768))
    {
    }

    __m128i four(const float* p) const
    {
        __m128 x = _mm_loadu_ps(p);
        if (Scaled)
            x = _mm_mul_ps(x, gain);
        // The operand order matters: maxps and minps return the second operand when either is NaN,
        // so swapping them would turn NaN into a limit instead of keeping it for the mask in
        // eight().
        x = _mm_min_ps(hi, _mm_max_ps(lo, x));
        return _mm_cvttps_epi32(_mm_mul_ps(x, scale));
    }

    __m128i eight(const float* p) const
    {
        const __m128i v = _mm_packs_epi32(four(p), four(p + 4));
        // Lanes equal to -32768 can only come from NaN, as real samples stop at -32767; they
        // become 0, as in ToPcm16.
        return _mm_andnot_si128(_mm_cmpeq_epi16(v, nan), v);
    }
};

void store(int16_t* out, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
}

// Three vectors of 32-bit lanes (a, b, c) stored as a0 b0 c0 a1 b1 c1 ... (shufps only moves
// bits).
void storeThreeWay(int16_t* out, __m128i a32, __m128i b32, __m128i c32)
{
    const __m128 a = _mm_castsi128_ps(a32);
    const __m128 b = _mm_castsi128_ps(b32);
    const __m128 c = _mm_castsi128_ps(c32);
    constexpr int even = _MM_SHUFFLE(2, 0, 2, 0);
    // Each inner shuffle gathers two wanted lanes at positions 0 and 2, and the outer one joins
    // them. Here a0 a1 b0 b1 and c0 c0 a1 a1 give a0 b0 c0 a1.
    const __m128 o0 = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 1, 0)),
                                     _mm_shuffle_ps(c, a, _MM_SHUFFLE(1, 1, 0, 0)), even);
    const __m128 o1 = _mm_shuffle_ps(_mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 1, 1)),
                                     _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 2, 2, 2)), even);
    const __m128 o2 = _mm_shuffle_ps(_mm_shuffle_ps(c, a, _MM_SHUFFLE(3, 3, 2, 2)),
                                     _mm_shuffle_ps(b, c, _MM_SHUFFLE(3, 3, 3, 3)), even);
    store(out, _mm_castps_si128(o0));
    store(out + 8, _mm_castps_si128(o1));
    store(out + 16, _mm_castps_si128(o2));
}

// Gives the same samples as InterleaveBlock, eight time steps per pass. Channels must be 1 to 6,
// the size of the pointer array; InterleaveBlockFast checks this. Loads and stores to the caller's
// memory are unaligned, so neither buffer needs alignment.
template <bool Scaled>
void interleaveFast(const float* samples, const ChannelMap& row, int16_t* out, float gain)
{
    const Converter<Scaled> cv(gain);
    const int channels = row.Channels;
    const float* in[6];
    for (int k = 0; k < channels; ++k)
        in[k] = samples + row.Order[k] * kBlock;
    switch (channels)
    {
    case 1:
        for (int t = 0; t < kBlock; t += 8)
            store(out + t, cv.eight(in[0] + t));
        return;
    case 2:
        for (int t = 0; t < kBlock; t += 8, out += 16)
        {
            const __m128i l = cv.eight(in[0] + t), r = cv.eight(in[1] + t);
            store(out, _mm_unpacklo_epi16(l, r));
            store(out + 8, _mm_unpackhi_epi16(l, r));
        }
        return;
    case 4:
        for (int t = 0; t < kBlock; t += 8, out += 32)
        {
            const __m128i v0 = cv.eight(in[0] + t), v1 = cv.eight(in[1] + t);
            const __m128i v2 = cv.eight(in[2] + t), v3 = cv.eight(in[3] + t);
            // Two rounds of unpacking: 16-bit lanes pair channels 0 with 1 and 2 with 3, then
            // 32-bit lanes join the pairs. The first store holds all four channels of time 0, then
            // those of time 1.
            const __m128i a = _mm_unpacklo_epi16(v0, v1), b = _mm_unpackhi_epi16(v0, v1);
            const __m128i c = _mm_unpacklo_epi16(v2, v3), d = _mm_unpackhi_epi16(v2, v3);
            store(out, _mm_unpacklo_epi32(a, c));
            store(out + 8, _mm_unpackhi_epi32(a, c));
            store(out + 16, _mm_unpacklo_epi32(b, d));
            store(out + 24, _mm_unpackhi_epi32(b, d));
        }
        return;
    case 6:
        for (int t = 0; t < kBlock; t += 8, out += 48)
        {
            const __m128i v0 = cv.eight(in[0] + t), v1 = cv.eight(in[1] + t);
            const __m128i v2 = cv.eight(in[2] + t), v3 = cv.eight(in[3] + t);
            const __m128i v4 = cv.eight(in[4] + t), v5 = cv.eight(in[5] + t);
            // channel pairs as 32-bit lanes, then the three pairs of each time side by side
            storeThreeWay(out, _mm_unpacklo_epi16(v0, v1), _mm_unpacklo_epi16(v2, v3),
                          _mm_unpacklo_epi16(v4, v5));
            // The low halves above covered times 0 to 3, which is 4 * 6 = 24 values, so times 4 to
            // 7 start at out + 24.
            storeThreeWay(out + 24, _mm_unpackhi_epi16(v0, v1), _mm_unpackhi_epi16(v2, v3),
                          _mm_unpackhi_epi16(v4, v5));
        }
        return;
    default:
    {
        // three and five channels: converted planes, then copied into place
        alignas(16) int16_t planes[6][kBlock];
        for (int k = 0; k < channels; ++k)
            for (int t = 0; t < kBlock; t += 8)
                _mm_store_si128(reinterpret_cast<__m128i*>(planes[k] + t), cv.eight(in[k] + t));
        for (int t = 0; t < kBlock; ++t)
            for (int k = 0; k < channels; ++k)
                out[t * channels + k] = planes[k][t];
        return;
    }
    }
}
#endif
} // namespace

void CAudioSource::InterleaveBlockFast(const float* samples, const ChannelMap& row, int16_t* out,
                                       float gain)
{
#if defined(__SSE2__)
    // Channel counts outside the vector code's range take the scalar loop.
    if (row.Channels < 1 || row.Channels > 6)
        return InterleaveBlock(samples, row, out, gain);
    // a gain of 1 leaves every sample as it is, NaN included
    if (gain == 1.0f)
        interleaveFast<false>(samples, row, out, gain);
    else
        interleaveFast<true>(samples, row, out, gain);
#else
    InterleaveBlock(samples, row, out, gain);
#endif
}

// The burst buffer must hold the 8 preamble bytes plus the frame rounded up to an even length.
// Whatever the frame does not fill stays zero as padding.
void CAudioSource::PackBurst(const uint8_t* frame, int frameLength, int dataType, uint8_t* burst,
                             int burstBytes)
{
    // IEC 61937 preamble: sync words Pa/Pb, burst info Pc, length code Pd in bits.
    std::memset(burst, 0, static_cast<size_t>(burstBytes));
    // The length is given in bits, so a 1536-byte frame is written as 12288. The 16-bit field has
    // room for frames of up to 8191 bytes.
    const uint16_t preamble[4] = {0xF872, 0x4E1F, static_cast<uint16_t>(dataType),
                                  static_cast<uint16_t>(frameLength * 8)};
    for (int i = 0; i < 4; ++i)
    {
        // Low byte first, so 0xF872 is stored as 0x72, 0xF8.
        burst[2 * i] = static_cast<uint8_t>(preamble[i] & 0xFF);
        burst[2 * i + 1] = static_cast<uint8_t>(preamble[i] >> 8);
    }
    uint8_t* payload = burst + 8;
    const int pairs = frameLength / 2;
    for (int i = 0; i < pairs; ++i)
    {
        // Bytes are swapped within each pair because the burst is sent as little-endian 16-bit
        // samples.
        payload[2 * i] = frame[2 * i + 1];
        payload[2 * i + 1] = frame[2 * i];
    }
    // An odd last byte takes the second place of its pair, where the swap would have put it. For 5
    // bytes, frame[4] lands in payload[5] and payload[4] stays zero.
    if (frameLength % 2 != 0)
        payload[2 * pairs + 1] = frame[frameLength - 1];
}

void CAudioSource::EmptyBuffer()
{
    m_Fill = 0;
    // A frame length of zero is what puts DecodeStream back to hunting for a header.
    m_FrameLength = 0;
    m_FrameSamples = 0;
}

// Zero or negative arguments fall back to 48000 Hz, 16 bits and 2 channels. These values and row 2
// stand in until the first accepted header replaces them, and they give the output type its first
// form.
void CAudioSource::ResetStream(int sampleRate, int bitsPerSample, int channels)
{
    m_StreamSampleRate = sampleRate > 0 ? sampleRate : 48000;
    m_BitsPerSample = bitsPerSample > 0 ? bitsPerSample : 16;
    m_StreamChannels = channels > 0 ? channels : 2;
    m_StreamRow = 2;
    EmptyBuffer();
    SetOutputFormat(m_StreamSampleRate, 2);
}

// Collects input into m_FrameBuffer and returns the number of bytes taken. It stops after one
// frame that gives output, so the caller calls again with the remainder. A partial frame stays in
// the buffer between calls, and a length of 0 asks only for a frame that is already complete.
int CAudioSource::DecodeStream(const DecoderSettings* settings, const uint8_t* data, int length,
                               int16_t* output, int outputCapacity, int* outputBytes,
                               bool* formatChanged)
{
    int produced = 0;
    bool changed = false;
    int taken = 0;
    if (outputBytes)
        *outputBytes = 0;
    if (formatChanged)
        *formatChanged = false;
    if (length < 0 || (length > 0 && !data))
        return 0;
    // With no decoder state the input is reported as used up, so the caller's loop still ends.
    if (!HasState())
        return length;
    const DecoderSettings defaults;
    const DecoderSettings& s = settings ? *settings : defaults;
    const int header = HeaderSize();

    for (;;)
    {
        const bool complete = m_FrameLength > 0 && m_Fill == m_FrameLength;
        // A frame completed by the last byte of the input is not decoded yet; it waits for a call
        // with more data or for a drain.
        if (complete && (taken < length || length == 0))
        {
            int row = -1;
            if (s.SpeakerMode == 5)
                produced =
                    output ? BuildBurst(reinterpret_cast<uint8_t*>(output), outputCapacity) : 0;
            else
                produced = output ? DecodeFrame(s, output, outputCapacity, &row) : 0;
            // Emptied whether or not decoding worked, so a bad frame is dropped and the hunt
            // resumes with the next bytes.
            EmptyBuffer();
            if (produced > 0)
            {
                // Row -1 stands for a burst, which has no channel map. The format is updated only
                // when there is output, so the type matches the bytes handed back.
                changed = SetOutputFormat(m_StreamSampleRate, row) != nullptr;
                const ChannelMap* map = row >= 0 ? &Row(row) : nullptr;
                // Only a row with a front centre has the voice in its third channel.
                if (s.VoiceExpand && map && (map->Mask & 0x4) && map->Channels >= 3)
                    ExpandVoice(output, produced / (2 * map->Channels), map->Channels);
                break;
            }
            if (length == 0)
                break;
            // Nothing was produced but input remains, so the search goes on within the same call.
            continue;
        }
        if (taken >= length)
            break;

        if (m_FrameLength == 0)
        {
            // Hunting: keep `header` bytes and slide by one until the sync function agrees.
            const int n = std::min(header - m_Fill, length - taken);
            std::memcpy(m_FrameBuffer.get() + m_Fill, data + taken, static_cast<size_t>(n));
            m_Fill += n;
            taken += n;
            if (m_Fill < header)
                continue;
            const FrameInfo info = Sync(m_FrameBuffer.get());
            // A length below the header size would make the next copy count negative, and one
            // above the buffer size would overrun it. Such headers are treated as false syncs.
            if (info.Length < header || info.Length > kFrameBufferSize || info.SampleRate <= 0)
            {
                std::memmove(m_FrameBuffer.get(), m_FrameBuffer.get() + 1,
                             static_cast<size_t>(header - 1));
                // Only the first byte is dropped, so a true header that starts inside the rejected
                // bytes is still found; the next pass adds a single new byte.
                m_Fill = header - 1;
                continue;
            }
            m_FrameLength = info.Length;
            m_FrameSamples = info.SamplesPerFrame;
            m_StreamSampleRate = info.SampleRate;
            m_BitRate = info.BitRate;
            m_StreamRow = RowOfFlags(info.Flags);
            m_StreamChannels = Row(m_StreamRow).Channels;
        }
        else
        {
            // Stops exactly at the frame's end, leaving bytes of the next frame in the caller's
            // data.
            const int n = std::min(m_FrameLength - m_Fill, length - taken);
            std::memcpy(m_FrameBuffer.get() + m_Fill, data + taken, static_cast<size_t>(n));
            m_Fill += n;
            taken += n;
        }
    }
    if (outputBytes)
        *outputBytes = produced > 0 ? produced : 0;
    if (formatChanged)
        *formatChanged = produced > 0 && changed;
    return taken;
}

// Returns null when rate and row are unchanged; otherwise it rebuilds m_OutputType and returns it.
// A negative row describes a burst, carried as 16-bit stereo.
CMediaType* CAudioSource::BuildOutputFormat(int sampleRate, int row)
{
    if (sampleRate == m_OutputSampleRate && row == m_OutputRow)
        return nullptr;
    m_OutputSampleRate = sampleRate;
    m_OutputRow = row;
    m_OutputBits = 16;
    const ChannelMap* map = row >= 0 ? &Row(row) : nullptr;
    m_OutputChannels = map ? map->Channels : 2;

    WAVEFORMATEXTENSIBLE wfx{};
    WAVEFORMATEX& w = wfx.Format;
    long sampleSize = 0;
    w.nChannels = static_cast<uint16_t>(m_OutputChannels);
    w.nSamplesPerSec = static_cast<uint32_t>(sampleRate);
    w.wBitsPerSample = 16;
    w.nBlockAlign = static_cast<uint16_t>(m_OutputChannels * 2);
    // For six channels at 48000 Hz the block is 12 bytes, which makes 576000 bytes per second.
    w.nAvgBytesPerSec = static_cast<uint32_t>(w.nBlockAlign) * static_cast<uint32_t>(sampleRate);
    w.cbSize = 0;
    if (!map)
    {
        w.wFormatTag = WAVE_FORMAT_DOLBY_AC3_SPDIF;
        sampleSize = kAc3BurstBytes;
    }
    else
    {
        sampleSize = static_cast<long>(w.nBlockAlign) * 2048;
        // A row without a speaker mask gets the plain 18-byte PCM header. Any other needs the
        // extensible form, whose extra 22 bytes carry the mask and make the block 40 bytes long.
        if (map->Mask == 0)
        {
            w.wFormatTag = WAVE_FORMAT_PCM;
        }
        else
        {
            w.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
            w.cbSize = 22;
            wfx.Samples.wValidBitsPerSample = 16;
            wfx.dwChannelMask = map->Mask;
            wfx.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
        }
    }

    CMediaType type;
    type.SetType(&MEDIATYPE_Audio);
    type.SetSubtype(&MEDIASUBTYPE_PCM);
    type.SetFormatType(&FORMAT_WaveFormatEx);
    // Copies only as much of the structure as the chosen tag uses, which is why cbSize has to be
    // final by now.
    type.SetFormat(reinterpret_cast<const uint8_t*>(&wfx), sizeof(WAVEFORMATEX) + w.cbSize);
    type.SetSampleSize(static_cast<unsigned long>(sampleSize));
    m_OutputType = type;
    return &m_OutputType;
}
