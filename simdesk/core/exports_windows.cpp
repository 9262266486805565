// Windows, their text and the process's DPI awareness for ctypes (see
// export.hpp): the W entry points scripts call. Wide strings are the host's
// (ctypes' c_wchar, create_unicode_buffer): 32-bit code points here, UTF-16
// on Windows; counts and lengths are in UTF-16 units, as Windows gives them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "controls/controls.hpp"
#include "desktop.hpp"
#include "errors.hpp"
#include "export.hpp"
#include "text.hpp"
#include "win32.hpp"

namespace {

using simdesk::Hwnd;
using simdesk::Point;
using simdesk::Rect;
using simdesk::Text;
using simdesk::Window;
using simdesk::exports::guarded;
using simdesk::exports::handle_pointer;
using simdesk::exports::handle_value;

simdesk::Desktop& d() { return simdesk::desktop(); }

// The window a call names, or null with ERROR_INVALID_WINDOW_HANDLE.
Window* window(void* hwnd) {
    Window* w = d().find(handle_value(hwnd));
    if (w == nullptr) simdesk::set_last_error(simdesk::ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// --- the host's wide strings ---------------------------------------------------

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

// The caller's own memory, lent as it lies to a window for the length of a
// sent message: a DWORD, a RECT or an array of ints is laid out on the host
// as on Windows.
class HostLent {
  public:
    HostLent(std::uintptr_t address, std::size_t bytes, bool writable) : address_(address) {
        if (address_ != 0) d().memory().lend(address_, bytes, writable);
    }
    ~HostLent() {
        if (address_ != 0) d().memory().take_back(address_);
    }
    HostLent(const HostLent&) = delete;
    HostLent& operator=(const HostLent&) = delete;

  private:
    std::uintptr_t address_;
};

// A control message whose parameters point to something (the controls'
// table says what): binary data is lent as it lies, text is copied across as
// UTF-16 and what the control writes comes back in the host's characters.
std::intptr_t send_with_pointers(Hwnd h, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
    using simdesk::controls::Points;
    const simdesk::controls::PointerParams shape = simdesk::controls::pointer_params(msg);
    const std::uintptr_t raw[2] = {wparam, static_cast<std::uintptr_t>(lparam)};
    const Points points[2] = {shape.wparam, shape.lparam};
    long long sent[2] = {static_cast<long long>(wparam), static_cast<long long>(lparam)};
    std::optional<Lent> texts[2];
    std::optional<HostLent> regions[2];
    std::size_t sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::uintptr_t at = raw[i], other = raw[1 - i];
        if (at == 0) continue;
        switch (points[i]) {
            case Points::nothing: break;
            case Points::text_in: {
                Text text = from_host(reinterpret_cast<const wchar_t*>(at));
                text.push_back(0);
                texts[i].emplace(std::move(text), false);
                break;
            }
            case Points::text_out:
                sizes[i] = std::min(other, kLargestTextBuffer);
                if (sizes[i] != 0) texts[i].emplace(std::u16string(sizes[i], u'\0'), true);
                break;
            case Points::line_out: {
                std::uint16_t size = 0;
                std::memcpy(&size, reinterpret_cast<const void*>(at), 2);
                std::u16string units(std::max<std::size_t>(size, 1), u'\0');
                units[0] = static_cast<char16_t>(size);
                sizes[i] = size;
                texts[i].emplace(std::move(units), true);
                break;
            }
            case Points::item_text_out: {
                const long long length = d().send(h, {shape.length_message, static_cast<long long>(wparam), 0});
                if (length < 0) break;
                sizes[i] = static_cast<std::size_t>(length) + 1;
                texts[i].emplace(std::u16string(sizes[i], u'\0'), true);
                break;
            }
            case Points::dword_out: regions[i].emplace(at, 4, true); break;
            case Points::rect_in: regions[i].emplace(at, 16, false); break;
            case Points::rect_out: regions[i].emplace(at, 16, true); break;
            case Points::size_out: regions[i].emplace(at, 8, true); break;
            case Points::ints_in: regions[i].emplace(at, 4 * std::min<std::uintptr_t>(other, 1 << 20), false); break;
            case Points::ints_out: regions[i].emplace(at, 4 * std::min<std::uintptr_t>(other, 1 << 20), true); break;
            case Points::combobox_info: regions[i].emplace(at, 64, true); break;
            case Points::scroll_info: regions[i].emplace(at, 28, true); break;
            case Points::scroll_bar_info: regions[i].emplace(at, 60, true); break;
        }
        if (texts[i]) sent[i] = static_cast<long long>(texts[i]->address());
    }
    const long long result = d().send(h, {msg, sent[0], sent[1]});
    for (int i = 0; i < 2; ++i) {
        if (!texts[i] || points[i] == Points::text_in) continue;
        const std::u16string& units = texts[i]->units();
        auto* out = reinterpret_cast<wchar_t*>(raw[i]);
        if (points[i] == Points::line_out) {
            // No NUL: as many characters as the control copied.
            const Text line = units.substr(0, std::min(static_cast<std::size_t>(std::max(0LL, result)), sizes[i]));
            std::vector<wchar_t> host(line.size() + 1);
            to_host(line, host.data());
            std::size_t count = 0;
            while (host[count] != 0) ++count;
            std::memcpy(out, host.data(), count * sizeof(wchar_t));
        } else {
            to_host(units.substr(0, std::min(units.find(u'\0'), sizes[i] - 1)), out);
        }
    }
    return result;
}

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

constexpr int S_OK = 0;
constexpr int E_INVALIDARG = static_cast<int>(0x80070057);
constexpr int E_ACCESSDENIED = static_cast<int>(0x80070005);

}  // namespace

// --- user32: finding windows and their text ----------------------------------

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

// --- user32: messages ----------------------------------------------------------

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
            default: return send_with_pointers(h, msg, wparam, lparam);
        }
    });
}

