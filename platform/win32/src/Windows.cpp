// Window records, classes, messages, focus, capture, painting, hooks and the message pump.
#include "platform/win32/src/Internal.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <strings.h>
#include <thread>

namespace vorn::win32
{
namespace detail
{

namespace
{

// Window handles: tag bit, generation, slot index. The tag keeps them apart from native ids.
constexpr uintptr_t kWindowTag = uintptr_t(1) << 48;
// The slot index fills the low 16 bits of a handle, so this must stay at or below 65536; slotOf
// rejects any index past the limit before it touches the table.
constexpr int kMaxWindows = 4096;

// One entry of the window table. The generation outlives the record, so when a slot is reused the
// new window gets a different handle and old handles stop matching.
struct Slot
{
    // Zero marks a slot that has not held a window yet; slotOf refuses it, and CreateWindowExA
    // raises it to 1 on first use.
    std::atomic<uint32_t> generation{0};
    // Set by InvalidateRect and cleared when WM_PAINT is about to run. It sits outside the record
    // so that setting it needs no access to the record.
    std::atomic<bool> dirty{false};
    std::unique_ptr<WindowRecord> record;
};

Slot gSlots[kMaxWindows];

// The generation takes bits 16 to 47, right below the tag bit. Slot 5 in generation 2 gives
// 0x1000000020005.
HWND makeHandle(int index, uint32_t generation)
{
    return reinterpret_cast<HWND>(kWindowTag | (uintptr_t(generation) << 16) | uintptr_t(index));
}

// Decodes a handle into its slot; -1 when it is not one of ours or is stale.
int slotOf(HWND window)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(window);
    // All bits from 48 up must equal the tag exactly, so null and values with higher bits set are
    // refused too.
    if ((v & ~((uintptr_t(1) << 48) - 1)) != kWindowTag)
        return -1;
    int index = int(v & 0xFFFF);
    uint32_t generation = uint32_t((v >> 16) & 0xFFFFFFFFu);
    // The acquire load pairs with the release store in freeRecord. A handle of generation 2 fails
    // here as soon as its slot has moved on to 3.
    if (index >= kMaxWindows || generation == 0 ||
        gSlots[index].generation.load(std::memory_order_acquire) != generation)
        return -1;
    return index;
}

// Names that differ in case alone are the same class. Windows share ownership of their
// ClassRecord, so it outlives its entry here while a window still uses it.
std::map<std::string, std::shared_ptr<ClassRecord>,
         bool (*)(const std::string&, const std::string&)>
    gClasses([](const std::string& a, const std::string& b)
             { return strcasecmp(a.c_str(), b.c_str()) < 0; });

// Focus and capture are plain variables without a lock, unlike the queue and the dirty flags.
// freeRecord clears both when their window goes.
HWND gFocus = nullptr;
HWND gCapture = nullptr;
HWND gHover = nullptr; // the window that got the last mouse message
bool gQuit = false;

// A queue entry is either a finished message or a raw key event. For a raw key, msg holds just
// wParam and lParam; the target window is chosen at delivery, from the focus at that moment.
struct Posted
{
    MSG msg;
    bool rawKey = false;
    bool keyDown = false;
    // The character the key produces, or 0 if it produces none; it ends up in gKeyCharacters for
    // TranslateMessage.
    char character = 0;
};
// Guards gQueue. It is not recursive and window procedures may post, so it must be released before
// a message is delivered.
std::mutex gQueueMutex;
std::deque<Posted> gQueue;
// Lets paintDirty return without scanning the 4096 slots when nothing was invalidated.
std::atomic<bool> gAnyDirty{false};

// Last character seen for each virtual key. MSG has no room for the character, so deliverKey
// leaves it here and TranslateMessage picks it up.
char gKeyCharacters[256] = {};

struct Hook
{
    HOOKPROC proc;
    uintptr_t id;
};
std::vector<Hook> gHooks; // last installed first
// Ids start at 1 because the id itself is returned as the hook handle, where null means failure.
uintptr_t gNextHookId = 1;

// Created on first use by backend() or replaced by selectBackend. Posting and invalidating test it
// for null, so neither of them forces a backend to be chosen.
std::unique_ptr<Backend> gBackend;
bool gBackendChosen = false;
platform::BackendKind gBackendKind = platform::BackendKind::Headless;

// Called by DialogBoxParamA on the headless backend when the dialog has run out of messages.
std::function<void(HWND)> gModalHook;

int liveWindowCount()
{
    int n = 0;
    for (auto& slot : gSlots)
        if (slot.record)
            ++n;
    return n;
}

} // namespace

// Tries X11 first and falls back to the headless backend when that factory returns null.
// gBackendKind follows whichever one was kept.
Backend& backend()
{
    if (!gBackend)
    {
        gBackend = makeX11Backend();
        gBackendKind = platform::BackendKind::X11;
        if (!gBackend)
        {
            gBackend = makeHeadlessBackend();
            gBackendKind = platform::BackendKind::Headless;
        }
        gBackendChosen = true;
    }
    return *gBackend;
}

// Null for a null, foreign or stale handle. The pointer is good until the window is freed, and any
// message sent may free it, so callers look the handle up again after a send.
WindowRecord* lookup(HWND window)
{
    int index = slotOf(window);
    return index < 0 ? nullptr : gSlots[index].record.get();
}

// Follows parent links but not owner links, so an owned dialog is its own root. Returns null if a
// parent in the chain no longer exists.
WindowRecord* rootOf(WindowRecord* record)
{
    while (record != nullptr && record->parent != nullptr)
        record = lookup(record->parent);
    return record;
}

// Sets a flag and draws nothing; presentRoots does the output later, so several changes in one
// pass cost one present. A null record is accepted.
void markRootForPresent(WindowRecord* record)
{
    if (WindowRecord* root = rootOf(record))
        root->needsPresent = true;
}

// Replaces the buffer with a zeroed one; old pixels are not carried over. An empty size drops the
// buffer and still succeeds. If memory runs out it returns false and leaves the old buffer and
// size untouched.
bool Surface::allocate(int w, int h)
{
    w = clampSize(w);
    h = clampSize(h);
    std::unique_ptr<uint32_t[]> fresh;
    if (w > 0 && h > 0)
    {
        fresh.reset(new (std::nothrow) uint32_t[size_t(w) * size_t(h)]());
        if (!fresh)
            return false;
    }
    owned = std::move(fresh);
    pixels = owned.get();
    width = pixels ? w : 0;
    height = pixels ? h : 0;
    return true;
}

// An unchanged size keeps the buffer and thus its pixels; a new size loses them, so the caller has
// to invalidate the window.
void resizeSurface(WindowRecord& record)
{
    if (record.surface.width != record.width || record.surface.height != record.height)
        record.surface.allocate(record.width, record.height);
}

namespace
{

// One disabled window in the chain is enough to block input for everything inside it. Owners are
// not followed.
bool ancestorsEnabled(WindowRecord* record)
{
    while (record != nullptr)
    {
        if (!record->enabled)
            return false;
        record = record->parent ? lookup(record->parent) : nullptr;
    }
    return true;
}

// A child may have its own visible flag set and still be hidden by a parent, so the whole chain is
// checked.
bool ancestorsVisible(WindowRecord* record)
{
    while (record != nullptr)
    {
        if (!record->visible)
            return false;
        record = record->parent ? lookup(record->parent) : nullptr;
    }
    return true;
}

// (ox, oy) is the window's corner in image coordinates, and the clip rectangle excludes its right
// and bottom edges. Each window is copied before its children, so children cover it and later
// siblings cover earlier ones, the reverse of the order hitTest searches.
void composeInto(WindowRecord& record, platform::Image& image, int ox, int oy, int clipL, int clipT,
                 int clipR, int clipB)
{
    // With a clip of 0 to 100 and a child 50 wide at x 80, l is 80 and r is 100, so 20 pixels (80
    // bytes) are copied per row.
    int l = std::max(clipL, ox), t = std::max(clipT, oy);
    int r = std::min(clipR, ox + record.surface.width),
        b = std::min(clipB, oy + record.surface.height);
    for (int y = t; y < b; ++y)
    {
        const uint32_t* src = record.surface.row(y - oy) + (l - ox);
        uint32_t* dst = image.pixels.data() + size_t(y) * image.width + l;
        // A window fully clipped away sideways has r below l; the difference would become a huge
        // size_t in the copy.
        if (r > l)
            std::memcpy(dst, src, size_t(r - l) * 4);
    }
    // Children are clipped to the window's own size rather than its surface's, so they still
    // appear when the surface could not be allocated.
    int cl = std::max(clipL, ox), ct = std::max(clipT, oy);
    int cr = std::min(clipR, ox + record.width), cb = std::min(clipB, oy + record.height);
    for (HWND child : record.children)
    {
        WindowRecord* c = lookup(child);
        if (c != nullptr && c->visible)
            composeInto(*c, image, ox + c->x, oy + c->y, cl, ct, cr, cb);
    }
}

} // namespace

platform::Image compose(WindowRecord& record)
{
    platform::Image image;
    image.width = record.width;
    image.height = record.height;
    // Pixels that no surface covers keep this starting value.
    image.pixels.assign(size_t(image.width) * image.height, 0xFF000000u);
    composeInto(record, image, 0, 0, 0, 0, image.width, image.height);
    return image;
}

namespace
{

// Calls the window procedure directly, before returning, and gives 0 for a dead window. The
// procedure may destroy the window, so a record pointer held across this call can dangle.
LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr || record->proc == nullptr)
        return 0;
    WNDPROC proc = record->proc;
    return proc(window, message, wParam, lParam);
}

