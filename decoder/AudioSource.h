// Audio source base: frame hunting and collection, PCM conversion, IEC 61937 bursts and the
// output media type shared by the AC-3 and DTS sources.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/dshow/MediaType.h"

// The filter's settings, read by every decode call. Written by the filter under its lock.
struct DecoderSettings
{
    int SpeakerMode = 1;     // 0 mono, 1 stereo, 2 Dolby Surround, 3 quadro, 4 5.1, 5 S/PDIF
    int VoiceExpand = 0;     // nonzero widens the voice (centre into the fronts)
    double GainFactor = 1.0; // linear output level handed to the decoder, 10^(dB/20)
};

// One row of a channel-map table: how the decoder's channels become interleaved output.
struct ChannelMap
{
    uint16_t Channels; // output channels
    uint8_t Order[6];  // decoder channel index for each output position, 255 for none
    uint32_t Mask;     // WAVEFORMATEXTENSIBLE channel mask; 0 means plain PCM
};

class CAudioSource
{
public:
    // Largest output of one Decode call: 16 blocks of 256 frames in six 16-bit channels.
    static constexpr int kMaxOutputBytes = 0xC000;
    static constexpr int kFrameBufferSize = 0x6000;
    static constexpr int kAc3BurstBytes = 6144;

    virtual ~CAudioSource();

    // Closes any decoder, stores the input format (0 or less selects 48000 Hz, 16 bits,
    // 2 channels), creates a decoder state, empties the frame buffer and sets the first output
    // type (stereo PCM at the input rate). False when the decoder state cannot be made; the
    // source then takes input and produces nothing.
    virtual bool Init(int sampleRate, int bitsPerSample, int channels) = 0;

    // Frees the decoder state.
    virtual void Close() = 0;

    // Takes input bytes until one frame's output (or one burst) is produced or the input is
    // exhausted; returns the bytes taken. At most one frame is produced per call. A frame
    // completed by the last byte of a call is decoded by the next call; a call with length 0
    // decodes such a pending frame (used at end of stream). `output` holds `outputCapacity`
    // bytes; a frame whose output would not fit produces nothing. *outputBytes is the number
    // of bytes written, *formatChanged is true when the output type changed with this output.
    virtual int Decode(const DecoderSettings* settings, const uint8_t* data, int length,
                       int16_t* output, int outputCapacity, int* outputBytes,
                       bool* formatChanged) = 0;

    // The current output type, owned by the source; valid until the next Decode or Init.
    virtual CMediaType* GetMediaType();

    // Makes the output type for a sample rate and channel-map row (-1 for S/PDIF bursts).
    // Returns the new type, or null when rate and row are unchanged.
    virtual CMediaType* SetOutputFormat(int sampleRate, int row) = 0;

