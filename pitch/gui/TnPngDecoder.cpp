// PNG decoder: chunk walk, zlib/deflate inflate (RFC 1950/1951), unfiltering and conversion.
#include "pitch/gui/TnPngDecoder.h"

#include <cstring>
#include <new>

namespace
{

// Decodes a PNG held in memory into a 32-bit image, or returns null on failure. The chunk walk
// checks the structure first and records sizes, palette, transparency and the first IDAT in
// PngInfo, so the later stages can rely on bounds already tested. Inflater then pulls bits through
// IdatBits, which joins the IDAT chunks into one stream, and fills a buffer of filtered rows.
// unfilter must turn these into plain samples in place before convert reads them. PngInfo and
// IdatBits only point into the input, so it must stay alive for the whole call.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t readBe32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool typeIs(const uint8_t* chunk, const char* type)
{
    // A chunk starts with its four-byte length, so the type is found at offset 4.
    return std::memcmp(chunk + 4, type, 4) == 0;
}

// Everything the chunk walk keeps. Offsets point into the input, which outlives the decode.
struct PngInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 0;
    int colourType = 0;
    size_t firstIdat = 0; // offset of the first IDAT chunk's length field; 0 = none
    // Three bytes per entry, red first; points into the input.
    const uint8_t* palette = nullptr;
    int paletteEntries = 0;
    const uint8_t* alphaTable = nullptr;
    int alphaEntries = 0;
    // The key marks one grey or RGB value as fully transparent; for grey all three elements are
    // equal.
    bool hasKey = false;
    uint16_t key[3] = {0, 0, 0};
};

constexpr int kMaxPaletteEntries = 256;

// Bit reader over the data of consecutive IDAT chunks (chunks of other types are skipped).
// Reading past the last IDAT sets a sticky error and yields zero bits.
class IdatBits
{
public:
    IdatBits(const uint8_t* bytes, size_t length, size_t firstChunk)
        : input(bytes), inputLength(length), chunk(firstChunk)
    {
        enterChunk();
    }

    bool failed() const { return error; }

    uint32_t bits(int n)
    {
        // Bytes are loaded only on demand, so fewer than 8 bits remain after any successful read,
        // and a 64-bit buffer has ample room for the 16 bits asked for at most.
        while (bitCount < n)
        {
            int byte = nextByte();
            if (byte < 0)
            {
                error = true;
                return 0;
            }
            bitBuffer |= uint64_t(byte) << bitCount;
            bitCount += 8;
        }
        // Bits leave from the low end: from 10110101, bits(3) returns 101 = 5 and leaves 10110.
        // For n = 0 the mask is 0 and nothing is consumed, which symbols without extra bits rely
        // on.
        uint32_t value = uint32_t(bitBuffer & ((uint64_t(1) << n) - 1));
        bitBuffer >>= n;
        bitCount -= n;
        return value;
    }

    void alignToByte()
    {
        // Drops the rest of the current byte; whole bytes not yet needed are still in the input,
        // so none are lost.
        int drop = bitCount % 8;
        bitBuffer >>= drop;
        bitCount -= drop;
    }

private:
    // Sets data/remaining for the chunk at `chunk`, walking to the next IDAT when needed.
    void enterChunk()
    {
        remaining = 0;
        // A chunk takes 12 bytes besides its data: length, type and CRC. The sums are 64-bit so
        // that a huge length cannot wrap past the check.
        while (chunk != 0 && uint64_t(chunk) + 12 <= inputLength)
        {
            const uint8_t* c = input + chunk;
            uint64_t len = readBe32(c);
            if (uint64_t(chunk) + 12 + len > inputLength || typeIs(c, "IEND"))
                break;
            if (typeIs(c, "IDAT"))
            {
                data = c + 8;
                remaining = size_t(len);
                // The position moves on before returning, so the next call resumes after this
                // chunk.
                chunk = size_t(chunk + 12 + len);
                // An empty IDAT is legal and carries no bits, so the search continues.
                if (remaining > 0)
                    return;
                continue;
            }
            chunk = size_t(chunk + 12 + len);
        }
        // Offset 0 holds the signature and can never be a chunk, which frees it to mean the end.
        chunk = 0;
    }

    int nextByte()
    {
        while (remaining == 0)
        {
            if (chunk == 0)
                return -1;
            enterChunk();
        }
        --remaining;
        return *data++;
    }