// --- user32: scroll bars ------------------------------------------------------

namespace {

// Runs a scroll bar function: a Failure sets the last error and answers 0.
template <class Fn>
auto scroll_call(Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const simdesk::Failure& failure) {
        simdesk::set_last_error(failure.code);
        return {};
    }
}

constexpr unsigned kScrollInfoBytes = 28;  // sizeof(SCROLLINFO)

}  // namespace

// SCROLLINFO: cbSize, fMask, nMin, nMax, nPage, nPos, nTrackPos.
SIMDESK_EXPORT int SetScrollInfo(void* hwnd, int bar, const void* info, int redraw) {
    return guarded([=] {
        return scroll_call([&]() -> int {
            std::int32_t fields[7] = {};
            if (info == nullptr) throw simdesk::Failure(simdesk::ERROR_INVALID_PARAMETER);
            std::memcpy(fields, info, 8);
            if (fields[0] != kScrollInfoBytes && fields[0] != kScrollInfoBytes - 4) throw simdesk::Failure(simdesk::ERROR_INVALID_PARAMETER);
            std::memcpy(fields, info, static_cast<std::size_t>(fields[0]));
            simdesk::controls::ScrollInfo in;
            in.mask = static_cast<unsigned>(fields[1]);
            in.min = fields[2];
            in.max = fields[3];
            in.page = static_cast<std::uint32_t>(fields[4]);
            in.pos = fields[5];
            return static_cast<int>(simdesk::controls::set_scroll_info(d(), handle_value(hwnd), bar, in, redraw != 0));
        });
    });
}

SIMDESK_EXPORT int GetScrollInfo(void* hwnd, int bar, void* info) {
    return guarded([=] {
        return scroll_call([&]() -> int {
            std::int32_t fields[7] = {};
            if (info == nullptr) throw simdesk::Failure(simdesk::ERROR_INVALID_PARAMETER);
            std::memcpy(fields, info, 8);
            if (fields[0] != kScrollInfoBytes && fields[0] != kScrollInfoBytes - 4) throw simdesk::Failure(simdesk::ERROR_INVALID_PARAMETER);
            std::memcpy(fields, info, static_cast<std::size_t>(fields[0]));
            const simdesk::controls::ScrollInfo out =
                simdesk::controls::get_scroll_info(d(), handle_value(hwnd), bar, static_cast<unsigned>(fields[1]));
            if (out.mask & simdesk::controls::SIF_RANGE) {
                fields[2] = static_cast<std::int32_t>(out.min);
                fields[3] = static_cast<std::int32_t>(out.max);
            }
            if (out.mask & simdesk::controls::SIF_PAGE) fields[4] = static_cast<std::int32_t>(out.page);
            if (out.mask & simdesk::controls::SIF_POS) fields[5] = static_cast<std::int32_t>(out.pos);
            if ((out.mask & simdesk::controls::SIF_TRACKPOS) && fields[0] == kScrollInfoBytes)
                fields[6] = static_cast<std::int32_t>(out.track);
            std::memcpy(info, fields, static_cast<std::size_t>(fields[0]));
            return 1;
        });
    });
}

