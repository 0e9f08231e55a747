// Parameter conversions, value texts and text round trips.
#include "pitch/framework/TnEffectCommand.h"
#include "pitch/framework/TnLogRangeParam.h"
#include "pitch/framework/TnRangeParam.h"
#include "pitch/framework/TnSwitchParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{
// Checks conversions between normalised and plain values, the value texts and the 8-byte stored
// form. range and logRange build parameters behind TnParam pointers, so one table can send range,
// logarithmic and switch parameters through the same virtual calls. In the text test a value goes
// from text to field to text and into a second field, and both fields must give the same plain
// value.
std::unique_ptr<TnParam> range(double min, double max, int steps, int decimals = 0,
                               const char* label = "")
{
    auto p = std::make_unique<TnRangeParam>();
    p->min = min;
    p->max = max;
    p->steps = steps;
    p->setDecimals(decimals);
    p->setLabel(label);
    return p;
}

// Takes no step count: plain values of these parameters are rounded to their decimals instead, as
// the conversion table shows.
std::unique_ptr<TnParam> logRange(double min, double max, int decimals, const char* label)
{
    auto p = std::make_unique<TnLogRangeParam>();
    p->min = min;
    p->max = max;
    p->setDecimals(decimals);
    p->setLabel(label);
    return p;
}
} // namespace

TEST(TnParamTest, ConversionsTable)
{
    // The range is 70 wide. Normalised 0.5 gives -80 + 35 = -45, and -50 lies 30 above the bottom,
    // which is 30 / 70 = 3/7.
    const auto gate = range(-80, -10, 70);
    // 19 steps over 1 to 20 make whole numbers: 0.51 gives 1 + 0.51 * 19 = 10.69, which snaps to
    // 11.
    const auto speed = range(1, 20, 19);
    // The middle of a logarithmic range is the geometric mean: sqrt(40 * 2000) is about 282.84,
    // which rounds to 283 with 0 decimals. Zero, negative and NaN inputs have no usable logarithm,
    // so the way back must clamp instead of computing one.
    const auto minFreq = logRange(40, 2000, 0, "Hz");
    const TnSwitchParam sw;
    struct Case
    {
        const char* what;
        const TnParam* p;
        bool toPlain;
        double in;
        double out;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"gate plain of 0.5", gate.get(), true, 0.5, -45},
        {"gate norm of -50", gate.get(), false, -50, 3.0 / 7.0},
        {"gate norm of -100 clamps", gate.get(), false, -100, 0},
        {"gate norm of 0 clamps", gate.get(), false, 0, 1},
        {"gate norm of NaN", gate.get(), false, nan, 0},
        {"speed plain of 0.51 steps", speed.get(), true, 0.51, 11},
        {"minfreq plain of 0.5 rounds", minFreq.get(), true, 0.5, 283},
        {"minfreq norm of 40", minFreq.get(), false, 40, 0},
        {"minfreq norm of 4000 clamps", minFreq.get(), false, 4000, 1},
        {"minfreq norm of -1", minFreq.get(), false, -1, 0},
        {"minfreq norm of NaN", minFreq.get(), false, nan, 0},
        {"minfreq norm of -inf", minFreq.get(), false, -INFINITY, 0},
        {"switch plain of 0.49", &sw, true, 0.49, 0},
        {"switch plain of 0.5", &sw, true, 0.5, 1},
    };
    for (const auto& c : cases)
    {
        // Fractions such as 3/7 are not exact in binary, hence a small tolerance instead of
        // equality.
        const double got = c.toPlain ? c.p->toPlain(c.in) : c.p->toNormalised(c.in);
        EXPECT_NEAR(got, c.out, 1e-12) << c.what;
    }
}

TEST(TnParamTest, RoundToDecimalsIsRangeSafe)
{
    EXPECT_EQ(TnLogRangeParam::roundToDecimals(282.84, 0), 283.0);
    // Halves round away from zero: -1.25 * 10 = -12.5 becomes -13, which gives -1.3.
    EXPECT_EQ(TnLogRangeParam::roundToDecimals(-1.25, 1), -1.3);
    EXPECT_EQ(TnLogRangeParam::roundToDecimals(1e12, 0), 1e12); // no 32-bit overflow
    // Ten to the power of 400 overflows a double, so the value has to come back unchanged instead
    // of turning into infinity or NaN.
    EXPECT_EQ(TnLogRangeParam::roundToDecimals(5.5, 400), 5.5);
    EXPECT_TRUE(std::isinf(TnLogRangeParam::roundToDecimals(INFINITY, 2)));
    EXPECT_TRUE(std::isnan(TnLogRangeParam::roundToDecimals(std::nan(""), 2)));
}

