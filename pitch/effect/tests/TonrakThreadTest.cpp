// Parameter changes on one thread while another processes (run under ThreadSanitizer).
#include "pitch/effect/TonrakEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

// Runs processReplacing in a loop on one thread while the main thread changes parameters, switches
// programs and toggles the editor state on the same effect. The audio thread checks that the left
// output stays finite and counts its blocks; two atomics carry that count and the stop request.
TEST(TonrakThreadTest, SetParameterWhileProcessing)
{
    TonrakEffect effect(nullptr);
    effect.resume();
    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    std::thread audio(
        [&]
        {
            const int frames = 256;
            std::vector<float> in(frames), l(frames), r(frames);
            for (int i = 0; i < frames; ++i)
                in[static_cast<std::size_t>(i)] =
                    static_cast<float>(0.4 * std::sin(2.0 * std::numbers::pi * 3.0 * i / frames));
            float* inputs[2] = {in.data(), in.data()};
            float* outputs[2] = {l.data(), r.data()};
            while (!done.load())
            {
                effect.processReplacing(inputs, outputs, frames);
                for (float v : l)
                    ASSERT_TRUE(std::isfinite(v));
                blocks.fetch_add(1);
            }
        });
    // The fixed seed repeats the same sequence of changes in each run, though not their timing
    // against the audio thread.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> index(0, TonrakEffect::kParameters - 1);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int i = 0; i < 20000; ++i)
    {
        effect.setParameter(index(random), value(random));
        if (i % 1000 == 0)
            effect.setProgram(i / 1000 % 10);
        if (i % 2500 == 0)
            (i / 2500 % 2) ? effect.editorShown() : effect.editorHidden();
    }
    // The changes may finish before much audio has run, so wait for 50 blocks.
    while (blocks.load() < 50)
        std::this_thread::yield();
    // The flag must be set before join, or the audio loop would not end.
    done.store(true);
    audio.join();
    EXPECT_GE(blocks.load(), 50);
}
