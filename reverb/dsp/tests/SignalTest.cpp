// Signal storage, copy on write and the Signal operations.
#include "reverb/dsp/Signal.h"

#include <gtest/gtest.h>

namespace vorn::audio
{
namespace
{

TEST(SignalTest, RaisedCosineRampValues)
{
    const Signal ramp = raisedCosineRamp(1, 4, 0.0f, 1.0f);
    const float expected[] = {0.0f, 0.1464466f, 0.5f, 0.8535534f};
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_NEAR(ramp.channelData(0)[n], expected[n], 1e-6f) << n;
    }
}

} // namespace
} // namespace vorn::audio
