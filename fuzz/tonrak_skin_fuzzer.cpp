// Fuzzes the skin interpreter: the input as a skin script read into a view for the effect, then
// one paint of the view into a canvas and a few mouse events through it.
#include "pitch/effect/TonrakEffect.h"
#include "pitch/effect/TonrakSkinFactory.h"
#include "pitch/gui/TnCanvas.h"
#include "pitch/framework/TnMemoryReader.h"
#include "pitch/gui/TnView.h"
#include "platform/win32/Win32Platform.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool headless =
        vorn::win32::platform::selectBackend(vorn::win32::platform::BackendKind::Headless);
    (void)headless;
    TonrakEffect effect(nullptr);
    TnMemoryReader reader;
    reader.openBytes(data, size);
    TonrakSkinFactory factory(&effect);
    std::unique_ptr<TnView> view(factory.loadSkin(reader));
    if (!view)
        return 0;
    if (view->viewWidth() > 2048 || view->viewHeight() > 2048)
        return 0; // keep each run small
    TnCanvas canvas(view->viewWidth(), view->viewHeight());
    view->redrawAll(canvas);
    view->paint(canvas);
    for (int i = 0; i < 4; ++i)
    {
        const int x = (i * 37) % view->viewWidth(), y = (i * 53) % view->viewHeight();
        view->cursorAt(x, y);
        view->leftDown(i & 1, false, x, y);
        view->mouseMove(false, x + 5, y - 5);
        view->leftUp(false, false, x + 5, y - 5);
    }
    view->paint(canvas);
    return 0;
}
