// Samples and their allocator: times and flags, cleared when a sample returns to the pool,
// and the pool's commit state.
#include "platform/dshow/MediaSample.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Exercises media samples through a real CMemAllocator. Pool sizes and commits the allocator when
// built, then decommits and releases it when destroyed; each test releases the samples it takes
// from get(). The tests with a single buffer depend on that size: the next request must either
// return the same sample or wait for it.
struct Pool
{
    explicit Pool(LONG buffers = 2, LONG size = 100, LONG align = 16)
    {
        EXPECT_EQ(CMemAllocator::Create(&allocator), S_OK);
        ALLOCATOR_PROPERTIES want{buffers, size, align, 0};
        EXPECT_EQ(allocator->SetProperties(&want, &actual), S_OK);
        EXPECT_EQ(allocator->Commit(), S_OK);
    }
    ~Pool()
    {
        allocator->Decommit();
        allocator->Release();
    }
    // Blocks while no sample is free, so a second call on Pool(1) without a Release would hang the
    // test.
    IMediaSample* get()
    {
        IMediaSample* s = nullptr;
        EXPECT_EQ(allocator->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
        return s;
    }
    IMemAllocator* allocator = nullptr;
    ALLOCATOR_PROPERTIES actual{};
};
} // namespace

TEST(MediaSampleTest, TimesAndLengthsFollowTheirContracts)
{
    Pool pool;
    IMediaSample* s = pool.get();
    REFERENCE_TIME start = 0, stop = 0;
    EXPECT_EQ(s->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
    REFERENCE_TIME t0 = 100, t1 = 250;
    s->SetTime(&t0, nullptr);
    EXPECT_EQ(s->GetTime(&start, &stop), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(start, 100);
    // With no stop time set, GetTime fills in start plus one: 100 gives 101.
    EXPECT_EQ(stop, 101);
    s->SetTime(&t0, &t1);
    EXPECT_EQ(s->GetTime(&start, &stop), S_OK);
    EXPECT_EQ(stop, 250);
    s->SetTime(nullptr, nullptr);
    EXPECT_EQ(s->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);

    // The buffer holds 100 bytes, so 101 is just past the limit and 100 is the largest length
    // accepted.
    EXPECT_EQ(s->SetActualDataLength(101), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(s->SetActualDataLength(-1), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(s->SetActualDataLength(100), S_OK);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    s->Release();
}

TEST(MediaSampleTest, AReturnedSampleComesBackClean)
{
    Pool pool(1);
    IMediaSample* s = pool.get();
    REFERENCE_TIME t0 = 5, t1 = 6;
    s->SetTime(&t0, &t1);
    s->SetDiscontinuity(TRUE);
    s->SetSyncPoint(TRUE);
    s->SetActualDataLength(50);
    CMediaType mt(&MEDIATYPE_Audio);
    s->SetMediaType(&mt);
    s->Release();

    IMediaSample* again = pool.get(); // the only sample of the pool
    EXPECT_EQ(again, s);
    REFERENCE_TIME a = 0, b = 0;
    EXPECT_EQ(again->GetTime(&a, &b), VFW_E_SAMPLE_TIME_NOT_SET);
    EXPECT_EQ(again->IsDiscontinuity(), S_FALSE);
    EXPECT_EQ(again->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(again->GetActualDataLength(), 0);
    // The non-null start value shows that GetMediaType itself writes the null; the pointer is
    // never dereferenced.
    AM_MEDIA_TYPE* type = reinterpret_cast<AM_MEDIA_TYPE*>(1);
    EXPECT_EQ(again->GetMediaType(&type), S_FALSE);
    EXPECT_EQ(type, nullptr);
    again->Release();
}

TEST(MediaSampleTest, DecommitWakesAWaitingGetBufferAndRefusesNewOnes)
{
    Pool pool(1);
    IMediaSample* held = pool.get();
    // Written by the waiter and read only after join, so it needs no lock.
    HRESULT waited = S_OK;
    std::thread waiter(
        [&]
        {
            IMediaSample* s = nullptr;
            waited = pool.allocator->GetBuffer(&s, nullptr, nullptr, 0);
            if (s != nullptr)
                s->Release();
        });
    // the waiter blocks on the empty pool until Decommit
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pool.allocator->Decommit();
    waiter.join();
    EXPECT_EQ(waited, VFW_E_NOT_COMMITTED);
    ALLOCATOR_PROPERTIES want{2, 10, 1, 0}, got{};
    // Decommit alone is not enough to change the properties: the held sample must come back first.
    EXPECT_EQ(pool.allocator->SetProperties(&want, &got), VFW_E_WRONG_STATE); // a sample is out
    held->Release();
    EXPECT_EQ(pool.allocator->SetProperties(&want, &got), S_OK);
    // Only the alignment differs from the request just accepted, 3 instead of 1, so the refusal is
    // due to it.
    ALLOCATOR_PROPERTIES bad{2, 10, 3, 0};
    EXPECT_EQ(pool.allocator->SetProperties(&bad, &got), E_INVALIDARG);
}