// Wakes the backend after the lock is released, so that a pump blocked in waitEvents notices the
// new entry.
void postInternal(const Posted& posted)
{
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        gQueue.push_back(posted);
    }
    if (gBackend)
        gBackend->wake();
}

// Returns false on an empty queue. That can happen while runPending still has entries to count
// off, if a handler pumped messages itself.
bool popPosted(Posted& out)
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    if (gQueue.empty())
        return false;
    out = gQueue.front();
    gQueue.pop_front();
    return true;
}

bool queueEmpty()
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    return gQueue.empty();
}

// Decides whether the native keyboard focus should follow this window: true for dialogs, for
// classes registered with wantsKeys and for anything inside a dialog.
bool wantsKeys(WindowRecord* record)
{
    if (record == nullptr)
        return false;
    if (record->isDialog || (record->cls && record->cls->wantsKeys))
        return true;
    WindowRecord* root = rootOf(record);
    return root != nullptr && root->isDialog;
}

// Dialog keys: Escape and Return become commands for the dialog holding the focus.
bool dialogKey(HWND target, int vk)
{
    if (vk != VK_ESCAPE && vk != VK_RETURN)
        return false;
    WindowRecord* record = lookup(target);
    WindowRecord* dialog = rootOf(record);
    if (dialog == nullptr || !dialog->isDialog)
        return false;
    // A focused control that answers with DLGC_WANTALLKEYS keeps Escape and Return for itself, and
    // the key then takes the normal path.
    if (record != dialog && (send(target, WM_GETDLGCODE, WPARAM(vk), 0) & DLGC_WANTALLKEYS))
        return false;
    int id = vk == VK_ESCAPE ? IDCANCEL : IDOK;
    HWND dialogHandle = dialog->self;
    // Looks like a click on the button with that id. It is sent even if the dialog has no such
    // button; lParam is then null.
    send(dialogHandle, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
         LPARAM(GetDlgItem(dialogHandle, id)));
    return true;
}

