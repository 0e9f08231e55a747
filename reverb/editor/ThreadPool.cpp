// A small pool of worker threads that run queued jobs first in, first out.
#include "reverb/editor/ThreadPool.h"

#include <stdexcept>
#include <utility>

namespace vorn
{
ThreadPool::ThreadPool(std::size_t numThreads)
{
    if (numThreads == 0)
        numThreads = 1;
    workers.reserve(numThreads);
    for (std::size_t i = 0; i < numThreads; ++i)
        workers.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool()
{
    stop.exchange(true);
    {
        // Taking the lock orders the flag before any worker's next wait test, so none misses
        // the wake-up.
        const std::lock_guard<std::mutex> lock(mutex);
    }
    condition.notify_all();
    for (auto& worker : workers)
        worker.join();
}

void ThreadPool::addJob(std::function<void()> job)
{
    if (!job)
        throw std::invalid_argument("ThreadPool::addJob: empty job");
    {
        const std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(std::move(job));
    }
    condition.notify_one();
}

void ThreadPool::workerLoop()
{
    while (!stop)
    {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [this] { return stop || !jobs.empty(); });
            if (!jobs.empty())
            {
                job = std::move(jobs.front());
                jobs.pop_front();
            }
        }
        if (job)
            job();
    }
}
} // namespace vorn
