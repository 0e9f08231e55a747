// The C allocation functions, wrapped at link time (-Wl,--wrap=...): a call from the
// executable's own or static code counts as an allocation of its thread.
#include "tools/testing/AllocationCounter.h"

#include <cstddef>

// Each wrapper notes the call, then passes its arguments unchanged to the real function and
// returns that result. The linker sends calls of malloc to __wrap_malloc and binds __real_malloc
// to the C library's own, and likewise for the others. C linkage keeps these names unmangled, as
// the linker must match them exactly.
extern "C"
{
    void* __real_malloc(std::size_t size);
    void* __real_calloc(std::size_t count, std::size_t size);
    void* __real_realloc(void* p, std::size_t size);
    void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
    int __real_posix_memalign(void** p, std::size_t alignment, std::size_t size);
    void* __real_memalign(std::size_t alignment, std::size_t size);

    void* __wrap_malloc(std::size_t size);
    void* __wrap_calloc(std::size_t count, std::size_t size);
    void* __wrap_realloc(void* p, std::size_t size);
    void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size);
    int __wrap_posix_memalign(void** p, std::size_t alignment, std::size_t size);
    void* __wrap_memalign(std::size_t alignment, std::size_t size);
}

namespace
{
// Skips the malloc or aligned_alloc made by operator new, which has already counted itself:
// make_unique<int> adds 1, not 2.
void note()
{
    if (!vorn::testing::detail::insideOperatorNew())
        vorn::testing::detail::noteAllocation();
}
} // namespace

void* __wrap_malloc(std::size_t size)
{
    note();
    return __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size)
{
    note();
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* p, std::size_t size)
{
    // Counts every call, even one that resizes the block in place.
    note();
    return __real_realloc(p, size);
}

void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size)
{
    note();
    return __real_aligned_alloc(alignment, size);
}

int __wrap_posix_memalign(void** p, std::size_t alignment, std::size_t size)
{
    // Noted before the attempt, so a call that returns an error counts too.
    note();
    return __real_posix_memalign(p, alignment, size);
}

void* __wrap_memalign(std::size_t alignment, std::size_t size)
{
    note();
    return __real_memalign(alignment, size);
}