// Fixed order for a raw key: store its character, ask the hook, try the dialog keys, then
// translate and dispatch to the focus window.
void deliverKey(const Posted& posted)
{
    int vk = int(posted.msg.wParam & 0xFF);
    gKeyCharacters[vk] = posted.character;
    LPARAM data = posted.msg.lParam;
    // Keyboard hooks see the event first (last installed first).
    if (!gHooks.empty())
    {
        // Calls the newest hook alone; older ones run if it passes the event on through
        // CallNextHookEx. A nonzero result swallows the key.
        HOOKPROC proc = gHooks.front().proc;
        if (proc(HC_ACTION, WPARAM(vk), data) != 0)
            return;
    }
    // Read after the hook, so a hook that moves the focus also redirects this key. Without a live
    // focus window the key is dropped.
    HWND target = gFocus;
    if (lookup(target) == nullptr)
        return;
    // Covers presses alone: the release of Escape or Return still reaches the focus window as
    // WM_KEYUP.
    if (posted.keyDown && dialogKey(target, vk))
        return;
    MSG msg{target, posted.keyDown ? WM_KEYDOWN : WM_KEYUP, WPARAM(vk), data, 0, {0, 0}};
    // Posts WM_CHAR rather than sending it, so the window handles WM_KEYDOWN first.
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void paintDirty()
{
    // Cleared before the scan, so an InvalidateRect made by a paint handler raises it again for
    // the next pass.
    if (!gAnyDirty.exchange(false))
        return;
    for (int i = 0; i < kMaxWindows; ++i)
    {
        Slot& slot = gSlots[i];
        if (!slot.record || !slot.dirty.load())
            continue;
        WindowRecord* record = slot.record.get();
        // A hidden window stays dirty. Showing it or its parent invalidates again through
        // ShowWindow, which triggers a new scan that then finds this slot.
        if (!ancestorsVisible(record))
            continue;
        HWND window = record->self;
        // Cleared before the send: a procedure that ignores WM_PAINT is not asked again without
        // end, and an invalidation made while painting is kept.
        slot.dirty.store(false);
        send(window, WM_PAINT, 0, 0);
        // The handler may have destroyed its own window, hence the new lookup by handle.
        if (WindowRecord* again = lookup(window))
            markRootForPresent(again);
    }
}

// Composes and outputs the roots that asked for it. A hidden root keeps its request until it is
// visible.
void presentRoots()
{
    for (auto& slot : gSlots)
    {
        WindowRecord* record = slot.record.get();
        if (record == nullptr || !record->isRoot() || !record->needsPresent || !record->visible)
            continue;
        // Reset first, so a request that arrives during the present is kept for the next pass.
        record->needsPresent = false;
        backend().present(*record, compose(*record));
    }
}

// Runs what is pending; returns whether anything was dispatched.
bool runPending()
{
    bool any = false;
    Posted posted;
    // Only what is queued now: handlers may post more.
    size_t count;
    {
        // Taking the count up front bounds the pass: a handler that posts to itself each time
        // cannot keep this loop from reaching the painting below.
        std::lock_guard<std::mutex> lock(gQueueMutex);
        count = gQueue.size();
    }
    while (count-- > 0 && popPosted(posted))
    {
        any = true;
        if (posted.rawKey)
        {
            // A raw key has no target yet, so it cannot be dispatched like the others.
            deliverKey(posted);
            continue;
        }
        if (posted.msg.message == WM_QUIT)
        {
            gQuit = true;
            continue;
        }
        DispatchMessageA(&posted.msg);
    }
    // Painting follows the messages, so several invalidations merge into one WM_PAINT, and
    // presenting follows painting, so the output has the new pixels. The return value counts
    // messages alone, not painting.
    paintDirty();
    presentRoots();
    return any;
}

// Last step of a window's life; it sends no messages. It works on this window alone, so
// destroyTree must deal with the children first.
void freeRecord(HWND window)
{
    int index = slotOf(window);
    if (index < 0)
        return;
    WindowRecord* record = gSlots[index].record.get();
    if (WindowRecord* parent = lookup(record->parent))
    {
        // Unlinks the window from its parent and has the parent's root composed again, since the
        // area it covered is now exposed.
        auto& list = parent->children;
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
        markRootForPresent(parent);
    }
    // The backend still needs the record here, so the native window goes before the record is
    // reset.
    if (record->isRoot() && record->native != nullptr)
        backend().destroyNative(*record);
    if (gFocus == window)
        gFocus = nullptr;
    if (gCapture == window)
        gCapture = nullptr;
    // The generation changes before the record goes, so other threads stop matching it.
    uint32_t next = gSlots[index].generation.load() + 1;
    // Zero is reserved for unused slots, so the count restarts at 1 when it passes 0xFFFFFFF0.
    if (next == 0 || next > 0xFFFFFFF0u)
        next = 1;
    gSlots[index].generation.store(next, std::memory_order_release);
    // Without this the next window in the slot would inherit a pending paint.
    gSlots[index].dirty.store(false);
    gSlots[index].record.reset();
}

// Sends WM_DESTROY to the parent before the children and WM_NCDESTROY after them, so a parent can
// still reach its children in the first message and finds them gone in the second.
void destroyTree(HWND window)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return;
    // While this is set, a DestroyWindow call from one of the handlers returns FALSE instead of
    // starting the teardown again.
    record->destroying = true;
    send(window, WM_DESTROY, 0, 0);
    record = lookup(window);
    if (record == nullptr)
        return;
    // Iterates over a copy because freeRecord erases each child from the parent's own list.
    // Handlers may also destroy siblings, so every handle is looked up again.
    std::vector<HWND> children = record->children;
    for (HWND child : children)
        if (WindowRecord* c = lookup(child); c != nullptr && !c->destroying)
            destroyTree(child);
    send(window, WM_NCDESTROY, 0, 0);
    freeRecord(window);
}

HCURSOR classCursorAt(WindowRecord* record)
{
    return record != nullptr && record->cls ? record->cls->cursor : nullptr;
}

// Coordinates are relative to the given window and become relative to the child on the way down.
// It searches from the last child, which is drawn on top. Disabled children are hit as well;
// inputMouse then drops the input.
HWND hitTest(WindowRecord& record, int x, int y)
{
    for (auto it = record.children.rbegin(); it != record.children.rend(); ++it)
    {
        WindowRecord* c = lookup(*it);
        if (c == nullptr || !c->visible)
            continue;
        // Right and bottom edges are excluded: a child 20 wide at x 10 covers 10 to 29.
        if (x >= c->x && x < c->x + c->width && y >= c->y && y < c->y + c->height)
            return hitTest(*c, x - c->x, y - c->y);
    }
    return record.self;
}

// Adds up the offsets below the root, then the root's screen position as the backend reports it. A
// window at (5,5) in a child at (10,20) of a root at (100,100) gives (115,125).
POINT clientOrigin(WindowRecord* record)
{
    POINT p{0, 0};
    while (record != nullptr && record->parent != nullptr)
    {
        p.x += record->x;
        p.y += record->y;
        record = lookup(record->parent);
    }
    if (record != nullptr)
    {
        POINT o = backend().rootOrigin(*record);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

} // namespace

// Entry point for pointer events, with x and y relative to the root. It picks the target, converts
// the coordinates, posts the message and updates the pointer shape.
void inputMouse(WindowRecord& root, int x, int y, UINT message, WPARAM keys)
{
    HWND rootHandle = root.self;
    // A live capture window gets the event wherever the pointer is, even outside its bounds.
    HWND target = lookup(gCapture) ? gCapture : hitTest(root, x, y);
    WindowRecord* t = lookup(target);
    if (t == nullptr)
        return;
    // A disabled window (or one inside a disabled window, such as a modal dialog's owner) gets
    // no mouse input.
    if (gCapture == nullptr && !ancestorsEnabled(t))
        return;
    // Remembered so SetClassLongPtrA can tell whether a changed class cursor must show at once.
    gHover = target;
    POINT rootOrigin = clientOrigin(&root);
    POINT targetOrigin = clientOrigin(t);
    // Goes through screen coordinates because the capture window may lie under another root. With
    // the root at 100, the target at 130 and x 50, cx is 20; left of the target it turns negative.
    int cx = x + rootOrigin.x - targetOrigin.x;
    int cy = y + rootOrigin.y - targetOrigin.y;
    MSG msg{target, message, keys, MAKELPARAM(cx, cy), 0, {x, y}};
    PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    // The class cursor of the window under the pointer (what WM_SETCURSOR's default does).
    HCURSOR cursor = classCursorAt(t);
    // shownCursor caches what was last set, so the backend is called when the shape changes and
    // not on every move.
    if (WindowRecord* r = lookup(rootHandle); r != nullptr && r->shownCursor != cursor)
    {
        r->shownCursor = cursor;
        backend().setCursor(*r, cursor);
    }
}

// Queues the key without a target. Hooks, dialog keys and the focus are looked at when the pump
// reaches it.
void inputKey(bool down, int virtualKey, char character)
{
    Posted posted{};
    posted.rawKey = true;
    posted.keyDown = down;
    posted.character = character;
    posted.msg.wParam = WPARAM(virtualKey & 0xFF);
    LPARAM data = 1;
    if (!down)
        data |= KF_UP | (LPARAM(1) << 30);
    posted.msg.lParam = data;
    postInternal(posted);
}

void inputFocusLost(WindowRecord& root)
{
    // The focus is dropped if it lies under this root; one native window losing focus must not
    // clear the focus held under another.
    WindowRecord* focused = lookup(gFocus);
    if (focused != nullptr && rootOf(focused) == &root)
        SetFocus(nullptr);
}

void inputExpose(WindowRecord& root)
{
    // The surfaces still hold the pixels, so composing them again is enough and no WM_PAINT is
    // needed.
    root.needsPresent = true;
}

// Reads back the small number LoadCursorA put in the handle: 1 arrow, 2 I-beam, 3 hand, and 0 for
// null.
int cursorKind(HCURSOR cursor)
{
    return int(reinterpret_cast<uintptr_t>(cursor));
}

} // namespace detail

