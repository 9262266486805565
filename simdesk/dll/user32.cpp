// user32's functions for ctypes (see export.hpp): the W entry points scripts
// call. Without argtypes ctypes passes plain ints as C int, hence the
// signatures of the older calls. Wide strings are the host's (ctypes'
// c_wchar, create_unicode_buffer): 32-bit code points here, UTF-16 on
// Windows; counts and lengths are in UTF-16 units, as Windows gives them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop.hpp"
#include "errors.hpp"
#include "export.hpp"
#include "layout.hpp"
#include "text.hpp"
#include "toolkit.hpp"
#include "win32.hpp"

namespace {

using simdesk::Handle;
using simdesk::Hwnd;
using simdesk::Point;
using simdesk::Rect;
using simdesk::Text;
using simdesk::Window;
using simdesk::exports::guarded;
using simdesk::exports::handle_pointer;
using simdesk::exports::handle_value;
using namespace simdesk::win32;

simdesk::Desktop& d() { return simdesk::desktop(); }

// A window the desktop does not know belongs to a real toolkit (the overlay's
// own window under X). Its frame is the window the toolkit wraps it in once
// mapped (toolkit.hpp), and the frame's extended style is kept here so that
// what a program sets can be read back. Toolkit window ids are reused, so a
// frame starts afresh when asked for, as a new window is first.
std::map<int, int>& foreign_exstyles() {
    static std::map<int, int> exstyles;
    return exstyles;
}

// The window a call names, or null with ERROR_INVALID_WINDOW_HANDLE.
Window* window(void* hwnd) {
    Window* w = d().find(handle_value(hwnd));
    if (w == nullptr) simdesk::set_last_error(simdesk::ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// --- the host's wide strings ------------------------------------------------

Text from_host(const wchar_t* text) {
    Text units;
    if (text == nullptr) return units;
    if constexpr (sizeof(wchar_t) == 2) {
        for (const wchar_t* p = text; *p != 0; ++p) units.push_back(static_cast<char16_t>(*p));
        return units;
    } else {
        std::u32string points;
        for (const wchar_t* p = text; *p != 0; ++p) points.push_back(static_cast<char32_t>(*p));
        return simdesk::to_utf16(points);
    }
}

// Writes UTF-16 `units` into a host buffer, NUL-terminated; a 32-bit host
// needs at most as many characters as there are units.
void to_host(const Text& units, wchar_t* out) {
    std::size_t i = 0;
    if constexpr (sizeof(wchar_t) == 2) {
        for (char16_t u : units) out[i++] = static_cast<wchar_t>(u);
    } else {
        for (char32_t c : simdesk::code_points(units)) out[i++] = static_cast<wchar_t>(c);
    }
    out[i] = 0;
}

// Copies `text` into a buffer of `size` characters, cut to fit with its NUL,
// as GetWindowText and GetClassName copy; the units copied.
int copy_text(const Text& text, wchar_t* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    Text units = text;
    units.resize(std::min(units.size(), static_cast<std::size_t>(size - 1)));
    to_host(units, buffer);
    return static_cast<int>(units.size());
}

// A UTF-16 buffer lent to a window for the length of a sent message.
class Lent {
  public:
    explicit Lent(std::u16string units, bool writable) : units_(std::move(units)) {
        d().memory().lend(address(), units_.size() * 2, writable);
    }
    ~Lent() { d().memory().take_back(address()); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

    std::uintptr_t address() const { return reinterpret_cast<std::uintptr_t>(units_.data()); }
    const std::u16string& units() const { return units_; }

  private:
    std::u16string units_;
};

constexpr std::uintptr_t kLargestTextBuffer = 1 << 24;  // units; a larger WM_GETTEXT size is cut to it

void write_rect(void* out, const Rect& r) {
    const std::int32_t values[4] = {static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                                    static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.bottom)};
    std::memcpy(out, values, sizeof values);
}

long long dpi() { return d().dpi_aware() ? std::llround(96 * d().scale()) : 96; }

// DPI_AWARENESS_CONTEXT pseudo handles, and the awareness each sets.
std::optional<int> awareness_of_context(std::intptr_t context) {
    switch (static_cast<int>(context)) {
        case -1: return 0;  // DPI_AWARENESS_CONTEXT_UNAWARE
        case -2: return 1;  // SYSTEM_AWARE
        case -3: return 2;  // PER_MONITOR_AWARE
        case -4: return 2;  // PER_MONITOR_AWARE_V2
        case -5: return 0;  // UNAWARE_GDISCALED
        default: return std::nullopt;
    }
}

Handle handle_of(const void* p) { return reinterpret_cast<Handle>(p); }
void* as_pointer(Handle h) { return reinterpret_cast<void*>(h); }

// A failed clipboard call leaves its reason in the last error.
template <class T>
T or_error(T result, unsigned error) {
    if (!result) simdesk::set_last_error(error);
    return result;
}

bool opened_by_caller() { return d().clipboard().holder() == d().task(); }

// INPUT as winuser.h lays it out on 64-bit Windows: the type, then the union
// at offset 8 (its ULONG_PTR members align it), 40 bytes in all.
constexpr std::size_t kInputSize = 40;
constexpr std::uint32_t INPUT_MOUSE = 0;
constexpr std::uint32_t INPUT_KEYBOARD = 1;

template <class T>
T field(const unsigned char* input, std::size_t offset) {
    T value{};
    std::memcpy(&value, input + offset, sizeof value);
    return value;
}

void send_one(const unsigned char* input) {
    switch (field<std::uint32_t>(input, 0)) {
        case INPUT_MOUSE:  // MOUSEINPUT: dx, dy, mouseData, dwFlags
            d().mouse_event(field<std::uint32_t>(input, 20), field<std::int32_t>(input, 8), field<std::int32_t>(input, 12),
                            field<std::int32_t>(input, 16));
            break;
        case INPUT_KEYBOARD: {  // KEYBDINPUT: wVk, wScan, dwFlags
            const unsigned vk = field<std::uint16_t>(input, 8), scan = field<std::uint16_t>(input, 10);
            const unsigned flags = field<std::uint32_t>(input, 12);
            if (flags & KEYEVENTF_UNICODE) {
                d().unicode_key(static_cast<char16_t>(scan), (flags & KEYEVENTF_KEYUP) != 0);
            } else if (flags & KEYEVENTF_SCANCODE) {
                // The key is the one at that scan code; wVk is ignored.
                const unsigned code = (scan & 0xFF) | ((flags & KEYEVENTF_EXTENDEDKEY) ? 0xE000 : 0);
                d().keybd_event(simdesk::layout::map_virtual_key(code, simdesk::layout::MAPVK_VSC_TO_VK_EX), scan, flags);
            } else {
                d().keybd_event(vk, scan, flags);
            }
            break;
        }
        default: break;  // INPUT_HARDWARE: not modelled, and not counted
    }
}

// A window DC of an existing window, or the screen's (hwnd 0).
void* window_dc(void* hwnd, bool client) {
    const long long window = handle_value(hwnd);
    if (window != 0 && d().find(window) == nullptr) {
        simdesk::set_last_error(simdesk::ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return handle_pointer(d().gdi().window_dc(window, client));
}

}  // namespace

// --- windows ----------------------------------------------------------------

SIMDESK_EXPORT int SetProcessDPIAware() {
    return guarded([] {
        simdesk::desktop().set_dpi_aware();
        return 1;
    });
}

SIMDESK_EXPORT int GetSystemMetrics(int index) {
    return guarded([index] { return static_cast<int>(simdesk::desktop().metric(index)); });
}

SIMDESK_EXPORT int PostMessageW(int hwnd, unsigned msg, int wparam, int lparam) {
    return guarded([=] { return simdesk::desktop().post(hwnd, {msg, wparam, lparam}) ? 1 : 0; });
}

// A child's parent, a pop-up's owner.
SIMDESK_EXPORT int GetParent(int hwnd) {
    return guarded([=] {
        if (const simdesk::Window* w = simdesk::desktop().find(hwnd); w != nullptr) {
            if (w->parent != 0) return static_cast<int>(w->parent);
            return (w->style & simdesk::win32::WS_POPUP) ? static_cast<int>(w->owner) : 0;
        }
        if (hwnd == 0) return 0;
        const int frame = simdesk::toolkit_frame(hwnd);
        if (frame != 0) foreign_exstyles()[frame] = 0;
        return frame;
    });
}

SIMDESK_EXPORT int GetWindowLongW(int hwnd, int index) {
    return guarded([=] {
        const simdesk::Window* w = simdesk::desktop().find(hwnd);
        if (w != nullptr) return static_cast<int>(simdesk::desktop().window_long(*w, index));
        auto foreign = foreign_exstyles().find(hwnd);
        return foreign != foreign_exstyles().end() && index == simdesk::win32::GWL_EXSTYLE ? foreign->second : 0;
    });
}

SIMDESK_EXPORT int SetWindowLongW(int hwnd, int index, int value) {
    return guarded([=] {
        simdesk::Window* w = simdesk::desktop().find(hwnd);
        if (w != nullptr) return static_cast<int>(simdesk::desktop().set_window_long(*w, index, value));
        auto foreign = foreign_exstyles().find(hwnd);
        if (foreign == foreign_exstyles().end() || index != simdesk::win32::GWL_EXSTYLE) return 0;
        return std::exchange(foreign->second, value);
    });
}

SIMDESK_EXPORT int IsWindow(int hwnd) {
    return guarded([hwnd] { return simdesk::desktop().find(hwnd) != nullptr ? 1 : 0; });
}

SIMDESK_EXPORT int IsZoomed(void* hwnd) {
    return guarded([hwnd] {
        const simdesk::Window* w = simdesk::desktop().find(static_cast<long long>(reinterpret_cast<std::uintptr_t>(hwnd)));
        return w != nullptr && w->show == simdesk::Show::maximized ? 1 : 0;
    });
}

// --- finding windows and their text -----------------------------------------

// Class names given as atoms (MAKEINTATOM) are not modelled: they find nothing.
SIMDESK_EXPORT void* FindWindowW(const wchar_t* class_name, const wchar_t* title) {
    return guarded([=] {
        auto name = [](const wchar_t* text) -> std::optional<Text> {
            if (text == nullptr) return std::nullopt;
            return from_host(text);
        };
        if (class_name != nullptr && reinterpret_cast<std::uintptr_t>(class_name) < 0x10000) return handle_pointer(0);
        return handle_pointer(d().find_window(0, 0, name(class_name), name(title)));
    });
}

// Another application's window: its title, read without a message.
SIMDESK_EXPORT int GetWindowTextW(void* hwnd, wchar_t* buffer, int size) {
    return guarded([=] {
        const Window* w = window(hwnd);
        return w == nullptr ? 0 : copy_text(w->text, buffer, size);
    });
}

SIMDESK_EXPORT int GetWindowTextLengthW(void* hwnd) {
    return guarded([=] {
        const Window* w = window(hwnd);
        return w == nullptr ? 0 : static_cast<int>(w->text.size());
    });
}

SIMDESK_EXPORT int GetClassNameW(void* hwnd, wchar_t* buffer, int size) {
    return guarded([=] {
        const Window* w = window(hwnd);
        return w == nullptr ? 0 : copy_text(w->class_name, buffer, size);
    });
}

// Top-level windows from the top of the Z-order, hidden ones too, until the callback answers 0.
SIMDESK_EXPORT int EnumWindows(int (*callback)(void*, std::intptr_t), std::intptr_t lparam) {
    return guarded([=] {
        if (callback == nullptr) return 0;
        const std::vector<Hwnd> windows = d().z_order();  // as they were when it began
        for (Hwnd h : windows) {
            if (d().find(h) != nullptr && callback(handle_pointer(h), lparam) == 0) break;
        }
        return 1;
    });
}

SIMDESK_EXPORT std::uint32_t GetWindowThreadProcessId(void* hwnd, std::uint32_t* process) {
    return guarded([=] {
        const Window* w = window(hwnd);
        if (w == nullptr) return std::uint32_t{0};
        if (process != nullptr) *process = static_cast<std::uint32_t>(w->process_id);
        return static_cast<std::uint32_t>(w->thread_id);
    });
}

// --- messages ---------------------------------------------------------------

// The text messages carry the host's wide strings: the window gets them as
// UTF-16, as a window on Windows does, and what it writes comes back widened.
SIMDESK_EXPORT std::intptr_t SendMessageW(void* hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
    return guarded([=]() -> std::intptr_t {
        const Window* w = window(hwnd);
        if (w == nullptr) return 0;
        const Hwnd h = w->hwnd;
        auto deliver = [](Hwnd to, const simdesk::Message& message) { return d().send(to, message); };
        switch (msg) {
            case simdesk::win32::WM_SETTEXT: {
                Text text = from_host(reinterpret_cast<const wchar_t*>(lparam));
                text.push_back(0);
                const Lent lent(std::move(text), false);
                return deliver(h, {msg, static_cast<long long>(wparam), lparam == 0 ? 0 : static_cast<long long>(lent.address())});
            }
            case simdesk::win32::WM_GETTEXT: {
                if (lparam == 0 || wparam == 0) return deliver(h, {msg, static_cast<long long>(wparam), lparam});
                const std::uintptr_t size = std::min(wparam, kLargestTextBuffer);
                const Lent lent(std::u16string(size, u'\0'), true);
                const long long copied = deliver(h, {msg, static_cast<long long>(size), static_cast<long long>(lent.address())});
                const std::u16string& units = lent.units();
                to_host(units.substr(0, std::min(units.find(u'\0'), size - 1)), reinterpret_cast<wchar_t*>(lparam));
                return copied;
            }
            default: return deliver(h, {msg, static_cast<long long>(wparam), lparam});
        }
    });
}

// --- places and states ------------------------------------------------------

SIMDESK_EXPORT int GetWindowRect(void* hwnd, void* rect) {
    return guarded([=] {
        const Window* w = window(hwnd);
        if (w == nullptr || rect == nullptr) return 0;
        write_rect(rect, d().to_process(d().window_rect(*w)));
        return 1;
    });
}

SIMDESK_EXPORT int GetClientRect(void* hwnd, void* rect) {
    return guarded([=] {
        const Window* w = window(hwnd);
        if (w == nullptr || rect == nullptr) return 0;
        const Rect client = d().to_process(d().client_rect(*w));
        write_rect(rect, {0, 0, client.width(), client.height()});
        return 1;
    });
}

SIMDESK_EXPORT int ShowWindow(void* hwnd, int command) {
    return guarded([=] {
        const Window* w = window(hwnd);
        return w != nullptr && d().show_window(w->hwnd, command) ? 1 : 0;
    });
}

SIMDESK_EXPORT int IsWindowVisible(void* hwnd) {
    return guarded([=] {
        const Window* w = d().find(handle_value(hwnd));
        return w != nullptr && w->visible ? 1 : 0;
    });
}

SIMDESK_EXPORT int IsIconic(void* hwnd) {
    return guarded([=] {
        const Window* w = d().find(handle_value(hwnd));
        return w != nullptr && w->show == simdesk::Show::minimized ? 1 : 0;
    });
}

// --- the cursor and the mouse -----------------------------------------------

SIMDESK_EXPORT int SetCursorPos(int x, int y) {
    return guarded([=] {
        d().set_cursor(d().to_physical({x, y}));
        return 1;
    });
}

SIMDESK_EXPORT int GetCursorPos(void* point) {
    return guarded([=] {
        if (point == nullptr) return 0;
        const Point p = d().to_process(d().cursor());
        const std::int32_t values[2] = {static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
        std::memcpy(point, values, sizeof values);
        return 1;
    });
}

// DWORDs in the C signature; a relative move is their signed reading.
SIMDESK_EXPORT void mouse_event(unsigned flags, unsigned dx, unsigned dy, unsigned data, std::uintptr_t) {
    guarded([=] {
        d().mouse_event(flags, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), static_cast<std::int32_t>(data));
        return 0;
    });
}

// --- DPI awareness ----------------------------------------------------------

SIMDESK_EXPORT unsigned GetDpiForWindow(void* hwnd) {
    return guarded([=] { return window(hwnd) == nullptr ? 0U : static_cast<unsigned>(dpi()); });
}

SIMDESK_EXPORT int SetProcessDpiAwarenessContext(std::intptr_t context) {
    return guarded([=] {
        const std::optional<int> awareness = awareness_of_context(context);
        if (!awareness) {
            simdesk::set_last_error(simdesk::ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (!d().set_dpi_awareness(*awareness)) {
            simdesk::set_last_error(simdesk::ERROR_ACCESS_DENIED);
            return 0;
        }
        return 1;
    });
}

// shcore: PROCESS_DPI_UNAWARE (0), PROCESS_SYSTEM_DPI_AWARE (1), PROCESS_PER_MONITOR_DPI_AWARE (2).

// --- input ------------------------------------------------------------------

// The events inserted; 0 with ERROR_INVALID_PARAMETER for a size that is not INPUT's.
SIMDESK_EXPORT unsigned SendInput(unsigned count, void* inputs, int size) {
    return guarded([=] {
        if (size != static_cast<int>(kInputSize) || (inputs == nullptr && count > 0)) {
            simdesk::set_last_error(simdesk::ERROR_INVALID_PARAMETER);
            return 0U;
        }
        unsigned sent = 0;
        const auto* bytes = static_cast<const unsigned char*>(inputs);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned char* input = bytes + static_cast<std::size_t>(i) * kInputSize;
            const auto type = field<std::uint32_t>(input, 0);
            send_one(input);
            if (type == INPUT_MOUSE || type == INPUT_KEYBOARD) ++sent;
        }
        return sent;
    });
}

SIMDESK_EXPORT unsigned MapVirtualKeyW(unsigned code, unsigned type) {
    return guarded([=] { return simdesk::layout::map_virtual_key(code, type); });
}

SIMDESK_EXPORT unsigned MapVirtualKeyExW(unsigned code, unsigned type, void*) { return MapVirtualKeyW(code, type); }

// SHORT results, widened to int with their sign.
SIMDESK_EXPORT int VkKeyScanW(unsigned ch) {
    return guarded([ch] { return simdesk::layout::vk_key_scan(static_cast<char16_t>(ch)); });
}

SIMDESK_EXPORT int VkKeyScanExW(unsigned ch, void*) { return VkKeyScanW(ch); }

SIMDESK_EXPORT unsigned GetDoubleClickTime() { return simdesk::Desktop::kDoubleClickMilliseconds; }

// --- keyboard and foreground ------------------------------------------------

SIMDESK_EXPORT void keybd_event(unsigned char vk, unsigned char scan, unsigned flags, std::uintptr_t) {
    guarded([=] {
        d().keybd_event(vk, scan, flags);
        return 0;
    });
}

// SHORT results, widened to int with their sign, as the C return value is.
SIMDESK_EXPORT int GetKeyState(int vk) {
    return guarded([vk] { return d().key_state(vk); });
}

SIMDESK_EXPORT int GetAsyncKeyState(int vk) {
    return guarded([vk] { return d().async_key_state(vk); });
}

SIMDESK_EXPORT void* GetForegroundWindow() {
    return guarded([] { return as_pointer(static_cast<Handle>(d().foreground())); });
}

SIMDESK_EXPORT int SetForegroundWindow(void* hwnd) {
    return guarded([hwnd] { return d().set_foreground(static_cast<long long>(handle_of(hwnd))) ? 1 : 0; });
}

// --- clipboard --------------------------------------------------------------

SIMDESK_EXPORT int OpenClipboard(void* owner) {
    return guarded([owner] {
        return or_error(d().clipboard().open(d().task(), static_cast<long long>(handle_of(owner))) ? 1 : 0,
                        simdesk::ERROR_ACCESS_DENIED);
    });
}

SIMDESK_EXPORT int CloseClipboard() {
    return guarded([] { return or_error(d().clipboard().close(d().task()) ? 1 : 0, simdesk::ERROR_CLIPBOARD_NOT_OPEN); });
}

SIMDESK_EXPORT int EmptyClipboard() {
    return guarded([] {
        return or_error(d().clipboard().empty(d().task(), d().memory()) ? 1 : 0, simdesk::ERROR_CLIPBOARD_NOT_OPEN);
    });
}

SIMDESK_EXPORT void* SetClipboardData(unsigned format, void* data) {
    return guarded([=] {
        const Handle set = d().clipboard().set(d().task(), format, handle_of(data), d().memory());
        return as_pointer(or_error(set, opened_by_caller() ? simdesk::ERROR_INVALID_HANDLE : simdesk::ERROR_CLIPBOARD_NOT_OPEN));
    });
}

SIMDESK_EXPORT void* GetClipboardData(unsigned format) {
    return guarded([format] {
        const Handle data = d().clipboard().get(d().task(), format, d().memory());
        return as_pointer(or_error(data, opened_by_caller() ? simdesk::ERROR_NOT_FOUND : simdesk::ERROR_CLIPBOARD_NOT_OPEN));
    });
}

SIMDESK_EXPORT int IsClipboardFormatAvailable(unsigned format) {
    return guarded([format] { return d().clipboard().available(format) ? 1 : 0; });
}

// 0 after the last format, with the last error 0; 0 with an error when the caller has not opened the clipboard.
SIMDESK_EXPORT unsigned EnumClipboardFormats(unsigned format) {
    return guarded([format] {
        const std::optional<unsigned> next = d().clipboard().next_format(d().task(), format);
        simdesk::set_last_error(next ? 0 : simdesk::ERROR_CLIPBOARD_NOT_OPEN);
        return next.value_or(0);
    });
}

SIMDESK_EXPORT int CountClipboardFormats() {
    return guarded([] { return static_cast<int>(d().clipboard().count()); });
}

// --- window DCs and capture -------------------------------------------------

SIMDESK_EXPORT void* GetDC(void* hwnd) {
    return guarded([hwnd] { return window_dc(hwnd, true); });
}

SIMDESK_EXPORT void* GetWindowDC(void* hwnd) {
    return guarded([hwnd] { return window_dc(hwnd, false); });
}

SIMDESK_EXPORT int ReleaseDC(void* hwnd, void* hdc) {
    return guarded([=] { return d().gdi().release_dc(handle_value(hwnd), handle_value(hdc)) ? 1 : 0; });
}

SIMDESK_EXPORT int PrintWindow(void* hwnd, void* hdc, unsigned flags) {
    return guarded([=] {
        return d().print_window(static_cast<long long>(handle_of(hwnd)), static_cast<long long>(handle_of(hdc)), flags)
                   ? 1
                   : 0;
    });
}

