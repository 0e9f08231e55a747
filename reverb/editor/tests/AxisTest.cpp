// Axis: label tables for each scale, ranges that give none, the value-to-position mapping,
// and labels too close to the last one drawn.
#include "reverb/editor/Axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct LabelCase
{
    const char* name;
    bool horizontal;
    int scaleType;
    int minimum, maximum;
    int extent; // width of a horizontal axis, height of a vertical one
    std::vector<std::string> texts;
};

void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.name;
}

class AxisLabels : public testing::TestWithParam<LabelCase>
{
};

std::vector<std::string> textsOf(const Axis& axis)
{
    std::vector<std::string> texts;
    for (const auto* label : axis.labels)
        texts.push_back(label->text.toStdString());
    return texts;
}

const std::string minusInfinity =
    juce::String(juce::CharPointer_UTF8("-\xe2\x88\x9e")).toStdString();
} // namespace

TEST_P(AxisLabels, TextsAndPositions)
{
    const auto& c = GetParam();
    Axis axis(c.horizontal);
    axis.scaleType = c.scaleType;
    axis.minimum = c.minimum;
    axis.maximum = c.maximum;
    axis.fontHeight = 11.0f;
    axis.setSize(c.horizontal ? c.extent : 40, c.horizontal ? 30 : c.extent);

    EXPECT_EQ(axis.updateLabels(), !c.texts.empty());
    EXPECT_EQ(textsOf(axis), c.texts);
    // Positions follow positionOf, in order, inside 0..1.
    float previous = -1.0f;
    for (const auto* label : axis.labels)
    {
        EXPECT_GT(label->position, previous);
        EXPECT_GE(label->position, 0.0f);
        EXPECT_LE(label->position, 1.0f);
        previous = label->position;
    }
    EXPECT_EQ(axis.getLabelPositions().size(), static_cast<int>(c.texts.size()));
}