using namespace detail;

// ---- Classes -------------------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    registerBuiltinClasses();
    // A name may be an atom in place of a string pointer; such a value must be refused before
    // std::string reads through it.
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr || IS_INTRESOURCE(windowClass->lpszClassName))
        return 0;
    std::string name = windowClass->lpszClassName;
    // A name already taken fails with 0 and leaves the existing class as it was.
    if (name.empty() || gClasses.count(name) != 0)
        return 0;
    auto record = std::make_shared<ClassRecord>();
    record->name = name;
    record->proc = windowClass->lpfnWndProc;
    record->instance = windowClass->hInstance;
    record->cursor = windowClass->hCursor;
    record->background = windowClass->hbrBackground;
    gClasses[name] = record;
    // A nonzero success value: with 9 classes it is 0xC009. CreateWindowExA and UnregisterClassA
    // look classes up by name and refuse atoms.
    return ATOM(0xC000 + (gClasses.size() & 0x3FFF));
}

namespace detail
{
void registerBuiltinClass(const char* name, WNDPROC proc, HCURSOR cursor, bool keys)
{
    // A repeated registration changes nothing, so a cursor set later through SetClassLongPtrA is
    // not overwritten.
    if (gClasses.count(name) != 0)
        return;
    auto record = std::make_shared<ClassRecord>();
    record->name = name;
    record->proc = proc;
    record->cursor = cursor;
    record->wantsKeys = keys;
    gClasses[name] = record;
}
} // namespace detail

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    if (className == nullptr || IS_INTRESOURCE(className))
        return FALSE;
    // Windows of the class go on working, since each holds its own reference to the record.
    return gClasses.erase(className) != 0 ? TRUE : FALSE;
}

// ---- Windows -------------------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param)
{
    registerBuiltinClasses();
    if (className == nullptr || IS_INTRESOURCE(className))
        return nullptr;
    auto cls = gClasses.find(className);
    if (cls == gClasses.end())
        return nullptr;
    WindowRecord* parentRecord = lookup(parent);
    uintptr_t foreign = 0;
    HWND owner = nullptr;
    // A child needs a parent. A parent handle that is not one of ours is kept as a native window
    // id, and the new window is then a root of its own with a native window.
    if (style & WS_CHILD)
    {
        if (parent == nullptr)
            return nullptr;
        if (parentRecord == nullptr)
            foreign = reinterpret_cast<uintptr_t>(parent);
    }
    else
    {
        // For other windows the parent argument means an owner: it does not clip the window or
        // shift its position. A handle that is not ours gives no owner.
        owner = parentRecord ? parent : nullptr;
        parentRecord = nullptr;
    }
    int index = -1;
    // Takes the lowest free slot; creation fails when all 4096 are in use.
    for (int i = 0; i < kMaxWindows; ++i)
        if (!gSlots[i].record)
        {
            index = i;
            break;
        }
    if (index < 0)
        return nullptr;
    auto record = std::unique_ptr<WindowRecord>(new (std::nothrow) WindowRecord);
    if (!record)
        return nullptr;
    uint32_t generation = gSlots[index].generation.load();
    if (generation == 0)
    {
        generation = 1;
        gSlots[index].generation.store(1);
    }
    HWND handle = makeHandle(index, generation);
    record->self = handle;
    record->cls = cls->second;
    record->proc = cls->second->proc;
    // Visibility is kept in the visible flag; GetWindowLongPtrA adds WS_VISIBLE back when the
    // style is read.
    record->style = style & ~WS_VISIBLE;
    record->exStyle = exStyle;
    record->instance = instance;
    // For a child the menu argument carries the control id, as in Win32.
    record->id = (style & WS_CHILD) ? int(reinterpret_cast<uintptr_t>(menu)) : 0;
    record->parent = parentRecord ? parent : nullptr;
    record->foreign = foreign;
    record->owner = owner;
    record->x = x == CW_USEDEFAULT ? 0 : std::clamp(x, -kMaxSize, kMaxSize);
    record->y = y == CW_USEDEFAULT ? 0 : std::clamp(y, -kMaxSize, kMaxSize);
    record->width = width == CW_USEDEFAULT ? 100 : clampSize(width);
    record->height = height == CW_USEDEFAULT ? 100 : clampSize(height);
    record->text = windowName ? windowName : "";
    record->enabled = (style & WS_DISABLED) == 0;
    record->surface.allocate(record->width, record->height);
    gSlots[index].record = std::move(record);
    WindowRecord* r = gSlots[index].record.get();
    // Appending puts the new window above its siblings.
    if (parentRecord)
        parentRecord->children.push_back(handle);
    // No message has been sent yet, so the record is simply freed and the window procedure hears
    // nothing of the failed window.
    if (r->isRoot() && !backend().createNative(*r))
    {
        freeRecord(handle);
        return nullptr;
    }

    CREATESTRUCTA cs{param, instance, menu,        parent,     r->height, r->width,
                     r->y,  r->x,     LONG(style), windowName, className, exStyle};
    // Zero from WM_NCCREATE refuses the window. The lookup covers a handler that destroyed it;
    // DestroyWindow then finds nothing and returns FALSE.
    if (send(handle, WM_NCCREATE, 0, LPARAM(&cs)) == 0 || lookup(handle) == nullptr)
    {
        DestroyWindow(handle);
        return nullptr;
    }
    // Here -1 is the refusal and 0 means success, the other way round from WM_NCCREATE.
    if (send(handle, WM_CREATE, 0, LPARAM(&cs)) == -1 || lookup(handle) == nullptr)
    {
        DestroyWindow(handle);
        return nullptr;
    }
    // Shown last, so WM_SHOWWINDOW comes after WM_CREATE has succeeded.
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return handle;
}

