// Windows, their tree, places, states and text; activation and focus (api.hpp).
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "api.hpp"
#include "errors.hpp"
#include "lock.hpp"
#include "toolkit.hpp"
#include "win32.hpp"

namespace simdesk::api {

namespace {

Desktop& d() { return desktop(); }

long long process = 0;

// The window a call names; null, with ERROR_INVALID_WINDOW_HANDLE, for none.
Window* window(HWND hwnd) {
    Window* w = d().find(hwnd);
    if (w == nullptr) set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

RECT rect_of(const Rect& r) {
    return {static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right), static_cast<LONG>(r.bottom)};
}

// The desktop window covers the primary monitor; it has no frame.
std::optional<Rect> screen_rect(HWND hwnd, bool client) {
    if (hwnd == Desktop::kDesktopWindow) return d().to_process(d().monitors().front());
    const Window* w = window(hwnd);
    if (w == nullptr) return std::nullopt;
    return d().to_process(client ? d().client_rect(*w) : d().window_rect(*w));
}

// A NUL-terminated string, or an atom (MAKEINTATOM) for a class name.
std::optional<Text> class_name_of(LPCWSTR name) {
    if (name == nullptr) return std::nullopt;
    const auto atom = reinterpret_cast<std::uintptr_t>(name);
    if (atom < 0x10000) {
        const WindowClass* cls = d().find_class({}, static_cast<unsigned>(atom));
        return cls == nullptr ? Text(1, u'\0') : cls->name;  // an unknown atom matches no class
    }
    return Text(name);
}

int copy_text(const Text& text, char16_t* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    const std::size_t units = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(text.data(), units, buffer);
    buffer[units] = u'\0';
    return static_cast<int>(units);
}

// A window the desktop does not know belongs to a real toolkit (the overlay's
// own window under X). Its frame is the window the toolkit wraps it in once
// mapped (toolkit.hpp), and the frame's extended style is kept here so that
// what a program sets can be read back. Toolkit window ids are reused, so a
// frame starts afresh when asked for, as a new window is first.
std::map<HWND, LONG>& foreign_exstyles() {
    static std::map<HWND, LONG> exstyles;
    return exstyles;
}

// The window `hwnd` if it belongs to the calling thread, else 0: GetFocus and
// GetActiveWindow answer for the caller's own windows only.
HWND own(HWND hwnd) {
    const Window* w = d().find(hwnd);
    return w != nullptr && w->thread_id == GetCurrentThreadId() ? hwnd : 0;
}

}  // namespace

BOOL no_access() {
    set_last_error(ERROR_NOACCESS);
    return 0;
}

void set_identity(long long process_id) { process = process_id; }

DWORD GetCurrentThreadId() { return host().thread_id == nullptr ? 0 : static_cast<DWORD>(host().thread_id()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(process); }

// --- windows -------------------------------------------------------------------------

BOOL IsWindow(HWND hwnd) { return hwnd == Desktop::kDesktopWindow || d().find(hwnd) != nullptr ? 1 : 0; }

// "If the specified window, its parent window, its parent's parent window,
// and so forth, have the WS_VISIBLE style, the return value is nonzero."
BOOL IsWindowVisible(HWND hwnd) {
    if (hwnd == Desktop::kDesktopWindow) return 1;
    const Window* w = d().find(hwnd);
    while (w != nullptr && w->visible && w->parent != 0) w = d().find(w->parent);
    return w != nullptr && w->visible ? 1 : 0;
}

BOOL IsWindowEnabled(HWND hwnd) {
    const Window* w = d().find(hwnd);
    return w != nullptr && w->enabled ? 1 : 0;
}

BOOL IsIconic(HWND hwnd) {
    const Window* w = d().find(hwnd);
    return w != nullptr && w->show == Show::minimized ? 1 : 0;
}

BOOL IsZoomed(HWND hwnd) {
    const Window* w = d().find(hwnd);
    return w != nullptr && w->show == Show::maximized ? 1 : 0;
}

// No error is set for a window that is not there: FALSE.
BOOL IsHungAppWindow(HWND hwnd) {
    const Window* w = d().find(hwnd);
    return w != nullptr && d().hung(*w) ? 1 : 0;
}

BOOL IsChild(HWND parent, HWND hwnd) { return d().is_child(parent, hwnd) ? 1 : 0; }

// A child's parent, a pop-up's owner, else 0.
HWND GetParent(HWND hwnd) {
    if (const Window* w = d().find(hwnd); w != nullptr) {
        if (w->parent != 0) return w->parent;
        return (w->style & win32::WS_POPUP) ? w->owner : 0;
    }
    const int frame = hwnd == 0 || hwnd != static_cast<int>(hwnd) ? 0 : toolkit_frame(static_cast<int>(hwnd));
    if (frame == 0) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    foreign_exstyles()[frame] = 0;
    return frame;
}

HWND GetWindow(HWND hwnd, UINT command) { return window(hwnd) == nullptr ? 0 : d().relative(hwnd, command); }

HWND GetDesktopWindow() { return Desktop::kDesktopWindow; }

HWND GetDlgItem(HWND dialog, int id) {
    if (window(dialog) == nullptr) return 0;
    const HWND item = d().dialog_item(dialog, id);
    if (item == 0) set_last_error(ERROR_CONTROL_ID_NOT_FOUND);
    return item;
}

int GetDlgCtrlID(HWND hwnd) {
    const Window* w = window(hwnd);
    return w == nullptr ? 0 : static_cast<int>(w->id);
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
    const Window* w = window(hwnd);
    if (w == nullptr) return 0;
    if (process_id != nullptr) *process_id = static_cast<DWORD>(w->process_id);
    return static_cast<DWORD>(w->thread_id);
}

// Class names and titles match without regard to case; no match fails with
// ERROR_FILE_NOT_FOUND, as on Windows.
HWND FindWindowExW(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR title) {
    if (parent == Desktop::kDesktopWindow) parent = 0;
    if (parent != 0 && window(parent) == nullptr) return 0;
    const std::optional<Text> name = title == nullptr ? std::nullopt : std::optional<Text>(title);
    const HWND found = d().find_window(parent, after, class_name_of(class_name), name);
    if (found == 0) set_last_error(ERROR_FILE_NOT_FOUND);
    return found;
}

namespace {

// Calls `proc` for each window of `windows` still there, until it answers
// FALSE; whether it went through all of them. The program's callback runs
// without the desktop lock; the list is a copy, as other threads may change
// the desktop meanwhile.
bool enumerate(const std::vector<Hwnd> windows, const EnumProc& proc) {
    for (Hwnd h : windows) {
        if (d().find(h) == nullptr) continue;  // gone meanwhile
        const DesktopLock::Released unlocked(desktop_lock());
        if (!proc(h)) return false;
    }
    return true;
}

}  // namespace

// Top-level windows from the top of the Z-order, hidden ones too, as they
// were when it began, until the callback answers FALSE: then FALSE, with the
// last error as the callback left it.
BOOL EnumWindows(const EnumProc& proc) { return enumerate(d().z_order(), proc) ? 1 : 0; }

// "If the callback function returns FALSE on any enumerated window, or if
// there are no windows found in the thread specified by dwThreadId, the
// return value is FALSE."
BOOL EnumThreadWindows(DWORD thread_id, const EnumProc& proc) {
    std::vector<Hwnd> windows;
    for (Hwnd h : d().z_order()) {
        if (const Window* w = d().find(h); w != nullptr && w->thread_id == static_cast<long long>(thread_id)) {
            windows.push_back(h);
        }
    }
    return !windows.empty() && enumerate(windows, proc) ? 1 : 0;
}

// Every descendant, each followed by its own; for no parent (or the desktop
// window) the top-level windows. The result is not used, Windows says.
BOOL EnumChildWindows(HWND parent, const EnumProc& proc) {
    const bool top = parent == 0 || parent == Desktop::kDesktopWindow;
    if (!top && window(parent) == nullptr) return 0;
    return enumerate(top ? d().z_order() : d().descendants(parent), proc) ? 1 : 0;
}

// Another application's window: its title, read without a message.
int GetWindowTextW(HWND hwnd, char16_t* buffer, int size) {
    const Window* w = window(hwnd);
    return w == nullptr ? 0 : copy_text(w->text, buffer, size);
}

int GetWindowTextLengthW(HWND hwnd) {
    const Window* w = window(hwnd);
    return w == nullptr ? 0 : static_cast<int>(w->text.size());
}

int GetClassNameW(HWND hwnd, char16_t* buffer, int size) {
    if (hwnd == Desktop::kDesktopWindow) return copy_text(u"#32769", buffer, size);  // the desktop's class
    const Window* w = window(hwnd);
    return w == nullptr ? 0 : copy_text(w->class_name, buffer, size);
}

// "causes a WM_SETTEXT message to be sent to the specified window"; what the
// window answers is the result.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (window(hwnd) == nullptr) return 0;
    if (text == nullptr) return d().send(hwnd, {win32::WM_SETTEXT, 0, 0}) != 0 ? 1 : 0;
    Text units(text);
    units.push_back(u'\0');
    const Lent lent(d().memory(), std::move(units), false);
    return d().send(hwnd, {win32::WM_SETTEXT, 0, static_cast<long long>(lent.address())}) != 0 ? 1 : 0;
}

LONG GetWindowLongW(HWND hwnd, int index) {
    if (const Window* w = d().find(hwnd); w != nullptr) return static_cast<LONG>(d().window_long(*w, index));
    auto foreign = foreign_exstyles().find(hwnd);
    if (foreign != foreign_exstyles().end() && index == win32::GWL_EXSTYLE) return foreign->second;
    set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    if (Window* w = d().find(hwnd); w != nullptr) return static_cast<LONG>(d().set_window_long(*w, index, value));
    auto foreign = foreign_exstyles().find(hwnd);
    if (foreign != foreign_exstyles().end() && index == win32::GWL_EXSTYLE) return std::exchange(foreign->second, value);
    set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    const std::optional<Rect> r = screen_rect(hwnd, false);
    if (!r) return 0;
    if (rect == nullptr) return no_access();
    *rect = rect_of(*r);
    return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    const std::optional<Rect> r = screen_rect(hwnd, true);
    if (!r) return 0;
    if (rect == nullptr) return no_access();
    *rect = rect_of({0, 0, r->width(), r->height()});
    return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    const std::optional<Rect> client = screen_rect(hwnd, true);
    if (!client) return 0;
    if (point == nullptr) return no_access();
    point->x = static_cast<LONG>(point->x + client->left);
    point->y = static_cast<LONG>(point->y + client->top);
    return 1;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    const std::optional<Rect> client = screen_rect(hwnd, true);
    if (!client) return 0;
    if (point == nullptr) return no_access();
    point->x = static_cast<LONG>(point->x - client->left);
    point->y = static_cast<LONG>(point->y - client->top);
    return 1;
}

// No minimized or maximized position is set: both are (-1, -1). A top-level
// window's normal rectangle is in screen coordinates, a child's in its
// parent's client area.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    const Window* w = window(hwnd);
    if (w == nullptr) return 0;
    if (placement == nullptr) return no_access();
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    placement->showCmd = w->show == Show::minimized   ? win32::SW_SHOWMINIMIZED
                         : w->show == Show::maximized ? win32::SW_SHOWMAXIMIZED
                                                      : win32::SW_SHOWNORMAL;
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    placement->rcNormalPosition = rect_of(w->parent == 0 ? d().to_process(w->normal) : w->normal);
    return 1;
}

