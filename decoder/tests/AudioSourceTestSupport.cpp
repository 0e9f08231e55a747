// Helpers for the audio-source tests.
#include "decoder/tests/AudioSourceTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace testsupport
{
std::string fixture(const std::string& name)
{
    const std::string dir = DECODER_FIXTURES;
    struct stat st
    {
    };
    // The marker file decides, not the requested name: while .done is missing, a call runs the
    // script for the whole directory. A wrong name in a finished directory passes here and only
    // fails later, when readFile throws.
    if (stat((dir + "/.done").c_str(), &st) != 0)
    {
        // The single quotes keep each path one shell word, even with spaces in it.
        const std::string cmd = std::string("'") + DECODER_MAKE_FIXTURES + "' '" + dir + "'";
        if (std::system(cmd.c_str()) != 0)
            throw std::runtime_error("making fixtures failed");
    }
    return dir + "/" + name;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> readS16(const std::string& path)
{
    const std::vector<uint8_t> bytes = readFile(path);
    // An odd trailing byte is dropped: 5 bytes give 2 samples. The copy keeps the host's byte
    // order, so the file must hold samples in that order.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<Output> decodeAll(CAudioSource& source, const std::vector<uint8_t>& stream,
                              const DecoderSettings& settings, size_t chunk, bool flush)
{
    std::vector<Output> outputs;
    std::vector<int16_t> buffer(CAudioSource::kMaxOutputBytes / 2);
    auto call = [&](const uint8_t* data, int length)
    {
        // The fill pattern keeps samples of an earlier call from passing as new output.
        std::fill(buffer.begin(), buffer.end(), int16_t(0x5A5A));
        // Both out-values start at what "no output" must not leave behind. A Decode that forgets
        // to write them leaves -1 and true, which ends in the throw below.
        int bytes = -1;
        bool changed = true;
        const int taken = source.Decode(&settings, data, length, buffer.data(),
                                        CAudioSource::kMaxOutputBytes, &bytes, &changed);
        if (bytes > 0)
        {
            Output o;
            o.samples.assign(buffer.begin(), buffer.begin() + bytes / 2);
            o.formatChanged = changed;
            o.channels = source.GetOutputChannels();
            const CMediaType* mt = source.GetMediaType();
            if (const WAVEFORMATEX* w = waveFormatOf(*mt))
            {
                o.tag = w->wFormatTag;
                // The mask lies in the extension, so the tag alone is not enough: the format block
                // must really hold the 40 bytes of a WAVEFORMATEXTENSIBLE before the cast is read.
                if (w->wFormatTag == WAVE_FORMAT_EXTENSIBLE && mt->FormatLength() >= 40)
                    o.mask = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(w)->dwChannelMask;
            }
            outputs.push_back(std::move(o));
        }
        else if (bytes != 0 || changed)
        {
            throw std::runtime_error("out-values not cleared without output");
        }
        return taken;
    };
    size_t pos = 0;
    while (pos < stream.size())
    {
        // The last piece may be shorter: 2500 bytes with a chunk of 1000 go in as 1000, 1000 and
        // 500.
        const size_t piece = chunk ? std::min(chunk, stream.size() - pos) : stream.size() - pos;
        size_t done = 0;
        while (done < piece)
        {
            const size_t before = outputs.size();
            // Decode may take part of a piece. The rest is offered again before bytes of the next
            // piece, so chunk bounds what a call can see.
            const int taken = call(stream.data() + pos + done, static_cast<int>(piece - done));
            // A call may take nothing only when it delivers the frame completed before it.
            if (taken < 0 || static_cast<size_t>(taken) > piece - done ||
                (taken == 0 && outputs.size() == before))
                throw std::runtime_error("Decode took no bytes or too many");
            done += static_cast<size_t>(taken);
        }
        pos += piece;
    }
    if (flush)
        call(nullptr, 0);
    return outputs;
}

std::vector<int16_t> concat(const std::vector<Output>& outputs)
{
    std::vector<int16_t> all;
    for (const Output& o : outputs)
        all.insert(all.end(), o.samples.begin(), o.samples.end());
    return all;
}

std::vector<uint8_t> concatBytes(const std::vector<Output>& outputs)
{
    const std::vector<int16_t> all = concat(outputs);
    std::vector<uint8_t> bytes(all.size() * 2);
    std::memcpy(bytes.data(), all.data(), bytes.size());
    return bytes;
}

// Fits ours = scale * ref by least squares and treats what remains as noise. Ours {100, -200}
// against ref {200, -400} gives xx 50000, yy 200000, xy 100000: scale 0.5, correlation 1, no
// noise.
Match compareChannel(const std::vector<int16_t>& ours, int oursChannels, int c,
                     const std::vector<int16_t>& ref, int refChannels, int rc)
{
    const size_t frames = std::min(ours.size() / oursChannels, ref.size() / refChannels);
    double xx = 0, yy = 0, xy = 0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double x = ours[i * oursChannels + c];
        const double y = ref[i * refChannels + rc];
        xx += x * x;
        yy += y * y;
        xy += x * y;
    }
    Match m;
    // With a silent channel or no common frames the divisions below have no meaning. The zeros
    // returned then fail the limits in checkDecode.
    if (xx == 0 || yy == 0)
        return m;
    m.scale = xy / yy;
    m.correlation = xy / std::sqrt(xx * yy);
    double noise = 0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double e = ours[i * oursChannels + c] - m.scale * ref[i * refChannels + rc];
        noise += e * e;
    }
    // An exact match would divide by zero, so 200 dB stands for it.
    m.snrDb = noise > 0 ? 10.0 * std::log10(xx / noise) : 200.0;
    return m;
}
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

