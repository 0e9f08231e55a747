// Behaviour shared by both sources: conversion, voice expansion, bursts, output types, and the
// frame loop's handling of split, garbled and hostile input.
#include "decoder/AudioSource.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "decoder/AudioSourceA52.h"
#include "decoder/AudioSourceDTS.h"
#include "decoder/tests/AudioSourceTestSupport.h"
#include "tools/testing/AllocationCounter.h"

using namespace testsupport;

namespace
{
// The factor is 32767 and the fraction is cut off toward zero: 0.5 gives 16383.5 and so 16383, and
// 0.99999 gives 32766.67 and so 32766. Values are held to the range -1 to 1, which makes -32767
// the lowest result; -32768 does not occur.
TEST(AudioSourceConversion, ClampsTruncatesAndZeroesNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float in;
        int16_t out;
    } cases[] = {
        {0.0f, 0},       {0.5f, 16383},     {-0.5f, -16383}, {1.0f, 32767},
        {-1.0f, -32767}, {1.5f, 32767},     {-7.0f, -32767}, {inf, 32767},
        {-inf, -32767},  {0.99999f, 32766}, {-0.00002f, 0},  {std::nanf(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAudioSource::ToPcm16(c.in), c.out) << c.in;
}

TEST(AudioSourceConversion, FastInterleaveEqualsThePlainPath)
{
    // Every row of both tables, the gains of both kinds of source, and blocks that mix ordinary
    // samples with the values where conversion turns: clamp edges, the steps of the 16-bit
    // scale, NaN, infinities, denormals and values whose scaled form overflows 32 bits.
    const float inf = std::numeric_limits<float>::infinity();
    // The pair at 65538 sits on an edge: 65538 * 32767 is 2147483646, which rounds to 2^31 as a
    // float, one more than a 32-bit integer can hold. A fast path that converted before clamping
    // would go wrong there.
    std::vector<float> specials = {0.0f,
                                   -0.0f,
                                   1.0f,
                                   -1.0f,
                                   std::nextafter(1.0f, 2.0f),
                                   std::nextafter(1.0f, 0.0f),
                                   std::nextafter(-1.0f, -2.0f),
                                   std::nextafter(-1.0f, 0.0f),
                                   std::nanf(""),
                                   -std::nanf(""),
                                   inf,
                                   -inf,
                                   std::numeric_limits<float>::denorm_min(),
                                   -std::numeric_limits<float>::min() / 4,
                                   std::numeric_limits<float>::max(),
                                   std::numeric_limits<float>::lowest(),
                                   65538.0f,
                                   -65538.0f,
                                   1e30f,
                                   -1e30f};
    // A fixed seed gives the same values on each run, so a failing round can be repeated.
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i)
    {
        // The remainder runs from 0 to 65534, so the step is a whole number from -32767 to 32767
        // over 32767. The inner cast is needed because the generator's result is unsigned and the
        // subtraction would wrap around.
        const float step = static_cast<float>(static_cast<int>(rng() % 65535) - 32767) / 32767.0f;
        specials.push_back(step);
        // Truncation makes the result jump exactly at a step, so the nearest float on either side
        // is where two ways of rounding would first differ.
        specials.push_back(std::nextafter(step, 2.0f));
        specials.push_back(std::nextafter(step, -2.0f));
    }
    std::uniform_real_distribution<float> wide(-3.0f, 3.0f);
    std::vector<const ChannelMap*> rows;
    for (const ChannelMap& r : CAudioSourceA52::kChannelMap)
        rows.push_back(&r);
    for (const ChannelMap& r : CAudioSourceDTS::kChannelMap)
        rows.push_back(&r);
    // Decibel gains as plain factors: 0.1 is -20 dB, 0.5011872 is -6 dB, 3.9810717 is 12 dB and 10
    // is 20 dB, next to the unchanged level 1.0.
    const float gains[] = {1.0f, 0.1f, 0.5011872f, 3.9810717f, 10.0f};
    for (int round = 0; round < 8; ++round)
    {
        std::vector<float> block(6 * 256);
        // About a third of the samples are special values and the rest lie between -3 and 3, so
        // that clamped and unclamped samples stand side by side within a block.
        for (float& v : block)
            v = rng() % 3 == 0 ? specials[rng() % specials.size()] : wide(rng);
        for (const ChannelMap* row : rows)
            for (float gain : gains)
            {
                // Both buffers have the same fill and 8 samples more than the widest row needs. As
                // the whole buffers are compared, a stray write by the fast path past the row's
                // own samples would show as a difference.
                std::vector<int16_t> plain(6 * 256 + 8, 0x5A5A);
                std::vector<int16_t> fast(6 * 256 + 8, 0x5A5A);
                CAudioSource::InterleaveBlock(block.data(), *row, plain.data(), gain);
                CAudioSource::InterleaveBlockFast(block.data(), *row, fast.data(), gain);
                ASSERT_TRUE(fast == plain) << row->Channels << " channels, mask " << row->Mask
                                           << ", gain " << gain << ", round " << round;
                // exactly the row's samples are written
                EXPECT_EQ(plain[row->Channels * 256], 0x5A5A);
            }
    }
}

TEST(AudioSourceVoice, AddsAQuarterOfTheCentreWithSaturation)
{
    // Six-channel frames: only the first two samples change.
    int16_t frames[3][6] = {
        {100, -200, 41, 7, 8, 9},
        {32760, -32760, 400, 1, 2, 3},
        {-32760, 32760, -400, 4, 5, 6},
    };
    // The third sample of a frame is the centre; a quarter of it is added to the first two. With
    // 41 that is 10, so 100 becomes 110 and -200 becomes -190. With 400, 32760 + 100 is held at
    // 32767. The lower limit here is -32768, not the -32767 of the float conversion.
    CAudioSource::ExpandVoice(&frames[0][0], 3, 6);
    const int16_t expected[3][6] = {
        {110, -190, 41, 7, 8, 9},
        {32767, -32660, 400, 1, 2, 3},
        {-32768, 32660, -400, 4, 5, 6},
    };
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(frames[f][k], expected[f][k]) << f << "," << k;
    // A right shift in place of the division would give -2 here, not -1.
    int16_t negative[3] = {0, 0, -7}; // -7 / 4 rounds toward zero
    CAudioSource::ExpandVoice(negative, 1, 3);
    EXPECT_EQ(negative[0], -1);
}

TEST(AudioSourceBurst, PreambleSwappedPayloadOddTailAndZeroRest)
{
    const uint8_t frame[5] = {1, 2, 3, 4, 5};
    uint8_t burst[20];
    // Filled with a non-zero pattern, so the zeros expected after the payload must really have
    // been written.
    std::memset(burst, 0xAA, sizeof burst);
    // The length field counts bits: 5 bytes give 40. Payload bytes are swapped in pairs, so 1 2 3
    // 4 becomes 2 1 4 3, and the odd last byte 5 takes the second place of its pair with a zero
    // before it.
    CAudioSource::PackBurst(frame, 5, 11, burst, 20);
    const uint8_t expected[20] = {0x72, 0xF8, 0x1F, 0x4E, 11, 0, 40, 0, 2, 1,
                                  4,    3,    0,    5,    0,  0, 0,  0, 0, 0};
    EXPECT_EQ(0, std::memcmp(burst, expected, sizeof burst));
}

// The burst must hold 8 bytes of preamble as well as the frame: 2040 + 8 just fills the 2048 bytes
// of type 11, and 2041 moves on to type 12. The sample count also sets a lower limit, so 1000
// bytes with 1024 samples need type 12.
TEST(AudioSourceBurst, DtsTypeFollowsFrameSamplesAndLength)
{
    const struct
    {
        int length, samples, type, bytes;
    } cases[] = {
        {2040, 512, 11, 2048},  {2041, 512, 12, 4096},  {2048, 512, 12, 4096},
        {1000, 1024, 12, 4096}, {4088, 1024, 12, 4096}, {4089, 512, 13, 8192},
        {5120, 512, 13, 8192},  {8184, 2048, 13, 8192}, {8185, 512, 0, 0},
        {100, 4096, 0, 0},      {100, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        int type = 0, bytes = 0;
        EXPECT_EQ(CAudioSourceDTS::BurstTypeOf(c.length, c.samples, &type, &bytes), c.type != 0)
            << c.length << "/" << c.samples;
        // For a frame that fits no burst only the false return is checked; type and bytes have no
        // promised value then.
        if (c.type)
        {
            EXPECT_EQ(type, c.type) << c.length << "/" << c.samples;
            EXPECT_EQ(bytes, c.bytes) << c.length << "/" << c.samples;
        }
    }
}

// One kind of source with a stream of it.
struct Kind
{
    const char* name;
    // A factory and not a finished object, because decoder state carries over from frame to frame
    // and many tests compare several sources that must all start fresh.
    std::function<std::unique_ptr<CAudioSource>()> make;
    const char* stream;  // 5.1 at 48 kHz
    const char* spdif;   // ffmpeg's IEC 61937 output of it
    int framesPerOutput; // PCM frames of one decoded frame
    // Since the size is constant, frame i begins at i * frameBytes; the tests use this to cut,
    // damage and count frames without parsing headers.
    int frameBytes;      // bytes of one coded frame (constant bit rate)
};

// GoogleTest finds this function by the type's namespace and uses it in messages; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const Kind& k, std::ostream* os)
{
    *os << k.name;
}

const Kind kKinds[] = {
    {"ac3", [] { return std::make_unique<CAudioSourceA52>(); }, "ac3_51.ac3", "ac3_51.spdif", 1536,
     1792},
    {"dts", [] { return std::make_unique<CAudioSourceDTS>(); }, "dts_51.dts", "dts_51.spdif", 512,
     1884},
};

class SourceKind : public ::testing::TestWithParam<Kind>
{
protected:
    // Zeros for the input format leave the source at its own starting type, stereo at 48000 Hz, as
    // FirstTypeIsStereoAtTheInputRate shows.
    std::unique_ptr<CAudioSource> fresh() const
    {
        auto s = GetParam().make();
        EXPECT_TRUE(s->Init(0, 0, 0));
        return s;
    }
    std::vector<uint8_t> stream() const { return readFile(fixture(GetParam().stream)); }
    size_t frameCount() const { return stream().size() / GetParam().frameBytes; }
};

// Mode 5 passes the coded frames on as bursts without decoding them to samples, which is why the
// result can be compared byte for byte, padding included.
TEST_P(SourceKind, SpdifBurstsEqualFfmpeg)
{
    auto source = fresh();
    const auto outputs = decodeAll(*source, stream(), DecoderSettings{5, 0, 1.0});
    ASSERT_EQ(outputs.size(), frameCount());
    // Only the first burst may report a new format, since the source starts out with a PCM type
    // and then stays with bursts.
    EXPECT_TRUE(outputs.front().formatChanged);
    for (size_t i = 1; i < outputs.size(); ++i)
        EXPECT_FALSE(outputs[i].formatChanged);
    EXPECT_EQ(outputs.back().tag, WAVE_FORMAT_DOLBY_AC3_SPDIF);
    // Bursts have no speaker layout, so no row of the channel table is in use.
    EXPECT_EQ(source->GetOutputRow(), -1);
    const std::vector<uint8_t> ref = readFile(fixture(GetParam().spdif));
    EXPECT_TRUE(concatBytes(outputs) == ref);
}

TEST_P(SourceKind, AnySplitEqualsWholeFramesAndFlushGivesTheLast)
{
    const DecoderSettings settings{4, 0, 1.0};
    auto whole = fresh();
    const auto reference = decodeAll(*whole, stream(), settings);
    ASSERT_EQ(reference.size(), frameCount());
    // Pieces of 1 and 7 bytes cut through the frame header, 2048 drifts across frame boundaries,
    // and frameBytes hands over exactly one frame at a time.
    for (size_t chunk : {size_t(1), size_t(7), size_t(2048), size_t(GetParam().frameBytes)})
    {
        auto source = fresh();
        const auto outputs = decodeAll(*source, stream(), settings, chunk);
        ASSERT_EQ(outputs.size(), reference.size()) << chunk;
        for (size_t i = 0; i < outputs.size(); ++i)
            ASSERT_TRUE(outputs[i].samples == reference[i].samples) << chunk << " frame " << i;
    }
    // Without the closing zero-length call the last frame stays pending.
    auto source = fresh();
    EXPECT_EQ(decodeAll(*source, stream(), settings, 0, false).size(), reference.size() - 1);
}

TEST_P(SourceKind, GarbagePrefixIsSkipped)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> garbage(5000);
    for (uint8_t& b : garbage)
    {
        b = static_cast<uint8_t>(rng());
        if (b == 0x0B || b == 0x7F || b == 0x77 || b == 0xFE || b == 0x1F || b == 0xFF)
            b = 0; // no byte that could begin a sync word of either kind
    }
    std::vector<uint8_t> data = garbage;
    const std::vector<uint8_t> s = stream();
    data.insert(data.end(), s.begin(), s.end());
    const DecoderSettings settings{4, 0, 1.0};
    auto clean = fresh();
    auto prefixed = fresh();
    const auto a = decodeAll(*clean, s, settings);
    // The pieces do not line up with the stream: 15 of them cover 4995 bytes, so the 16th holds
    // the last 5 bytes of garbage and then the start of the first frame.
    const auto b = decodeAll(*prefixed, data, settings, 333);
    ASSERT_EQ(a.size(), b.size());
    // Exact equality also means that the skipped bytes left no trace in the decoder state.
    EXPECT_TRUE(concat(a) == concat(b));
}

TEST_P(SourceKind, CorruptFrameCostsAtMostThatFrame)
{
    const DecoderSettings settings{4, 0, 1.0};
    const std::vector<uint8_t> s = stream();
    const size_t frames = frameCount();
    const size_t bad = 10;
    auto clean = fresh();
    const auto reference = decodeAll(*clean, s, settings);
    // Broken sync word, broken header fields, and scrambled audio data of frame `bad`.
    const struct
    {
        const char* what;
        size_t offset, count;
    } damages[] = {{"sync", 0, 2}, {"header", 4, 6}, {"data", 200, 400}};
    for (const auto& d : damages)
    {
        std::vector<uint8_t> damaged = s;
        std::mt19937 rng(11);
        // The lowest bit of the mask is set, so it cannot be zero and each chosen byte really
        // changes.
        for (size_t i = 0; i < d.count; ++i)
            damaged[bad * GetParam().frameBytes + d.offset + i] ^= static_cast<uint8_t>(rng() | 1);
        auto source = fresh();
        const auto outputs = decodeAll(*source, damaged, settings);
        // The damaged frame may be lost or may still give some output, so one output fewer than
        // the number of frames is the least allowed.
        ASSERT_GE(outputs.size() + 1, frames) << d.what;
        ASSERT_LE(outputs.size(), frames) << d.what;
        for (size_t i = 0; i < bad; ++i)
            EXPECT_TRUE(outputs[i].samples == reference[i].samples) << d.what << " frame " << i;
        // Frames after the damaged one and its overlap partner come out as before, but for the
        // decoder's dither, whose sequence moves on with every frame decoded.
        for (size_t back = 1; back + bad + 2 <= frames; ++back)
        {
            const auto& ours = outputs[outputs.size() - back].samples;
            const auto& ref = reference[reference.size() - back].samples;
            for (int k = 0; k < 6; ++k)
                EXPECT_GE(compareChannel(ours, 6, k, ref, 6, k).snrDb, 50.0)
                    << d.what << " frame " << frames - back << " channel " << k;
        }
    }
}

TEST_P(SourceKind, OutputThatDoesNotFitIsNotWritten)
{
    const std::vector<uint8_t> s = stream();
    const DecoderSettings settings{4, 0, 1.0};
    // Six channels of two bytes: 18432 bytes for an AC-3 frame and 6144 for a DTS frame. The calls
    // offering needed - 2 are one sample short.
    const int needed = 6 * GetParam().framesPerOutput * 2;
    auto source = fresh();
    std::vector<int16_t> buffer(CAudioSource::kMaxOutputBytes / 2, 0x5A5A);
    // Both start at values the call must not leave behind, so the checks show that the results are
    // written even when there is no output.
    int bytes = -1;
    bool changed = true;
    // The first frame completes and waits; the second call decodes it into too small a buffer.
    int taken = source->Decode(&settings, s.data(), GetParam().frameBytes, buffer.data(),
                               needed - 2, &bytes, &changed);
    EXPECT_EQ(taken, GetParam().frameBytes);
    taken = source->Decode(&settings, s.data() + taken, GetParam().frameBytes, buffer.data(),
                           needed - 2, &bytes, &changed);
    EXPECT_EQ(bytes, 0);
    EXPECT_FALSE(changed);
    EXPECT_EQ(buffer[0], 0x5A5A);
    // The last sample inside the room offered. It and the first one still hold the fill, which
    // shows that the frame was not written in part.
    EXPECT_EQ(buffer[needed / 2 - 2], 0x5A5A);
    // The next frame with room is decoded.
    source->Decode(&settings, s.data() + 2 * GetParam().frameBytes, 1, buffer.data(), needed,
                   &bytes, &changed);
    EXPECT_EQ(bytes, needed);
    // The change of format is reported with the first output that is really delivered. Had the
    // refused frame used it up, the caller would get six-channel data without being told.
    EXPECT_TRUE(changed);
    // A burst needs room as well.
    const DecoderSettings spdif{5, 0, 1.0};
    EXPECT_EQ(source->Decode(&spdif, s.data() + 2 * GetParam().frameBytes, GetParam().frameBytes,
                             buffer.data(), 100, &bytes, &changed),
              GetParam().frameBytes);
    source->Decode(&spdif, s.data() + 3 * GetParam().frameBytes, 1, buffer.data(), 100, &bytes,
                   &changed);
    EXPECT_EQ(bytes, 0);
    // A refused burst leaves the output type alone: the row is still that of mode 4, which is 18
    // for AC-3 and 19 for DTS.
    EXPECT_EQ(source->GetOutputRow(), 18 + (GetParam().framesPerOutput == 512));
}

TEST_P(SourceKind, SpeakerModeSwitchesBetweenPcmAndBursts)
{
    const std::vector<uint8_t> s = stream();
    const int fb = GetParam().frameBytes;
    auto source = fresh();
    std::vector<int16_t> buffer(CAudioSource::kMaxOutputBytes / 2);
    int bytes = 0;
    bool changed = false;
    // Index 0 only primes the comparison with the previous mode. The switches expected are at 1,
    // 2, 4 and 5, while 3 repeats mode 5 and must not report one.
    const int modes[] = {4, 4, 5, 5, 1, 5};
    // A frame completed by one call is decoded, in that call's mode, by the next one.
    int pos = source->Decode(nullptr, s.data(), fb, buffer.data(), CAudioSource::kMaxOutputBytes,
                             &bytes, &changed);
    for (int i = 1; i < 6; ++i)
    {
        // Each round needs two calls with the same position. The first decodes the waiting frame
        // and takes no input, hence the 0; the second takes the next frame and gives no output.
        const DecoderSettings settings{modes[i], 0, 1.0};
        EXPECT_EQ(source->Decode(&settings, s.data() + pos, fb, buffer.data(),
                                 CAudioSource::kMaxOutputBytes, &bytes, &changed),
                  0);
        // Separate variables for the second call, so that the size and the change flag from the
        // first one are still there for the checks below.
        bool unused = false;
        int none = -1;
        pos += source->Decode(&settings, s.data() + pos, fb, buffer.data(),
                              CAudioSource::kMaxOutputBytes, &none, &unused);
        EXPECT_EQ(none, 0);
        const WAVEFORMATEX* w = waveFormatOf(*source->GetMediaType());
        ASSERT_NE(w, nullptr);
        // Round 1 counts as a switch although the mode repeats, because the source leaves its
        // initial stereo type there.
        const bool switched = modes[i] != modes[i - 1] || i == 1;
        EXPECT_EQ(changed, switched) << i;
        if (modes[i] == 5)
        {
            EXPECT_EQ(w->wFormatTag, WAVE_FORMAT_DOLBY_AC3_SPDIF);
            EXPECT_EQ(w->nChannels, 2);
            EXPECT_EQ(w->nBlockAlign, 4);
            EXPECT_EQ(w->nAvgBytesPerSec, 48000u * 4);
            EXPECT_EQ(w->cbSize, 0);
            // The sample size is 6144 for both kinds, although a DTS burst in this stream has only
            // 512 * 4 = 2048 bytes. It must not be taken for the size of a single burst.
            EXPECT_EQ(source->GetMediaType()->GetSampleSize(), 6144u);
            EXPECT_EQ(bytes, GetParam().framesPerOutput * 4);
        }
        else if (modes[i] == 4)
        {
            // The extensible block is the 18 bytes of WAVEFORMATEX and the 22 that cbSize
            // announces.
            ASSERT_EQ(source->GetMediaType()->FormatLength(), 40u);
            const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(w);
            EXPECT_EQ(w->wFormatTag, WAVE_FORMAT_EXTENSIBLE);
            EXPECT_EQ(w->nChannels, 6);
            EXPECT_EQ(w->nSamplesPerSec, 48000u);
            EXPECT_EQ(w->nBlockAlign, 12);
            EXPECT_EQ(w->nAvgBytesPerSec, 48000u * 12);
            EXPECT_EQ(w->wBitsPerSample, 16);
            EXPECT_EQ(w->cbSize, 22);
            EXPECT_EQ(x->Samples.wValidBitsPerSample, 16);
            EXPECT_EQ(x->dwChannelMask, 0x3Fu);
            EXPECT_TRUE(x->SubFormat == KSDATAFORMAT_SUBTYPE_PCM);
            // Room for 2048 sample frames of 12 bytes, 24576 in all, more than the 18432 bytes of
            // a decoded AC-3 frame.
            EXPECT_EQ(source->GetMediaType()->GetSampleSize(), 12u * 2048);
            EXPECT_EQ(bytes, GetParam().framesPerOutput * 12);
        }
        else
        {
            EXPECT_EQ(source->GetMediaType()->FormatLength(), 18u);
            EXPECT_EQ(w->wFormatTag, WAVE_FORMAT_PCM);
            EXPECT_EQ(w->nChannels, 2);
            EXPECT_EQ(bytes, GetParam().framesPerOutput * 4);
        }
        EXPECT_TRUE(*source->GetMediaType()->Type() == MEDIATYPE_Audio);
        EXPECT_TRUE(*source->GetMediaType()->Subtype() == MEDIASUBTYPE_PCM);
        EXPECT_TRUE(*source->GetMediaType()->FormatType() == FORMAT_WaveFormatEx);
    }
}

TEST_P(SourceKind, GainScalesAndClipsSymmetrically)
{
    const std::vector<uint8_t> s = stream();
    auto unity = fresh();
    auto half = fresh();
    auto loud = fresh();
    const auto a = concat(decodeAll(*unity, s, DecoderSettings{4, 0, 1.0}));
    // Minus 6 dB as a factor: 10 to the power -0.3 is about 0.5012, the ratio checked for each
    // channel below.
    const auto b = concat(decodeAll(*half, s, DecoderSettings{4, 0, std::pow(10.0, -6.0 / 20)}));
    const auto c = concat(decodeAll(*loud, s, DecoderSettings{4, 0, 10.0}));
    // Both kinds follow the gain (libdca ignores its output level, so the DTS source scales).
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(compareChannel(b, 6, k, a, 6, k).scale, 0.5012, 0.005) << k;
    // A gain of 10 drives the stream well into the limits. Both ends must be reached with equal
    // size, so -32768 would be a failure.
    EXPECT_EQ(*std::max_element(c.begin(), c.end()), 32767);
    EXPECT_EQ(*std::min_element(c.begin(), c.end()), -32767);
}

TEST_P(SourceKind, VoiceExpansionOnlyWithAFrontCentre)
{
    const std::vector<uint8_t> s = stream();
    // Mode 4 has a centre channel in its mask (bit 0x4 of 0x3F). Mode 3 with mask 0x33 has none,
    // and neither has mode 1, so there the setting must change nothing.
    for (int mode : {4, 3, 1})
    {
        auto plain = fresh();
        auto widened = fresh();
        const auto a = decodeAll(*plain, s, DecoderSettings{mode, 0, 1.0});
        const auto b = decodeAll(*widened, s, DecoderSettings{mode, 1, 1.0});
        ASSERT_EQ(a.size(), b.size());
        const int ch = a.front().channels;
        // The expected output is the plain one put through ExpandVoice, whose arithmetic has its
        // own test above. What is checked here is when the source applies it.
        std::vector<int16_t> expected = concat(a);
        if (a.front().mask & 0x4)
            CAudioSource::ExpandVoice(expected.data(), static_cast<int>(expected.size() / ch), ch);
        EXPECT_TRUE(concat(b) == expected) << "mode " << mode;
        if (mode == 4)
        {
            // Without this check the comparison above would also pass if ExpandVoice did nothing
            // on this stream.
            EXPECT_FALSE(concat(b) == concat(a));
        }
    }
}

TEST_P(SourceKind, FirstTypeIsStereoAtTheInputRate)
{
    auto source = GetParam().make();
    // Six input channels are announced, yet the first output type is stereo: only the rate is
    // taken over from the input.
    ASSERT_TRUE(source->Init(44100, 16, 6));
    const WAVEFORMATEX* w = waveFormatOf(*source->GetMediaType());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(w->nChannels, 2);
    EXPECT_EQ(w->nSamplesPerSec, 44100u);
    EXPECT_EQ(w->nAvgBytesPerSec, 44100u * 4);
    EXPECT_EQ(source->GetMediaType()->GetSampleSize(), 4u * 2048);
    // The return value tells whether the type changed: null for the format already in place, a
    // pointer for a new one. A caller can use that to decide whether the new type has to be passed
    // on.
    EXPECT_EQ(source->SetOutputFormat(44100, 2), nullptr);
    EXPECT_NE(source->SetOutputFormat(48000, 2), nullptr);
    ASSERT_TRUE(source->Init(0, 0, 0));
    EXPECT_EQ(waveFormatOf(*source->GetMediaType())->nSamplesPerSec, 48000u);
    EXPECT_EQ(source->GetOutputRow(), 2);
}

TEST_P(SourceKind, HostileInputNeverOverruns)
{
    // Random bytes, and the real stream with random bytes changed, in random pieces, every
    // speaker mode (including ones out of range) and output buffers of several sizes. Each
    // piece and each buffer is a heap block of exactly its size, so that the address sanitizer
    // sees any read or write past either.
    std::mt19937 rng(1234);
    std::vector<uint8_t> noise(1 << 18);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> mutated = stream();
    for (int i = 0; i < 3000; ++i)
        mutated[rng() % mutated.size()] = static_cast<uint8_t>(rng());
    const int capacities[] = {CAudioSource::kMaxOutputBytes, 6144, 3072, 2048, 100};
    for (const auto* input : {&noise, &mutated})
    {
        auto source = fresh();
        size_t pos = 0;
        int call = 0;
        while (pos < input->size())
        {
            // Runs from -1 to 6, one past the valid modes on either side. As the cycles of 8 modes
            // and 5 capacities share no factor, 40 calls in a row go through each pairing of them.
            const int mode = call % 8 - 1;
            const DecoderSettings settings{mode, call & 1, 4.0};
            const int capacity = capacities[call % 5];
            ++call;
            // The length may be 0, which brings the closing call into the middle of the stream as
            // well.
            const size_t length = std::min<size_t>(rng() % 5000, input->size() - pos);
            std::vector<uint8_t> piece(input->begin() + static_cast<long>(pos),
                                       input->begin() + static_cast<long>(pos + length));
            std::vector<int16_t> buffer(static_cast<size_t>(capacity) / 2);
            int bytes = 0;
            bool changed = false;
            const int taken = source->Decode(&settings, piece.data(), static_cast<int>(length),
                                             buffer.data(), capacity, &bytes, &changed);
            ASSERT_GE(taken, 0);
            ASSERT_LE(static_cast<size_t>(taken), length);
            ASSERT_GE(bytes, 0);
            ASSERT_LE(bytes, capacity);
            // A caller that repeats the call with whatever was not taken would loop for ever if a
            // call with input neither took any of it nor gave output.
            ASSERT_FALSE(length > 0 && taken == 0 && bytes == 0) << "no progress";
            pos += static_cast<size_t>(taken);
        }
    }
}

TEST_P(SourceKind, WithoutDecoderStateInputIsTakenAndNothingMade)
{
    auto source = fresh();
    // After Close the source must still take the whole input in one call. Taking nothing would
    // stall a caller that waits for its data to be used up.
    source->Close();
    const std::vector<uint8_t> s = stream();
    std::vector<int16_t> buffer(CAudioSource::kMaxOutputBytes / 2);
    int bytes = -1;
    bool changed = true;
    EXPECT_EQ(source->Decode(nullptr, s.data(), static_cast<int>(s.size()), buffer.data(),
                             CAudioSource::kMaxOutputBytes, &bytes, &changed),
              static_cast<int>(s.size()));
    EXPECT_EQ(bytes, 0);
    EXPECT_FALSE(changed);
    // Init brings decoding back.
    ASSERT_TRUE(source->Init(0, 0, 0));
    EXPECT_EQ(decodeAll(*source, s, DecoderSettings{}).size(), frameCount());
}

TEST_P(SourceKind, SteadyDecodingAllocatesNothing)
{
    const std::vector<uint8_t> s = stream();
    const int fb = GetParam().frameBytes;
    auto source = fresh();
    std::vector<int16_t> buffer(CAudioSource::kMaxOutputBytes / 2);
    // Voice expansion is switched on so that its step is covered by the allocation check too.
    const DecoderSettings settings{4, 1, 1.0};
    int bytes = 0;
    bool changed = false;
    // The first frames set the output type.
    size_t pos = 0;
    // These calls are left out of the count because setting the output type may allocate.
    for (int i = 0; i < 3; ++i)
        pos += static_cast<size_t>(source->Decode(&settings, s.data() + pos, fb, buffer.data(),
                                                  CAudioSource::kMaxOutputBytes, &bytes, &changed));
    vorn::testing::AllocationCounter counter;
    int outputs = 0;
    while (pos < s.size())
    {
        pos += static_cast<size_t>(source->Decode(&settings, s.data() + pos,
                                                  static_cast<int>(s.size() - pos), buffer.data(),
                                                  CAudioSource::kMaxOutputBytes, &bytes, &changed));
        outputs += bytes > 0;
    }
    // Makes sure that frames were really decoded while counting; a loop that only took input would
    // allocate nothing either.
    EXPECT_GT(outputs, 10);
    EXPECT_EQ(counter.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SourceKind, ::testing::ValuesIn(kKinds),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AudioSourceStreams, FastConversionEqualsThePlainPathInEveryModeAndGain)
{
    // Every fixture stream in every speaker mode at gains across the page's range (voice
    // expansion at the default gain): the fast path's output is the plain path's, bit for bit.
    const struct
    {
        const char* stream;
        bool dts;
    } streams[] = {{"ac3_51.ac3", false},
                   {"ac3_20.ac3", false},
                   {"ac3_10.ac3", false},
                   {"dts_51.dts", true},
                   {"dts_20.dts", true}};
    for (const auto& st : streams)
    {
        const std::vector<uint8_t> data = readFile(fixture(st.stream));
        for (int mode = 0; mode <= 5; ++mode)
            for (int dB : {-20, -7, 0, 12, 20})
            {
                // Only 12 dB runs with voice expansion, so that setting is covered without
                // doubling the number of decodes.
                const int voice = dB == 12 ? 1 : 0;
                const DecoderSettings settings{mode, voice, std::pow(10.0, dB / 20.0)};
                std::unique_ptr<CAudioSource> fast, plain;
                if (st.dts)
                {
                    fast = std::make_unique<CAudioSourceDTS>();
                    plain = std::make_unique<CAudioSourceDTS>();
                }
                else
                {
                    fast = std::make_unique<CAudioSourceA52>();
                    plain = std::make_unique<CAudioSourceA52>();
                }
                // The one difference between the two sources: this one uses the plain conversion.
                // Everything else, from the stream to the piece size, is the same, so a mismatch
                // points to the fast conversion.
                plain->SetReferenceConversion(true);
                ASSERT_TRUE(fast->Init(0, 0, 0));
                ASSERT_TRUE(plain->Init(0, 0, 0));
                const auto a = decodeAll(*fast, data, settings, 4096);
                const auto b = decodeAll(*plain, data, settings, 4096);
                // Two empty results would be equal too, so output is required first.
                ASSERT_FALSE(b.empty());
                ASSERT_EQ(a.size(), b.size());
                EXPECT_TRUE(concatBytes(a) == concatBytes(b))
                    << st.stream << " mode " << mode << " " << dB << " dB voice " << voice;
            }
    }
}

TEST(AudioSourceA52Stream, RateChangeChangesTheOutputType)
{
    std::vector<uint8_t> data = readFile(fixture("ac3_20.ac3"));
    const std::vector<uint8_t> mono = readFile(fixture("ac3_10.ac3"));
    // The stereo stream has frames of 768 bytes, so this is its number of frames and also the
    // index of the first output that comes from the appended stream.
    const size_t first = data.size() / 768;
    data.insert(data.end(), mono.begin(), mono.end());
    CAudioSourceA52 source;
    ASSERT_TRUE(source.Init(0, 0, 0));
    // Mode 1 gives two channels for both streams, so the rate is what differs in the output type.
    // The very first output reports no change because the source already starts as stereo at 48000
    // Hz.
    const auto outputs = decodeAll(source, data, DecoderSettings{1, 0, 1.0});
    ASSERT_GT(outputs.size(), first + 1);
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(outputs[i].formatChanged, i == first) << i;
    EXPECT_EQ(source.GetStreamSampleRate(), 44100);
    EXPECT_EQ(waveFormatOf(*source.GetMediaType())->nSamplesPerSec, 44100u);
}

TEST(AudioSourceDTSStream, LongFramesUseTheLargerBurstTypes)
{
    const struct
    {
        const char* stream;
        int type, bytes;
    } cases[] = {{"dts_44k.dts", 12, 4096}, {"dts_big.dts", 13, 8192}};
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> s = readFile(fixture(c.stream));
        // The frame length is read from the header itself: 14 bits made of the low 2 bits of byte
        // 5, all of byte 6 and the high 4 bits of byte 7. The field holds the length less one.
        const int length = (((s[5] & 3) << 12) | (s[6] << 4) | (s[7] >> 4)) + 1;
        CAudioSourceDTS source;
        ASSERT_TRUE(source.Init(0, 0, 0));
        const auto outputs = decodeAll(source, s, DecoderSettings{5, 0, 1.0});
        ASSERT_EQ(outputs.size(), s.size() / static_cast<size_t>(length)) << c.stream;
        const std::vector<uint8_t> burst = concatBytes({outputs.front()});
        ASSERT_EQ(burst.size(), static_cast<size_t>(c.bytes)) << c.stream;
        // The preamble's fields are stored low byte first. The next one gives the payload length
        // in bits, hence the factor 8.
        EXPECT_EQ(burst[4] | burst[5] << 8, c.type) << c.stream;
        EXPECT_EQ(burst[6] | burst[7] << 8, length * 8) << c.stream;
        // Flipping the lowest bit of the index swaps the bytes of each pair: frame byte 0 is found
        // at place 1 and byte 1 at place 0. Behind the payload the burst must be zero up to its
        // full size.
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(burst[8 + (i ^ 1)], s[i]) << c.stream << " byte " << i;
        for (int i = 8 + length; i < c.bytes; ++i)
            ASSERT_EQ(burst[i], 0) << c.stream << " byte " << i;
    }
}

// The 14-bit form of DTS frames: each 16-bit word carries 14 bits of the frame, its top two
// bits copying bit 13.
std::vector<uint8_t> to14Bit(const std::vector<uint8_t>& s, size_t frameBytes)
{
    std::vector<uint8_t> out;
    // Each frame is packed on its own and starts on a new word. A remainder shorter than a whole
    // frame is left out.
    for (size_t f = 0; f + frameBytes <= s.size(); f += frameBytes)
    {
        uint32_t acc = 0;
        int bits = 0;
        auto put = [&](uint32_t w)
        {
            // Copies the sign bit upward, so 0x2ABC becomes 0xEABC while 0x1ABC stays as it is.
            if (w & 0x2000)
                w |= 0xC000;
            out.push_back(static_cast<uint8_t>(w >> 8));
            out.push_back(static_cast<uint8_t>(w));
        };
        for (size_t i = 0; i < frameBytes; ++i)
        {
            // Bits already written drift up and out of the accumulator. The mask in the call to
            // put keeps just the 14 wanted, so the rest need no clearing.
            acc = (acc << 8) | s[f + i];
            bits += 8;
            // A single test is enough: at most 13 bits are waiting when 8 more arrive, and 21 bits
            // hold one word but not two.
            if (bits >= 14)
            {
                put((acc >> (bits - 14)) & 0x3FFF);
                bits -= 14;
            }
        }
        // The last bits are moved to the top of a word and filled up with zeros. A frame of 1884
        // bytes has 15072 bits, which is 1076 words and 8 bits over, so it takes 1077 words or
        // 2154 bytes.
        if (bits > 0)
            put((acc << (14 - bits)) & 0x3FFF);
    }
    return out;
}

// Works on its own copy, so the caller's stream stays as it was. An odd last byte would keep its
// place.
std::vector<uint8_t> swapped(std::vector<uint8_t> s)
{
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        std::swap(s[i], s[i + 1]);
    return s;
}

TEST(AudioSourceDTSStream, OtherWordFormsDecodeButGiveNoBursts)
{
    const std::vector<uint8_t> s = readFile(fixture("dts_51.dts"));
    CAudioSourceDTS plain;
    ASSERT_TRUE(plain.Init(0, 0, 0));
    // The reference is this decoder's own output for the plain form, because the question is
    // whether the word form makes a difference and not how exact the decoder is.
    const std::vector<int16_t> be = concat(decodeAll(plain, s, DecoderSettings{4, 0, 1.0}));
    const struct
    {
        const char* name;
        std::vector<uint8_t> data;
    } forms[] = {{"16-bit little-endian", swapped(s)},
                 {"14-bit big-endian", to14Bit(s, 1884)},
                 {"14-bit little-endian", swapped(to14Bit(s, 1884))}};
    for (const auto& f : forms)
    {
        CAudioSourceDTS source;
        ASSERT_TRUE(source.Init(0, 0, 0));
        const std::vector<int16_t> pcm =
            concat(decodeAll(source, f.data, DecoderSettings{4, 0, 1.0}));
        ASSERT_EQ(pcm.size(), be.size()) << f.name;
        for (int k = 0; k < 6; ++k)
            EXPECT_GE(compareChannel(pcm, 6, k, be, 6, k).snrDb, 50.0) << f.name << " " << k;
        CAudioSourceDTS spdif;
        ASSERT_TRUE(spdif.Init(0, 0, 0));
        // The same data that decodes to samples in mode 4 must give no output at all in mode 5, so
        // a stream in one of these forms is silent there and is not sent on as a wrong burst.
        EXPECT_TRUE(decodeAll(spdif, f.data, DecoderSettings{5, 0, 1.0}).empty()) << f.name;
    }
}
} // namespace
