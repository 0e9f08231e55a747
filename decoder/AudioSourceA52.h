// AC-3 audio source over liba52.
#pragma once

#include "decoder/AudioSource.h"

class CAudioSourceA52 : public CAudioSource
{
public:
    static constexpr int kRows = 22;
    // Rows indexed by RowOfFlags: liba52's layouts, then the same with LFE.
    static const ChannelMap kChannelMap[kRows];

    CAudioSourceA52();
    ~CAudioSourceA52() override;

    bool Init(int sampleRate, int bitsPerSample, int channels) override;
    void Close() override;
    int Decode(const DecoderSettings* settings, const uint8_t* data, int length, int16_t* output,
               int outputCapacity, int* outputBytes, bool* formatChanged) override;
    CMediaType* SetOutputFormat(int sampleRate, int row) override;

    // liba52 flags asked for a speaker mode; modes outside 0-4 ask for stereo.
    static int FlagsOfSpeakerMode(int mode);
    static int RowOf(int flags);

protected:
    int HeaderSize() const override { return 7; }
    FrameInfo Sync(uint8_t* header) override;
    int DecodeFrame(const DecoderSettings& settings, int16_t* output, int capacity,
                    int* row) override;
    int BuildBurst(uint8_t* output, int capacity) override;
    int RowOfFlags(int flags) const override { return RowOf(flags); }
    const ChannelMap& Row(int row) const override { return kChannelMap[row]; }
    bool HasState() const override { return m_State != nullptr; }

private:
    void* m_State = nullptr; // a52_state_t, owned
};
