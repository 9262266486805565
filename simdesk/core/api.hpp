// The Windows functions the desktop models, each once, with Windows'
// arguments, results and last error: both faces (pywin32/ and dll/) call
// these and only convert. A function fails as its Windows namesake does: it
// returns what that returns on failure and leaves the code GetLastError would
// give in the thread's last error (errors.hpp); where Windows documents no
// error for a failure, none is set. Handles are the desktop's (Hwnd,
// GdiHandle); text is UTF-16 (LPCWSTR: NUL-terminated, or an atom below
// 0x10000 where Windows takes one). Defined by subsystem: api_windows.cpp
// (windows, their tree, places, states and text; activation and focus),
// api_input.cpp (input, the keyboard layout, metrics and DPI, the process),
// api_class.cpp (classes, CreateWindowEx, DefWindowProc), api_dialog.cpp
// (the dialog manager, MessageBox), api_message.cpp
// (sending, posting, the message loop), api_menu.cpp (menus, accelerator
// tables), api_gdi.cpp (device
// contexts, bitmaps, capture), api_clipboard.cpp (the clipboard, global memory),
// api_controls.cpp (scroll bars, the standard controls' functions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "desktop.hpp"

namespace simdesk::api {

using HWND = Hwnd;
using HDC = GdiHandle;
using HGDIOBJ = GdiHandle;
using BOOL = int;
using UINT = unsigned;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using COLORREF = DWORD;
using LPCWSTR = const char16_t*;
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = std::uint16_t;
using HMENU = Hmenu;
using HACCEL = long long;
using ACCEL = Accel;
using WNDPROC = LRESULT (*)(void* hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

// As the 64-bit headers lay it out (32 bytes).
struct FLASHWINFO {
    UINT cbSize = sizeof(FLASHWINFO);
    HWND hwnd = 0;
    DWORD dwFlags = 0;
    UINT uCount = 0;
    DWORD dwTimeout = 0;
};
static_assert(sizeof(FLASHWINFO) == 32 && offsetof(FLASHWINFO, dwFlags) == 16);

// As the 64-bit headers lay it out: 48 bytes, the last 4 padding.
struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};
static_assert(sizeof(MSG) == 48 && offsetof(MSG, time) == 32 && offsetof(MSG, pt) == 36);

// As the 64-bit headers lay it out (72 bytes).
struct WNDCLASSW {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    std::uintptr_t hInstance = 0;
    std::uintptr_t hIcon = 0;
    std::uintptr_t hCursor = 0;
    GdiHandle hbrBackground = 0;  // a brush, or COLOR_x + 1
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
};
static_assert(sizeof(WNDCLASSW) == 72 && offsetof(WNDCLASSW, lpszClassName) == 64);

static_assert(sizeof(Accel) == 6 && offsetof(Accel, cmd) == 4);

// As the headers lay it out (28 bytes); a cbSize of 24 (no nTrackPos) is
// taken too.
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
static_assert(sizeof(SCROLLINFO) == 28);

// A pointer the caller passed cannot be written: Windows' calls probe what
// they are given and fail with ERROR_NOACCESS, FALSE.
BOOL no_access();

// WNDENUMPROC with its LPARAM bound: TRUE to go on.
using EnumProc = std::function<BOOL(HWND)>;

// The process's id, as windows record their creator: the face that loads
// the desktop gives it; the calling thread's is the host's (lock.hpp).
void set_identity(long long process_id);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// The program's own module (no name) only.
std::uintptr_t GetModuleHandleW(LPCWSTR name);

// --- classes and creation (api_class.cpp) ---------------------------------------

ATOM RegisterClassW(const WNDCLASSW* wc);
// RegisterClassW with the procedure a face made of lpfnWndProc.
ATOM register_class(const WNDCLASSW& wc, Procedure procedure);
BOOL UnregisterClassW(LPCWSTR class_name, std::uintptr_t instance);
HWND CreateWindowExW(DWORD exstyle, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, std::uintptr_t menu, std::uintptr_t instance, void* param);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
HGDIOBJ GetStockObject(int index);

// --- dialogs (api_dialog.cpp) ----------------------------------------------------

// A dialog template as DLGTEMPLATE and its DLGITEMTEMPLATEs give it, in
// dialog units; a class or an item class by name or by ordinal (0x80
// "Button" ... 0x85 "ComboBox").
struct DialogItem {
    Text class_name;
    unsigned atom = 0;
    Text text;
    int id = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    long long style = 0;
    long long exstyle = 0;
};
struct DialogTemplate {
    Text caption;
    Text class_name;  // none: "#32770"
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    long long style = 0;
    long long exstyle = 0;
    int point_size = 0;  // DS_SETFONT's
    Text font;
    std::vector<DialogItem> items;
};
// A dialog procedure of the system's own, called with the desktop held.
using DialogHandler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// DefDlgProc as the procedure of class "#32770".
long long dialog_proc(Desktop& desktop, Hwnd hwnd, const Message& message);
// CreateDialogIndirectParam and DialogBoxIndirectParam with a template the
// face read, and the procedure the face made (a program's, or the system's).
HWND create_dialog(const DialogTemplate& t, HWND owner, std::shared_ptr<ProgramProc> program, DialogHandler native,
                   LPARAM init);
std::intptr_t dialog_box(const DialogTemplate& t, HWND owner, std::shared_ptr<ProgramProc> program,
                         DialogHandler native, LPARAM init);
// ... with a DLGTEMPLATE in memory (DLGTEMPLATEEX is not modelled:
// ERROR_INVALID_PARAMETER); the DLGPROC a C function.
HWND CreateDialogIndirectParamW(std::uintptr_t instance, const void* memory, HWND owner, WNDPROC proc, LPARAM init);
std::intptr_t DialogBoxIndirectParamW(std::uintptr_t instance, const void* memory, HWND owner, WNDPROC proc,
                                      LPARAM init);
BOOL EndDialog(HWND hwnd, std::intptr_t result);
// SetFocus on a control of a dialog that is not shown yet: the dialog gives
// it the focus as it is shown and activated. False for any other window.
bool focus_for_hidden_dialog(HWND control);
LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL IsDialogMessageW(HWND dialog, const MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
UINT GetDlgItemTextW(HWND dialog, int id, char16_t* buffer, int size);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wparam, LPARAM lparam);
LONG GetDialogBaseUnits();
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The system's message box, modal to `owner`: its answer (IDOK, IDYES, ...),
// 0 on a failure (a wait of the script's thread that reached the wait
// limit: ERROR_TIMEOUT).
int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, std::uint16_t language);
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// --- windows (api_windows.cpp) -------------------------------------------------

BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT command);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id);
HWND FindWindowExW(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR title);
BOOL EnumWindows(const EnumProc& proc);
BOOL EnumChildWindows(HWND parent, const EnumProc& proc);
BOOL EnumThreadWindows(DWORD thread_id, const EnumProc& proc);
// Text in UTF-16 units; GetWindowTextW and GetClassNameW copy at most
// `size` - 1 of them and a NUL, and return the units copied.
int GetWindowTextW(HWND hwnd, char16_t* buffer, int size);
int GetWindowTextLengthW(HWND hwnd);
int GetClassNameW(HWND hwnd, char16_t* buffer, int size);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL IsHungAppWindow(HWND hwnd);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
// MAKELONG of the offsets added to each point; 0 with the error set on failure.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exstyle);
BOOL ShowWindowAsync(HWND hwnd, int command);
BOOL FlashWindow(HWND hwnd, BOOL invert);
BOOL FlashWindowEx(const FLASHWINFO* info);
// Window properties: `name` is a string or an integer atom (below 0x10000).
BOOL SetPropW(HWND hwnd, LPCWSTR name, std::uintptr_t data);
std::uintptr_t GetPropW(HWND hwnd, LPCWSTR name);
std::uintptr_t RemovePropW(HWND hwnd, LPCWSTR name);
// PROPENUMPROCEXW with its ULONG_PTR bound: (window, name or atom, data) -> TRUE to go on.
using PropEnumProc = std::function<BOOL(HWND, LPCWSTR, std::uintptr_t)>;
// The callback's last answer; -1 for no properties.
int EnumPropsExW(HWND hwnd, const PropEnumProc& proc);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, std::uint8_t alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, std::uint8_t* alpha, DWORD* flags);
HWND WindowFromPoint(POINT point);
BOOL ShowWindow(HWND hwnd, int command);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL UpdateWindow(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL DestroyWindow(HWND hwnd);

// --- messages (api_message.cpp) --------------------------------------------------

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout,
                            LRESULT* result);
BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removal);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
void PostQuitMessage(int code);
BOOL PostThreadMessageW(DWORD thread, UINT msg, WPARAM wparam, LPARAM lparam);
// TIMERPROC: DispatchMessage calls it for the WM_TIMER of its timer.
using TIMERPROC = void (*)(void* hwnd, UINT msg, std::uintptr_t id, DWORD time);
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse, TIMERPROC proc);
std::uintptr_t SetCoalescableTimer(HWND hwnd, std::uintptr_t id, UINT elapse, TIMERPROC proc, ULONG tolerance);
BOOL KillTimer(HWND hwnd, std::uintptr_t id);

// --- menus and accelerators (api_menu.cpp) ---------------------------------------

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuW(HMENU menu, UINT flags, std::uintptr_t id, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, std::uintptr_t id, LPCWSTR text);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, std::uintptr_t id, LPCWSTR text);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT which, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT which, UINT flags);
UINT CheckMenuItem(HMENU menu, UINT which, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
int GetMenuStringW(HMENU menu, UINT which, char16_t* buffer, int size, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT which, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT which, UINT by_position);
UINT GetMenuDefaultItem(HMENU menu, UINT by_position, UINT flags);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect);
HACCEL CreateAcceleratorTableW(const ACCEL* accels, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTableW(HACCEL table, ACCEL* accels, int count);
int TranslateAcceleratorW(HWND hwnd, HACCEL table, const MSG* msg);

// --- scroll bars and the standard controls' functions (api_controls.cpp) -------

// A window's standard bars (SB_HORZ, SB_VERT) or a scroll bar control's
// (SB_CTL). SetScrollInfo answers the position afterwards, 0 on failure.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
// `info` is a COMBOBOXINFO (64 bytes) in the caller's memory.
BOOL GetComboBoxInfo(HWND hwnd, void* info);
// A control message whose parameters point to binary data the controls'
// table names (pointer_params: a DWORD, a RECT, an array of ints, ...): that
// memory of the caller's is lent to the window for the length of the call.
// Text pointers pass as they are (UTF-16 already).
LRESULT send_lending(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// --- activation and focus (api_windows.cpp) ------------------------------------

HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetFocus();
HWND SetFocus(HWND hwnd);

// --- input, metrics, DPI (api_input.cpp) ---------------------------------------

BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data);
void keybd_event(std::uint8_t vk, std::uint8_t scan, DWORD flags);
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
UINT MapVirtualKeyW(UINT code, UINT type);
SHORT VkKeyScanW(char16_t ch);
UINT GetDoubleClickTime();
int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
// INPUT records of 64-bit Windows' layout (40 bytes each).
UINT SendInput(UINT count, const void* inputs, int size);
BOOL SetProcessDPIAware();
UINT GetDpiForWindow(HWND hwnd);
BOOL SetProcessDpiAwarenessContext(std::intptr_t context);
HRESULT SetProcessDpiAwareness(int awareness);
HRESULT GetProcessDpiAwareness(void* process, int* awareness);

// --- the clipboard and global memory (api_clipboard.cpp) -----------------------

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
Handle SetClipboardData(UINT format, Handle data);
Handle GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
Handle GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(Handle handle);
BOOL GlobalUnlock(Handle handle);
Handle GlobalFree(Handle handle);
std::size_t GlobalSize(Handle handle);

// --- GDI and capture (api_gdi.cpp) ---------------------------------------------

HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HGDIOBJ CreateCompatibleBitmap(HDC hdc, int width, int height);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC source, int x1, int y1, DWORD rop);
int GetDeviceCaps(HDC hdc, int index);
// CLR_INVALID (0xFFFFFFFF) outside what the DC draws on.
COLORREF GetPixel(HDC hdc, int x, int y);
// The device-dependent bits, rows padded to 16 bits; the bytes copied.
LONG GetBitmapBits(HGDIOBJ bitmap, LONG bytes, void* bits);
// 24- or 32-bit BI_RGB rows; `info` is a BITMAPINFOHEADER.
int GetDIBits(HDC hdc, HGDIOBJ bitmap, UINT start, UINT lines, void* bits, void* info, UINT usage);
HGDIOBJ CreateSolidBrush(COLORREF colour);
BOOL PrintWindow(HWND hwnd, HDC hdc, UINT flags);

}  // namespace simdesk::api
