// Worker pool: jobs run first in, first out; shutdown runs at most the one job a waiting worker
// finds and drops the rest unrun.
#include "reverb/editor/ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// Gives tests the queue and the stop flag.
class InspectablePool : public vorn::ThreadPool
{
public:
    using vorn::ThreadPool::ThreadPool;

    std::size_t queued()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return jobs.size();
    }
    // The flag itself, to be read while the pool's destructor runs (the base destructor then
    // holds the object, so no member of this class may be called).
    const std::atomic<bool>& stopFlag() const { return stop; }

    // Appends a job without waking a worker, so idle workers stay asleep with jobs queued.
    void queueQuietly(std::function<void()> job)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(std::move(job));
    }
};

// A one-shot gate that jobs block on until the test opens it.
class Gate
{
public:
    void open()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            isOpen = true;
        }
        condition.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return isOpen; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool isOpen = false;
};

// Waits until predicate holds; the tests' own conditions never depend on time.
template <typename Predicate> void waitUntil(Predicate predicate)
{
    while (!predicate())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

TEST(ThreadPool, OneWorkerRunsJobsInQueueOrder)
{
    std::mutex mutex;
    std::vector<int> order;
    {
        vorn::ThreadPool pool(1);
        Gate gate;
        pool.addJob([&] { gate.wait(); }); // hold the worker until all are queued
        for (int i = 0; i < 20; ++i)
            pool.addJob(
                [&, i]
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    order.push_back(i);
                });
        gate.open();
        waitUntil(
            [&]
            {
                const std::lock_guard<std::mutex> lock(mutex);
                return order.size() == 20;
            });
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[(std::size_t)i], i);
}

TEST(ThreadPool, EveryJobRunsOnceAcrossWorkers)
{
    constexpr int jobCount = 500;
    std::vector<std::atomic<int>> runs(jobCount);
    std::atomic<int> done{0};
    {
        vorn::ThreadPool pool(4);
        for (int i = 0; i < jobCount; ++i)
            pool.addJob(
                [&, i]
                {
                    runs[(std::size_t)i]++;
                    done++;
                });
        waitUntil([&] { return done.load() == jobCount; });
    }
    for (int i = 0; i < jobCount; ++i)
        EXPECT_EQ(runs[(std::size_t)i].load(), 1) << i;
}

TEST(ThreadPool, FreeWorkersTakeTheOldestJobsOnePerWorker)
{
    constexpr int workers = 3;
    Gate gate;
    std::mutex mutex;
    std::vector<int> started;
    {
        InspectablePool pool(workers);
        for (int i = 0; i < 6; ++i)
            pool.addJob(
                [&, i]
                {
                    {
                        const std::lock_guard<std::mutex> lock(mutex);
                        started.push_back(i);
                    }
                    gate.wait();
                });
        waitUntil(
            [&]
            {
                const std::lock_guard<std::mutex> lock(mutex);
                return started.size() == (std::size_t)workers;
            });
        // Every worker holds one job; the three newest wait in the queue.
        EXPECT_EQ(pool.queued(), 3u);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            std::vector<int> first(started);
            std::sort(first.begin(), first.end());
            EXPECT_EQ(first, (std::vector<int>{0, 1, 2}));
        }
        gate.open();
        waitUntil(
            [&]
            {
                const std::lock_guard<std::mutex> lock(mutex);
                return started.size() == 6;
            });
    }
}

TEST(ThreadPool, ShutdownWithIdleWorkersRunsAtMostOneJobEachAndDropsTheRest)
{
    constexpr int workers = 2;
    std::atomic<int> ran{0};
    auto token = std::make_shared<int>(0);
    {
        InspectablePool pool(workers);
        // Let every worker reach its wait first.
        std::atomic<int> warmed{0};
        for (int i = 0; i < workers * 4; ++i)
            pool.addJob([&] { warmed++; });
        waitUntil([&] { return warmed.load() == workers * 4; });
        for (int i = 0; i < 10; ++i)
            pool.queueQuietly([&ran, token] { ran++; });
    }
    EXPECT_LE(ran.load(), workers);
    EXPECT_EQ(token.use_count(), 1) << "queued jobs are destroyed with the pool";
}

TEST(ThreadPool, ShutdownWithBusyWorkersWaitsAndRunsNoQueuedJob)
{
    constexpr int workers = 3;
    std::atomic<int> busy{0}, finished{0}, queuedRan{0};
    auto token = std::make_shared<int>(0);
    auto pool = std::make_unique<InspectablePool>(workers);
    const std::atomic<bool>& stopping = pool->stopFlag();
    for (int i = 0; i < workers; ++i)
        pool->addJob(
            [&]
            {
                busy++;
                // Busy until the destructor has raised the stop flag.
                waitUntil([&] { return stopping.load(); });
                finished++;
            });
    waitUntil([&] { return busy.load() == workers; });
    for (int i = 0; i < 5; ++i)
        pool->addJob([&queuedRan, token] { queuedRan++; });

    pool.reset(); // returns only after every worker ended
    EXPECT_EQ(finished.load(), workers);
    EXPECT_EQ(queuedRan.load(), 0);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(ThreadPool, ShutdownOfAnIdlePoolDoesNotHang)
{
    for (int round = 0; round < 50; ++round)
    {
        vorn::ThreadPool pool((std::size_t)(1 + round % 4));
        if (round % 2 == 0)
            pool.addJob([] {});
    }
    SUCCEED();
}

TEST(ThreadPool, EmptyJobIsRefused)
{
    vorn::ThreadPool pool(1);
    EXPECT_THROW(pool.addJob(std::function<void()>()), std::invalid_argument);
    std::atomic<bool> ran{false};
    pool.addJob([&] { ran = true; });
    waitUntil([&] { return ran.load(); });
}
