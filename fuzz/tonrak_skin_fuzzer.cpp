// Fuzzes the skin interpreter: the input as a skin script read into a view for the effect, then
// one paint of the view into a canvas and a few mouse events through it. The skin's two images
// are small stand-ins registered under their names (decoding the real 1100 x 425 picture took
// most of every run; the PNG decoder has a fuzzer of its own), and views are kept small.
#include "pitch/effect/PngEncoder.h"
#include "pitch/effect/TonrakEffect.h"
#include "pitch/effect/TonrakSkinFactory.h"
#include "pitch/framework/TnMemoryReader.h"
#include "pitch/framework/TnResources.h"
#include "pitch/gui/TnCanvas.h"
#include "pitch/gui/TnView.h"
#include "platform/win32/Win32Platform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// A w x h picture of frames of fw x fh, each a shade of its own; stored uncompressed, so that
// decoding it costs next to nothing.
std::vector<std::uint8_t> standIn(int w, int h, int channels, int fw, int fh)
{
    std::vector<std::uint8_t> samples(size_t(w) * size_t(h) * size_t(channels));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            std::uint8_t* p = &samples[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)];
            const int frame = (y / fh) * (w / fw) + x / fw;
            p[0] = std::uint8_t(40 + 60 * frame);
            p[1] = std::uint8_t(x * 255 / w);
            p[2] = std::uint8_t(y * 255 / h);
            if (channels == 4)
                p[3] = std::uint8_t((x + y) % 2 ? 255 : 128);
        }
    return encodePng(w, h, channels, samples, 0);
}

// One tenth of the real pictures: "Tonrak.png" two frames of 55 x 43 side by side,
// "SelScale.png" two frames of 14 x 4 one above the other.
const std::vector<std::uint8_t> background = standIn(110, 43, 3, 55, 43);
const std::vector<std::uint8_t> button = standIn(14, 8, 4, 14, 4);
const TnEmbeddedFile backgroundFile = {"Tonrak.png", background.size(), background.data()};
const TnEmbeddedFile buttonFile = {"SelScale.png", button.size(), button.data()};
const TnEmbeddedFileRegistration backgroundRegistration(&backgroundFile);
const TnEmbeddedFileRegistration buttonRegistration(&buttonFile);
} // namespace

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
    if (view->viewWidth() > 1024 || view->viewHeight() > 1024)
        return 0; // keep each run small
    TnCanvas canvas(view->viewWidth(), view->viewHeight());
    view->redrawAll(canvas);
    view->paint(canvas);
    for (int i = 0; i < 4; ++i)
    {
        const int x = (i * 37) % view->viewWidth(), y = (i * 53) % view->viewHeight();
        view->cursorAt(x, y);
        view->leftDown(i & 1, i & 2, x, y);
        view->mouseMove(false, x + 5, y - 5);
        view->leftUp(false, false, x + 5, y - 5);
    }
    view->paint(canvas);
    return 0;
}