// Horizontal spacing wanted: (log10(max(|max|, |min|)) + 3) x 0.8 x 11; vertical: 13.2 px.
INSTANTIATE_TEST_SUITE_P(
    Scales, AxisLabels,
    testing::Values(
        // 44 px wanted at 4 px per unit: 10 gives 40 px, so the step is 20.
        LabelCase{
            "linear", true, Axis::linearScale, 0, 100, 400, {"0", "20", "40", "60", "80", "100"}},
        LabelCase{"negative",
                  false,
                  Axis::linearScale,
                  -60,
                  0,
                  120,
                  {"-60", "-50", "-40", "-30", "-20", "-10", "0"}},
        // The first power of ten at or above 20 is 100.
        LabelCase{
            "decades", true, Axis::logarithmicScale, 20, 20000, 400, {"100", "1000", "10000"}},
        LabelCase{"decades from 1",
                  true,
                  Axis::logarithmicScale,
                  1,
                  1000,
                  400,
                  {"1", "10", "100", "1000"}},
        // 2 px per unit: the step is 10.
        LabelCase{"decibels",
                  false,
                  Axis::decibelScale,
                  0,
                  100,
                  200,
                  {minusInfinity, "-20.0", "-14.0", "-10.5", "-8.0", "-6.0", "-4.4", "-3.1", "-1.9",
                   "-0.9", "0.0"}},
        // 1 px per unit asks for a step of 20, which the dB scale makes 50.
        LabelCase{"decibel step of five",
                  false,
                  Axis::decibelScale,
                  0,
                  100,
                  100,
                  {minusInfinity, "-6.0", "0.0"}},
        // Values beyond 32 bits on the way: 0, 10^9, 2 x 10^9 and no wrap-around.
        LabelCase{"whole int range",
                  true,
                  Axis::linearScale,
                  0,
                  2147483647,
                  400,
                  {"0", "1000000000", "2000000000"}},
        LabelCase{"reversed", true, Axis::linearScale, 100, 0, 400, {}},
        LabelCase{"empty", true, Axis::linearScale, 50, 50, 400, {}},
        LabelCase{"decades from 0", true, Axis::logarithmicScale, 0, 1000, 400, {}},
        LabelCase{"decades below 0", true, Axis::logarithmicScale, -100, 1000, 400, {}},
        LabelCase{"no pixels", true, Axis::linearScale, 0, 100, 0, {}}),
    [](const testing::TestParamInfo<LabelCase>& param)
    {
        std::string name = param.param.name;
        for (auto& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(Axis, RangeWithoutLabelsDropsTheOldOnes)
{
    Axis axis;
    axis.setSize(400, 30);
    ASSERT_TRUE(axis.updateLabels());
    axis.maximum = axis.minimum - 10;
    EXPECT_FALSE(axis.updateLabels());
    EXPECT_TRUE(axis.getLabelPositions().isEmpty()) << "no grid lines at stale positions";
}

TEST(Axis, PositionOfMapsValuesAndDegenerateRangesToZero)
{
    Axis axis;
    EXPECT_FLOAT_EQ(axis.positionOf(50), 0.5f);
    EXPECT_FLOAT_EQ(axis.positionOf(125), 1.25f);
    axis.scaleType = Axis::logarithmicScale;
    axis.minimum = 20;
    axis.maximum = 20000;
    EXPECT_FLOAT_EQ(axis.positionOf(1000), static_cast<float>(std::log10(50.0) / 3.0));
    EXPECT_FLOAT_EQ(axis.positionOf(20000), 1.0f);
    EXPECT_EQ(axis.positionOf(0), 0.0f);
    EXPECT_EQ(axis.positionOf(-5), 0.0f);
    axis.minimum = 0;
    EXPECT_EQ(axis.positionOf(1000), 0.0f) << "a decade scale from 0";
    axis.scaleType = Axis::linearScale;
    axis.minimum = axis.maximum = 7;
    EXPECT_EQ(axis.positionOf(7), 0.0f) << "an empty range";
}

TEST(Axis, FixedLabelsAreTheOwnersAndDrawn)
{
    Axis axis;
    axis.setSize(200, 30);
    axis.scaleType = Axis::fixedLabels;
    axis.labels.add(new Axis::Label{"lo", 0.25f});
    axis.labels.add(new Axis::Label{"hi", 0.75f});
    EXPECT_EQ(axis.getLabelPositions(), (juce::Array<float>{0.25f, 0.75f}));
    EXPECT_EQ(textsOf(axis), (std::vector<std::string>{"lo", "hi"}));

    axis.setColour(Axis::lineColourId, juce::Colours::red);
    const auto image = axis.createComponentSnapshot(axis.getLocalBounds(), false);
    // Ticks at 50 and 150 (no margin), 4 pixels long.
    EXPECT_GT(image.getPixelAt(50, 1).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(150, 1).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(100, 1).getAlpha(), 0);
}

// A label is drawn when it lies more than the minimum distance from the last one drawn: the
// widest text and two spaces along x, the font height along y. The first always shows.
TEST(Axis, LabelsTooCloseToTheLastDrawnAreSkipped)
{
    for (const bool horizontal : {true, false})
    {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        Axis axis(horizontal);
        axis.setSize(horizontal ? 400 : 40, horizontal ? 40 : 400);
        axis.margin = 20;
        axis.scaleType = Axis::fixedLabels;
        for (const float position : {0.0f, 0.01f, 0.5f})
            axis.labels.add(new Axis::Label{"88", position});
        axis.setColour(Axis::lineColourId, juce::Colours::red);
        axis.setColour(Axis::textColourId, juce::Colours::transparentBlack);
        const auto image = axis.createComponentSnapshot(axis.getLocalBounds(), false);
        // The 0.5-pixel tick of a label: the pixels it touches across the tick edge.
        const auto tickAt = [&](float position)
        {
            const float along = 360.0f * position + 20.0f;
            const float centre = horizontal ? along : 400.0f - along;
            int alpha = 0;
            for (int p = (int)std::floor(centre - 0.25f); p <= (int)std::floor(centre + 0.24f); ++p)
                alpha += horizontal ? image.getPixelAt(p, 1).getAlpha()
                                    : image.getPixelAt(38, p).getAlpha();
            return alpha > 0;
        };
        EXPECT_TRUE(tickAt(0.0f)) << "the first label";
        EXPECT_FALSE(tickAt(0.01f)) << "3.6 pixels from the first";
        EXPECT_TRUE(tickAt(0.5f));
    }
}