BOOL DestroyWindow(HWND window)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr || record->destroying)
        return FALSE;
    // Guards the notifications below: a handler that destroys the same window again gets FALSE.
    record->destroying = true;
    // The focus leaves first, so the focused window sees WM_KILLFOCUS while it still exists.
    if (gFocus != nullptr && (gFocus == window || IsChild(window, gFocus)))
    {
        HWND old = gFocus;
        // Cleared before the send, so GetFocus no longer reports the old window inside the
        // handler.
        gFocus = nullptr;
        send(old, WM_KILLFOCUS, 0, 0);
        // Gives up the native keyboard focus if either this root or the old focus window was one
        // that wanted keys.
        if (WindowRecord* root = rootOf(lookup(window)))
            if (wantsKeys(root) || wantsKeys(lookup(old)))
                backend().setKeyboardFocus(nullptr);
    }
    if (gCapture != nullptr && (gCapture == window || IsChild(window, gCapture)))
    {
        HWND old = gCapture;
        gCapture = nullptr;
        send(old, WM_CAPTURECHANGED, 0, 0);
    }
    // The focus and capture handlers ran arbitrary code, so the earlier pointer cannot be reused.
    record = lookup(window);
    if (record == nullptr)
        return TRUE;
    // Hidden before the teardown, so the window is off the screen while its destroy messages run.
    if (record->visible)
    {
        record->visible = false;
        if (record->isRoot())
            backend().configureNative(*record);
        else
            markRootForPresent(record);
    }
    if (record->isDialog)
        record->dialogEnded = true;
    record->destroying = false;
    destroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return lookup(window) != nullptr ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    WindowRecord* record = lookup(window);
    return record != nullptr && ancestorsVisible(record) ? TRUE : FALSE;
}

// True at any depth, but a window is not its own child.
BOOL IsChild(HWND parent, HWND window)
{
    WindowRecord* record = lookup(window);
    while (record != nullptr && record->parent != nullptr)
    {
        if (record->parent == parent)
            return TRUE;
        record = lookup(record->parent);
    }
    return FALSE;
}

HWND GetParent(HWND window)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return nullptr;
    // Order of precedence: a parent of ours, then a native parent id, then the owner.
    if (record->parent)
        return record->parent;
    if (record->foreign)
        return reinterpret_cast<HWND>(record->foreign);
    return record->owner;
}

// Returns whether the window was visible before, not whether the call worked. It looks at the
// window's own flag and ignores hidden parents.
BOOL ShowWindow(HWND window, int command)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return FALSE;
    bool was = record->visible;
    bool show = command != SW_HIDE;
    if (was == show)
        return was ? TRUE : FALSE;
    // Sent while the old state still holds; the handler may destroy the window, hence the lookup
    // after it.
    send(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    record = lookup(window);
    if (record == nullptr)
        return was ? TRUE : FALSE;
    record->visible = show;
    if (record->isRoot())
        backend().configureNative(*record);
    markRootForPresent(record);
    // Painting is skipped for hidden windows, so the content may be out of date by now.
    if (show)
        InvalidateRect(window, nullptr, TRUE);
    return was ? TRUE : FALSE;
}

// Returns TRUE if the window was disabled before the call. WM_ENABLE and the repaint happen on a
// real change, not on a repeated call.
BOOL EnableWindow(HWND window, BOOL enable)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return FALSE;
    bool wasDisabled = !record->enabled;
    if (record->enabled != (enable != 0))
    {
        record->enabled = enable != 0;
        send(window, WM_ENABLE, WPARAM(enable != 0), 0);
        InvalidateRect(window, nullptr, FALSE);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    WindowRecord* record = lookup(window);
    return record != nullptr && record->enabled ? TRUE : FALSE;
}

// The second argument is ignored, so stacking order does not change here. Position and size are
// stored first, then the native window follows, then messages go out.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return FALSE;
    bool sized = false;
    if (!(flags & SWP_NOMOVE))
    {
        record->x = std::clamp(x, -kMaxSize, kMaxSize);
        record->y = std::clamp(y, -kMaxSize, kMaxSize);
    }
    if (!(flags & SWP_NOSIZE))
    {
        int w = clampSize(width), h = clampSize(height);
        sized = w != record->width || h != record->height;
        record->width = w;
        record->height = h;
        resizeSurface(*record);
    }
    if (record->isRoot())
        backend().configureNative(*record);
    markRootForPresent(record);
    // A move needs no repaint, since each window keeps its own pixels. A resize loses them, and
    // WM_SIZE comes first so the window can lay out its children before painting.
    if (sized)
    {
        send(window, WM_SIZE, 0, MAKELPARAM(record->width, record->height));
        InvalidateRect(window, nullptr, TRUE);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr || rect == nullptr)
        return FALSE;
    *rect = RECT{0, 0, record->width, record->height};
    return TRUE;
}

// The size matches GetClientRect: a window has no frame or caption of its own here.
BOOL GetWindowRect(HWND window, RECT* rect)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr || rect == nullptr)
        return FALSE;
    POINT o = clientOrigin(record);
    *rect = RECT{o.x, o.y, o.x + record->width, o.y + record->height};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr || point == nullptr)
        return FALSE;
    POINT o = clientOrigin(record);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr || point == nullptr)
        return FALSE;
    POINT o = clientOrigin(record);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    if (lookup(window) == nullptr)
        return FALSE;
    // Goes through WM_SETTEXT so that a replaced window procedure can react. Null text counts as
    // empty.
    return send(window, WM_SETTEXT, 0, LPARAM(text ? text : "")) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    // Leaves the caller with an empty string if the window is gone or its procedure does not fill
    // the buffer.
    buffer[0] = 0;
    if (lookup(window) == nullptr)
        return 0;
    return int(send(window, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLengthA(HWND window)
{
    return int(send(window, WM_GETTEXTLENGTH, 0, 0));
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return 0;
    switch (index)
    {
    case GWLP_USERDATA:
        return record->userData;
    case GWLP_WNDPROC:
        return LONG_PTR(record->proc);
    case GWL_STYLE:
        return LONG_PTR(record->style | (record->visible ? WS_VISIBLE : 0));
    case GWL_EXSTYLE:
        return LONG_PTR(record->exStyle);
    case GWLP_ID:
        return record->id;
    case GWLP_HINSTANCE:
        return LONG_PTR(record->instance);
    default:
        return 0;
    }
}

// Returns the previous value; 0 can mean failure or simply an old value of 0. Indexes not listed,
// such as GWLP_HINSTANCE, cannot be changed.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return 0;
    LONG_PTR old = GetWindowLongPtrA(window, index);
    switch (index)
    {
    case GWLP_USERDATA:
        record->userData = value;
        break;
    case GWLP_WNDPROC:
        // A new procedure takes effect with the next message. The caller keeps the returned old
        // one and forwards to it through CallWindowProcA.
        if (value != 0)
            record->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_STYLE:
        record->style = DWORD(value) & ~WS_VISIBLE;
        break;
    case GWL_EXSTYLE:
        record->exStyle = DWORD(value);
        break;
    case GWLP_ID:
        record->id = int(value);
        break;
    default:
        return 0;
    }
    return old;
}

uintptr_t GetClassLongPtrA(HWND window, int index)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr || !record->cls || index != GCLP_HCURSOR)
        return 0;
    return uintptr_t(record->cls->cursor);
}

