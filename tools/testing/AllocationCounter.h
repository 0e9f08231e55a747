// Counts heap allocations (operator new) made by the calling thread inside a scope.
#pragma once

#include <cstddef>

namespace vorn::testing
{

// Starts counting on construction and stops on destruction. Only allocations of the
// constructing thread count, so a host thread elsewhere does not disturb a test.
// Linking test_support replaces the global operator new/delete of the test executable.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations seen since construction.
    std::size_t count() const;

private:
    std::size_t start;
    bool wasActive;
};

} // namespace vorn::testing
