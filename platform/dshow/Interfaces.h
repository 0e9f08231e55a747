// The streaming interfaces between filters: samples, allocators, pins and filters.
// Calls on one pin's streaming interfaces (Receive, EndOfStream, flushing) come from the
// upstream filter's streaming thread; connection and state calls from the application thread.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/dshow/Errors.h"
#include "platform/dshow/MediaType.h"

enum PIN_DIRECTION : std::int32_t
{
    PINDIR_INPUT = 0,
    PINDIR_OUTPUT = 1
};

enum FILTER_STATE : std::int32_t
{
    State_Stopped = 0,
    State_Paused = 1,
    State_Running = 2
};

// Buffer count, bytes per buffer, alignment and prefix bytes of an allocator.
struct ALLOCATOR_PROPERTIES
{
    LONG cBuffers;
    LONG cbBuffer;
    LONG cbAlign;
    LONG cbPrefix;
};

// A counted array of GUIDs; pElems is CoTaskMemAlloc'd and freed by the receiver.
struct CAUUID
{
    ULONG cElems;
    GUID* pElems;
};

// One buffer of media data with its times and flags. Handed out by an allocator with one
// reference; the last Release returns it to its allocator.
class IMediaSample : public IUnknown
{
public:
    // The buffer (valid while the caller holds the sample).
    virtual HRESULT GetPointer(BYTE** buffer) = 0;
    virtual LONG GetSize() = 0;
    // S_OK with both times, VFW_S_NO_STOP_TIME with a start only (stop = start + 1),
    // VFW_E_SAMPLE_TIME_NOT_SET without times.
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    // start null clears both times; stop null sets a start only.
    virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    virtual HRESULT IsSyncPoint() = 0; // S_OK or S_FALSE
    virtual HRESULT SetSyncPoint(BOOL sync) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL preroll) = 0;
    virtual LONG GetActualDataLength() = 0;
    // VFW_E_BUFFER_OVERFLOW when length exceeds the buffer or is negative.
    virtual HRESULT SetActualDataLength(LONG length) = 0;
    // S_OK and a CreateMediaType copy the caller frees with DeleteMediaType when the sample
    // carries a type; S_FALSE and null otherwise.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE** type) = 0;
    // Attaches a copy of *type (null removes it).
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
    virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;
    // start null clears the media times.
    virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;

protected:
    ~IMediaSample() = default;
};

// A pool of samples. Set properties while decommitted; GetBuffer blocks while every sample is
// out and fails with VFW_E_NOT_COMMITTED after Decommit.
class IMemAllocator : public IUnknown
{
public:
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT Decommit() = 0;
    // *sample gets one reference; times may be null.
    virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                              DWORD flags) = 0;
    // Called by a sample's last Release.
    virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;

protected:
    ~IMemAllocator() = default;
};

// A connection point of a filter.
class IPin : public IUnknown
{
public:
    // Output pins: connect to receivePin with type (null or partial: negotiate).
    virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) = 0;
    // Input pins: called by the connecting output pin with a complete type.
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT Disconnect() = 0;
    // *pin gets a reference; VFW_E_NOT_CONNECTED and null when unconnected.
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    // Deep copy of the connection type into *type (caller frees with FreeMediaType).
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
    // The pin's id ("In", "Out", ...); the text lives as long as the pin.
    virtual HRESULT QueryId(const char** id) = 0;
    // S_OK when the pin would accept the type now, else S_FALSE.
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* type) = 0;
    // The pin's preferred type at index into *type (caller frees with FreeMediaType);
    // VFW_S_NO_MORE_ITEMS past the end.
    virtual HRESULT GetMediaTypeAt(int index, AM_MEDIA_TYPE* type) = 0;
    // Input pins, streaming thread:
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;

protected:
    ~IPin() = default;
};

// The transport face of an input pin.
class IMemInputPin : public IUnknown
{
public:
    // The pin's own allocator (made on first call), AddRef'd.
    virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
    // The allocator the output pin chose; the pin keeps a reference.
    virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) = 0;
    // One sample, streaming thread. The callee AddRefs the sample to keep it.
    virtual HRESULT Receive(IMediaSample* sample) = 0;

protected:
    ~IMemInputPin() = default;
};

// Lets a downstream pin accept a format change while streaming.
class IPinConnection : public IUnknown
{
public:
    // S_OK when the pin can switch to the type without reconnecting.
    virtual HRESULT DynamicQueryAccept(const AM_MEDIA_TYPE* type) = 0;

protected:
    ~IPinConnection() = default;
};

// A filter: state control and access to its pins.
class IBaseFilter : public IUnknown
{
public:
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) = 0;
    // Pin number index, AddRef'd; S_FALSE and null past the last pin.
    virtual HRESULT QueryPin(int index, IPin** pin) = 0;
    // The pin with the given id, AddRef'd; VFW_E_NOT_FOUND and null when there is none.
    virtual HRESULT FindPin(const char* id, IPin** pin) = 0;

protected:
    ~IBaseFilter() = default;
};

// Names the property pages of an object.
class ISpecifyPropertyPages : public IUnknown
{
public:
    // Fills *pages with a CoTaskMemAlloc'd array the caller frees; E_POINTER for null.
    virtual HRESULT GetPages(CAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};
