// Start-up of the vector kit for the signal-processing library.
#pragma once

namespace vorn::audio
{

// The library's entry points (processor construction) call ensure(); nothing relies on a
// static initialiser, which a linker may drop from a static library.
class IppStartup
{
public:
    // Once per process: processor detection and code-path choice, every FFT plan, thread count
    // 1. On the calling thread: flush-to-zero and denormals-are-zero on. Idempotent and
    // thread-safe; raises the library's "IPP exception: " error if start-up failed.
    static void ensure();
};

} // namespace vorn::audio
