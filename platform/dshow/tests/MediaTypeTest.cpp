// Media-type ownership, wave-format layout and GUID texts.
#include "platform/dshow/MediaType.h"
#include "platform/com/ComRuntime.h"

#include <gtest/gtest.h>

#include <cstddef>

// These tests pin down how CMediaType keeps its format block, when waveFormatOf yields a header,
// and how GUIDs convert to and from text. The layout checks come first because the other tests
// read raw bytes through WAVEFORMATEX. Offsets 16 and 24 hold only for packed structures.
TEST(MediaTypeTest, WaveFormatsHaveTheStoredLayout)
{
    EXPECT_EQ(offsetof(WAVEFORMATEX, nSamplesPerSec), 4u);
    EXPECT_EQ(offsetof(WAVEFORMATEX, cbSize), 16u);
    EXPECT_EQ(offsetof(WAVEFORMATEXTENSIBLE, dwChannelMask), 20u);
    EXPECT_EQ(offsetof(WAVEFORMATEXTENSIBLE, SubFormat), 24u);
}

TEST(MediaTypeTest, CopiesOwnTheirFormatBlock)
{
    CMediaType a(&MEDIATYPE_Audio);
    a.SetSubtype(&MEDIASUBTYPE_PCM);
    a.SetFormatType(&FORMAT_WaveFormatEx);
    // 16-bit stereo gives 2 x 16 / 8 = 4 bytes a frame, and 48000 x 4 = 192000 bytes a second.
    WAVEFORMATEX wf{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    ASSERT_TRUE(a.SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof wf));

    CMediaType b = a;
    EXPECT_NE(b.Format(), a.Format());
    EXPECT_TRUE(b == a);
    // Byte 2 is the low byte of nChannels, which goes from 2 to 17 in b alone.
    b.Format()[2] = 0x11; // the copy's rate changes, the original's does not
    EXPECT_EQ(waveFormatOf(a)->nSamplesPerSec, 48000u);
    EXPECT_FALSE(b == a);

    b = a;
    EXPECT_TRUE(b == a);
    b = b; // self-assignment keeps the block
    ASSERT_NE(waveFormatOf(b), nullptr);
    EXPECT_EQ(waveFormatOf(b)->nChannels, 2);

    AM_MEDIA_TYPE* raw = CreateMediaType(&a);
    ASSERT_NE(raw, nullptr);
    CMediaType c(*raw);
    // Freeing raw before the comparison shows that c holds its own block.
    DeleteMediaType(raw);
    EXPECT_TRUE(c == a);
}

TEST(MediaTypeTest, WaveFormatNeedsTheWholeHeader)
{
    CMediaType mt(&MEDIATYPE_Audio);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    // 16 bytes end just before cbSize; the full header takes 18.
    mt.AllocFormatBuffer(16);
    EXPECT_EQ(waveFormatOf(mt), nullptr);
    mt.ReallocFormatBuffer(18);
    EXPECT_NE(waveFormatOf(mt), nullptr);
    // The 18 bytes are still there, so the format type alone decides this result.
    mt.SetFormatType(&FORMAT_None);
    EXPECT_EQ(waveFormatOf(mt), nullptr);
}

TEST(MediaTypeTest, GuidTextRoundTrips)
{
    const std::string text = GuidToString(MEDIASUBTYPE_DOLBY_AC3);
    EXPECT_EQ(text, "{E06D802C-DB46-11CF-B4D1-00805F6CBBEA}");
    GUID back{};
    ASSERT_TRUE(GuidFromString("{e06d802c-db46-11cf-b4d1-00805f6cbbea}", &back));
    EXPECT_EQ(back, MEDIASUBTYPE_DOLBY_AC3);
    for (const char* bad :
         {"", "{E06D802C-DB46-11CF-B4D1-00805F6CBBE}", "E06D802C-DB46-11CF-B4D1-00805F6CBBEA00",
          "{E06D802C+DB46-11CF-B4D1-00805F6CBBEA}", "{G06D802C-DB46-11CF-B4D1-00805F6CBBEA}"})
        EXPECT_FALSE(GuidFromString(bad, &back)) << bad;
}
