// The settings interface used from another thread while the streaming thread decodes.
#include "decoder/IAmbidec.h"
#include "platform/registry/tests/ScopedStore.h"
#include "tools/graph/Graph.h"
#include "tools/graph/StreamInput.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

// The test's own thread pushes the stream through the filter while a second thread sets and reads
// the settings without pause, so both sides reach the same settings at unplanned moments.
TEST(AmbidecThreadTest, SettingsChangeSafelyWhileStreaming)
{
    ASSERT_EQ(std::system(GRAPH_MAKE_FIXTURES " " GRAPH_FIXTURES), 0);
    ScopedStore store;
    void* module = ::dlopen(AMBIDEC_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto reg = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
    ASSERT_EQ(reg(), S_OK);

    vorn::graph::StreamInput in;
    std::string error;
    ASSERT_TRUE(vorn::graph::loadStreamInput(GRAPH_FIXTURES "/ac3.ac3", "raw-ac3", &in, &error));
    // a stereo-only sink: the streaming thread itself sets the speaker mode back to stereo
    vorn::graph::Graph graph(vorn::graph::SinkPolicy{2, false, true});
    ASSERT_EQ(graph.create(CLSID_Ambidec), S_OK);
    IAmbidec* ambidec = nullptr;
    // Fetched before the second thread starts and released after it has ended, so the pointer is
    // valid for the whole of that thread's life.
    ASSERT_EQ(graph.filter()->QueryInterface(IID_IAmbidec, reinterpret_cast<void**>(&ambidec)),
              S_OK);
    ASSERT_EQ(graph.connect(in.type), S_OK);
    ASSERT_EQ(graph.run(), S_OK);

    std::atomic<bool> done{false};
    std::thread page(
        [&]
        {
            int n = 0;
            while (!done.load())
            {
                int mode = 0, gain = 0;
                // Runs through the whole permitted range: n = 0 gives -20, n = 40 gives 20, and n
                // = 41 starts again at -20. Since no value needs clamping, a reading outside the
                // range would be a damaged one.
                ambidec->SetGain(n % 41 - 20);
                // Asks for mode 4 again at n = 0, 50, 100 and so on, so that the stereo-only sink
                // keeps giving the streaming thread a reason to set the mode back while this
                // thread writes it.
                if (n % 50 == 0)
                    ambidec->SetSpeakerMode(4);
                ambidec->GetGain(&gain);
                ambidec->GetSpeakerMode(&mode);
                EXPECT_GE(gain, -20);
                EXPECT_LE(gain, 20);
                ++n;
                std::this_thread::yield();
            }
        });
    for (const auto& piece : vorn::graph::splitStream(in.bytes, vorn::graph::Split::Bytes, 3000))
        graph.push(piece.data(), static_cast<int>(piece.size()));
    graph.endOfStream();
    // Set only after the end of the stream, so the settings keep changing during the whole decode.
    // The join must follow before ambidec is released, because the thread uses it until it sees
    // the flag.
    done = true;
    page.join();
    ambidec->Release();
    EXPECT_GT(graph.received().size(), 20u);
}

TEST(AmbidecThreadTest, GettersAnswerWhileTheStreamingThreadHoldsASample)
{
    // a renderer may hold a delivered sample for long (a paused graph holds it until it runs);
    // the page's getters must not wait for the streaming thread meanwhile
    ASSERT_EQ(std::system(GRAPH_MAKE_FIXTURES " " GRAPH_FIXTURES), 0);
    ScopedStore store;
    void* module = ::dlopen(AMBIDEC_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto reg = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
    ASSERT_EQ(reg(), S_OK);

    vorn::graph::StreamInput in;
    std::string error;
    ASSERT_TRUE(vorn::graph::loadStreamInput(GRAPH_FIXTURES "/ac3.ac3", "raw-ac3", &in, &error));
    vorn::graph::Graph graph;
    ASSERT_EQ(graph.create(CLSID_Ambidec), S_OK);
    IAmbidec* ambidec = nullptr;
    ASSERT_EQ(graph.filter()->QueryInterface(IID_IAmbidec, reinterpret_cast<void**>(&ambidec)),
              S_OK);
    // Neither value is a default (those are 12 and 1), so the getters' answers at the end can be
    // told from untouched settings.
    ambidec->SetGain(-7);
    ambidec->SetSpeakerMode(3);
    ASSERT_EQ(graph.connect(in.type), S_OK);
    ASSERT_EQ(graph.run(), S_OK);

    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool release = false;
    // Stands in for a renderer that holds its sample: the streaming thread stops inside the
    // delivery. Since release stays true once set, later samples pass through without waiting.
    graph.setSampleCallback(
        [&](const vorn::graph::ReceivedSample&, const BYTE*, std::size_t, const CMediaType&)
        {
            std::unique_lock<std::mutex> lock(m);
            entered = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
    // Pushing needs a thread of its own because it does not return while the callback waits.
    std::thread streaming(
        [&]
        {
            graph.push(in.bytes.data(), 20000);
            graph.endOfStream();
        });
    {
        std::unique_lock<std::mutex> lock(m);
        // The getters are tried only once the streaming thread is known to sit in the callback.
        // This is an EXPECT because an ASSERT would leave the test here with the streaming thread
        // still unjoined.
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return entered; }));
    }
    // Runs on another thread so that getters that block show up as a timeout and do not hang the
    // test.
    auto read = std::async(std::launch::async,
                           [&]
                           {
                               int gain = 0, mode = 0;
                               ambidec->GetGain(&gain);
                               ambidec->GetSpeakerMode(&mode);
                               return std::make_pair(gain, mode);
                           });
    // Only noted here and checked after the join. Failing at once would leave the callback
    // waiting; released first, even a late getter can finish and read.get() returns.
    const bool answered = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    {
        std::lock_guard<std::mutex> lock(m);
        // Changed under the mutex, so the change cannot slip in between the callback's test of the
        // flag and its going to sleep, which would lose the wake-up.
        release = true;
    }
    cv.notify_all();
    streaming.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(read.get(), std::make_pair(-7, 3));
    ambidec->Release();
}
