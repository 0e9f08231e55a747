// The VST 2 editor over the view and its window.
#include "pitch/gui/TnEditor.h"

#include "pitch/framework/TnEffect.h"
#include "pitch/gui/TnEditorWindow.h"
#include "pitch/gui/TnView.h"
#include "platform/win32/Win32Platform.h"

#include <new>

using namespace vorn::win32;

TnEditor::TnEditor(TnEffect* owner, TnView* v)
    : AEffEditor(owner), fx(owner), shownView(v),
      window(v != nullptr ? new (std::nothrow) TnEditorWindow(v) : nullptr)
{
}

TnEditor::~TnEditor()
{
    if (shownView)
        shownView->setRepaintTarget(nullptr);
    window.reset();
    shownView.reset();
}

bool TnEditor::getRect(ERect** rect)
{
    rectangle.top = 0;
    rectangle.left = 0;
    rectangle.bottom = static_cast<int16_t>(shownView ? shownView->viewHeight() : 0);
    rectangle.right = static_cast<int16_t>(shownView ? shownView->viewWidth() : 0);
    *rect = &rectangle;
    return true;
}

bool TnEditor::open(void* parent)
{
    systemWindow = parent;
    if (!window)
        return false;
    window->create(static_cast<HWND>(parent));
    if (!window->isWindow())
    {
        window->setHandle(nullptr);
        return false;
    }
    shownView->setRepaintTarget(window->handle());
    if (fx != nullptr)
        fx->editorShown();
    return true;
}

void TnEditor::close()
{
    if (shownView)
        shownView->setRepaintTarget(nullptr);
    if (window)
        window->destroy();
    if (fx != nullptr)
        fx->editorHidden();
    systemWindow = nullptr;
}

void TnEditor::idle()
{
    platform::processMessages(0);
    if (pending.load(std::memory_order_relaxed))
        refresh();
}

void TnEditor::refresh()
{
    const uint32_t now = GetTickCount();
    const auto elapsed = static_cast<int32_t>(now - lastTick.load(std::memory_order_relaxed));
    if (shownView && elapsed < shownView->refreshThrottle())
    {
        pending.store(true, std::memory_order_relaxed);
        return;
    }
    if (shownView)
        shownView->requestRepaint();
    lastTick.store(now, std::memory_order_relaxed);
    pending.store(false, std::memory_order_relaxed);
}