// SetScrollPos: the previous position.
SIMDESK_EXPORT int SetScrollPos(void* hwnd, int bar, int pos, int redraw) {
    return guarded([=] {
        return scroll_call([&]() -> int {
            const Hwnd h = handle_value(hwnd);
            const long long previous = simdesk::controls::get_scroll_info(d(), h, bar, simdesk::controls::SIF_POS).pos;
            simdesk::controls::ScrollInfo in;
            in.mask = simdesk::controls::SIF_POS;
            in.pos = pos;
            simdesk::controls::set_scroll_info(d(), h, bar, in, redraw != 0);
            return static_cast<int>(previous);
        });
    });
}

SIMDESK_EXPORT int GetScrollPos(void* hwnd, int bar) {
    return guarded([=] {
        return scroll_call([&]() -> int {
            return static_cast<int>(simdesk::controls::get_scroll_info(d(), handle_value(hwnd), bar, simdesk::controls::SIF_POS).pos);
        });
    });
}

SIMDESK_EXPORT int SetScrollRange(void* hwnd, int bar, int min, int max, int redraw) {
    return guarded([=] {
        return scroll_call([&]() -> int {
            simdesk::controls::ScrollInfo in;
            in.mask = simdesk::controls::SIF_RANGE;
            in.min = min;
            in.max = max;
            simdesk::controls::set_scroll_info(d(), handle_value(hwnd), bar, in, redraw != 0);
            return 1;
        });
    });
}

// "If the specified window does not have standard scroll bars or is not a
// scroll bar control, the GetScrollRange function copies zero to the
// lpMinPos and lpMaxPos parameters."
SIMDESK_EXPORT int GetScrollRange(void* hwnd, int bar, int* min, int* max) {
    return guarded([=] {
        if (min == nullptr || max == nullptr) return 0;
        *min = *max = 0;
        return scroll_call([&]() -> int {
            const simdesk::controls::ScrollInfo out =
                simdesk::controls::get_scroll_info(d(), handle_value(hwnd), bar, simdesk::controls::SIF_RANGE);
            *min = static_cast<int>(out.min);
            *max = static_cast<int>(out.max);
            return 1;
        });
    });
}

// ShowScrollBar: a window's standard bars shown or hidden (SB_BOTH is
// both); a scroll bar control's window.
SIMDESK_EXPORT int ShowScrollBar(void* hwnd, int bar, int show) {
    return guarded([=] {
        Window* w = window(hwnd);
        if (w == nullptr) return 0;
        constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
        if (bar == SB_CTL) {
            d().show_window(w->hwnd, show != 0 ? simdesk::win32::SW_SHOW : simdesk::win32::SW_HIDE);
            return 1;
        }
        long long bits = 0;
        if (bar == SB_HORZ || bar == SB_BOTH) bits |= simdesk::controls::WS_HSCROLL;
        if (bar == SB_VERT || bar == SB_BOTH) bits |= simdesk::controls::WS_VSCROLL;
        if (bits == 0) {
            simdesk::set_last_error(simdesk::ERROR_INVALID_PARAMETER);
            return 0;
        }
        w->style = show != 0 ? (w->style | bits) : (w->style & ~bits);
        d().invalidate(w->hwnd);
        return 1;
    });
}

// GetComboBoxInfo: CB_GETCOMBOBOXINFO's COMBOBOXINFO.
SIMDESK_EXPORT int GetComboBoxInfo(void* hwnd, void* info) {
    return guarded([=] {
        const Window* w = window(hwnd);
        if (w == nullptr || info == nullptr) return 0;
        const HostLent lent(reinterpret_cast<std::uintptr_t>(info), 64, true);
        const long long result = d().send(w->hwnd, {simdesk::controls::CB_GETCOMBOBOXINFO, 0,
                                                     static_cast<long long>(reinterpret_cast<std::uintptr_t>(info))});
        if (result == 0) simdesk::set_last_error(simdesk::ERROR_INVALID_PARAMETER);
        return static_cast<int>(result);
    });
}

// --- user32: places and states -------------------------------------------------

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

// --- user32: the cursor and the mouse -----------------------------------------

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

// --- DPI -------------------------------------------------------------------------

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
SIMDESK_EXPORT int SetProcessDpiAwareness(int awareness) {
    return guarded([=] {
        if (awareness < 0 || awareness > 2) return E_INVALIDARG;
        return d().set_dpi_awareness(awareness) ? S_OK : E_ACCESSDENIED;
    });
}

// The process is the script's own (any handle is taken for it).
SIMDESK_EXPORT int GetProcessDpiAwareness(void*, int* awareness) {
    return guarded([=] {
        if (awareness == nullptr) return E_INVALIDARG;
        *awareness = d().dpi_awareness();
        return S_OK;
    });
}