    const uint8_t* input;
    size_t inputLength;
    size_t chunk; // next chunk to look at; 0 once the IDAT sequence has ended
    const uint8_t* data = nullptr;
    size_t remaining = 0;
    uint64_t bitBuffer = 0;
    int bitCount = 0;
    bool error = false;
};

// Canonical Huffman code: number of codes per length and symbols in code order.
struct Huffman
{
    // count[0] holds the unused symbols; symbol has room for the largest alphabet built here, the
    // 288 fixed literals.
    uint16_t count[16];
    uint16_t symbol[320];
};

// Builds the code from code lengths. Returns the unused code space: 0 for a complete code,
// above 0 for an incomplete one, below 0 for an over-subscribed one.
int buildHuffman(Huffman& h, const uint8_t* lengths, int n)
{
    std::memset(h.count, 0, sizeof h.count);
    for (int i = 0; i < n; ++i)
        h.count[lengths[i]]++;
    if (h.count[0] == n)
        return 0; // no codes: complete by convention, any decode then fails
    // left counts the codes still free at each length: it doubles per extra bit and loses those
    // used. Lengths 2, 1, 2 give 2 - 1 = 1, then 2 - 2 = 0, a complete code.
    int left = 1;
    for (int len = 1; len < 16; ++len)
    {
        left <<= 1;
        left -= h.count[len];
        // The symbol table is not filled on this path, so a caller must reject a negative result
        // before decoding.
        if (left < 0)
            return left;
    }
    // offset is where each length's symbols start. Lengths 2, 1, 2 for symbols 0, 1, 2 start at 0
    // and 1 and give the order 1, 0, 2, so equal lengths stay in symbol order.
    uint16_t offset[16];
    offset[1] = 0;
    for (int len = 1; len < 15; ++len)
        offset[len + 1] = uint16_t(offset[len] + h.count[len]);
    for (int i = 0; i < n; ++i)
        if (lengths[i] != 0)
            h.symbol[offset[lengths[i]]++] = uint16_t(i);
    return left;
}

int longestCode(const Huffman& h)
{
    for (int len = 15; len > 0; --len)
        if (h.count[len] != 0)
            return len;
    return 0;
}

// Incomplete codes are accepted only when they hold a single one-bit code (as zlib does).
bool acceptableCode(const Huffman& h, int left)
{
    if (left < 0)
        return false;
    // Deflate allows a block with a single distance code of one bit, which leaves half the code
    // space unused.
    return left == 0 || longestCode(h) == 1;
}

// Decodes one symbol; -1 when the bits match no code or the data ran out.
int decodeSymbol(IdatBits& in, const Huffman& h)
{
    // first is the lowest code of the current length and index the place of its symbol. With the
    // order 1, 0, 2 from lengths 2, 1, 2, the bits 1 then 0 miss at length 1 (1 - 0 is not below
    // 1) and at length 2 give code 2, first 2, index 1: symbol 0.
    int code = 0;
    int first = 0;
    int index = 0;
    for (int len = 1; len < 16; ++len)
    {
        // Huffman codes arrive with their highest bit first, unlike the other fields, so they are
        // gathered one bit at a time.
        code |= int(in.bits(1));
        if (in.failed())
            return -1;
        int count = h.count[len];
        if (code - first < count)
            return h.symbol[index + (code - first)];
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return -1;
}

// clang-format off
constexpr uint16_t kLengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                      35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Number of extra bits added to the base length: symbol 266 is entry 9, base 13 with one extra
// bit, so 13 or 14.
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                      3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                                    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145,
                                    8193, 12289, 16385, 24577};
// The same scheme for distances: symbol 10 has base 33 and four extra bits, so 33 to 48.
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                                    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which code-length lengths are sent; a block that sends only four sets entries 16,
// 17, 18 and 0 and leaves the rest unused.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13,
                                          2, 14, 1, 15};
// clang-format on

class Inflater
{
public:
    // Borrows the reader and the buffer. The output position used runs on across blocks and never
    // passes outSize.
    Inflater(IdatBits& bits, uint8_t* buffer, size_t size) : in(bits), out(buffer), outSize(size) {}