// The record is shared, so the new cursor applies to every window of the class.
uintptr_t SetClassLongPtrA(HWND window, int index, LONG_PTR value)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr || !record->cls || index != GCLP_HCURSOR)
        return 0;
    uintptr_t old = uintptr_t(record->cls->cursor);
    record->cls->cursor = reinterpret_cast<HCURSOR>(value);
    // Shown at once when the pointer is over a window of the class.
    WindowRecord* hover = lookup(gHover);
    if (hover != nullptr && hover->cls == record->cls)
        if (WindowRecord* root = rootOf(hover);
            root != nullptr && root->shownCursor != record->cls->cursor)
        {
            root->shownCursor = record->cls->cursor;
            backend().setCursor(*root, root->shownCursor);
        }
    return old;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return 0;
    switch (message)
    {
    // Must be nonzero, as CreateWindowExA takes 0 as a refusal.
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
        record->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT:
    {
        if (wParam == 0 || lParam == 0)
            return 0;
        // One byte is kept for the terminator: "hello" with a size of 4 copies 3 characters and
        // returns 3.
        size_t n = std::min(record->text.size(), size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), record->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(record->text.size());
    case WM_SETFONT:
        record->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return LRESULT(record->font);
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        // Starting and ending a paint erases the background and clears the dirty flag even though
        // nothing else is drawn.
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Returning 1 says the background is filled; 0 makes BeginPaint set fErase.
        if (record->cls && record->cls->background)
        {
            RECT r{0, 0, record->width, record->height};
            FillRect(reinterpret_cast<HDC>(wParam), &r, record->cls->background);
            return 1;
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

// Looks at direct children and returns the first match, so with duplicate ids the earliest created
// one wins.
HWND GetDlgItem(HWND dialog, int id)
{
    WindowRecord* record = lookup(dialog);
    if (record == nullptr)
        return nullptr;
    for (HWND child : record->children)
        if (WindowRecord* c = lookup(child); c != nullptr && c->id == id)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    WindowRecord* record = lookup(window);
    return record ? record->id : 0;
}

HWND GetWindow(HWND window, UINT command)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return nullptr;
    // Children are listed from the bottom up, so this is the one created first, and GW_HWNDNEXT
    // moves towards the last. Windows without a parent have no siblings here.
    if (command == GW_CHILD)
        return record->children.empty() ? nullptr : record->children.front();
    if (command != GW_HWNDNEXT)
        return nullptr;
    WindowRecord* parent = lookup(record->parent);
    if (parent == nullptr)
        return nullptr;
    auto& list = parent->children;
    auto it = std::find(list.begin(), list.end(), window);
    return it == list.end() || it + 1 == list.end() ? nullptr : *(it + 1);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return send(GetDlgItem(dialog, id), message, wParam, lParam);
}

int GetSystemMetrics(int index)
{
    SIZE s = backend().screenSize();
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return s.cx;
    case SM_CYSCREEN:
        return s.cy;
    case SM_CYFULLSCREEN:
        // A height of 1080 gives 1040; a screen of 40 or less keeps its full height.
        return s.cy > 40 ? s.cy - 40 : s.cy; // less a caption bar, as on the desktop
    default:
        return 0;
    }
}

// ---- Messages ------------------------------------------------------------------------------

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return send(window, message, wParam, lParam);
}

// The target is not checked. If it is gone by delivery, send returns 0 and the message has no
// effect.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Posted posted{};
    posted.msg = MSG{window, message, wParam, lParam, GetTickCount(), {0, 0}};
    postInternal(posted);
    return TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT remove)
{
    // Must run before the lock is taken: backend input is posted to the same queue and would block
    // on the mutex.
    backend().waitEvents(0);
    std::lock_guard<std::mutex> lock(gQueueMutex);
    for (auto it = gQueue.begin(); it != gQueue.end(); ++it)
    {
        // Raw keys must pass the hooks first, which GetMessageA and runPending see to, so they
        // stay in the queue here.
        if (it->rawKey)
            continue;
        if (msg)
            *msg = it->msg;
        // Without PM_REMOVE the same message is returned again by the next call.
        if (remove & PM_REMOVE)
            gQueue.erase(it);
        return TRUE;
    }
    return FALSE;
}

// Serves a raw key at the front first, then posted messages, then painting, and waits when nothing
// is left. msg must not be null, as it is read before returning.
BOOL GetMessageA(MSG* msg, HWND window, UINT first, UINT last)
{
    for (;;)
    {
        // Raw key events are turned into messages here, after the hooks.
        Posted posted;
        bool handled = false;
        {
            std::unique_lock<std::mutex> lock(gQueueMutex);
            // Checks just the front entry, so messages posted before a key are not overtaken by
            // it. The lock is released before delivery because handlers post.
            if (!gQueue.empty() && gQueue.front().rawKey)
            {
                posted = gQueue.front();
                gQueue.pop_front();
                handled = true;
            }
        }
        if (handled)
        {
            deliverKey(posted);
            continue;
        }
        if (PeekMessageA(msg, window, first, last, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        paintDirty();
        presentRoots();
        // Paint handlers may have posted messages, so it waits only when the queue is still empty.
        if (queueEmpty())
            backend().waitEvents(-1);
    }
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || msg->message != WM_KEYDOWN)
        return FALSE;
    char c = gKeyCharacters[msg->wParam & 0xFF];
    if (c == 0)
        return FALSE;
    // The cast to uint8_t stops sign extension: a character byte of 0xE9 arrives as 233, not as a
    // huge value.
    PostMessageA(msg->hwnd, WM_CHAR, WPARAM(uint8_t(c)), msg->lParam);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (msg == nullptr)
        return 0;
    return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode)
{
    // Posted, so messages already queued are handled before GetMessageA returns FALSE for this
    // one.
    PostMessageA(nullptr, WM_QUIT, WPARAM(exitCode), 0);
}

// ---- Focus and capture ---------------------------------------------------------------------

HWND SetFocus(HWND window)
{
    // Null is valid and drops the focus; a dead handle changes nothing.
    if (window != nullptr && lookup(window) == nullptr)
        return nullptr;
    HWND old = gFocus;
    if (old == window)
        return old;
    // The focus variable changes first: a window that is destroyed while it handles
    // WM_KILLFOCUS does not get a second one.
    gFocus = window;
    if (lookup(old) != nullptr)
        send(old, WM_KILLFOCUS, WPARAM(window), 0);
    // The WM_KILLFOCUS handler moved the focus on. That inner call has finished the change, so
    // going on would announce the wrong window.
    if (gFocus != window)
        return old;
    WindowRecord* record = lookup(window);
    bool keys = wantsKeys(record);
    // The native focus goes to the new root if it wants keys. It is released when the old window
    // had wanted them or nothing has the focus; otherwise it stays where it is.
    if (keys || wantsKeys(lookup(old)) || record == nullptr)
        backend().setKeyboardFocus(keys ? rootOf(record) : nullptr);
    if (record != nullptr)
        send(window, WM_SETFOCUS, WPARAM(old), 0);
    return old;
}

HWND GetFocus()
{
    if (gFocus != nullptr && lookup(gFocus) == nullptr)
        gFocus = nullptr;
    return gFocus;
}

HWND SetCapture(HWND window)
{
    if (lookup(window) == nullptr)
        return nullptr;
    HWND old = gCapture;
    gCapture = window;
    // The old holder is told after the switch, with the new window in lParam. Setting the same
    // window again sends nothing.
    if (old != nullptr && old != window && lookup(old) != nullptr)
        send(old, WM_CAPTURECHANGED, 0, LPARAM(window));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = gCapture;
    // Cleared before the send, so the handler already sees no capture.
    gCapture = nullptr;
    if (old != nullptr && lookup(old) != nullptr)
        send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    if (gCapture != nullptr && lookup(gCapture) == nullptr)
        gCapture = nullptr;
    return gCapture;
}

// ---- Painting ------------------------------------------------------------------------------

BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    // The rectangle is ignored and the whole window is repainted. It goes by the slot's atomics
    // and does not read the record.
    int index = slotOf(window);
    if (index < 0)
        return FALSE;
    // The slot flag must be set before the global one: paintDirty clears the global flag and then
    // scans, so the other order could leave this window unpainted.
    gSlots[index].dirty.store(true);
    gAnyDirty.store(true);
    if (gBackend)
        gBackend->wake();
    return TRUE;
}

