// Building input media types and samples from files.
#include "tools/graph/StreamInput.h"

#include <cstdio>

namespace vorn::graph
{

// Turns a file on disk into the bytes, media type and way of splitting that a graph needs as
// input. loadStreamInput drives the rest: it reads the whole file, then either takes the type from
// a WAV header through parseWav or looks the kind up by name in mediaTypeOfKind. Failures come
// back as false, with loadStreamInput adding a message. The output arguments may already be partly
// filled by then, so use them only after true.
bool readFile(const std::string& path, std::vector<BYTE>* bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    bytes->clear();
    // one read of the whole file where its size is known; a stream is read in pieces
    if (std::fseek(f, 0, SEEK_END) == 0)
    {
        // The size only reserves memory; the loop below decides what is read, so a wrong or
        // negative result does no harm to the content.
        const long size = std::ftell(f);
        std::rewind(f);
        if (size > 0)
            bytes->reserve(static_cast<std::size_t>(size));
    }
    BYTE buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error, and the stream must still be open to tell
    // them apart.
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

bool mediaTypeOfKind(const std::string& kind, CMediaType* type)
{
    struct Kind
    {
        const char* name;
        const GUID* major;
        const GUID* sub;
    };
    static const Kind kinds[] = {
        {"raw-ac3", &MEDIATYPE_Audio, &MEDIASUBTYPE_DOLBY_AC3},
        {"raw-dts", &MEDIATYPE_Audio, &MEDIASUBTYPE_DTS},
        {"pes-ac3", &MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_DOLBY_AC3},
        {"pes-dts", &MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_DTS},
        {"pack-ac3", &MEDIATYPE_MPEG2_PACK, &MEDIASUBTYPE_DOLBY_AC3},
        {"pack-dts", &MEDIATYPE_MPEG2_PACK, &MEDIASUBTYPE_DTS},
        {"dvd-ac3", &MEDIATYPE_DVD_ENCRYPTED_PACK, &MEDIASUBTYPE_DOLBY_AC3},
        {"dvd-dts", &MEDIATYPE_DVD_ENCRYPTED_PACK, &MEDIASUBTYPE_DTS},
    };
    // Names must match exactly, and an unknown one leaves the type untouched.
    for (const Kind& k : kinds)
        if (kind == k.name)
        {
            type->InitMediaType();
            type->SetType(k.major);
            type->SetSubtype(k.sub);
            type->SetFormatType(&FORMAT_None);
            type->SetVariableSize();
            return true;
        }
    return false;
}

// Walks the chunks after the 12-byte RIFF header, in whatever order they come, and skips those it
// does not know. Both a format and a data chunk are required; if one occurs twice, the later one
// wins.
bool parseWav(const std::vector<BYTE>& file, std::vector<BYTE>* format, std::vector<BYTE>* data)
{
    auto le32 = [&](std::size_t p)
    {
        return std::uint32_t{file[p]} | (std::uint32_t{file[p + 1]} << 8) |
               (std::uint32_t{file[p + 2]} << 16) | (std::uint32_t{file[p + 3]} << 24);
    };
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    bool haveData = false;
    std::size_t pos = 12;
    while (pos + 8 <= file.size())
    {
        const std::uint32_t size = le32(pos + 4);
        const std::size_t body = pos + 8;
        // Clamped to the file, so a data chunk that claims 1000 bytes with 600 left yields those
        // 600.
        const std::size_t end = body + std::min<std::size_t>(size, file.size() - body);
        if (std::memcmp(file.data() + pos, "fmt ", 4) == 0)
        {
            format->assign(file.begin() + static_cast<std::ptrdiff_t>(body),
                           file.begin() + static_cast<std::ptrdiff_t>(end));
            // At least 16 bytes are required, which is also what lets loadStreamInput read the
            // format tag without its own check.
            haveFormat = format->size() >= 16;
        }
        else if (std::memcmp(file.data() + pos, "data", 4) == 0)
        {
            data->assign(file.begin() + static_cast<std::ptrdiff_t>(body),
                         file.begin() + static_cast<std::ptrdiff_t>(end));
            haveData = true;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6. The declared size is
        // used here, not the clamped one, so a truncated chunk ends the walk.
        pos = body + size + (size & 1);
    }
    return haveFormat && haveData;
}

bool loadStreamInput(const std::string& path, const std::string& kind, StreamInput* input,
                     std::string* error)
{
    std::vector<BYTE> file;
    if (!readFile(path, &file))
    {
        *error = "cannot read " + path;
        return false;
    }
    if (kind == "wav")
    {
        std::vector<BYTE> format;
        if (!parseWav(file, &format, &input->bytes))
        {
            *error = path + " is not a WAV file";
            return false;
        }
        WORD tag = static_cast<WORD>(format[0] | (format[1] << 8));
        // An extensible header keeps the real tag at offset 24, low byte first: bytes 00 20 give
        // 0x2000. The 40-byte test ensures that the whole sub-format is present.
        if (tag == WAVE_FORMAT_EXTENSIBLE && format.size() >= 40)
            tag = static_cast<WORD>(format[24] | (format[25] << 8)); // sub-format's first word
        input->type.InitMediaType();
        input->type.SetType(&MEDIATYPE_Audio);
        // AC-3 is the fallback here, but any tag other than the two supported ones is turned away
        // just below.
        input->type.SetSubtype(tag == WAVE_FORMAT_DTS ? &MEDIASUBTYPE_WAVE_DTS
                                                      : &MEDIASUBTYPE_WAVE_AC3);
        if (tag != WAVE_FORMAT_AC3 && tag != WAVE_FORMAT_DTS)
        {
            *error = path + " holds neither AC-3 nor DTS";
            return false;
        }
        input->type.SetFormatType(&FORMAT_WaveFormatEx);
        // The format chunk goes in whole, so an extensible header keeps its own tag and extra
        // fields.
        input->type.SetFormat(format.data(), static_cast<ULONG>(format.size()));
        input->split = Split::Bytes;
        return true;
    }
    if (!mediaTypeOfKind(kind, &input->type))
    {
        *error = "unknown input kind " + kind;
        return false;
    }
    input->bytes = std::move(file);
    // The prefix picks the split and the codec suffix plays no part: pes-dts gives PesPackets,
    // dvd-ac3 gives Packs and raw-ac3 falls through to Bytes.
    if (kind.rfind("pes-", 0) == 0)
        input->split = Split::PesPackets;
    else if (kind.rfind("pack-", 0) == 0 || kind.rfind("dvd-", 0) == 0)
        input->split = Split::Packs;
    else
        input->split = Split::Bytes;
    return true;
}

} // namespace vorn::graph