TEST(TnParamTest, ValueTextsAndTextRoundTrips)
{
    const auto gate = range(-80, -10, 70, 0, "dB");
    // 99 steps from 0.1 to 10 are 0.1 apart, so 4.0 is step 39 and one decimal shows it in full.
    const auto vibSpeed = range(0.1, 10, 99, 1, "Hz");
    const auto amount = range(0, 100, 100, 0, "%");
    const auto minFreq = logRange(40, 2000, 0, "Hz");
    // Without a label the text with label must not end in a blank.
    const auto unlabelled = range(1, 20, 19);
    const TnSwitchParam sw;
    struct Case
    {
        const TnParam* p;
        const char* in;
        const char* text;
        const char* withLabel;
    };
    // Inputs outside a range are stored as its nearest end, so the text shows that end and not the
    // words typed. The number of decimals comes from the parameter, which is why "90.0" reads back
    // as "90".
    const Case cases[] = {
        {gate.get(), "-50", "-50", "-50 dB"},
        {gate.get(), "-Inf", "-80", "-80 dB"}, // stores toNormalised(-inf) = 0
        {gate.get(), "Inf", "-10", "-10 dB"},
        {gate.get(), "junk", "-10", "-10 dB"}, // atof 0 clamps to the top
        {vibSpeed.get(), "4.0", "4.0", "4.0 Hz"},
        {amount.get(), "90.0", "90", "90 %"},
        {minFreq.get(), "80.0", "80", "80 Hz"},
        {minFreq.get(), "800.0", "800", "800 Hz"},
        {unlabelled.get(), "2.0", "2", "2"},
        {&sw, "ON", "On", "On"},
        {&sw, "yes", "Off", "Off"},
    };
    for (const auto& c : cases)
    {
        // A stored field is 8 bytes long, the size of one double.
        unsigned char field[8] = {};
        c.p->storeText(field, c.in);
        char text[64], withLabel[64];
        c.p->valueText(field, text, sizeof text);
        c.p->valueTextWithLabel(field, withLabel, sizeof withLabel);
        EXPECT_STREQ(text, c.text) << c.in;
        EXPECT_STREQ(withLabel, c.withLabel) << c.in;
        // The text read back stores the same value.
        unsigned char again[8] = {};
        c.p->storeText(again, text);
        // Comparing stored values instead of texts shows that nothing is lost in the printed form,
        // for instance when "-80" is read back after "-Inf" was stored.
        EXPECT_DOUBLE_EQ(c.p->storedPlain(again), c.p->storedPlain(field)) << c.in;
    }
}

TEST(TnParamTest, StoredFieldsAreLittleEndianAndSanitised)
{
    const auto p = range(0, 100, 0);
    unsigned char field[8];
    p->storeNormalised(field, 0.5);
    // The bytes are compared directly, which pins the stored order down regardless of the byte
    // order of the machine.
    const unsigned char half[8] = {0, 0, 0, 0, 0, 0, 0xe0, 0x3f};
    EXPECT_EQ(std::memcmp(field, half, 8), 0);
    // Each bad value is written and then read back, so the checks hold whichever of the two steps
    // does the clamping.
    p->storeNormalised(field, std::nan(""));
    EXPECT_EQ(p->storedNormalised(field), 0.0);
    p->storeNormalised(field, 3.0);
    EXPECT_EQ(p->storedNormalised(field), 1.0);
    p->storeNormalised(field, -2.0);
    EXPECT_EQ(p->storedNormalised(field), 0.0);

    // setDefault takes a plain value and also makes it current, so the field receives 25 / 100 =
    // 0.25.
    p->setDefault(25);
    p->storeCurrent(field);
    EXPECT_DOUBLE_EQ(p->storedPlain(field), 25.0);
    p->setNormalised(std::nan(""));
    EXPECT_EQ(p->getNormalised(), 0.0);
}

TEST(TnParamTest, IdsAndLabelsAreCutToTheirFields)
{
    TnRangeParam p;
    p.setName("CorThreshold");
    p.setLabel("centimetres");
    // The display name is kept apart from the name: getName below still returns the cut
    // "CorThres".
    p.setDisplayName("Threshold");
    EXPECT_STREQ(p.getName(), "CorThres");
    EXPECT_TRUE(p.nameIs("CorThres"));
    // The argument is cut to 8 characters as well, so parameter names must differ within their
    // first 8 characters to be told apart.
    EXPECT_TRUE(p.nameIs("CorThresXYZ"));
    EXPECT_FALSE(p.nameIs("corthres"));
    EXPECT_STREQ(p.getLabel(), "centimet");
    EXPECT_TRUE(p.classIs("TnRangeParam"));
    EXPECT_STREQ(TnLogRangeParam().getClassName(), "TnLogRangeParam");
    EXPECT_STREQ(TnSwitchParam().getClassName(), "TnSwitchParam");
    EXPECT_STREQ(TnEffectCommand("SelectScale").getClassName(), "TnEffectCommand");
}
