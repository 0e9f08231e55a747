// A small filter graph for tests and the command-line runner: a byte-stream source, one filter
// created by CLSID through CoCreateInstance, and a recording sink. Single-threaded: the
// caller's thread is the streaming thread.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/BasePins.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn::graph
{

// What the sink accepts: 16-bit PCM of at most maxChannels channels, and S/PDIF bursts when
// acceptSpdif. With dynamicAccept the sink pin offers IPinConnection (same rule).
struct SinkPolicy
{
    int maxChannels = 8;
    bool acceptSpdif = true;
    bool dynamicAccept = true;
};

// One sample as the sink received it.
struct ReceivedSample
{
    std::vector<BYTE> data;
    bool hasStart = false;
    bool hasStop = false;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    bool discontinuity = false;
    bool syncPoint = false;
    std::optional<CMediaType> type; // the in-band type, when the sample carried one
    int typeIndex = 0;              // index into SinkFilter::types of the type in force
};

class SourceFilter;
class SinkFilter;

// Per-sample options for Graph::push.
struct PushOptions
{
    std::optional<REFERENCE_TIME> start;
    std::optional<REFERENCE_TIME> stop;
    bool discontinuity = false;
    const CMediaType* type = nullptr; // attached as an in-band type
};

// Called by the sink for each sample when set, with the sample's bytes in place (the
// ReceivedSample's own data stays empty); all of it is valid only during the call.
using SampleCallback = std::function<void(const ReceivedSample&, const BYTE* data,
                                          std::size_t length, const CMediaType& type)>;

class Graph
{
public:
    // maxSample: the largest sample push will be given.
    explicit Graph(SinkPolicy policy = {}, int maxSample = 65536);
    ~Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // CoCreateInstance of the filter (IBaseFilter); the result of the call.
    HRESULT create(REFCLSID clsid);
    // The filter made by create (no extra reference), or null.
    IBaseFilter* filter() const { return m_filter; }
    // Connects source -> filter "In" with inputType, then filter "Out" -> sink by negotiation.
    HRESULT connect(const CMediaType& inputType);
    // Runs all three filters.
    HRESULT run();
    // One input sample; returns the result of the filter input pin's Receive.
    HRESULT push(const BYTE* data, int length, const PushOptions& options = {});
    // End of stream into the filter.
    HRESULT endOfStream();
    // Flush through the filter.
    HRESULT flush();
    HRESULT stop();

    // With a callback the sink hands each sample to it instead of keeping it in received().
    void setSampleCallback(SampleCallback callback);

    SinkFilter& sink() { return *m_sink; }
    const std::vector<ReceivedSample>& received() const;
    // Every type the sink worked with: the connection type, then each in-band type.
    const std::vector<CMediaType>& types() const;
    // Events the sink saw, in order: "begin-flush", "end-flush", "end-of-stream".
    const std::vector<std::string>& events() const;

private:
    SourceFilter* m_source = nullptr;
    SinkFilter* m_sink = nullptr;
    IBaseFilter* m_filter = nullptr;
    int m_maxSample;
};

// How a byte stream is cut into samples.
enum class Split
{
    Bytes,     // pieces of `size` bytes
    Packs,     // 2,048-byte packs
    PesPackets // one PES packet per sample; pack and system headers dropped
};

// One piece of a stream: `length` bytes from `offset`.
struct Piece
{
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Where the cuts fall; the pieces cover data in order (PesPackets: only the PES packets).
std::vector<Piece> splitPieces(const std::vector<BYTE>& data, Split how, int size = 0);
// The same pieces as copies.
std::vector<std::vector<BYTE>> splitStream(const std::vector<BYTE>& data, Split how, int size = 0);

} // namespace vorn::graph