    bool run()
    {
        // zlib header (RFC 1950): deflate, window at most 32 KiB, no preset dictionary.
        uint32_t cmf = in.bits(8);
        uint32_t flg = in.bits(8);
        // Read as one big-endian number the two header bytes must divide by 31: 0x78 0x9C is 30876
        // = 31 * 996.
        if (in.failed() || (cmf * 256 + flg) % 31 != 0 || (cmf & 0x0F) != 8 || cmf >= 128 ||
            (flg & 0x20) != 0)
            return false;
        bool last = false;
        // Blocks share one output, so a copy may reach back into an earlier block. Block type 3 is
        // invalid and leaves ok false.
        while (!last)
        {
            last = in.bits(1) != 0;
            uint32_t type = in.bits(2);
            if (in.failed())
                return false;
            bool ok = false;
            if (type == 0)
                ok = stored();
            else if (type == 1)
                ok = fixed();
            else if (type == 2)
                ok = dynamic();
            if (!ok || in.failed())
                return false;
        }
        return true; // the Adler-32 trailer is not checked
    }

private:
    bool stored()
    {
        // A stored block's length fields begin on a byte boundary, after the three header bits.
        in.alignToByte();
        uint32_t len = in.bits(16);
        uint32_t nlen = in.bits(16);
        // nlen is the complement of len, so the two add up to 0xFFFF. Comparing with outSize -
        // used cannot wrap because used never exceeds outSize.
        if (in.failed() || len + nlen != 0xFFFF || len > outSize - used)
            return false;
        for (uint32_t i = 0; i < len; ++i)
            out[used++] = uint8_t(in.bits(8));
        return !in.failed();
    }

    bool fixed()
    {
        uint8_t lengths[288 + 30];
        // The fixed code gives literals 0-143 eight bits, 144-255 nine, 256-279 seven and 280-287
        // eight; all distances have five.
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        std::memset(lengths + 288, 5, 30);
        buildHuffman(literals, lengths, 288);
        // Only 30 of the 32 five-bit codes are assigned; the other two find no symbol and make
        // decodeSymbol return -1.
        buildHuffman(distances, lengths + 288, 30);
        return codes();
    }

    bool dynamic()
    {
        int nlen = int(in.bits(5)) + 257;
        int ndist = int(in.bits(5)) + 1;
        int ncode = int(in.bits(4)) + 4;
        // The five-bit fields could announce 288 literals or 32 distances; these limits keep the
        // sum at 316 or less, within lengths.
        if (in.failed() || nlen > 286 || ndist > 30)
            return false;
        uint8_t lengths[320] = {};
        for (int i = 0; i < ncode; ++i)
            lengths[kCodeLengthOrder[i]] = uint8_t(in.bits(3));
        if (in.failed())
            return false;
        Huffman lengthCode;
        if (buildHuffman(lengthCode, lengths, 19) != 0)
            return false; // the code-length code must be complete
        // The code-length code is already built into lengthCode, so the array is reused for the
        // lengths it describes.
        std::memset(lengths, 0, sizeof lengths);
        int index = 0;
        // Literal and distance lengths form one sequence, and a repeat may run from the first set
        // into the second; splitting the loop would break such streams.
        while (index < nlen + ndist)
        {
            int symbol = decodeSymbol(in, lengthCode);
            if (symbol < 0)
                return false;
            if (symbol < 16)
            {
                lengths[index++] = uint8_t(symbol);
                continue;
            }
            uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16)
            {
                if (index == 0)
                    return false; // nothing to repeat
                value = lengths[index - 1];
                repeat = 3 + int(in.bits(2));
            }
            else if (symbol == 17)
                repeat = 3 + int(in.bits(3));
            else
                repeat = 11 + int(in.bits(7));
            // Checked before writing, since a single symbol can add up to 11 + 127 = 138 lengths.
            if (in.failed() || index + repeat > nlen + ndist)
                return false;
            while (repeat-- > 0)
                lengths[index++] = value;
        }
        // codes() succeeds only on symbol 256, so a block without a code for it could never end
        // properly.
        if (lengths[256] == 0)
            return false; // no end-of-block code
        // buildHuffman runs as the argument and fills the table before acceptableCode reads it.
        if (!acceptableCode(literals, buildHuffman(literals, lengths, nlen)))
            return false;
        if (!acceptableCode(distances, buildHuffman(distances, lengths + nlen, ndist)))
            return false;
        return codes();
    }

    bool codes()
    {
        for (;;)
        {
            int symbol = decodeSymbol(in, literals);
            if (symbol < 0)
                return false;
            if (symbol < 256)
            {
                if (used >= outSize)
                    return false;
                out[used++] = uint8_t(symbol);
                continue;
            }
            if (symbol == 256)
                return true;
            symbol -= 257;
            // The fixed code also contains 286 and 287, which have no entry in the length tables.
            if (symbol >= 29)
                return false;
            // The stream order is length symbol, its extra bits, distance symbol, its extra bits;
            // reading them in another order would lose the bit position.
            size_t length = kLengthBase[symbol] + in.bits(kLengthExtra[symbol]);
            int distSymbol = decodeSymbol(in, distances);
            if (distSymbol < 0 || distSymbol >= 30)
                return false;
            size_t distance = kDistBase[distSymbol] + in.bits(kDistExtra[distSymbol]);
            // A copy may start no earlier than the first byte written and must fit in the rest of
            // the buffer. Distance 1 with length 5 after one A is valid and writes five more.
            if (in.failed() || distance > used || length > outSize - used)
                return false;
            // Byte by byte: source and destination may overlap.
            for (size_t i = 0; i < length; ++i, ++used)
                out[used] = out[used - distance];
        }
    }

    IdatBits& in;
    uint8_t* out;
    size_t outSize;
    size_t used = 0;
    Huffman literals;
    Huffman distances;
};

