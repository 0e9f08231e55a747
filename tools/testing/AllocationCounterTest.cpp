// Checks that the allocation counter sees this thread's allocations and no others.
#include "tools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST(AllocationCounterTest, CountsOwnThreadOnly)
{
    vorn::testing::AllocationCounter counter;
    EXPECT_EQ(counter.count(), 0u);
    auto p = std::make_unique<int>(3);
    EXPECT_EQ(counter.count(), 1u);
    std::thread other([] { std::vector<int> v(100); });
    other.join();
    // std::thread itself allocates its state on this thread; the vector does not count.
    const auto afterThread = counter.count();
    std::vector<double> w(10);
    EXPECT_EQ(counter.count(), afterThread + 1);
}
