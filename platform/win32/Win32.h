// Win32-shaped window and GDI interface of our own: windows, messages, focus, capture, painting,
// dialogs, built-in controls and a small GDI, backed by a headless or an X11 implementation.
//
// Threads: every function runs on the GUI thread (the thread that created the first window),
// except InvalidateRect, PostMessageA and GetTickCount, which may be called from any thread.
// Handles are slot numbers with a generation counter: a stale handle is simply invalid.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::win32
{

// ---- Basic types -----------------------------------------------------------------------------
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using BOOL = int;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using INT_PTR = intptr_t;
using COLORREF = DWORD;
using HANDLE = void*;
using HGDIOBJ = void*;

struct HWND__;
struct HINSTANCE__;
struct HMENU__;
struct HDC__;
struct HBITMAP__;
struct HFONT__;
struct HBRUSH__;
struct HPEN__;
struct HRGN__;
struct HCURSOR__;
struct HICON__;
struct HHOOK__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HMENU = HMENU__*;
using HDC = HDC__*;
using HBITMAP = HBITMAP__*;
using HFONT = HFONT__*;
using HBRUSH = HBRUSH__*;
using HPEN = HPEN__*;
using HRGN = HRGN__*;
using HCURSOR = HCURSOR__*;
using HICON = HICON__*;
using HHOOK = HHOOK__*;

static constexpr BOOL TRUE = 1;
static constexpr BOOL FALSE = 0;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using HOOKPROC = LRESULT (*)(int code, WPARAM, LPARAM);

struct POINT
{
    LONG x;
    LONG y;
};

struct SIZE
{
    LONG cx;
    LONG cy;
};

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Same layout and order as Win32's CREATESTRUCTA.
struct CREATESTRUCTA
{
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct WNDCLASSEXA
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

struct LOGFONTA
{
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[32];
};

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

using LPOFNHOOKPROC = uintptr_t (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA
{
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};

// ---- Word helpers ----------------------------------------------------------------------------
constexpr WORD LOWORD(uintptr_t v)
{
    return WORD(v & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t v)
{
    return WORD((v >> 16) & 0xFFFF);
}
constexpr int GET_X_LPARAM(LPARAM v)
{
    return int(int16_t(LOWORD(uintptr_t(v))));
}
constexpr int GET_Y_LPARAM(LPARAM v)
{
    return int(int16_t(HIWORD(uintptr_t(v))));
}
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return LPARAM(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high)
{
    return WPARAM(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16));
}
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(BYTE(r)) | (COLORREF(BYTE(g)) << 8) | (COLORREF(BYTE(b)) << 16);
}
constexpr BYTE GetRValue(COLORREF c)
{
    return BYTE(c);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return BYTE(c >> 8);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return BYTE(c >> 16);
}
inline LPCSTR MAKEINTRESOURCEA(int id)
{
    return reinterpret_cast<LPCSTR>(uintptr_t(WORD(id)));
}
inline bool IS_INTRESOURCE(LPCSTR p)
{
    return (reinterpret_cast<uintptr_t>(p) >> 16) == 0;
}

// ---- Messages --------------------------------------------------------------------------------
static constexpr UINT WM_NULL = 0x0000;
static constexpr UINT WM_CREATE = 0x0001;
static constexpr UINT WM_DESTROY = 0x0002;
static constexpr UINT WM_MOVE = 0x0003;
static constexpr UINT WM_SIZE = 0x0005;
static constexpr UINT WM_ACTIVATE = 0x0006;
static constexpr UINT WM_SETFOCUS = 0x0007;
static constexpr UINT WM_KILLFOCUS = 0x0008;
static constexpr UINT WM_ENABLE = 0x000A;
static constexpr UINT WM_SETTEXT = 0x000C;
static constexpr UINT WM_GETTEXT = 0x000D;
static constexpr UINT WM_GETTEXTLENGTH = 0x000E;
static constexpr UINT WM_PAINT = 0x000F;
static constexpr UINT WM_CLOSE = 0x0010;
static constexpr UINT WM_QUIT = 0x0012;
static constexpr UINT WM_ERASEBKGND = 0x0014;
static constexpr UINT WM_SHOWWINDOW = 0x0018;
static constexpr UINT WM_SETCURSOR = 0x0020;
static constexpr UINT WM_GETMINMAXINFO = 0x0024;
static constexpr UINT WM_SETFONT = 0x0030;
static constexpr UINT WM_GETFONT = 0x0031;
static constexpr UINT WM_NOTIFY = 0x004E;
static constexpr UINT WM_NCCREATE = 0x0081;
static constexpr UINT WM_NCDESTROY = 0x0082;
static constexpr UINT WM_GETDLGCODE = 0x0087;
static constexpr UINT WM_KEYDOWN = 0x0100;
static constexpr UINT WM_KEYUP = 0x0101;
static constexpr UINT WM_CHAR = 0x0102;
static constexpr UINT WM_INITDIALOG = 0x0110;
static constexpr UINT WM_COMMAND = 0x0111;
static constexpr UINT WM_SYSCOMMAND = 0x0112;
static constexpr UINT WM_TIMER = 0x0113;
static constexpr UINT WM_HSCROLL = 0x0114;
static constexpr UINT WM_VSCROLL = 0x0115;
static constexpr UINT WM_CTLCOLOREDIT = 0x0133;
static constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
static constexpr UINT WM_MOUSEMOVE = 0x0200;
static constexpr UINT WM_LBUTTONDOWN = 0x0201;
static constexpr UINT WM_LBUTTONUP = 0x0202;
static constexpr UINT WM_RBUTTONDOWN = 0x0204;
static constexpr UINT WM_RBUTTONUP = 0x0205;
static constexpr UINT WM_MOUSEWHEEL = 0x020A;
static constexpr UINT WM_CAPTURECHANGED = 0x0215;
static constexpr UINT WM_DEVICECHANGE = 0x0219;
static constexpr UINT WM_USER = 0x0400;
static constexpr UINT WM_APP = 0x8000;

// Mouse key flags in wParam.
static constexpr WPARAM MK_LBUTTON = 0x0001;
static constexpr WPARAM MK_RBUTTON = 0x0002;
static constexpr WPARAM MK_SHIFT = 0x0004;
static constexpr WPARAM MK_CONTROL = 0x0008;

// Virtual keys.
static constexpr int VK_BACK = 0x08;
static constexpr int VK_TAB = 0x09;
static constexpr int VK_RETURN = 0x0D;
static constexpr int VK_SHIFT = 0x10;
static constexpr int VK_CONTROL = 0x11;
static constexpr int VK_ESCAPE = 0x1B;
static constexpr int VK_SPACE = 0x20;
static constexpr int VK_PRIOR = 0x21;
static constexpr int VK_NEXT = 0x22;
static constexpr int VK_END = 0x23;
static constexpr int VK_HOME = 0x24;
static constexpr int VK_LEFT = 0x25;
static constexpr int VK_UP = 0x26;
static constexpr int VK_RIGHT = 0x27;
static constexpr int VK_DOWN = 0x28;
static constexpr int VK_DELETE = 0x2E;

// Key message lParam flags (in the high word).
static constexpr LPARAM KF_MENUMODE = LPARAM(1) << 28;
static constexpr LPARAM KF_UP = LPARAM(1) << 31;

// ---- Styles ----------------------------------------------------------------------------------
static constexpr DWORD WS_OVERLAPPED = 0x00000000;
static constexpr DWORD WS_POPUP = 0x80000000;
static constexpr DWORD WS_CHILD = 0x40000000;
static constexpr DWORD WS_VISIBLE = 0x10000000;
static constexpr DWORD WS_DISABLED = 0x08000000;
static constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
static constexpr DWORD WS_CAPTION = 0x00C00000;
static constexpr DWORD WS_BORDER = 0x00800000;
static constexpr DWORD WS_SYSMENU = 0x00080000;
static constexpr DWORD WS_THICKFRAME = 0x00040000;
static constexpr DWORD WS_GROUP = 0x00020000;
static constexpr DWORD WS_TABSTOP = 0x00010000;
static constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
static constexpr DWORD DS_MODALFRAME = 0x00000080;
static constexpr DWORD DS_SETFONT = 0x00000040;
static constexpr DWORD ES_LEFT = 0x0000;
static constexpr DWORD ES_CENTER = 0x0001;
static constexpr DWORD ES_RIGHT = 0x0002;
static constexpr DWORD ES_AUTOHSCROLL = 0x0080;
static constexpr DWORD BS_PUSHBUTTON = 0x0000;
static constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
static constexpr DWORD BS_CHECKBOX = 0x0002;
static constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
static constexpr DWORD BS_RADIOBUTTON = 0x0004;
static constexpr DWORD BS_GROUPBOX = 0x0007; // a labelled frame; takes no input
static constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
static constexpr DWORD BS_TYPEMASK = 0x000F;
static constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
static constexpr int CW_USEDEFAULT = int(0x80000000);

// ---- Control messages and notifications ------------------------------------------------------
static constexpr UINT EM_GETSEL = 0x00B0;
static constexpr UINT EM_SETSEL = 0x00B1;
static constexpr UINT BM_GETCHECK = 0x00F0;
static constexpr UINT BM_SETCHECK = 0x00F1;
static constexpr UINT CB_ADDSTRING = 0x0143;
static constexpr UINT CB_GETCOUNT = 0x0146;
static constexpr UINT CB_GETCURSEL = 0x0147;
static constexpr UINT CB_GETLBTEXT = 0x0148;
static constexpr UINT CB_RESETCONTENT = 0x014B;
static constexpr UINT CB_SETCURSEL = 0x014E;
static constexpr LRESULT CB_ERR = -1;
static constexpr WORD BN_CLICKED = 0;
static constexpr WORD CBN_SELCHANGE = 1;
static constexpr WORD EN_CHANGE = 0x0300;
static constexpr WPARAM BST_UNCHECKED = 0;
static constexpr WPARAM BST_CHECKED = 1;
static constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
static constexpr LRESULT DLGC_WANTCHARS = 0x0080;

// Dialog results.
static constexpr int IDOK = 1;
static constexpr int IDCANCEL = 2;
static constexpr int IDCLOSE = 8;

// ---- Window functions ------------------------------------------------------------------------
static constexpr int GWLP_WNDPROC = -4;
static constexpr int GWLP_HINSTANCE = -6;
static constexpr int GWLP_ID = -12;
static constexpr int GWL_STYLE = -16;
static constexpr int GWL_EXSTYLE = -20;
static constexpr int GWLP_USERDATA = -21;
static constexpr int GCLP_HCURSOR = -12;

static constexpr int SW_HIDE = 0;
static constexpr int SW_SHOWNORMAL = 1;
static constexpr int SW_SHOW = 5;

static constexpr UINT SWP_NOSIZE = 0x0001;
static constexpr UINT SWP_NOMOVE = 0x0002;
static constexpr UINT SWP_NOZORDER = 0x0004;
static constexpr UINT SWP_NOACTIVATE = 0x0010;
static constexpr UINT SWP_SHOWWINDOW = 0x0040;
static constexpr UINT SWP_HIDEWINDOW = 0x0080;

static constexpr int SM_CXSCREEN = 0;
static constexpr int SM_CYSCREEN = 1;
static constexpr int SM_CXFULLSCREEN = 16;
static constexpr int SM_CYFULLSCREEN = 17;

static constexpr UINT PM_NOREMOVE = 0;
static constexpr UINT PM_REMOVE = 1;

using ATOM = WORD;

// Class registration is per process and name; a second registration of a name fails (0).
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// A child (WS_CHILD) needs a parent: one of our windows, or a foreign native window id (an X11
// window id handed over by a host). Sends WM_NCCREATE, then WM_CREATE; either answering -1
// (or FALSE for WM_NCCREATE) destroys the window and gives NULL. Sizes are clamped to
// 0..16384; CW_USEDEFAULT gives 0 for positions and 100 for sizes.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
// WM_KILLFOCUS (when the window or a descendant has the focus) and WM_CAPTURECHANGED come first,
// then WM_DESTROY (parent before children) and WM_NCDESTROY (children before parent).
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsChild(HWND parent, HWND window);
// Our parent window, or the foreign native parent handle for a window embedded in a host.
HWND GetParent(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Screen coordinates (headless: the screen is the headless desktop; embedded roots sit at
// their position within the foreign parent).
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND window);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
uintptr_t GetClassLongPtrA(HWND window, int index);
uintptr_t SetClassLongPtrA(HWND window, int index, LONG_PTR value);
LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Default handling: WM_PAINT validates, WM_CLOSE destroys, WM_NCCREATE answers TRUE; built-in
// classes have their own default procedures.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dialog, int id);
static constexpr UINT GW_HWNDNEXT = 2;
static constexpr UINT GW_CHILD = 5;
// Children in creation order (a dialog's controls in template order): GW_CHILD gives the first
// child, GW_HWNDNEXT the next sibling; NULL at the end.
HWND GetWindow(HWND window, UINT command);
int GetDlgCtrlID(HWND window);
int GetSystemMetrics(int index);

// ---- Messages --------------------------------------------------------------------------------
// Calls the window procedure at once; 0 for an invalid window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for the GUI thread (any thread may call this).
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PeekMessageA(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
// Blocks until a message arrives; FALSE for WM_QUIT.
BOOL GetMessageA(MSG* msg, HWND window, UINT first, UINT last);
// Posts WM_CHAR for a WM_KEYDOWN that produces a character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exitCode);

// ---- Focus, capture, painting, cursors -------------------------------------------------------
// WM_KILLFOCUS (wParam = new focus) to the old window, then WM_SETFOCUS (wParam = old focus) to
// the new one. Returns the previous focus window.
HWND SetFocus(HWND window);
HWND GetFocus();
// WM_CAPTURECHANGED (lParam = new capture) to the window losing the capture.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// Marks the window for repainting (the whole client area; the rectangle is accepted but the
// whole window is repainted). Safe from any thread; NULL and stale handles are ignored.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Sends WM_PAINT at once when the window is marked for repainting.
BOOL UpdateWindow(HWND window);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

inline LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);
inline LPCSTR IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline LPCSTR IDC_HAND = MAKEINTRESOURCEA(32649);
// System cursors only (instance NULL); the same handle for every call.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);

// ---- Keyboard hook ---------------------------------------------------------------------------
static constexpr int WH_KEYBOARD = 2;
static constexpr int HC_ACTION = 0;
// Keyboard hooks see each key event before it becomes WM_KEYDOWN/WM_KEYUP (wParam virtual key,
// lParam key data); a nonzero answer swallows the event.
HHOOK SetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
DWORD GetCurrentThreadId();

// ---- Dialogs ---------------------------------------------------------------------------------
// Dialog templates are C++ tables registered by id. Positions and sizes are dialog units.
struct DialogItemTemplate
{
    int id;
    LPCSTR className; // "Button", "Edit", "ComboBox", "Static", or a registered class
    LPCSTR text;
    DWORD style; // WS_CHILD and WS_VISIBLE are added
    short x, y, cx, cy;
};

struct DialogTemplate
{
    LPCSTR caption; // NULL for a child dialog without caption
    DWORD style;
    short cx, cy;
    LPCSTR fontName;
    int pointSize;
    const DialogItemTemplate* items;
    int itemCount;
};

// The table must outlive every dialog made from it. A later registration replaces an earlier
// one with the same id.
void RegisterDialogTemplate(HINSTANCE instance, int id, const DialogTemplate* dialogTemplate);
// Modal: disables the owner, sends WM_INITDIALOG (lParam = initParam) and runs a message loop
// until EndDialog; returns its result, or -1 when the template is missing or creation fails.
// Escape and Return become WM_COMMAND IDCANCEL / IDOK for the dialog.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM initParam);
// Modeless dialog from a template (property pages).
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// No file dialogs on this platform: both answer FALSE (cancelled).
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);

// ---- Shell and time --------------------------------------------------------------------------
// Opens a web address or a file with xdg-open through posix_spawnp (no shell; detached with
// setsid -f when available). Verb NULL or
// "open". Returns a value above 32 on success, 2 for a refused file (empty, or one that starts
// with '-'), 31 when xdg-open cannot be started.
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int show);
// Milliseconds since an arbitrary start; wraps like the Win32 tick count.
DWORD GetTickCount();

// ---- GDI -------------------------------------------------------------------------------------
static constexpr DWORD BI_RGB = 0;
static constexpr UINT DIB_RGB_COLORS = 0;
static constexpr DWORD SRCCOPY = 0x00CC0020;
static constexpr int TRANSPARENT = 1;
static constexpr int OPAQUE = 2;
static constexpr int FW_NORMAL = 400;
static constexpr int FW_BOLD = 700;
static constexpr BYTE FF_SWISS = 0x20;
static constexpr int DEFAULT_GUI_FONT = 17;
static constexpr int NULLREGION = 1;
static constexpr int SIMPLEREGION = 2;
static constexpr int ERROR_REGION = 0;

static constexpr UINT DT_TOP = 0x0000;
static constexpr UINT DT_LEFT = 0x0000;
static constexpr UINT DT_CENTER = 0x0001;
static constexpr UINT DT_RIGHT = 0x0002;
static constexpr UINT DT_VCENTER = 0x0004;
static constexpr UINT DT_BOTTOM = 0x0008;
static constexpr UINT DT_SINGLELINE = 0x0020;
static constexpr UINT DT_NOCLIP = 0x0100;
static constexpr UINT DT_CALCRECT = 0x0400;

// One pixel format: 32 bits, 0xAARRGGBB values (bytes blue, green, red, alpha). Widths and
// heights must be 1..16384; a negative height is a top-down bitmap.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A memory device context with a 1 x 1 bitmap selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Bitmaps, fonts and brushes; returns the previous object of that kind. A region is copied into
// the clip (returns SIMPLEREGION or NULLREGION). NULL selects nothing and returns NULL.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails for a bitmap that is still selected into a device context.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// NULL removes the clip region. The region is copied.
int SelectClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, RECT* rect);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
// Copies pixels as they are (alpha included), clipped to both surfaces and the clip.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
HBRUSH CreateSolidBrush(COLORREF colour);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// GDI's height rule: a negative height is the em height in pixels, a positive one the cell
// height (ascent + descent); 0 asks for the default. Weight 600 and above is bold. The face is
// an installed memory font's family name, else Liberation Sans (DejaVu Sans as fallback).
HFONT CreateFontIndirectA(const LOGFONTA* font);
// Single-line text; returns the text height. DT_CALCRECT measures only: right = left + width,
// bottom = top + height. Without DT_NOCLIP drawing is also clipped to the rectangle.
int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
// Installs the TrueType/OpenType faces in the data for this process; *count receives the
// number of faces. The data is copied. NULL when FreeType cannot read it.
HANDLE AddFontMemResourceEx(void* data, DWORD size, void* reserved, DWORD* count);
BOOL RemoveFontMemResourceEx(HANDLE fonts);

