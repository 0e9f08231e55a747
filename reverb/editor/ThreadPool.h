// A small pool of worker threads that run queued jobs first in, first out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn
{
// Jobs must be callable and handle their own errors: an exception that leaves a job ends the
// process. The destructor sets the stop flag, wakes every worker and joins them; a waiting
// worker that finds a job then still runs that one, a busy worker finishes its job and takes
// no further one, and jobs still queued are destroyed without being run. The pool must not be
// destroyed from one of its own jobs.
class ThreadPool
{
public:
    // Starts numThreads workers (at least one).
    explicit ThreadPool(std::size_t numThreads);
    virtual ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Appends a job at the back of the queue and wakes an idle worker. Any thread. An empty
    // function is refused with std::invalid_argument (a worker could not call it).
    void addJob(std::function<void()> job);

protected:
    std::vector<std::thread> workers;
    std::list<std::function<void()>> jobs; // front: the oldest job
    std::mutex mutex;                      // guards jobs
    std::condition_variable condition;     // idle workers wait here
    std::atomic<bool> stop{false};

private:
    void workerLoop();
};
} // namespace vorn
