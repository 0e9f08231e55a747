// Level-partitioned convolution against a double-precision direct convolution, on both code
// paths, for any block lengths, response changes and resets.
#include "reverb/dsp/PartitionedConvolver.h"

#include "platform/ipp/IppCodePath.h"
#include "reverb/dsp/tests/ConvolutionReference.h"
#include "tools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorn::audio
{
namespace
{

using Pairing = PartitionedConvolver::Pairing;
using testing::absoluteSum;
using testing::convolveAt;
using testing::randomSignal;
using testing::TestRandom;

// Convolves random signals with random responses in blocks and compares the result with a direct
// sum in double precision. Responses go through makeKernel and load, run then feeds the input
// block by block, and expectConvolution checks chosen output samples within a tolerance scaled to
// the response. With matrix pairing each output sums all inputs through its own response; with
// channels pairing input c feeds just output c. The code path is a setting shared by the whole
// program, so the test that changes it has to put it back.
struct CodePathScope
{
    // Being a destructor, this also runs when a failed assertion or an exception leaves the test
    // early.
    ~CodePathScope() { vorn::ipp::setCodePath(vorn::ipp::bestCodePath()); }
};

// Runs x through the convolver in blocks whose lengths come from `nextBlock`.
Signal run(PartitionedConvolver& convolver, const Signal& x, const std::function<int()>& nextBlock,
           const std::function<void(int)>& beforeBlock = {})
{
    // Quiet NaN marks samples that were never written; the comparison in expectConvolution counts
    // NaN as a failure.
    Signal y(convolver.outputs(), x.length(), std::numeric_limits<float>::quiet_NaN());
    Signal out(convolver.outputs(), 10000);
    for (int position = 0; position < x.length();)
    {
        // nextBlock is called once per block and must return at least 1, or the loop would not
        // advance. The last block is cut to what is left.
        const int n = std::min(nextBlock(), x.length() - position);
        // Called with the index of the block's first sample before that block is processed, so a
        // response loaded here already applies to it.
        if (beforeBlock)
            beforeBlock(position);
        out.reserve(convolver.outputs(), n);
        convolver.process(x.slice(position, n), out);
        y.write(position, out);
        position += n;
    }
    return y;
}

// Output channel o against sum over its input channels of x_c * responses (direct, double).
void expectConvolution(const Signal& y, const Signal& x, const std::vector<Signal>& responses,
                       Pairing pairing, int o, const std::vector<int>& indices, int from = 0)
{
    double bound = 0.0;
    std::vector<std::pair<int, const Signal*>> terms;
    for (int c = 0; c < x.channels(); ++c)
    {
        if (pairing == Pairing::channels && c != o)
            continue;
        // Both branches are lvalues, so h refers to the element itself and the pointer stored in
        // terms stays valid as long as responses does. Channel c of the response filters input c.
        const Signal& h =
            pairing == Pairing::matrix ? responses[static_cast<std::size_t>(o)] : responses.front();
        terms.emplace_back(c, &h);
        bound += absoluteSum(h.channelData(c), h.length());
    }
    // Rounding error grows with the sum of the absolute taps: a sum of 50 allows 1.01e-4. The
    // constant part keeps the limit above zero for a tiny response.
    const double tolerance = 2e-6 * bound + 1e-6;
    int failures = 0;
    for (const int t : indices)
    {
        if (t < from)
            continue;
        double expected = 0.0;
        for (const auto& [c, h] : terms)
            expected += convolveAt(x.channelData(c), x.length(), h->channelData(c), h->length(), t);
        const double got = y.channelData(o)[t];
        // Written as a negated <= so that NaN fails too. Failures are all counted, but just the
        // first five are printed.
        if (!(std::fabs(got - expected) <= tolerance) && ++failures <= 5)
            ADD_FAILURE() << "output " << o << " sample " << t << ": got " << got << ", expected "
                          << expected << " (tolerance " << tolerance << ")";
    }
    EXPECT_EQ(failures, 0);
}

// Every sample for short responses; for long ones the start, random samples, the samples around
// every level's partition edges and the end.
std::vector<int> samplesToCheck(int taps, int total)
{
    std::vector<int> indices;
    // A direct sum costs up to one product per tap for each sample. With 70000 taps and 79000
    // samples that would be about three billion products per input channel, hence the selection
    // for long responses.
    if (taps <= 1200)
    {
        for (int t = 0; t < total; ++t)
            indices.push_back(t);
        return indices;
    }
    for (int t = 0; t < std::min(total, 700); ++t)
        indices.push_back(t);
    // Seeded with the length, so a case checks the same samples in each run.
    TestRandom random(static_cast<std::uint64_t>(taps));
    for (int i = 0; i < 200; ++i)
        indices.push_back(random.below(total));
    // Edge 128 adds 127, 128, 129, 255 and 1151, edge 256 adds 255, 256, 257, 383 and 1279, and so
    // on. Repeated indices merely get checked twice.
    for (int edge = 128; edge < total; edge *= 2)
        for (const int d : {-1, 0, 1, 127, 1023})
            if (edge + d < total)
                indices.push_back(edge + d);
    for (int t = std::max(0, total - 50); t < total; ++t)
        indices.push_back(t);
    return indices;
}

// Matrix pairing gets one response for each of the two outputs, with different seeds so that
// swapped outputs would show. Channels pairing gets a single response whose channels belong to the
// respective inputs.
std::vector<Signal> responsesFor(Pairing pairing, int channels, int taps, std::uint64_t seed)
{
    std::vector<Signal> responses;
    const int count = pairing == Pairing::matrix ? 2 : 1;
    for (int r = 0; r < count; ++r)
        responses.push_back(
            randomSignal(channels, taps, seed + static_cast<std::uint64_t>(r), taps / 3.0 + 1.0));
    return responses;
}

struct ConvolverCase
{
    int taps;
    std::vector<int> blocks; // cycled; empty: random lengths 1 .. 5000
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConvolverCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ConvolverCase& c, std::ostream* os)
{
    *os << c.taps << " taps";
}

// Empty, but needed: TEST_P takes the parameter type from the fixture.
class PartitionedConvolverTest : public ::testing::TestWithParam<ConvolverCase>
{
};

TEST_P(PartitionedConvolverTest, MatchesDirectConvolution)
{
    // Declared first and therefore destroyed last, after the convolvers used on either path are
    // gone.
    CodePathScope restore;
    const ConvolverCase c = GetParam();
    for (const auto path : {vorn::ipp::CodePath::Avx2Fma, vorn::ipp::CodePath::Reference})
        for (const Pairing pairing : {Pairing::channels, Pairing::matrix})
        {
            SCOPED_TRACE(std::string(pairing == Pairing::matrix ? "matrix" : "channels") +
                         ", path " + std::to_string(static_cast<int>(path)));
            vorn::ipp::setCodePath(path);
            const std::vector<Signal> responses = responsesFor(pairing, 2, c.taps, 11);
            PartitionedConvolver convolver;
            // The maximum is 100 taps above the real length, so a kernel shorter than the prepared
            // size is covered as well.
            convolver.prepare(pairing, 2, 2, c.taps + 100);
            convolver.load(convolver.makeKernel(responses));
            const Signal x = randomSignal(2, c.taps + 9000, 5);
            // Counter and random source start anew for each path and pairing, so all four runs of
            // a case see the same block lengths. {64, 500, 1} gives 64, 500, 1, 64 and so on.
            std::size_t next = 0;
            TestRandom random(3);
            const Signal y = run(convolver, x,
                                 [&]
                                 {
                                     if (c.blocks.empty())
                                         return 1 + random.below(5000);
                                     return c.blocks[next++ % c.blocks.size()];
                                 });
            const std::vector<int> indices = samplesToCheck(c.taps, x.length());
            for (int o = 0; o < 2; ++o)
                expectConvolution(y, x, responses, pairing, o, indices);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Convolver, PartitionedConvolverTest,
    ::testing::Values(ConvolverCase{1, {64}}, ConvolverCase{100, {7}}, ConvolverCase{128, {1}},
                      ConvolverCase{129, {37}}, ConvolverCase{700, {64, 500, 1}},
                      ConvolverCase{1029, {512}}, ConvolverCase{4800, {1, 64, 4096}},
                      ConvolverCase{10170, {512}}, ConvolverCase{10170, {37, 10000}},
                      ConvolverCase{20000, {}}, ConvolverCase{70000, {4096, 64}}),
    [](const ::testing::TestParamInfo<ConvolverCase>& p)
    {
        std::string blocks;
        for (const int b : p.param.blocks)
            blocks += "_" + std::to_string(b);
        // Test names must be unique and may hold just letters, digits and underscores. The block
        // lengths tell the two 10170-tap cases apart: taps10170_512 and taps10170_37_10000.
        return "taps" + std::to_string(p.param.taps) + (blocks.empty() ? "_random" : blocks);
    });

// A new response loaded mid-stream applies to the whole input history from the next sample on,
// also when it is longer (more levels) or shorter.
TEST(PartitionedConvolverSwitchTest, LoadedResponseAppliesAtOnce)
{
    for (const auto& [firstTaps, secondTaps] : {std::pair{3000, 12000}, std::pair{12000, 700}})
    {
        SCOPED_TRACE(std::to_string(firstTaps) + " -> " + std::to_string(secondTaps));
        const std::vector<Signal> first = responsesFor(Pairing::matrix, 2, firstTaps, 21);
        const std::vector<Signal> second = responsesFor(Pairing::matrix, 2, secondTaps, 22);
        PartitionedConvolver convolver;
        // Prepared for 20000 taps, above both responses, so the switch needs no second prepare,
        // which could drop the input history.
        convolver.prepare(Pairing::matrix, 2, 2, 20000);
        convolver.load(convolver.makeKernel(first));
        const Signal x = randomSignal(2, 30000, 23);
        // Sample 4500. It must be a multiple of the block length 300, or the equality in the
        // callback would never hold and the response would not change.
        const int switchAt = 15 * 300;
        const Signal y = run(
            convolver, x, [] { return 300; },
            [&](int position)
            {
                if (position == switchAt)
                {
                    EXPECT_NE(convolver.load(convolver.makeKernel(second)), nullptr);
                }
            });
        std::vector<int> before;
        std::vector<int> after;
        for (int t = 0; t < x.length(); t += 7)
            (t < switchAt ? before : after).push_back(t);
        for (int o = 0; o < 2; ++o)
        {
            expectConvolution(y, x, first, Pairing::matrix, o, before);
            // The expected value uses the second response over the input from sample 0: at t =
            // 4500 a response of 12000 taps already reaches back over all 4501 samples, most of
            // them processed before the switch.
            expectConvolution(y, x, second, Pairing::matrix, o, after);
        }
    }
}

// Trailing zero taps (on every channel) are left out of the layout: the kernel uses the
// partitions of its nonzero part and the output is still the full convolution.
TEST(PartitionedConvolverSwitchTest, TrailingZerosAreLeftOut)
{
    std::vector<Signal> padded = responsesFor(Pairing::matrix, 2, 12000, 51);
    std::vector<Signal> trimmed;
    for (Signal& r : padded)
    {
        trimmed.push_back(r.slice(0, 3001));
        // Keeps taps 0 to 3000 and clears the rest of the 12000.
        r.fill(0.0f, 3001);
    }
    // One channel's last nonzero tap sets the length.
    padded[1].mutableChannelData(0)[4500] = 0.25f;
    // The last nonzero tap is now 4500, so the shared length is 4501. Both responses are cut
    // there, although the first is zero from tap 3001 on.
    trimmed[1] = padded[1].slice(0, 4501);
    trimmed[0] = padded[0].slice(0, 4501);
    PartitionedConvolver a;
    PartitionedConvolver b;
    a.prepare(Pairing::matrix, 2, 2, 12000);
    b.prepare(Pairing::matrix, 2, 2, 12000);
    a.load(a.makeKernel(padded));
    b.load(b.makeKernel(trimmed));
    // Both convolvers were prepared for 12000 taps, so a difference could come from the kernels
    // alone.
    EXPECT_EQ(a.kernelPartitions(), b.kernelPartitions());
    const Signal x = randomSignal(2, 20000, 52);
    const Signal y = run(a, x, [] { return 256; });
    std::vector<int> indices;
    for (int t = 0; t < x.length(); t += 5)
        indices.push_back(t);
    for (int o = 0; o < 2; ++o)
        expectConvolution(y, x, padded, Pairing::matrix, o, indices);
}

TEST(PartitionedConvolverSwitchTest, ResetEqualsFreshConvolver)
{
    const std::vector<Signal> responses = responsesFor(Pairing::channels, 2, 9000, 31);
    PartitionedConvolver used;
    used.prepare(Pairing::channels, 2, 2, 9000);
    used.load(used.makeKernel(responses));
    // 20000 samples in blocks of 333 end with a short block of 20, which leaves history and a
    // partly filled partition behind.
    run(used, randomSignal(2, 20000, 32), [] { return 333; });
    // No load follows, so reset has to keep the kernel while clearing the signal state.
    used.reset();
    PartitionedConvolver fresh;
    fresh.prepare(Pairing::channels, 2, 2, 9000);
    fresh.load(fresh.makeKernel(responses));
    const Signal x = randomSignal(2, 20000, 33);
    const Signal a = run(used, x, [] { return 512; });
    const Signal b = run(fresh, x, [] { return 512; });
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < x.length(); ++t)
            ASSERT_EQ(a.channelData(c)[t], b.channelData(c)[t]) << c << " " << t;
}

// After prepare and load, blocks of any length allocate nothing; without a kernel the output is
// silence.
TEST(PartitionedConvolverSwitchTest, BlocksAllocateNothing)
{
    PartitionedConvolver convolver;
    convolver.prepare(Pairing::matrix, 2, 6, 40000);
    Signal out(6, 10000);
    const Signal x = randomSignal(2, 10000, 41);
    // No kernel is loaded yet; this must give silence and not throw.
    convolver.process(x.slice(0, 100), out);
    for (int c = 0; c < 6; ++c)
        for (int t = 0; t < 100; ++t)
            ASSERT_EQ(out.channelData(c)[t], 0.0f);
    std::vector<Signal> responses;
    for (int r = 0; r < 6; ++r)
        responses.push_back(randomSignal(2, 39000, 42 + static_cast<std::uint64_t>(r), 9000.0));
    convolver.load(convolver.makeKernel(responses));
    // Slices are made before the counter starts, so their own allocations are not counted.
    std::vector<Signal> slices;
    for (const int n : {1, 37, 64, 512, 4096, 9000})
        slices.push_back(x.slice(0, n));
    vorn::testing::AllocationCounter counter;
    // 40 rounds of 13710 samples make 548400, about 14 times the response length, so work that
    // falls due just once in many blocks is counted too.
    for (int repeat = 0; repeat < 40; ++repeat)
        for (const Signal& s : slices)
            convolver.process(s, out);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(PartitionedConvolverSwitchTest, BadShapesRaise)
{
    PartitionedConvolver convolver;
    // Channels pairing needs as many outputs as inputs.
    EXPECT_THROW(convolver.prepare(Pairing::channels, 2, 3, 100), std::invalid_argument);
    EXPECT_THROW(convolver.prepare(Pairing::matrix, 0, 2, 100), std::invalid_argument);
    convolver.prepare(Pairing::matrix, 2, 2, 1000);
    // In turn: one response for two outputs, 1001 taps where 1000 were prepared, and responses
    // with one channel for two inputs.
    EXPECT_THROW(convolver.makeKernel({randomSignal(2, 100, 1)}), std::invalid_argument);
    EXPECT_THROW(convolver.makeKernel({randomSignal(2, 1001, 1), randomSignal(2, 1001, 2)}),
                 std::invalid_argument);
    EXPECT_THROW(convolver.makeKernel({randomSignal(1, 100, 1), randomSignal(1, 100, 2)}),
                 std::invalid_argument);
    Signal out(2, 64);
    EXPECT_THROW(convolver.process(randomSignal(3, 64, 3), out), std::invalid_argument);
}

} // namespace
} // namespace vorn::audio
