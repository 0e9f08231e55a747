// Start-up of the vector kit: flush-to-zero and denormals-are-zero on the calling thread.
#include "reverb/dsp/IppStartup.h"
#include "reverb/dsp/BaseAudioProcessor.h"

#include "platform/ipp/IppCodePath.h"

#include <gtest/gtest.h>

#include <thread>
#include <xmmintrin.h>

namespace vorn::audio
{
namespace
{

constexpr unsigned flushToZero = 0x8000u;
constexpr unsigned denormalsAreZero = 0x0040u;

class Silent : public BaseAudioProcessor
{
public:
    Signal process(const Signal& input, bool) override { return input; }
};

TEST(IppStartupTest, ProcessorConstructionSetsFlushToZeroOnItsThreadAndIsIdempotent)
{
    unsigned before = 0;
    unsigned after = 0;
    unsigned afterSecond = 0;
    float product = 1.0f;
    // The control register belongs to a thread, so a separate one keeps the changes away from
    // other tests. Both bits are cleared first, so that the constructor has to set them.
    std::thread(
        [&]
        {
            _mm_setcsr(_mm_getcsr() & ~(flushToZero | denormalsAreZero));
            before = _mm_getcsr();
            Silent first;
            after = _mm_getcsr();
            Silent second;
            IppStartup::ensure();
            // Read before the multiplication, which can raise sticky exception flags in the same
            // register and upset the full comparison with after.
            afterSecond = _mm_getcsr();
            // A subnormal result is flushed.
            volatile float tiny = 1e-30f;
            // The exact product 1e-40 is below the smallest normal float, about 1.2e-38, but
            // representable as a subnormal. The volatile operand forces a run-time multiplication.
            product = tiny * 1e-10f;
        })
        .join();
    EXPECT_EQ(before & (flushToZero | denormalsAreZero), 0u);
    EXPECT_EQ(after & flushToZero, flushToZero);
    EXPECT_EQ(after & denormalsAreZero, denormalsAreZero);
    EXPECT_EQ(afterSecond, after);
    EXPECT_EQ(product, 0.0f);
    EXPECT_EQ(vorn::ipp::codePath(), vorn::ipp::bestCodePath());
}

} // namespace
} // namespace vorn::audio