// The normal rectangle, then the show command; the minimized and maximized
// positions are not kept (GetWindowPlacement gives (-1, -1)). "If the length
// member is not set correctly, the function returns FALSE".
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    Window* w = window(hwnd);
    if (w == nullptr) return 0;
    if (placement == nullptr) return no_access();
    if (placement->length != sizeof(WINDOWPLACEMENT)) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const RECT& r = placement->rcNormalPosition;
    Rect normal{r.left, r.top, r.right, r.bottom};
    if (w->parent == 0) {  // as GetWindowPlacement gives it: in the process's coordinates
        normal = {d().to_physical_units(normal.left), d().to_physical_units(normal.top),
                  d().to_physical_units(normal.right), d().to_physical_units(normal.bottom)};
    }
    if (w->show == Show::normal) {
        d().set_window_pos(hwnd, 0, normal.left, normal.top, normal.width(), normal.height(),
                           win32::SWP_NOZORDER | win32::SWP_NOACTIVATE);
    } else {
        w->normal = normal;  // where a restore puts it
    }
    if (d().find(hwnd) != nullptr) d().show_window(hwnd, static_cast<int>(placement->showCmd));
    return 1;
}

namespace {

// A window's client origin on the screen; the screen's own for no window
// (or the desktop window).
std::optional<Point> client_origin(HWND hwnd) {
    if (hwnd == 0) return Point{};
    const std::optional<Rect> client = screen_rect(hwnd, true);
    if (!client) return std::nullopt;
    return Point{client->left, client->top};
}

}  // namespace