bool readHeaderAndChunks(const uint8_t* bytes, size_t length, PngInfo& info)
{
    // 33 bytes are the signature (8) and a full IHDR chunk (12 + 13), so every header read below
    // stays inside the input.
    if (bytes == nullptr || length < 33 || std::memcmp(bytes, kSignature, 8) != 0)
        return false;
    if (readBe32(bytes + 8) != 13 || !typeIs(bytes + 8, "IHDR"))
        return false;
    const uint8_t* h = bytes + 16;
    info.width = readBe32(h);
    info.height = readBe32(h + 4);
    info.depth = h[8];
    info.colourType = h[9];
    if (h[10] != 0 || h[11] != 0 || h[12] != 0)
        return false; // compression, filter and interlace methods must all be 0
    // The limits let width and height fit an int later and bound the memory decode allocates.
    if (info.width == 0 || info.height == 0 || info.width > 0x7FFFFFFFu ||
        info.height > 0x7FFFFFFFu || uint64_t(info.width) * info.height > TnPngDecoder::kMaxPixels)
        return false;
    int d = info.depth;
    bool lowDepth = d == 1 || d == 2 || d == 4;
    switch (info.colourType)
    {
    case 0:
    case 3:
        // A palette image of depth 16 passes here and is refused by convert.
        if (!(lowDepth || d == 8 || d == 16))
            return false;
        break;
    case 2:
    case 4:
    case 6:
        if (d != 8 && d != 16)
            return false;
        break;
    default:
        return false;
    }

    uint64_t pos = 33;
    for (;;)
    {
        // pos never exceeds length, because each step is checked below before it is taken, so the
        // subtraction cannot wrap.
        if (length - pos < 12)
            return false; // no IEND before the end
        const uint8_t* c = bytes + pos;
        uint64_t len = readBe32(c);
        if (len > 0x7FFFFFFFu || pos + 12 + len > length)
            return false;
        const uint8_t* data = c + 8;
        if (typeIs(c, "IEND"))
            break;
        if (typeIs(c, "IDAT"))
        {
            // Only the first offset is kept; IdatBits finds the others by walking on from it.
            if (info.firstIdat == 0)
                info.firstIdat = size_t(pos);
        }
        else if (typeIs(c, "PLTE"))
        {
            info.palette = data;
            // Incomplete trailing entries are dropped by the division, and entries past 256 are
            // ignored.
            info.paletteEntries = int(len / 3 > kMaxPaletteEntries ? kMaxPaletteEntries : len / 3);
        }
        else if (typeIs(c, "tRNS"))
        {
            // The meaning of tRNS depends on the colour type: one key for grey, three for RGB, an
            // alpha per entry for a palette. A key of another length is ignored.
            if (info.colourType == 0 && len == 2)
            {
                info.hasKey = true;
                uint16_t k = uint16_t((data[0] << 8) | data[1]);
                info.key[0] = info.key[1] = info.key[2] = k;
            }
            else if (info.colourType == 2 && len == 6)
            {
                info.hasKey = true;
                for (int i = 0; i < 3; ++i)
                    info.key[i] = uint16_t((data[2 * i] << 8) | data[2 * i + 1]);
            }
            else if (info.colourType == 3)
            {
                info.alphaTable = data;
                info.alphaEntries = int(len > kMaxPaletteEntries ? kMaxPaletteEntries : len);
            }
        }
        pos += 12 + len;
    }
    if (info.firstIdat == 0)
        return false;
    // The key is compared with raw samples, so only the bits of the sample depth count.
    uint16_t mask = info.depth == 16 ? 0xFFFF : uint16_t((1u << info.depth) - 1);
    for (uint16_t& k : info.key)
        k = uint16_t(k & mask);
    return true;
}

