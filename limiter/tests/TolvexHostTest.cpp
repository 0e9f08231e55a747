// Tolvex.so loaded through the host harness as a host loads it.
#include "limiter/tests/AudioFixtures.h"
#include "tools/host/FileProcessor.h"
#include "tools/host/Plugin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

using vorn::host::HostConfig;
using vorn::host::Plugin;
namespace fx = vorn::limiter::testing;

namespace
{

std::unique_ptr<Plugin> loadTolvex(float rate = 48000.0f)
{
    HostConfig config;
    config.sampleRate = rate;
    std::string error;
    auto plugin = Plugin::load(TOLVEX_MODULE, config, &error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

} // namespace

TEST(TolvexHostTest, IdentityThroughDispatcher)
{
    auto p = loadTolvex();
    ASSERT_NE(p, nullptr);
    AEffect* e = p->effect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(p->effectName(), "Tolvex 64bit");
    EXPECT_EQ(p->vendorString(), "Kestrum");
    EXPECT_EQ(p->productString(), "Tolvex");
    EXPECT_EQ(p->vendorVersion(), 1350);
    EXPECT_EQ(p->category(), kPlugCategEffect);
    EXPECT_EQ(vorn::host::fourCharCode(e->uniqueID), "TlVx");
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->numParams, 4);
    EXPECT_EQ(e->numPrograms, 1);
    EXPECT_NE(e->flags & effFlagsCanReplacing, 0);
    EXPECT_EQ(e->flags & effFlagsCanDoubleReplacing, 0);
    EXPECT_NE(e->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(p->programName(), "Default");
    EXPECT_EQ(p->paramName(3), "ISP Detection");
    EXPECT_EQ(p->paramDisplay(0), "0.0");
    // Unknown index: name and label as the host passed them, display empty.
    EXPECT_EQ(p->queryText(effGetParamName, 7, 0, "host").text, "host");
    EXPECT_EQ(p->queryText(effGetParamDisplay, 7, 0, "host").text, "");
}

TEST(TolvexHostTest, ProgramNameTruncatedThroughDispatcher)
{
    auto p = loadTolvex();
    ASSERT_NE(p, nullptr);
    p->setProgramName("A program name of thirty chars");
    EXPECT_EQ(p->programName(), "A program name of thirty"); // first 24
}

struct LatencyCase
{
    float rate;
    int plain;
    int withIsp;
};

class TolvexLatencyTest : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P(TolvexLatencyTest, ReportedDelayFollowsIspAndTellsHost)
{
    const LatencyCase c = GetParam();
    auto p = loadTolvex(c.rate);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->latency(), c.plain);

    p->clearCalls();
    p->setParameter(3, 1.0f);
    EXPECT_EQ(p->latency(), c.withIsp);
    EXPECT_EQ(p->countCalls(audioMasterIOChanged), 1u);
    p->setParameter(3, 0.0f);
    EXPECT_EQ(p->latency(), c.plain);
    EXPECT_EQ(p->countCalls(audioMasterIOChanged), 2u);

    // A sample-rate change updates the delay without telling the host.
    p->setParameter(3, 1.0f);
    p->clearCalls();
    p->setSampleRate(96000.0f);
    EXPECT_EQ(p->latency(), 120 + 6);
    EXPECT_EQ(p->countCalls(audioMasterIOChanged), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rates, TolvexLatencyTest,
                         ::testing::Values(LatencyCase{48000.0f, 60, 66},
                                           LatencyCase{44100.0f, 55, 61}));

TEST(TolvexHostTest, VersionZeroHostGetsNoEffect)
{
    HostConfig config;
    config.version = 0;
    std::string error;
    auto p = Plugin::load(TOLVEX_MODULE, config, &error);
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(TolvexHostTest, ExportsOnlyEntryNames)
{
    fx::TempDir dir;
    const std::string listing = dir.file("symbols.txt");
    ASSERT_EQ(fx::runProgram({"nm", "-D", "--defined-only", TOLVEX_MODULE}, listing), 0);
    std::ifstream f(listing);
    std::set<std::string> names;
    std::string line;
    while (std::getline(f, line))
    {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
        {
            names.insert(name.substr(0, name.find('@')));
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST(TolvexHostTest, ProcessesFileWithinCeiling)
{
    fx::TempDir dir;
    const std::string in = dir.file("in.wav");
    const std::string out = dir.file("out.wav");
    ASSERT_EQ(fx::runProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                              "anoisesrc=color=pink:seed=2:amplitude=1:r=48000", "-t", "2", "-af",
                              "volume=6dB", "-ac", "2", "-c:a", "pcm_f32le", in}),
              0);
    auto p = loadTolvex();
    ASSERT_NE(p, nullptr);
    p->setParameter(0, 0.8f); // -6 dB
    p->setParameter(3, 1.0f);
    vorn::host::ProcessOptions options;
    options.blockSize = 500;
    options.tailFrames = 100;
    vorn::host::ProcessStats stats;
    std::string error;
    ASSERT_TRUE(vorn::host::processFile(*p, in, out, options, &stats, &error)) << error;
    EXPECT_EQ(stats.unwrittenSamples, 0);
    EXPECT_EQ(stats.outputChannels, 2);
    EXPECT_LE(stats.samplePeak, 31.90625f / 32.0f + 1e-6f);
    EXPECT_GT(stats.samplePeak, 0.5f);
}