// Right-to-left mirrored windows are not modelled: points only move.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    const std::optional<Point> source = client_origin(from), target = client_origin(to);
    if (!source || !target) return 0;
    if (points == nullptr && count != 0) return no_access();
    const long long dx = source->x - target->x, dy = source->y - target->y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x = static_cast<LONG>(points[i].x + dx);
        points[i].y = static_cast<LONG>(points[i].y + dy);
    }
    return static_cast<int>(make_long(static_cast<unsigned long long>(dx), static_cast<unsigned long long>(dy)));
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// The frame the styles draw around the client area (the style's caption
// only with the whole of WS_CAPTION; WS_OVERLAPPED, 0, has none here), and
// a one-line menu bar for `menu`.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exstyle) {
    if (rect == nullptr) return no_access();
    const Insets frame = frame_insets(style, exstyle);
    rect->left = static_cast<LONG>(rect->left - frame.left);
    rect->top = static_cast<LONG>(rect->top - frame.top - (menu ? kMenuBar : 0));
    rect->right = static_cast<LONG>(rect->right + frame.right);
    rect->bottom = static_cast<LONG>(rect->bottom + frame.bottom);
    return 1;
}

// The calling thread's window is shown at once, as ShowWindow shows it (its
// answer); another thread's is shown without waiting on that thread's
// answers, and the call answers TRUE, "the operation was successfully started".
BOOL ShowWindowAsync(HWND hwnd, int command) {
    const Window* w = window(hwnd);
    if (w == nullptr) return 0;
    if (w->thread_id == GetCurrentThreadId()) return ShowWindow(hwnd, command);
    d().show_window(hwnd, command);
    return 1;
}

