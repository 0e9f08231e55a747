// DTS audio source over libdca.
#pragma once

#include "decoder/AudioSource.h"

class CAudioSourceDTS : public CAudioSource
{
public:
    static constexpr int kRows = 20;
    // Rows indexed by RowOfFlags: libdca's layouts up to 3F2R, then the same with LFE.
    static const ChannelMap kChannelMap[kRows];
    // Blocks of 256 samples that one decode call can hold.
    static constexpr int kMaxBlocks = 16;

    CAudioSourceDTS();
    ~CAudioSourceDTS() override;

    bool Init(int sampleRate, int bitsPerSample, int channels) override;
    void Close() override;
    int Decode(const DecoderSettings* settings, const uint8_t* data, int length, int16_t* output,
               int outputCapacity, int* outputBytes, bool* formatChanged) override;
    CMediaType* SetOutputFormat(int sampleRate, int row) override;

    // libdca flags asked for a speaker mode; modes outside 0-4 ask for stereo.
    static int FlagsOfSpeakerMode(int mode);
    static int RowOf(int flags);

    // IEC 61937 DTS burst for a frame: data type (11, 12 or 13) and burst bytes (2,048,
    // 4,096 or 8,192), the smallest whose period holds the frame's samples and whose
    // payload holds its bytes; false when none does.
    static bool BurstTypeOf(int frameLength, int frameSamples, int* dataType, int* burstBytes);

protected:
    int HeaderSize() const override { return 14; }
    FrameInfo Sync(uint8_t* header) override;
    int DecodeFrame(const DecoderSettings& settings, int16_t* output, int capacity,
                    int* row) override;
    int BuildBurst(uint8_t* output, int capacity) override;
    int RowOfFlags(int flags) const override { return RowOf(flags); }
    const ChannelMap& Row(int row) const override { return kChannelMap[row]; }
    bool HasState() const override { return m_State != nullptr; }

private:
    void* m_State = nullptr; // dca_state_t, owned
};
