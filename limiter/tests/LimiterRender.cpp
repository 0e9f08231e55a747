// Renders a fixed loud stereo signal (with a NaN and a huge sample) through the engine, ISP
// on and off, and writes the raw float output to stdout. Built once with the SSE peak detector
// and once with the plain one; the test compares the two outputs byte for byte.
#include "limiter/LimiterEngine.h"

#include <cstdio>
#include <limits>
#include <random>
#include <vector>

int main()
{
    const std::size_t frames = 100000;
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.6f);
    std::vector<float> l(frames), r(frames), outL(frames), outR(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        l[i] = noise(rng);
        r[i] = noise(rng) * (i % 7000 < 3500 ? 1.0f : 0.1f);
    }
    l[5000] = std::numeric_limits<float>::quiet_NaN();
    r[9000] = 1e38f;
    r[20000] = -std::numeric_limits<float>::infinity();

    for (bool isp : {false, true})
    {
        vorn::limiter::LimiterEngine engine;
        engine.setThreshold(-9.0f);
        engine.ispEnabled = isp;
        float peaks[2] = {0.0f, 0.0f};
        float gainMeter = 0.0f;
        std::uint16_t countdown = 0;
        const float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), outR.data()};
        engine.process(in, out, peaks, gainMeter, countdown, static_cast<int>(frames));
        std::fwrite(outL.data(), sizeof(float), frames, stdout);
        std::fwrite(outR.data(), sizeof(float), frames, stdout);
        std::fwrite(peaks, sizeof(float), 2, stdout);
    }
    return 0;
}