int paeth(int a, int b, int c)
{
    // Picks the neighbour closest to left + above - corner. For 10, 20 and 12, p is 18 with
    // distances 8, 2 and 6, so the result is 20. Ties go to left, then above, an order the format
    // requires.
    int p = a + b - c;
    int pa = p > a ? p - a : a - p;
    int pb = p > b ? p - b : b - p;
    int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Unfilters every row in place (each row: filter byte, then rowBytes bytes).
// Returns false when a filter type is unknown; every row is still processed.
bool unfilter(uint8_t* data, uint32_t height, size_t rowBytes, size_t bpp)
{
    bool ok = true;
    const uint8_t* previous = nullptr;
    for (uint32_t y = 0; y < height; ++y)
    {
        uint8_t* row = data + size_t(y) * (rowBytes + 1);
        int filter = row[0];
        uint8_t* p = row + 1;
        switch (filter)
        {
        case 0:
            break;
        case 1:
            // The first pixel has no left neighbour and stays as it is; going upwards matters,
            // since p[i - bpp] must already be unfiltered.
            for (size_t i = bpp; i < rowBytes; ++i)
                p[i] = uint8_t(p[i] + p[i - bpp]);
            break;
        case 2:
            // The row above the first one counts as zero, so that row stays unchanged.
            if (previous != nullptr)
                for (size_t i = 0; i < rowBytes; ++i)
                    p[i] = uint8_t(p[i] + previous[i]);
            break;
        case 3:
            for (size_t i = 0; i < rowBytes; ++i)
            {
                int a = i >= bpp ? p[i - bpp] : 0;
                int b = previous != nullptr ? previous[i] : 0;
                // The sum is an int and keeps its ninth bit before halving: 200 and 100 average to
                // 150.
                p[i] = uint8_t(p[i] + ((a + b) >> 1));
            }
            break;
        case 4:
            for (size_t i = 0; i < rowBytes; ++i)
            {
                int a = i >= bpp ? p[i - bpp] : 0;
                int b = previous != nullptr ? previous[i] : 0;
                int c = (previous != nullptr && i >= bpp) ? previous[i - bpp] : 0;
                p[i] = uint8_t(p[i] + paeth(a, b, c));
            }
            break;
        default:
            ok = false;
            break;
        }
        // The next row predicts from this one in its unfiltered form, which is why rows run top to
        // bottom.
        previous = p;
    }
    return ok;
}

// Raw sample c of pixel x in a row (depth 1, 2, 4, 8 or the full 16-bit value).
inline uint32_t sampleAt(const uint8_t* row, uint32_t x, int channels, int c, int depth)
{
    if (depth == 8)
        return row[size_t(x) * channels + c];
    if (depth == 16)
    {
        const uint8_t* s = row + (size_t(x) * channels + c) * 2;
        return (uint32_t(s[0]) << 8) | s[1];
    }
    size_t bit = size_t(x) * depth; // depths below 8 have one channel
    // The leftmost pixel sits in the highest bits. At depth 2, pixel 5 starts at bit 10, so it is
    // in byte 1, shifted right by 8 - 2 - 2 = 4.
    int shift = 8 - depth - int(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// Sample scaled to 8 bits: low depths through 255 / (2^depth - 1), 16 bits by the high byte.
inline uint8_t to8(uint32_t sample, int depth)
{
    if (depth == 8)
        return uint8_t(sample);
    if (depth == 16)
        return uint8_t(sample >> 8);
    // The largest sample maps to 255: at depth 4, sample 9 becomes 9 * 255 / 15 = 153.
    return uint8_t(sample * 255 / ((1u << depth) - 1));
}

bool convert(const PngInfo& info, const uint8_t* data, size_t rowBytes, uint8_t* out)
{
    int depth = info.depth;
    if (info.colourType == 3 && depth == 16)
        return false;
    for (uint32_t y = 0; y < info.height; ++y)
    {
        // The extra 1 steps over the row's filter byte.
        const uint8_t* row = data + size_t(y) * (rowBytes + 1) + 1;
        uint8_t* o = out + size_t(y) * info.width * 4;
        for (uint32_t x = 0; x < info.width; ++x, o += 4)
        {
            uint8_t r = 0, g = 0, b = 0, a = 255;
            switch (info.colourType)
            {
            case 0:
            {
                uint32_t s = sampleAt(row, x, 1, 0, depth);
                r = g = b = to8(s, depth);
                // The raw sample is compared, since after to8 the 16-bit values 0x1234 and 0x1235
                // would look the same.
                if (info.hasKey && s == info.key[0])
                    a = 0;
                break;
            }
            case 2:
            {
                uint32_t sr = sampleAt(row, x, 3, 0, depth);
                uint32_t sg = sampleAt(row, x, 3, 1, depth);
                uint32_t sb = sampleAt(row, x, 3, 2, depth);
                r = to8(sr, depth);
                g = to8(sg, depth);
                b = to8(sb, depth);
                if (info.hasKey && sr == info.key[0] && sg == info.key[1] && sb == info.key[2])
                    a = 0;
                break;
            }
            case 3:
            {
                uint32_t index = sampleAt(row, x, 1, 0, depth);
                // An index past the palette keeps the defaults and comes out black.
                if (index < uint32_t(info.paletteEntries))
                {
                    r = info.palette[index * 3];
                    g = info.palette[index * 3 + 1];
                    b = info.palette[index * 3 + 2];
                }
                // The alpha table may be shorter than the palette; entries beyond it stay opaque.
                if (index < uint32_t(info.alphaEntries))
                    a = info.alphaTable[index];
                break;
            }
            case 4:
                r = g = b = to8(sampleAt(row, x, 2, 0, depth), depth);
                a = to8(sampleAt(row, x, 2, 1, depth), depth);
                break;
            case 6:
                r = to8(sampleAt(row, x, 4, 0, depth), depth);
                g = to8(sampleAt(row, x, 4, 1, depth), depth);
                b = to8(sampleAt(row, x, 4, 2, depth), depth);
                a = to8(sampleAt(row, x, 4, 3, depth), depth);
                break;
            default:
                return false;
            }
            // Blue, green, red, alpha: a 32-bit 0xAARRGGBB value in little-endian memory.
            o[0] = b;
            o[1] = g;
            o[2] = r;
            o[3] = a;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<TnPixelImage> TnPngDecoder::decode(const uint8_t* bytes, size_t length)
{
    PngInfo info;
    if (!readHeaderAndChunks(bytes, length, info))
        return nullptr;
    // Samples per pixel by colour type; the zeros stand at types 1 and 5, which the header check
    // refuses.
    static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    uint64_t bitsPerPixel = uint64_t(info.depth) * kChannels[info.colourType];
    // Rows are padded to whole bytes: 5 pixels of 1 bit give (5 + 7) / 8 = 1 byte.
    uint64_t rowBytes = (uint64_t(info.width) * bitsPerPixel + 7) / 8;
    // The filters look back by whole bytes, so the distance is at least 1 even when several pixels
    // share a byte.
    size_t bpp = size_t((bitsPerPixel + 7) / 8);
    // Each row carries one filter byte in front of its data.
    uint64_t rawSize = uint64_t(info.height) * (rowBytes + 1);

    // Rows the stream does not fill stay zero.
    std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[size_t(rawSize)]());
    if (!raw)
        return nullptr;
    IdatBits bits(bytes, length, info.firstIdat);
    Inflater inflater(bits, raw.get(), size_t(rawSize));
    if (!inflater.run())
        return nullptr;
    bool filtersOk = unfilter(raw.get(), info.height, size_t(rowBytes), bpp);

    auto image = std::unique_ptr<TnPixelImage>(new (std::nothrow) TnPixelImage);
    if (!image)
        return nullptr;
    size_t pixelCount = size_t(info.width) * info.height;
    // Left uninitialised because convert, when it succeeds, writes every pixel.
    image->pixels.reset(new (std::nothrow) uint32_t[pixelCount]);
    if (!image->pixels)
        return nullptr;
    if (!filtersOk || !convert(info, raw.get(), size_t(rowBytes),
                               reinterpret_cast<uint8_t*>(image->pixels.get())))
        return nullptr;
    image->width = int(info.width);
    image->height = int(info.height);
    return image;
}
