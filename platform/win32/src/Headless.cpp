// Headless back end: windows are records only; the desktop is a fixed-size virtual screen.
#include "platform/win32/src/Internal.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vorn::win32
{
namespace detail
{

namespace
{

// Implements the back end without a display: window operations succeed without effect, and the
// screen is a size held in memory that setScreenSize can change. The event wait is real, though:
// waitEvents sleeps on a condition variable until wake() sets a flag or the timeout passes.
SIZE gScreen{1280, 1024};

class HeadlessBackend final : public Backend
{
public:
    bool isHeadless() const override { return true; }
    bool createNative(WindowRecord&) override { return true; }
    void destroyNative(WindowRecord&) override {}
    void configureNative(WindowRecord&) override {}
    void present(WindowRecord&, const platform::Image&) override {}
    void setCursor(WindowRecord&, HCURSOR) override {}
    void setKeyboardFocus(WindowRecord*) override {}
    POINT rootOrigin(WindowRecord& root) override { return POINT{root.x, root.y}; }
    SIZE screenSize() override { return gScreen; }

    void waitEvents(int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        // A wake() that came before this call is still recorded in the flag, so the wait is
        // skipped and the signal is not lost.
        if (timeoutMs != 0 && !woken)
        {
            if (timeoutMs < 0)
                wakeUp.wait(lock, [this] { return woken; });
            else
                wakeUp.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return woken; });
        }
        // Clears the flag even on a timeout of 0. Several wakes before this point count as one.
        woken = false;
    }

    void wake() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            woken = true;
        }
        wakeUp.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable wakeUp;
    bool woken = false;
};

} // namespace

std::unique_ptr<Backend> makeHeadlessBackend()
{
    return std::make_unique<HeadlessBackend>();
}

} // namespace detail

namespace headless
{
void setScreenSize(int width, int height)
{
    // Each side is limited to 0..16384, so -5 becomes 0.
    detail::gScreen = SIZE{detail::clampSize(width), detail::clampSize(height)};
}
} // namespace headless

} // namespace vorn::win32