// Paints at once if the window is dirty and does nothing otherwise. The output still waits for
// presentRoots.
BOOL UpdateWindow(HWND window)
{
    int index = slotOf(window);
    if (index < 0)
        return FALSE;
    if (gSlots[index].dirty.exchange(false))
    {
        send(window, WM_PAINT, 0, 0);
        markRootForPresent(lookup(window));
    }
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    int index = slotOf(window);
    if (index < 0)
        return nullptr;
    WindowRecord* record = gSlots[index].record.get();
    gSlots[index].dirty.store(false);
    HDC dc = createWindowDC(window);
    if (paint != nullptr)
    {
        std::memset(paint, 0, sizeof *paint);
        paint->hdc = dc;
        paint->rcPaint = RECT{0, 0, record->width, record->height};
        // The erase handler draws through the DC made above, so the background is filled before
        // the caller paints. fErase is TRUE if the handler left that to the caller.
        paint->fErase = send(window, WM_ERASEBKGND, WPARAM(dc), 0) == 0 ? TRUE : FALSE;
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint != nullptr && paint->hdc != nullptr)
        releaseWindowDC(paint->hdc);
    // The new pixels reach the screen through this mark, not through the drawing itself.
    markRootForPresent(lookup(window));
    return TRUE;
}

HDC GetDC(HWND window)
{
    return lookup(window) ? createWindowDC(window) : nullptr;
}

int ReleaseDC(HWND window, HDC dc)
{
    releaseWindowDC(dc);
    // Drawing outside WM_PAINT also needs a present, so releasing the DC asks for one.
    markRootForPresent(lookup(window));
    return 1;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name)
{
    if (name == IDC_ARROW)
        return reinterpret_cast<HCURSOR>(uintptr_t(1));
    if (name == IDC_IBEAM)
        return reinterpret_cast<HCURSOR>(uintptr_t(2));
    if (name == IDC_HAND)
        return reinterpret_cast<HCURSOR>(uintptr_t(3));
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    // Acts on the root that holds the capture, or else the focus. The next mouse event brings back
    // the class cursor if it differs.
    WindowRecord* root = rootOf(lookup(gCapture ? gCapture : gFocus));
    if (root == nullptr)
        return nullptr;
    HCURSOR old = root->shownCursor;
    root->shownCursor = cursor;
    backend().setCursor(*root, cursor);
    return old;
}

// ---- Keyboard hooks ------------------------------------------------------------------------

HHOOK SetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE, DWORD)
{
    // Keyboard hooks are the one type supported; others get null.
    if (type != WH_KEYBOARD || proc == nullptr)
        return nullptr;
    uintptr_t id = gNextHookId++;
    gHooks.insert(gHooks.begin(), Hook{proc, id});
    return reinterpret_cast<HHOOK>(id);
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(hook);
    for (auto it = gHooks.begin(); it != gHooks.end(); ++it)
        if (it->id == id)
        {
            gHooks.erase(it);
            return TRUE;
        }
    return FALSE;
}

// Hooks are stored newest first, so the next entry is the older one. The last hook, or an id no
// longer installed, yields 0, which lets the key through.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(hook);
    for (size_t i = 0; i < gHooks.size(); ++i)
        if (gHooks[i].id == id)
            return i + 1 < gHooks.size() ? gHooks[i + 1].proc(code, wParam, lParam) : 0;
    return 0;
}

DWORD GetCurrentThreadId()
{
    // A hash cut down to a DWORD, not the system's own thread id.
    return DWORD(std::hash<std::thread::id>()(std::this_thread::get_id()));
}

// ---- Dialog loop ---------------------------------------------------------------------------

namespace detail
{
HWND createDialogFromTemplate(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                              LPARAM initParam, bool modal);
} // namespace detail

