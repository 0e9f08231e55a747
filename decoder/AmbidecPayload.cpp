// Container header stripping for the filter's input samples.
#include "decoder/AmbidecPayload.h"

namespace
{
bool startCodeAt(const std::uint8_t* d, int length, int pos)
{
    return length - pos >= 4 && d[pos] == 0 && d[pos + 1] == 0 && d[pos + 2] == 1;
}

int be16(const std::uint8_t* p)
{
    return (p[0] << 8) | p[1];
}
} // namespace

PayloadSpan FindPayload(const std::uint8_t* d, int length, bool containerInput)
{
    PayloadSpan none;
    if (d == nullptr || length <= 0)
        return none;
    // A raw elementary stream has no headers to strip; its payload bytes often look like
    // start codes, and stripping them would cut frames apart.
    if (!containerInput)
        return PayloadSpan{0, length};
    int pos = 0;
    // pack header: 14 bytes plus stuffing counted by the low three bits of byte 14
    if (startCodeAt(d, length, pos) && d[pos + 3] == 0xBA)
    {
        if (length - pos < 14)
            return none;
        const int skip = 14 + (d[pos + 13] & 7);
        if (length - pos < skip)
            return none;
        pos += skip;
    }
    // system header: 6 bytes plus its 16-bit length
    if (startCodeAt(d, length, pos) && d[pos + 3] == 0xBB)
    {
        if (length - pos < 6)
            return none;
        const int skip = 6 + be16(d + pos + 4);
        if (length - pos < skip)
            return none;
        pos += skip;
    }
    if (!startCodeAt(d, length, pos))
        return PayloadSpan{pos, length - pos};
    const int id = d[pos + 3];
    const bool mpegAudio = id >= 0xC0 && id <= 0xDF;
    const bool private1 = id == 0xBD;
    if (!mpegAudio && !private1)
        return none; // navigation, padding or video: nothing for the decoder
    if (length - pos < 9)
        return none;
    const int pesLength = be16(d + pos + 4);
    int end = length;
    if (pesLength != 0 && pos + 6 + pesLength < length)
        end = pos + 6 + pesLength;
    int start = pos + 9 + d[pos + 8];
    if (private1)
    {
        if (start >= end)
            return none;
        // sub-streams 0x80 and up carry AC-3, DTS and PCM; below are subpictures
        if (d[start] < 0x80)
            return none;
        start += 4;
    }
    if (start >= end)
        return none;
    return PayloadSpan{start, end - start};
}