void checkDecode(CAudioSource& source, const DecodeCase& c, int framesPerOutput)
{
    ASSERT_TRUE(source.Init(0, 0, 0));
    const DecoderSettings settings{c.speakerMode, 0, 1.0};
    const auto outputs = decodeAll(source, readFile(fixture(c.stream)), settings);
    // Without this check an empty result would skip the loop below and its per-frame checks.
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(source.GetOutputRow(), c.row);
    for (const Output& o : outputs)
    {
        ASSERT_EQ(o.channels, c.channels);
        ASSERT_EQ(o.samples.size(), static_cast<size_t>(c.channels) * framesPerOutput);
        EXPECT_EQ(o.tag, static_cast<uint32_t>(c.tag));
        EXPECT_EQ(o.mask, c.mask);
    }
    const std::vector<int16_t> ref = readS16(fixture(c.reference));
    const std::vector<int16_t> ours = concat(outputs);
    // compareChannel looks only at frames both sides hold, so a lost or extra tail would show up
    // only here.
    EXPECT_EQ(ours.size() / c.channels, ref.size() / c.refChannels);
    for (int k = 0; k < c.channels; ++k)
    {
        // refOf pairs the channels, so the reference may order them differently from the output.
        const Match m = compareChannel(ours, c.channels, k, ref, c.refChannels, c.refOf[k]);
        std::printf("%s ch%d snr %.1f dB corr %.6f level %.4f\n", c.name, k, m.snrDb, m.correlation,
                    m.scale);
        EXPECT_GE(m.snrDb, 50.0) << "channel " << k;
        // This catches inverted polarity. The fit accepts a negative scale, so an inverted channel
        // has a high SNR but a correlation near -1.
        EXPECT_GT(m.correlation, 0.9999) << "channel " << k;
        if (c.level > 0)
        {
            // The tolerance is 2 percent of the level: for 0.5, a scale from 0.49 to 0.51 passes.
            EXPECT_NEAR(m.scale, c.level, 0.02 * c.level) << "channel " << k;
        }
    }
}
} // namespace testsupport
