// What the window layer offers beyond the Win32 calls: back-end choice, the message pump that a
// host's idle drives, and the headless back end's input injection and screenshots for tests.
#pragma once

#include "platform/win32/Win32.h"

#include <functional>
#include <vector>

namespace vorn::win32::platform
{

enum class BackendKind
{
    Headless,
    X11,
};

// Chooses the back end while no window exists (false otherwise, or when X11 has no display).
// Without a choice the first window picks X11 when a display answers, else headless.
bool selectBackend(BackendKind kind);
BackendKind currentBackend();

// Runs native events, queued messages, pending paints and presentation. Waits at most
// timeoutMs for the first event (0: no wait). GUI thread; hosts call it from their idle.
void processMessages(int timeoutMs = 0);

// A composed picture of a window and its visible children (client area, 0xAARRGGBB values).
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
Image screenshot(HWND window);

} // namespace vorn::win32::platform

namespace vorn::win32::headless
{

// Input at screen points: routed like real input (hit test, capture, keyboard hooks, focus).
// The events are queued; platform::processMessages delivers them.
void mouseMove(int x, int y, WPARAM keys = 0);
void mouseDown(int x, int y, bool right = false, WPARAM keys = 0);
void mouseUp(int x, int y, bool right = false, WPARAM keys = 0);
// A key with the character it types (0 for none).
void keyDown(int virtualKey, char character = 0);
void keyUp(int virtualKey);
// keyDown/keyUp for each character (letters, digits, punctuation, blank).
void typeText(const char* text);

// Called by a modal loop whenever it runs out of messages (with the dialog). Without a hook,
// or when the hook queues nothing, the dialog ends with IDCANCEL so that a test never hangs.
void setModalHook(std::function<void(HWND dialog)> hook);

// Replaces process start in ShellExecuteA; gets the verb (may be NULL) and the file.
void setShellExecuteRecorder(std::function<void(LPCSTR verb, LPCSTR file)> recorder);

void setScreenSize(int width, int height);

// The cursor the back end shows for a top-level or embedded window (NULL for the arrow).
HCURSOR shownCursor(HWND root);

} // namespace vorn::win32::headless
