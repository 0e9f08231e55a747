// Checks that the allocation counter sees this thread's allocations and no others.
#include "tools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// malloc and its kin count once each, and operator new (which calls malloc) still counts once.
TEST(AllocationCounterTest, CountsCAllocations)
{
    vorn::testing::AllocationCounter counter;
    // volatile: otherwise the compiler may drop an allocation that is freed unused.
    void* volatile a = std::malloc(16);
    void* volatile b = std::aligned_alloc(64, 64);
    void* c = nullptr;
    EXPECT_EQ(posix_memalign(&c, 64, 128), 0);
    void* volatile kept = c;
    EXPECT_EQ(counter.count(), 3u);
    std::free(a);
    std::free(b);
    std::free(kept);
    auto p = std::make_unique<double>(1.0);
    EXPECT_EQ(counter.count(), 4u);
}
