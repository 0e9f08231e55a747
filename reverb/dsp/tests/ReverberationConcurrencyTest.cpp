// Reverb engine under concurrent use: host automation with update, the editor's timer calling
// update, and the audio thread processing, all at once (run under ThreadSanitizer).
#include "reverb/dsp/Reverberation.h"

#include "reverb/dsp/tests/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace vorn::audio
{
namespace
{

using testing::randomSignal;
using testing::TestRandom;

// The test body plays the audio thread itself; the two helper threads loop until done is set, and
// the counters show how far each has got.
TEST(ReverberationConcurrencyTest, SettersUpdatesAndProcessing)
{
    auto engine = std::make_shared<Reverberation>();
    // Matches the longest block drawn below, 1 + 511 = 512 samples, and is set before prepare.
    engine->maxBlockSize = 512;
    ASSERT_TRUE(engine->prepare(SignalFormat(2, 48000.0), SignalFormat(2, 48000.0)));
    engine->reset();

    std::atomic<bool> done{false};
    std::atomic<int> sets{0};
    std::atomic<int> updates{0};

    std::thread host(
        [&]
        {
            TestRandom random(77);
            while (!done.load())
            {
                const int index = random.below(Reverberation::parameterCount);
                float lo = 0.0f, hi = 0.0f;
                engine->getParameterRange(index, lo, hi);
                // Maps a draw from -1 .. 1 onto lo .. hi: with lo = -48 and hi = 18, a draw of 0
                // gives -15.
                float value = lo + static_cast<float>((random.next() + 1.0) * 0.5) * (hi - lo);
                if (random.below(20) == 0)
                    value = std::numeric_limits<float>::quiet_NaN();
                // Keep the input audible: a silent-gated engine would skip the interesting paths.
                if (index == Reverberation::earlyOnly || index == Reverberation::earlyOff)
                    value = 0.0f;
                // About half the calls also run update on this thread, so it can coincide with the
                // editor's update and with process.
                engine->setParameter(index, value, random.below(2) == 0);
                sets.fetch_add(1);
            }
        });
    std::thread editor(
        [&]
        {
            while (!done.load())
            {
                engine->update();
                updates.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

    TestRandom blocks(3);
    const Signal x = randomSignal(2, 48000, 9);
    int position = 0;
    bool finite = true;
    // Runs at least 400 blocks, and longer until both helpers have made progress, so fast
    // processing cannot end the test before the threads overlap.
    for (int i = 0; i < 400 || sets.load() < 50 || updates.load() < 10; ++i)
    {
        const int n = 1 + blocks.below(512);
        // Restarts the input when the block would overrun it: at position 47800, n = 300 would
        // reach 48100 of 48000 samples.
        if (position + n > x.length())
            position = 0;
        const Signal y = engine->process(x.slice(position, n), blocks.below(16) == 0);
        position += n;
        ASSERT_EQ(y.channels(), 2);
        ASSERT_EQ(y.length(), n);
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < n; ++t)
                finite = finite && std::isfinite(y.channelData(c)[t]);
    }
    // Must precede the joins, since neither helper leaves its loop otherwise.
    done.store(true);
    host.join();
    editor.join();
    EXPECT_TRUE(finite);
    EXPECT_GE(sets.load(), 50);
}

} // namespace
} // namespace vorn::audio