    // 0: every frame lasts 1,536 samples (AC-3); 1: duration follows the output bytes (DTS).
    int GetTimingMode() const { return m_TimingMode; }
    int GetStreamChannels() const { return m_StreamChannels; }
    int GetStreamSampleRate() const { return m_StreamSampleRate; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetBitRate() const { return m_BitRate; }
    int GetStreamRow() const { return m_StreamRow; }
    int GetOutputChannels() const { return m_OutputChannels; }
    int GetOutputSampleRate() const { return m_OutputSampleRate; }
    int GetOutputBits() const { return m_OutputBits; }
    int GetOutputRow() const { return m_OutputRow; }

    // Adds a quarter of each frame's third sample (the centre) to the first two, saturating.
    static void ExpandVoice(int16_t* buffer, int frames, int channels);

    // Decoder sample to 16-bit PCM: clamped to -1..1, times 32767, truncated; NaN gives 0.
    static int16_t ToPcm16(float sample);

    // Writes an IEC 61937 burst of burstBytes (little-endian words: Pa, Pb, Pc = dataType,
    // Pd = frame bits, then the big-endian frame words byte-swapped, zero to the end).
    // burstBytes must be at least 8 + frameLength rounded up to even.
    static void PackBurst(const uint8_t* frame, int frameLength, int dataType, uint8_t* burst,
                          int burstBytes);

    // Interleaves one block of 256 samples per decoder channel into `out` in row order.
    // gain scales the decoder's samples before conversion (1 when the decoder applied it).
    // The plain reference: one sample at a time through ToPcm16.
    static void InterleaveBlock(const float* samples, const ChannelMap& row, int16_t* out,
                                float gain = 1.0f);
    // The same output bit for bit, converted eight samples at a time (SSE2) and interleaved
    // for each row width; InterleaveBlock where SSE2 is missing.
    static void InterleaveBlockFast(const float* samples, const ChannelMap& row, int16_t* out,
                                    float gain = 1.0f);

    // Decodes through InterleaveBlock instead of InterleaveBlockFast (tests and benchmarks
    // compare the two). Off after construction; kept across Init.
    void SetReferenceConversion(bool on) { m_ReferenceConversion = on; }

protected:
    explicit CAudioSource(int timingMode);

    // What a kind of source tells the shared frame loop.
    struct FrameInfo
    {
        int Length = 0; // bytes, 0 when the header is not valid
        int SampleRate = 0;
        int BitRate = 0;
        int Flags = 0; // decoder layout flags of the header
        int SamplesPerFrame = 0;
    };

    // Header bytes the sync function needs.
    virtual int HeaderSize() const = 0;
    // Parses a header of HeaderSize() bytes.
    virtual FrameInfo Sync(uint8_t* header) = 0;
    // Decodes the complete frame in the buffer; returns output bytes (0 when dropped) and the
    // row delivered in *row.
    virtual int DecodeFrame(const DecoderSettings& settings, int16_t* output, int capacity,
                            int* row) = 0;
    // Builds the S/PDIF burst of the frame in the buffer; returns its bytes or 0 for none.
    virtual int BuildBurst(uint8_t* output, int capacity) = 0;
    // Channel-map row of decoder flags.
    virtual int RowOfFlags(int flags) const = 0;
    virtual const ChannelMap& Row(int row) const = 0;
    virtual bool HasState() const = 0;

    // Shared implementation of Decode over the hooks above.
    int DecodeStream(const DecoderSettings* settings, const uint8_t* data, int length,
                     int16_t* output, int outputCapacity, int* outputBytes, bool* formatChanged);

    // Shared implementation of SetOutputFormat over Row().
    CMediaType* BuildOutputFormat(int sampleRate, int row);

    // One decoded block into `out` through the path chosen by SetReferenceConversion.
    void Interleave(const float* samples, const ChannelMap& row, int16_t* out, float gain) const
    {
        if (m_ReferenceConversion)
            InterleaveBlock(samples, row, out, gain);
        else
            InterleaveBlockFast(samples, row, out, gain);
    }

    // Puts the first output type in place after Init.
    void ResetStream(int sampleRate, int bitsPerSample, int channels);

    uint8_t* FrameData() { return m_FrameBuffer.get(); }
    int FrameLength() const { return m_FrameLength; }
    int FrameSamples() const { return m_FrameSamples; }

    int m_TimingMode;
    int m_StreamChannels = 2;
    int m_StreamSampleRate = 48000;
    int m_BitsPerSample = 16;
    int m_BitRate = 0;
    int m_StreamRow = -1;
    int m_OutputChannels = 2;
    int m_OutputSampleRate = 48000;
    int m_OutputBits = 16;
    int m_OutputRow = -1;
    CMediaType m_OutputType;

private:
    void EmptyBuffer();

    // Zeroed slack after the frame so that the decoders' word reads stay inside the buffer.
    static constexpr int kReadSlack = 64;
    std::unique_ptr<uint8_t[]> m_FrameBuffer;
    int m_Fill = 0; // bytes in the frame buffer (the write position)
    int m_FrameLength = 0;
    int m_FrameSamples = 0;
    bool m_ReferenceConversion = false;
};
