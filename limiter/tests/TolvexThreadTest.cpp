// Parameter changes from a control thread while the audio thread processes.
#include "limiter/Tolvex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode == audioMasterVersion)
    {
        return 2400;
    }
    return opcode == audioMasterGetSampleRate ? 48000 : 0;
}

} // namespace

TEST(TolvexThreadTest, SettersRaceFreeWithProcessing)
{
    Tolvex fx(&host);
    fx.resume();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};

    // The lambda holds fx, stop and blocks by reference, so the join below has to come before any
    // of them goes out of scope.
    std::thread audio(
        [&]
        {
            std::vector<float> l(256), r(256), outL(256), outR(256);
            float* ins[2] = {l.data(), r.data()};
            float* outs[2] = {outL.data(), outR.data()};
            // Runs on until 50 blocks are done even when stop is already set, so the final count
            // holds if the setters finish first.
            for (int n = 0; !stop.load() || n < 50; ++n)
            {
                for (std::size_t i = 0; i < l.size(); ++i)
                {
                    // The phase carries on across blocks, and the peak of 1.2 lies above the 1.0
                    // limit asserted below.
                    l[i] = 1.2f * std::sin(0.02f * float(n * 256 + int(i)));
                    r[i] = 0.5f * l[i];
                }
                fx.processReplacing(ins, outs, 256);
                for (float v : outL)
                {
                    ASSERT_LE(std::fabs(v), 1.0f);
                }
                blocks.fetch_add(1);
            }
        });

    for (int k = 0; k < 2000; ++k)
    {
        // Steps through 0.00 to 1.00; 101 and 4 share no factor, so 404 rounds give each index
        // every value.
        const float v = float(k % 101) / 100.0f;
        fx.setParameter(k % 4, v);
        (void)fx.getParameter(k % 4);
        (void)fx.inputPeak(k % 2);
        (void)fx.gainMeterValue();
    }
    stop.store(true);
    audio.join();
    EXPECT_GE(blocks.load(), 50);
}
