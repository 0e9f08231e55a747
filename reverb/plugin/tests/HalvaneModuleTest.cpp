// The built Halvane VST 2 module as a host drives it: bad input samples and repeated loading.
#include "tools/host/Plugin.h"
#include "tools/host/ProcessBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Settings and user presets of the loaded plug-ins go to a folder of this test's own. The test
// is headless: without DISPLAY the module's toolkit tries ":0.0", where a display another test
// started may vanish while this one runs, so it gets a display that never exists.
class HalvaneModuleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == 0)
            setenv("DISPLAY", ":32767", 1);
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("halvane_module_tests_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }

    static std::unique_ptr<vorn::host::Plugin> load()
    {
        std::string error;
        auto plugin = vorn::host::Plugin::load(HALVANE_VST2_PATH, {}, &error);
        EXPECT_NE(plugin, nullptr) << error;
        return plugin;
    }
};

// Host buffers for one plug-in: every input and output channel the effect announces.
struct Buffers
{
    explicit Buffers(const AEffect& effect, int frames)
        : in(static_cast<std::size_t>(effect.numInputs), std::vector<float>(frames, 0.0f)),
          out(static_cast<std::size_t>(effect.numOutputs), std::vector<float>(frames, 0.0f))
    {
        for (auto& c : in)
            inPointers.push_back(c.data());
        for (auto& c : out)
            outPointers.push_back(c.data());
    }

    void run(AEffect* effect)
    {
        for (auto& c : out)
            std::fill(c.begin(), c.end(), std::numeric_limits<float>::quiet_NaN());
        vorn::host::processBlock(effect, inPointers.data(), outPointers.data(),
                                 static_cast<VstInt32>(out.front().size()));
    }

    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;
};

// Steady noise on the first two inputs; one NaN, infinity or huge sample in one block of one
// instance, 0 in the other. Every later output sample is finite and the reverb sounds on; for
// the non-finite samples both instances give the same output throughout.
TEST_F(HalvaneModuleTest, BadSampleNeitherPoisonsNorMutes)
{
    constexpr int frames = 512;
    constexpr int blocks = 400; // about 4 s at 48 kHz
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), 3e38f};
    for (const float value : bad)
    {
        SCOPED_TRACE(value);
        auto withBad = load();
        auto reference = load();
        ASSERT_NE(withBad, nullptr);
        ASSERT_NE(reference, nullptr);
        ASSERT_GE(withBad->effect()->numInputs, 2);
        for (auto* p : {withBad.get(), reference.get()})
        {
            p->setSampleRate(48000.0f);
            p->setBlockSize(frames);
            p->resume();
        }
        Buffers a(*withBad->effect(), frames);
        Buffers b(*reference->effect(), frames);
        std::uint32_t seed = 1;
        int nonFinite = 0;
        double lastEnergy = 0.0;
        double maxDifference = 0.0;
        for (int block = 0; block < blocks; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int t = 0; t < frames; ++t)
                {
                    seed = seed * 1664525u + 1013904223u;
                    const float x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                    a.in[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)] = x;
                    b.in[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)] = x;
                }
            if (block == 50)
            {
                a.in[0][100] = value;
                b.in[0][100] = 0.0f;
            }
            a.run(withBad->effect());
            b.run(reference->effect());
            for (int c = 0; c < 2; ++c)
                for (int t = 0; t < frames; ++t)
                {
                    const float y = a.out[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)];
                    const float z = b.out[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)];
                    if (!std::isfinite(y))
                        ++nonFinite;
                    else
                        maxDifference =
                            std::max(maxDifference, static_cast<double>(std::fabs(y - z)));
                    if (block >= blocks - 50)
                        lastEnergy += static_cast<double>(y) * y;
                }
        }
        EXPECT_EQ(nonFinite, 0);
        EXPECT_GT(lastEnergy, 1.0);
        if (!std::isfinite(value))
        {
            EXPECT_EQ(maxDifference, 0.0);
        }
    }
}

// A host that rescans or reloads plug-ins must not grow: 200 loads and unloads, each with a
// processed block. Under the address sanitizer's leak checker anything lost fails at exit.
TEST_F(HalvaneModuleTest, LoadAndUnloadDoNotGrow)
{
    auto cycle = []
    {
        auto plugin = load();
        ASSERT_NE(plugin, nullptr);
        plugin->setSampleRate(48000.0f);
        plugin->setBlockSize(256);
        plugin->resume();
        Buffers buffers(*plugin->effect(), 256);
        buffers.in[0][0] = 1.0f;
        buffers.run(plugin->effect());
    };
    // The first loads settle what the process keeps once (the C library's own caches).
    for (int i = 0; i < 5; ++i)
        cycle();
    const std::size_t before = mallinfo2().uordblks;
    constexpr int cycles = 200;
    for (int i = 0; i < cycles; ++i)
        cycle();
    const std::size_t after = mallinfo2().uordblks;
    const double perCycle = (static_cast<double>(after) - static_cast<double>(before)) / cycles;
    std::printf("heap growth per load and unload: %.0f bytes\n", perCycle);
    EXPECT_LT(perCycle, 1024.0);
}

} // namespace
