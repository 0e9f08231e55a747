// Global operator new/delete replacements that count per-thread allocations.
#include "tools/testing/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Grows only while counting is on and is never reset; each counter subtracts its own starting
// value, so nested counters can share it.
thread_local std::size_t allocations = 0;
thread_local bool counting = false;
// volatile: the compiler knows malloc reads no globals and would drop the store before it.
thread_local volatile bool inOperatorNew = false;

// Backs the throwing and nothrow forms alike: returns null on failure and leaves throwing to the
// caller. A request is counted before it is tried, so a failed one counts too.
void* allocate(std::size_t size, std::size_t alignment)
{
    if (counting)
        ++allocations;
    // malloc(0) may return null, which the throwing forms would take for failure.
    if (size == 0)
        size = 1;
    void* p = nullptr;
    inOperatorNew = true;
    if (alignment <= alignof(std::max_align_t))
        p = std::malloc(size);
    else
    {
        // C11 wants the size to be a multiple of the alignment: 100 bytes at 64 give 163 / 64 * 64
        // = 128.
        size = (size + alignment - 1) / alignment * alignment;
        p = std::aligned_alloc(alignment, size);
    }
    inOperatorNew = false;
    return p;
}
} // namespace

namespace vorn::testing::detail
{
void noteAllocation()
{
    if (counting)
        ++allocations;
}

bool insideOperatorNew()
{
    return inOperatorNew;
}
} // namespace vorn::testing::detail

namespace vorn::testing
{
AllocationCounter::AllocationCounter() : start(allocations), wasActive(counting)
{
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    // Restores instead of clearing, so an inner counter that ends leaves an outer one counting.
    counting = wasActive;
}

std::size_t AllocationCounter::count() const
{
    // Both values belong to a thread, so call this on the constructing one.
    return allocations - start;
}
} // namespace vorn::testing

void* operator new(std::size_t size)
{
    if (void* p = allocate(size, alignof(std::max_align_t)))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // Counted once, inside the forwarded call.
    return operator new(size);
}

void* operator new(std::size_t size, std::align_val_t al)
{
    if (void* p = allocate(size, static_cast<std::size_t>(al)))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t al)
{
    return operator new(size, al);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size, alignof(std::max_align_t));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size, alignof(std::max_align_t));
}

void operator delete(void* p) noexcept
{
    // free() takes memory from malloc and aligned_alloc alike, so no form of delete needs the size
    // or alignment.
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
