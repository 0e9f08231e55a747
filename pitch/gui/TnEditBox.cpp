// In-place parameter text entry and the keyboard hook that keeps keys from the host.
#include "pitch/gui/TnEditBox.h"

#include "pitch/framework/TnEffect.h"
#include "pitch/framework/TnParam.h"
#include "pitch/gui/TnEditorView.h"
#include "pitch/gui/TnEditorWindow.h"
#include "pitch/gui/TnFontResource.h"

using namespace vorn::win32;

namespace
{

HHOOK gHook = nullptr;

LRESULT keyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && (lParam & KF_MENUMODE) == 0)
    {
        MSG msg{GetFocus(), (lParam & KF_UP) ? WM_KEYUP : WM_KEYDOWN, wParam, lParam, 0, {0, 0}};
        SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        TranslateMessage(&msg);
        return 1; // the host never sees the key
    }
    return CallNextHookEx(gHook, code, wParam, lParam);
}

void automate(TnEffect& effect, int index)
{
    audioMasterCallback host = effect.getAudioMaster();
    if (host != nullptr)
        host(effect.getAeffect(), audioMasterAutomate, index, 0, nullptr,
             effect.getParameter(index));
}

} // namespace

void TnEditBox::installHook()
{
    if (gHook == nullptr)
        gHook = SetWindowsHookExA(WH_KEYBOARD, keyboardHook, nullptr, GetCurrentThreadId());
}

void TnEditBox::removeHook()
{
    if (gHook != nullptr)
    {
        UnhookWindowsHookEx(gHook);
        gHook = nullptr;
    }
}

bool TnEditBox::hookInstalled()
{
    return gHook != nullptr;
}

TnEditBox::~TnEditBox()
{
    if (isWindow())
    {
        removeHook();
        restoreProcedure();
        DestroyWindow(hwnd);
    }
    hwnd = nullptr;
}

void TnEditBox::fillCreateParams(CREATESTRUCTA& params)
{
    params.style |= LONG(WS_CHILD | ES_CENTER);
}

void TnEditBox::startTextEntry(int x, int y, int width, int height, const TnFontResource* font,
                               int parameterIndex)
{
    if (owner == nullptr)
        return;
    index = parameterIndex;
    TnEditorWindow* window = owner->window();
    TnEffect* effect = owner->effect();
    if (window == nullptr || !window->isWindow() || effect == nullptr || font == nullptr ||
        index < 0 || index >= effect->parameterCount())
        return;
    if (!isWindow() && create(window->handle()) == nullptr)
        return;
    SendMessageA(hwnd, WM_SETFONT, WPARAM(font->font()), 0);
    SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER);
    char value[256] = {};
    if (TnParam* param = effect->parameter(index))
        param->valueText(effect->programBank().field(effect->getProgram(), index), value,
                         sizeof value);
    SetWindowTextA(hwnd, value);
    SendMessageA(hwnd, EM_SETSEL, 0, -1);
    owner->setEditing(true);
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(hwnd);
    installHook();
    cancelled = false;
}

LRESULT TnEditBox::handleKeyDown(uint32_t key, uint32_t data)
{
    if (key == VK_RETURN)
    {
        destroy();
        return 0;
    }
    if (key == VK_ESCAPE)
    {
        cancelled = true;
        destroy();
        return 0;
    }
    return defaultHandler(WM_KEYDOWN, key, LPARAM(data));
}

LRESULT TnEditBox::handleKillFocus(WPARAM gaining)
{
    // Committing here covers Return (the window is destroyed while focused) and click-away.
    if (!cancelled)
        commit();
    HWND window = hwnd;
    destroy();
    return CallWindowProcA(previousProc, window, WM_KILLFOCUS, gaining, 0);
}

void TnEditBox::commit()
{
    GetWindowTextA(hwnd, text, sizeof text);
    if (index < 0 || owner == nullptr)
        return;
    TnEffect* effect = owner->effect();
    if (effect == nullptr || index >= effect->parameterCount())
        return;
    automate(*effect, index);
    effect->string2parameter(index, text);
    automate(*effect, index);
}

LRESULT TnEditBox::handleDestroy()
{
    removeHook();
    if (owner != nullptr)
        owner->setEditing(false);
    return defaultHandler(WM_DESTROY, 0, 0);
}