namespace {

constexpr DWORD FLASHW_CAPTION = 1;

// Whether the caption is drawn active: the active window's, unless flashing
// turned it over.
bool caption_active(const Window& w, HWND hwnd) { return (d().foreground() == hwnd) != w.caption_inverted; }

}  // namespace

// "If bInvert is TRUE, the window is flashed from one state to the other.
// If it is FALSE, the window is returned to its original state"; the answer
// is whether the caption was drawn active before.
BOOL FlashWindow(HWND hwnd, BOOL invert) {
    Window* w = window(hwnd);
    if (w == nullptr) return 0;
    const bool before = caption_active(*w, hwnd);
    w->caption_inverted = invert != 0 && !w->caption_inverted;
    return before ? 1 : 0;
}

// The caption is turned over once for FLASHW_CAPTION (FLASHW_ALL) and back
// for FLASHW_STOP; flashing on with a timer, and the taskbar button, are not
// drawn. The answer is FlashWindow's.
BOOL FlashWindowEx(const FLASHWINFO* info) {
    if (info == nullptr) return no_access();
    if (info->cbSize != sizeof(FLASHWINFO)) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Window* w = window(info->hwnd);
    if (w == nullptr) return 0;
    const bool before = caption_active(*w, info->hwnd);
    w->caption_inverted = (info->dwFlags & FLASHW_CAPTION) != 0 && !w->caption_inverted;
    return before ? 1 : 0;
}

// --- window properties ---------------------------------------------------------------

namespace {

bool is_atom(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

// Names compare as atoms do: without regard to case.
bool same_name(const Text& a, const Text& b) {
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

std::vector<Window::Property>::iterator property(Window& w, LPCWSTR name) {
    return std::find_if(w.properties.begin(), w.properties.end(), [name](const Window::Property& p) {
        if (is_atom(name)) return p.name.empty() && p.atom == reinterpret_cast<std::uintptr_t>(name);
        return !p.name.empty() && same_name(p.name, Text(name));
    });
}

}  // namespace

// A string name of no characters, or atom 0, is refused, as GlobalAddAtom refuses it.
BOOL SetPropW(HWND hwnd, LPCWSTR name, std::uintptr_t data) {
    Window* w = window(hwnd);
    if (w == nullptr) return 0;
    if (name == nullptr || (!is_atom(name) && *name == u'\0')) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (auto it = property(*w, name); it != w->properties.end()) {
        it->data = data;
    } else if (is_atom(name)) {
        w->properties.push_back({{}, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)), data});
    } else {
        w->properties.push_back({Text(name), 0, data});
    }
    return 1;
}

// Null, with no error, for a name the window has no property of.
std::uintptr_t GetPropW(HWND hwnd, LPCWSTR name) {
    Window* w = window(hwnd);
    if (w == nullptr || name == nullptr) return 0;
    const auto it = property(*w, name);
    return it == w->properties.end() ? 0 : it->data;
}

std::uintptr_t RemovePropW(HWND hwnd, LPCWSTR name) {
    Window* w = window(hwnd);
    if (w == nullptr || name == nullptr) return 0;
    const auto it = property(*w, name);
    if (it == w->properties.end()) return 0;
    const std::uintptr_t data = it->data;
    w->properties.erase(it);
    return data;
}

