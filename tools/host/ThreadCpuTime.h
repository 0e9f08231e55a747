// The calling thread's CPU time, for timing windows around process calls.
#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

namespace vorn::host
{

inline double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Thread CPU time one empty timing window costs (the clock calls themselves, a system call
// each): the median of many, so that an interrupt does not count.
inline double emptyWindowSeconds()
{
    std::vector<double> windows(1001);
    for (double& w : windows)
    {
        const double t0 = threadCpuSeconds();
        w = threadCpuSeconds() - t0;
    }
    std::nth_element(windows.begin(), windows.begin() + 500, windows.end());
    return windows[500];
}

} // namespace vorn::host