// Runs its own message loop until the dialog has ended or is gone, with the owner's root disabled
// meanwhile. Returns the EndDialog result, or -1 if the dialog could not be created or vanished.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM initParam)
{
    HWND ownerRoot = nullptr;
    if (WindowRecord* o = rootOf(lookup(owner)))
        ownerRoot = o->self;
    HWND dialog = createDialogFromTemplate(instance, templateName, owner, proc, initParam, true);
    if (dialog == nullptr)
        return -1;
    // Remembers the earlier state, so a dialog opened over an already disabled owner does not
    // enable it on the way out. Disabling after creation leaves the owner alone if that fails.
    bool ownerWasEnabled = ownerRoot && IsWindowEnabled(ownerRoot);
    if (ownerWasEnabled)
        EnableWindow(ownerRoot, FALSE);
    int idleRounds = 0;
    int hookCalls = 0;
    for (;;)
    {
        // Looked up on every round, as a handler may have destroyed the dialog.
        WindowRecord* record = lookup(dialog);
        if (record == nullptr || record->dialogEnded)
            break;
        // With a display it waits up to 20 per round; headless it does not wait, so tests run at
        // full speed.
        backend().waitEvents(backend().isHeadless() ? 0 : 20);
        if (runPending())
        {
            // Any dispatched message counts as progress and gives the modal hook another turn.
            idleRounds = 0;
            continue;
        }
        if (!backend().isHeadless())
            continue;
        // Headless: out of messages, so the test hook acts; without progress the dialog ends.
        // The hook may act many times, but not without end.
        if (gModalHook && idleRounds == 0 && hookCalls++ < 1000)
            gModalHook(dialog);
        // The hook acts in the first idle round, which brings the count to 1. If that led to no
        // message, the second round makes it 2 and the dialog is cancelled.
        if (++idleRounds > 1 && queueEmpty())
            EndDialog(dialog, IDCANCEL);
    }
    INT_PTR result = IDCANCEL;
    if (WindowRecord* record = lookup(dialog))
    {
        // The result is read before DestroyWindow frees the record.
        result = record->dialogResult;
        DestroyWindow(dialog);
    }
    else
    {
        result = -1;
    }
    // The owner may have been destroyed while the dialog ran.
    if (ownerWasEnabled && IsWindow(ownerRoot))
        EnableWindow(ownerRoot, TRUE);
    return result;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam)
{
    return createDialogFromTemplate(instance, templateName, parent, proc, initParam, false);
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    WindowRecord* record = lookup(dialog);
    if (record == nullptr || !record->isDialog)
        return FALSE;
    // Does not destroy the dialog, so its own procedure can call this; DialogBoxParamA does that
    // once its loop sees the flag. Both fields are stored before ShowWindow, whose message may
    // free the record.
    record->dialogEnded = true;
    record->dialogResult = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL GetOpenFileNameA(OPENFILENAMEA*)
{
    // Same answer as a user cancelling the file dialog.
    return FALSE;
}

BOOL GetSaveFileNameA(OPENFILENAMEA*)
{
    return FALSE;
}

DWORD GetTickCount()
{
    using namespace std::chrono;
    // Time counts from the first call, which returns about 1000; later values are that many
    // milliseconds on.
    static const steady_clock::time_point start = steady_clock::now();
    return DWORD(duration_cast<milliseconds>(steady_clock::now() - start).count() + 1000);
}

// ---- Platform and headless controls --------------------------------------------------------

namespace platform
{

bool selectBackend(BackendKind kind)
{
    // Existing windows hold native state from the current backend, so it cannot be replaced under
    // them.
    if (liveWindowCount() != 0)
        return false;
    if (gBackend && gBackendKind == kind)
        return true;
    std::unique_ptr<Backend> next =
        kind == BackendKind::X11 ? makeX11Backend() : makeHeadlessBackend();
    // If the new backend cannot be made, the current one stays in place.
    if (!next)
        return false;
    gBackend = std::move(next);
    gBackendKind = kind;
    gBackendChosen = true;
    gFocus = nullptr;
    gCapture = nullptr;
    return true;
}

BackendKind currentBackend()
{
    // Makes sure a backend has been chosen, so the kind returned is the one really in use.
    backend();
    return gBackendKind;
}

void processMessages(int timeoutMs)
{
    // The timeout applies to this first wait alone; later rounds just collect what is there. The
    // limit of 64 rounds ends the call even if handlers keep posting.
    backend().waitEvents(timeoutMs);
    // Handlers may post follow-ups (WM_CHAR after WM_KEYDOWN): run until quiet.
    for (int round = 0; round < 64 && runPending(); ++round)
        backend().waitEvents(0);
}

// Built from the window's surfaces, children included, without running pending paints. Call
// processMessages first to see recent changes.
Image screenshot(HWND window)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return Image{};
    return compose(*record);
}

} // namespace platform

namespace headless
{

namespace
{
// Takes a screen point and, when a root is found, rewrites x and y relative to it.
WindowRecord* rootAtScreen(int& x, int& y)
{
    // Topmost visible root containing the point (later roots lie above earlier ones).
    WindowRecord* found = nullptr;
    int bestOrder = -1;
    for (int i = 0; i < kMaxWindows; ++i)
    {
        WindowRecord* r = gSlots[i].record.get();
        if (r == nullptr || !r->isRoot() || !r->visible)
            continue;
        POINT o = backend().rootOrigin(*r);
        if (x >= o.x && x < o.x + r->width && y >= o.y && y < o.y + r->height)
        {
            // A higher generation outweighs any slot index: generation 2 in slot 3 gives 8195,
            // above 8191 for generation 1 in slot 4095.
            int order = int(gSlots[i].generation.load()) * kMaxWindows + i;
            // Lifts dialogs above ordinary windows, whatever slot they landed in.
            if (r->isDialog)
                order += 1 << 30;
            if (order > bestOrder)
            {
                bestOrder = order;
                found = r;
            }
        }
    }
    // The capture overrides the search, even if the point is outside every root.
    if (lookup(gCapture) != nullptr)
        found = rootOf(lookup(gCapture));
    if (found != nullptr)
    {
        POINT o = backend().rootOrigin(*found);
        x -= o.x;
        y -= o.y;
    }
    return found;
}

void mouse(int x, int y, UINT message, WPARAM keys)
{
    // A point over no root is dropped. Otherwise the event is merely queued, and handlers run once
    // messages are processed.
    if (WindowRecord* root = rootAtScreen(x, y))
        inputMouse(*root, x, y, message, keys);
}
} // namespace

void mouseMove(int x, int y, WPARAM keys)
{
    mouse(x, y, WM_MOUSEMOVE, keys);
}

void mouseDown(int x, int y, bool right, WPARAM keys)
{
    // The pressed button is added to the key state; mouseUp leaves it out, since it is no longer
    // held.
    mouse(x, y, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, keys | (right ? MK_RBUTTON : MK_LBUTTON));
}

void mouseUp(int x, int y, bool right, WPARAM keys)
{
    mouse(x, y, right ? WM_RBUTTONUP : WM_LBUTTONUP, keys);
}

void keyDown(int virtualKey, char character)
{
    inputKey(true, virtualKey, character);
}

void keyUp(int virtualKey)
{
    inputKey(false, virtualKey, 0);
}

// Queues a press and a release per character; null text does nothing. No Shift key events are
// produced, as the character travels with the press.
void typeText(const char* text)
{
    for (const char* p = text; p && *p; ++p)
    {
        char c = *p;
        int vk = c;
        // Letter key codes equal the uppercase letters: 'a' is sent as key 0x41 with the character
        // 'a'.
        if (c >= 'a' && c <= 'z')
            vk = c - 'a' + 'A';
        else if (c == '.')
            vk = 0xBE;
        else if (c == '-')
            vk = 0xBD;
        else if (c == ',')
            vk = 0xBC;
        keyDown(vk, c);
        keyUp(vk);
    }
}

// An empty function removes the hook.
void setModalHook(std::function<void(HWND)> hook)
{
    gModalHook = std::move(hook);
}

// Accepts any window in the tree, since the cursor is recorded on its root.
HCURSOR shownCursor(HWND root)
{
    WindowRecord* record = rootOf(lookup(root));
    return record ? record->shownCursor : nullptr;
}

} // namespace headless

} // namespace vorn::win32
