// Finds the compressed audio inside one input sample: strips an MPEG-2 pack header, a system
// header and an audio PES header (ISO/IEC 13818-1) from the start of the data.
#pragma once

#include <cstdint>

struct PayloadSpan
{
    int offset = 0; // first payload byte
    int length = 0; // payload bytes; 0 for none
};

// Raw audio input (containerInput false: the audio media types) is payload as it stands, however
// much of it looks like a start code. For the pack, PES and DVD types, headers are read only where
// their bytes lie inside the sample; a header that does not fit ends the sample with no payload.
// An audio PES packet (private stream 1, or MPEG audio 0xC0-0xDF) gives its payload, bounded by
// the PES packet length when that is not zero; private stream 1 loses its 4-byte sub-stream
// header too, and a sub-stream below 0x80 (not audio) gives none; any other start code
// (navigation, padding, video, ...) gives none. Data without a start code is payload as it
// stands. Pure function; any thread.
PayloadSpan FindPayload(const std::uint8_t* data, int length, bool containerInput);
