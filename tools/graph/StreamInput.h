// Input streams for the graph runner: the media type a demultiplexer would announce for a
// file, and how its bytes become samples.
#pragma once

#include "platform/dshow/MediaType.h"
#include "tools/graph/Graph.h"

#include <string>
#include <vector>

namespace vorn::graph
{

// A file and the way it enters the graph.
struct StreamInput
{
    CMediaType type;
    std::vector<BYTE> bytes; // the stream (for WAV files the data chunk)
    Split split = Split::Bytes;
    int splitSize = 4096;
};

// kind: "raw-ac3", "raw-dts" (audio stream), "pes-ac3", "pes-dts" (a program stream cut into
// PES packets), "pack-ac3", "pack-dts" (MPEG-2 packs), "dvd-ac3", "dvd-dts" (DVD packs), or
// "wav" (AC-3 or DTS in a WAV file: the format block from its fmt chunk, the subtype from its
// tag). False with a message in *error when the file cannot be read or the kind is unknown.
bool loadStreamInput(const std::string& path, const std::string& kind, StreamInput* input,
                     std::string* error);

// The media type of a kind without a wave format (the WAV kind reads its own).
bool mediaTypeOfKind(const std::string& kind, CMediaType* type);

// Parses a WAV image: the fmt chunk into *format (formatBytes of it) and the data chunk.
bool parseWav(const std::vector<BYTE>& file, std::vector<BYTE>* format, std::vector<BYTE>* data);

bool readFile(const std::string& path, std::vector<BYTE>* bytes);

} // namespace vorn::graph
