// The audio thread's repaint requests race the editor opening, painting and closing on the GUI
// thread (run under ThreadSanitizer by the tsan preset).
#include "pitch/effect/TonrakEditorSetup.h"
#include "pitch/effect/TonrakEffect.h"
#include "pitch/gui/TnEditor.h"
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Answers the version query with 2400 and every other opcode with 0. It keeps no state, so calls
// from either thread cannot interfere.
VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The test thread opens, idles and closes the editor through the dispatcher while a second thread
// processes audio without pause.
TEST(TonrakEditorThreadTest, RefreshFromTheAudioThreadWhileTheEditorOpensAndCloses)
{
    using namespace vorn::win32;
    // The backend is chosen before the editor is attached, because the parent handle passed to
    // effEditOpen is just the number 0x33, not a real window.
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
    TonrakEffect effect(host);
    ASSERT_TRUE(attachTonrakEditor(&effect));
    AEffect* a = effect.getAeffect();
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            std::vector<float> in(256), left(256), right(256);
            for (int i = 0; i < 256; ++i)
                in[size_t(i)] = float(0.4 * std::sin(0.05 * i));
            float* inputs[2] = {in.data(), in.data()};
            float* outputs[2] = {left.data(), right.data()};
            while (!stop.load())
                a->processReplacing(a, inputs, outputs, 256);
        });
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_EQ(
            a->dispatcher(a, effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x33)), 0.0f), 1);
        // Five idles with 2 ms sleeps keep each opened editor alive for at least 10 ms, so audio
        // blocks can overlap it.
        for (int i = 0; i < 5; ++i)
        {
            a->dispatcher(a, effEditIdle, 0, 0, nullptr, 0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        a->dispatcher(a, effEditClose, 0, 0, nullptr, 0.0f);
    }
    // The flag must be set before the join, or the loop would never end.
    stop.store(true);
    audio.join();
}
} // namespace
