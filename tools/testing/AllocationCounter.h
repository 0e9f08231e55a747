// Counts heap allocations (operator new) made by the calling thread inside a scope.
#pragma once

#include <cstddef>

namespace vorn::testing
{

// Starts counting on construction and stops on destruction. Only allocations of the
// constructing thread count, so a host thread elsewhere does not disturb a test.
// Linking test_support replaces the global operator new/delete of the test executable; linking
// test_support_c_allocations as well counts malloc, calloc, realloc, aligned_alloc,
// posix_memalign and memalign called from the executable's own and static code.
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

namespace detail
{
// Counts one allocation of the calling thread while a counter is active.
void noteAllocation();
// True while the replaced operator new allocates, so that the malloc it calls counts once.
bool insideOperatorNew();
} // namespace detail

} // namespace vorn::testing