// The most recently set first; a string name is passed as a string, an
// integer atom as MAKEINTATOM. The callback runs without the desktop lock,
// over the properties as they were, and may remove the one it is given.
int EnumPropsExW(HWND hwnd, const PropEnumProc& proc) {
    Window* w = window(hwnd);
    if (w == nullptr) return -1;
    const std::vector<Window::Property> properties(w->properties.rbegin(), w->properties.rend());
    if (properties.empty()) return -1;
    BOOL answer = -1;
    for (const Window::Property& p : properties) {
        const Text name = p.name;
        const LPCWSTR shown = p.name.empty() ? reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(p.atom)) : name.c_str();
        const DesktopLock::Released unlocked(desktop_lock());
        answer = proc(hwnd, shown, p.data);
        if (!answer) break;
    }
    return answer;
}

// --- layered windows -----------------------------------------------------------------

// "SetLayeredWindowAttributes ... fails if the window is not layered"
// (WS_EX_LAYERED). The key and the opacity apply where the flags say, in
// what the screen shows (captures) and in hit testing.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, std::uint8_t alpha, DWORD flags) {
    Window* w = window(hwnd);
    if (w == nullptr) return 0;
    if ((w->exstyle & win32::WS_EX_LAYERED) == 0) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    w->layered = {true, from_colorref(key), alpha, flags & (win32::LWA_COLORKEY | win32::LWA_ALPHA), key};
    d().invalidate(hwnd);
    return 1;
}

// "can be called only if the application has previously called
// SetLayeredWindowAttributes on the window".
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, std::uint8_t* alpha, DWORD* flags) {
    const Window* w = window(hwnd);
    if (w == nullptr) return 0;
    if ((w->exstyle & win32::WS_EX_LAYERED) == 0 || !w->layered.set) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (key != nullptr) *key = static_cast<COLORREF>(w->layered.colorref);
    if (alpha != nullptr) *alpha = static_cast<std::uint8_t>(w->layered.alpha);
    if (flags != nullptr) *flags = w->layered.flags;
    return 1;
}

HWND WindowFromPoint(POINT point) { return d().window_from_point(d().to_physical({point.x, point.y})); }

// Whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command) { return window(hwnd) != nullptr && d().show_window(hwnd, command) ? 1 : 0; }

// Whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    return window(hwnd) != nullptr && d().enable_window(hwnd, enable != 0) ? 1 : 0;
}

// Windows are drawn from their state: `repaint` changes nothing.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    if (window(hwnd) == nullptr) return 0;
    d().move_window(hwnd, x, y, width, height);
    return 1;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    if (window(hwnd) == nullptr) return 0;
    if (!d().set_window_pos(hwnd, insert_after, x, y, cx, cy, flags)) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);  // `insert_after` names no window
        return 0;
    }
    return 1;
}

BOOL UpdateWindow(HWND hwnd) {
    if (window(hwnd) == nullptr) return 0;
    d().update_window(hwnd);
    return 1;
}

// The whole client area is taken, whatever `rect` says.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    if (window(hwnd) == nullptr) return 0;
    d().invalidate(hwnd);
    return 1;
}

// Owned windows, then the window and its children; a window of another
// thread is refused (ERROR_ACCESS_DENIED).
BOOL DestroyWindow(HWND hwnd) {
    try {
        d().destroy_window(hwnd, GetCurrentThreadId());
        return 1;
    } catch (const Failure& failure) {
        set_last_error(failure.code);
        return 0;
    }
}

// --- activation and focus --------------------------------------------------------------

HWND GetForegroundWindow() { return d().foreground(); }

// Refused while the foreground is locked, with no error set, as Windows refuses.
BOOL SetForegroundWindow(HWND hwnd) {
    const Window* w = window(hwnd);
    if (w == nullptr) return 0;
    return d().set_foreground(hwnd) ? 1 : 0;
}

BOOL BringWindowToTop(HWND hwnd) { return window(hwnd) != nullptr && d().bring_to_top(hwnd) ? 1 : 0; }

HWND GetActiveWindow() { return own(d().foreground()); }

// The calling thread's window that was active before.
HWND SetActiveWindow(HWND hwnd) {
    if (window(hwnd) == nullptr) return 0;
    const HWND previous = own(d().foreground());
    d().activate(hwnd);
    return previous;
}

HWND GetFocus() { return own(d().focus()); }

// The window that had the focus; 0 when refused (a window of another
// thread, or disabled).
HWND SetFocus(HWND hwnd) {
    if (hwnd != 0 && window(hwnd) == nullptr) return 0;
    const HWND previous = own(d().focus());
    if (d().set_focus(hwnd, GetCurrentThreadId())) return previous;
    // A dialog not shown yet (its WM_INITDIALOG) keeps the control for when it is.
    return hwnd != 0 && focus_for_hidden_dialog(hwnd) ? previous : 0;
}

}  // namespace simdesk::api
