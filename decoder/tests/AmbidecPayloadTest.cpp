// Container headers in front of the payload: which bytes reach the decoder.
#include "decoder/AmbidecPayload.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// push_back keeps GCC 12's false -Warray-bounds on vector::insert away
void append(Bytes& to, const Bytes& from)
{
    for (std::uint8_t b : from)
        to.push_back(b);
}

void appendFill(Bytes& to, int count, std::uint8_t value)
{
    for (int i = 0; i < count; ++i)
        to.push_back(value);
}

Bytes packHeader(int stuffing)
{
    Bytes b = {0, 0, 1, 0xBA, 0x44, 0,    4,
               0, 4, 1, 0,    0x12, 0xC7, static_cast<std::uint8_t>(0xF8 | stuffing)};
    appendFill(b, stuffing, 0xFF);
    return b;
}

Bytes systemHeader(int length)
{
    Bytes b = {
        0, 0, 1, 0xBB, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    appendFill(b, length, 0xE0);
    return b;
}

// A PES packet of stream id with headerData bytes of header data and the given payload;
// pesLength -1 computes the field, other values are written as given.
Bytes pes(std::uint8_t id, int headerData, const Bytes& body, int pesLength = -1)
{
    const int length = pesLength >= 0 ? pesLength : 3 + headerData + static_cast<int>(body.size());
    Bytes b = {0,
               0,
               1,
               id,
               static_cast<std::uint8_t>(length >> 8),
               static_cast<std::uint8_t>(length),
               0x81,
               0x80,
               static_cast<std::uint8_t>(headerData)};
    appendFill(b, headerData, 0x21);
    append(b, body);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        append(out, p);
    return out;
}

const Bytes ac3 = {0x0B, 0x77, 1, 2, 3, 4, 5, 6, 7, 8};
const Bytes sub = {0x80, 1, 0, 1}; // private stream 1 sub-stream header (AC-3 track 0)

Bytes payloadOf(const Bytes& sample, bool container)
{
    const PayloadSpan span = FindPayload(sample.data(), static_cast<int>(sample.size()), container);
    EXPECT_GE(span.offset, 0);
    EXPECT_GE(span.length, 0);
    EXPECT_LE(span.offset + span.length, static_cast<int>(sample.size()));
    return Bytes(sample.begin() + span.offset, sample.begin() + span.offset + span.length);
}
} // namespace

struct PayloadCase
{
    const char* what;
    Bytes sample;
    bool container;
    Bytes expected;
};

TEST(AmbidecPayloadTest, StripsHeadersAndTakesOnlyAudioPayload)
{
    const Bytes padding = pes(0xBE, 0, Bytes(20, 0xFF));
    const std::vector<PayloadCase> cases = {
        {"raw AC-3", ac3, false, ac3},
        {"pack, system header, private stream 1",
         cat({packHeader(0), systemHeader(12), pes(0xBD, 5, cat({sub, ac3}))}), true, ac3},
        {"pack stuffing", cat({packHeader(3), pes(0xBD, 0, cat({sub, ac3}))}), true, ac3},
        {"MPEG audio stream", pes(0xC0, 2, ac3), true, ac3},
        {"PES length bounds the payload", cat({pes(0xBD, 0, cat({sub, ac3})), padding}), true, ac3},
        {"PES length 0 runs to the end", pes(0xC3, 0, ac3, 0), true, ac3},
        {"padding stream", cat({packHeader(0), padding}), true, {}},
        {"navigation pack",
         cat({packHeader(0), systemHeader(6), pes(0xBF, 0, Bytes(30, 1))}),
         true,
         {}},
        {"video with a false sync word", cat({packHeader(0), pes(0xE0, 0, ac3)}), true, {}},
        {"subpicture sub-stream", pes(0xBD, 0, cat({{0x20, 1, 0, 1}, ac3})), true, {}},
        {"raw input that merely looks like video", cat({{0, 0, 1, 0xE0}, ac3}), false,
         cat({{0, 0, 1, 0xE0}, ac3})},
        // raw payload bytes often look like start codes: nothing is stripped from raw input
        {"raw input that looks like a pack and PES packet",
         cat({packHeader(0), pes(0xBD, 0, cat({sub, ac3}))}), false,
         cat({packHeader(0), pes(0xBD, 0, cat({sub, ac3}))})},
        {"raw input that looks like an MPEG audio PES header", pes(0xDC, 0, ac3), false,
         pes(0xDC, 0, ac3)},
        {"short raw sample that starts like an audio PES packet",
         {0, 0, 1, 0xC7, 0x12, 0x34, 0x56},
         false,
         {0, 0, 1, 0xC7, 0x12, 0x34, 0x56}},
        {"short container sample that starts like an audio PES packet",
         {0, 0, 1, 0xC7, 0x12, 0x34, 0x56},
         true,
         {}},
        {"pack header alone", packHeader(0), true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(payloadOf(c.sample, c.container), c.expected) << c.what;
}

TEST(AmbidecPayloadTest, TruncatedHeadersGiveNoPayloadAndNoOverread)
{
    const Bytes full = cat({packHeader(2), systemHeader(12), pes(0xBD, 5, cat({sub, ac3}))});
    const int headerEnd = static_cast<int>(full.size() - ac3.size());
    for (int n = 1; n < static_cast<int>(full.size()); ++n)
    {
        // an exact-size copy lets AddressSanitizer catch any read past the end
        const Bytes cut(full.begin(), full.begin() + n);
        const Bytes got = payloadOf(cut, true);
        if (n <= headerEnd)
        {
            // nothing, or the first bytes of a start code cut off by the sample's end
            const Bytes prefix = {0, 0, 1};
            EXPECT_TRUE(got.empty() ||
                        (got.size() < 4 && std::equal(got.begin(), got.end(), prefix.begin())))
                << n;
        }
        else
            EXPECT_EQ(got, Bytes(ac3.begin(), ac3.begin() + (n - headerEnd))) << n;
    }
    // a PES length that claims more than the sample holds stops at the sample's end
    const Bytes longer = pes(0xBD, 0, cat({sub, ac3}), 4000);
    EXPECT_EQ(payloadOf(longer, true), ac3);
    // header data length beyond the packet
    Bytes shortHeader = pes(0xC0, 0, ac3);
    shortHeader[8] = 250;
    EXPECT_TRUE(payloadOf(shortHeader, true).empty());
}

TEST(AmbidecPayloadTest, RandomSamplesStayInBounds)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round)
    {
        Bytes sample(rng() % 64);
        for (auto& b : sample)
            b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : (rng() % 2 ? 0 : 1));
        if (sample.size() >= 4 && rng() % 2)
        {
            sample[0] = sample[1] = 0;
            sample[2] = 1;
            sample[3] = static_cast<std::uint8_t>(0xB9 + rng() % 8);
        }
        payloadOf(sample, rng() % 2 == 0);
    }
}
