// The settings interface used from another thread while the streaming thread decodes.
#include "decoder/IAmbidec.h"
#include "platform/registry/tests/ScopedStore.h"
#include "tools/graph/Graph.h"
#include "tools/graph/StreamInput.h"

#include <atomic>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>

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
                ambidec->SetGain(n % 41 - 20);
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
    done = true;
    page.join();
    ambidec->Release();
    EXPECT_GT(graph.received().size(), 20u);
}