// ---- String resources and locale -------------------------------------------------------------
// String tables are registered by id like dialog templates; the text is not copied and must
// outlive its use. A later registration replaces an earlier one.
void RegisterStringResource(HINSTANCE instance, UINT id, LPCSTR text);
// Copies the string (cut to size - 1 characters) and returns its length; 0 when it is missing.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

using LCID = DWORD;
// 1042 (Korean) when LC_ALL, LC_MESSAGES or LANG names Korean, else 1033 (US English).
LCID GetUserDefaultLCID();

// ---- Common controls: trackbar and tab control -----------------------------------------------
// Registers "msctls_trackbar32" and "SysTabControl32"; windows of those classes can be made
// only after this call. Safe to call more than once.
void InitCommonControls();

inline constexpr LPCSTR TRACKBAR_CLASSA = "msctls_trackbar32";
inline constexpr LPCSTR WC_TABCONTROLA = "SysTabControl32";

// Trackbar styles, messages and scroll codes. A trackbar tells its parent of every change with
// WM_VSCROLL (TBS_VERT) or WM_HSCROLL: LOWORD(wParam) the code, HIWORD(wParam) the position for
// TB_THUMBTRACK and TB_THUMBPOSITION, lParam the trackbar. A drag sends TB_THUMBTRACK for each
// move and TB_THUMBPOSITION then TB_ENDTRACK on release; a click beside the thumb pages once and
// sends TB_ENDTRACK on release; keys send their code and TB_ENDTRACK when released. Vertical
// trackbars run from the minimum at the top to the maximum at the bottom.
static constexpr DWORD TBS_AUTOTICKS = 0x0001;
static constexpr DWORD TBS_VERT = 0x0002;
static constexpr DWORD TBS_BOTH = 0x0008;
static constexpr DWORD TBS_NOTICKS = 0x0010;
static constexpr UINT TBM_GETPOS = WM_USER;
static constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
static constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
static constexpr UINT TBM_SETPOS = WM_USER + 5;   // wParam redraw, lParam position (clamped)
static constexpr UINT TBM_SETRANGE = WM_USER + 6; // wParam redraw, lParam MAKELPARAM(min, max)
static constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
static constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
static constexpr WORD TB_LINEUP = 0;
static constexpr WORD TB_LINEDOWN = 1;
static constexpr WORD TB_PAGEUP = 2;
static constexpr WORD TB_PAGEDOWN = 3;
static constexpr WORD TB_THUMBPOSITION = 4;
static constexpr WORD TB_THUMBTRACK = 5;
static constexpr WORD TB_TOP = 6;
static constexpr WORD TB_BOTTOM = 7;
static constexpr WORD TB_ENDTRACK = 8;

// Tab control: one row of tabs above a display area. A click on another tab sends WM_NOTIFY
// TCN_SELCHANGING (a nonzero answer keeps the old tab), then TCN_SELCHANGE, to the parent.
static constexpr DWORD TCS_MULTILINE = 0x0200;
static constexpr UINT TCM_GETITEMCOUNT = 0x1304;
static constexpr UINT TCM_INSERTITEMA = 0x1307; // wParam index, lParam TCITEMA*; the new index
static constexpr UINT TCM_GETCURSEL = 0x130B;
static constexpr UINT TCM_SETCURSEL = 0x130C;
// wParam FALSE: window rectangle -> display area; TRUE: display area -> window rectangle.
static constexpr UINT TCM_ADJUSTRECT = 0x1328;
static constexpr UINT TCIF_TEXT = 0x0001;
static constexpr UINT TCN_SELCHANGE = UINT(-551);
static constexpr UINT TCN_SELCHANGING = UINT(-552);

struct TCITEMA
{
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

struct NMHDR
{
    HWND hwndFrom;
    uintptr_t idFrom;
    UINT code;
};

} // namespace vorn::win32
