// The scroll bar functions and the standard controls' helper functions of
// user32, on the controls' rules (controls/).
#include <algorithm>
#include <cstring>
#include <optional>

#include "api.hpp"
#include "controls/controls.hpp"
#include "errors.hpp"
#include "win32.hpp"

namespace simdesk::api {

namespace {

Desktop& d() { return desktop(); }

// Runs a scroll bar function: a Failure sets the last error and answers 0.
template <class Fn>
auto scroll_call(Fn&& fn) -> decltype(fn()) {
    // Only Failure is turned into an answer; another exception passes through. The empty braces
    // give 0 of the lambda's return type, which is why the lambdas below spell it out.
    try {
        return fn();
    } catch (const Failure& failure) {
        set_last_error(failure.code);
        return {};
    }
}

bool valid_size(const SCROLLINFO* info) {
    // Accepts 28 bytes, or 24 for the form that ends before nTrackPos. Callers must check this
    // before they read any other field.
    return info != nullptr && (info->cbSize == sizeof(SCROLLINFO) || info->cbSize == sizeof(SCROLLINFO) - 4);
}

// The caller's memory, lent as it lies to a window for the length of a sent
// message.
class HostLent {
  public:
    HostLent(std::uintptr_t address, std::size_t bytes, bool writable) : address_(address) {
        // A null address lends nothing, and the destructor makes the same test, so each lend is
        // paired with one take_back, also when the send throws.
        if (address_ != 0) d().memory().lend(address_, bytes, writable);
    }
    ~HostLent() {
        if (address_ != 0) d().memory().take_back(address_);
    }
    // A copy would take the same address back twice. Deleting it also rules out moving, so a
    // HostLent has to be built in place.
    HostLent(const HostLent&) = delete;
    HostLent& operator=(const HostLent&) = delete;

  private:
    std::uintptr_t address_;
};

}  // namespace

// SCROLLINFO: cbSize, fMask, nMin, nMax, nPage, nPos, nTrackPos.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
    return scroll_call([&]() -> int {
        // Thrown inside the lambda so that scroll_call turns it into the last error and a 0
        // result.
        if (!valid_size(info)) throw Failure(ERROR_INVALID_PARAMETER);
        controls::ScrollInfo in;
        in.mask = info->fMask;
        in.min = info->nMin;
        in.max = info->nMax;
        in.page = info->nPage;
        in.pos = info->nPos;
        return static_cast<int>(controls::set_scroll_info(d(), hwnd, bar, in, redraw != 0));
    });
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    return scroll_call([&]() -> BOOL {
        if (!valid_size(info)) throw Failure(ERROR_INVALID_PARAMETER);
        const controls::ScrollInfo out = controls::get_scroll_info(d(), hwnd, bar, info->fMask);
        // Only the fields named in the returned mask are written; the others keep what the caller
        // had in them.
        if (out.mask & controls::SIF_RANGE) {
            info->nMin = static_cast<int>(out.min);
            info->nMax = static_cast<int>(out.max);
        }
        if (out.mask & controls::SIF_PAGE) info->nPage = static_cast<UINT>(out.page);
        if (out.mask & controls::SIF_POS) info->nPos = static_cast<int>(out.pos);
        // In a 24-byte structure nTrackPos lies past the end, so writing it would overwrite 4
        // bytes of the caller's other memory.
        if ((out.mask & controls::SIF_TRACKPOS) && info->cbSize == sizeof(SCROLLINFO)) {
            info->nTrackPos = static_cast<int>(out.track);
        }
        return 1;
    });
}

// The previous position.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    return scroll_call([&]() -> int {
        // Read before the set below replaces it. If this throws, the position is not changed and
        // the answer is 0.
        const long long previous = controls::get_scroll_info(d(), hwnd, bar, controls::SIF_POS).pos;
        controls::ScrollInfo in;
        in.mask = controls::SIF_POS;
        in.pos = pos;
        controls::set_scroll_info(d(), hwnd, bar, in, redraw != 0);
        return static_cast<int>(previous);
    });
}

int GetScrollPos(HWND hwnd, int bar) {
    return scroll_call(
        [&]() -> int { return static_cast<int>(controls::get_scroll_info(d(), hwnd, bar, controls::SIF_POS).pos); });
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    return scroll_call([&]() -> BOOL {
        controls::ScrollInfo in;
        // The mask limits the change to the range; the page and position left in `in` are only
        // defaults.
        in.mask = controls::SIF_RANGE;
        in.min = min;
        in.max = max;
        controls::set_scroll_info(d(), hwnd, bar, in, redraw != 0);
        return 1;
    });
}

// "If the specified window does not have standard scroll bars or is not a
// scroll bar control, the GetScrollRange function copies zero to the
// lpMinPos and lpMaxPos parameters."
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    // A null pointer fails without setting a last error. Otherwise both outputs are zeroed before
    // the lookup, so they still hold 0 if it throws.
    if (min == nullptr || max == nullptr) return 0;
    *min = *max = 0;
    return scroll_call([&]() -> BOOL {
        const controls::ScrollInfo out = controls::get_scroll_info(d(), hwnd, bar, controls::SIF_RANGE);
        *min = static_cast<int>(out.min);
        *max = static_cast<int>(out.max);
        return 1;
    });
}

// A window's standard bars shown or hidden (SB_BOTH is both); a scroll bar
// control's window.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = d().find(hwnd);
    if (w == nullptr) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
    // The control is a window of its own, so it is shown or hidden as one; the standard bars are
    // style bits of their window.
    if (bar == SB_CTL) {
        d().show_window(w->hwnd, show != 0 ? win32::SW_SHOW : win32::SW_HIDE);
        return 1;
    }
    long long bits = 0;
    if (bar == SB_HORZ || bar == SB_BOTH) bits |= controls::WS_HSCROLL;
    if (bar == SB_VERT || bar == SB_BOTH) bits |= controls::WS_VSCROLL;
    // No bit is chosen when `bar` is outside 0 to 3. SB_BOTH (3) matches both tests above and
    // collects both bits.
    if (bits == 0) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Changes only the chosen bits: hiding SB_VERT clears WS_VSCROLL and leaves WS_HSCROLL as it
    // was.
    w->style = show != 0 ? (w->style | bits) : (w->style & ~bits);
    d().invalidate(w->hwnd);
    return 1;
}

// CB_GETCOMBOBOXINFO's COMBOBOXINFO.
BOOL GetComboBoxInfo(HWND hwnd, void* info) {
    const Window* w = d().find(hwnd);
    if (w == nullptr || info == nullptr) {
        // The window is judged first, so a bad handle together with a null `info` reports the
        // handle.
        set_last_error(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(info);
    // Must be lent before the send, because the message carries only the address; it is taken back
    // when the function returns.
    const HostLent lent(address, 64, true);
    const long long result = d().send(w->hwnd, {controls::CB_GETCOMBOBOXINFO, 0, static_cast<long long>(address)});
    if (result == 0) set_last_error(ERROR_INVALID_PARAMETER);
    return static_cast<BOOL>(result);
}

LRESULT send_lending(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    using controls::Points;
    const controls::PointerParams shape = controls::pointer_params(msg);
    // Index 0 is wparam and 1 is lparam in both arrays, so `1 - i` below reaches the other
    // parameter of the same message.
    const std::uintptr_t raw[2] = {wparam, static_cast<std::uintptr_t>(lparam)};
    const Points points[2] = {shape.wparam, shape.lparam};
    // Optional because a parameter may need no lending, and declared outside the loop so that the
    // regions outlive it and last until SendMessageW has returned.
    std::optional<HostLent> regions[2];
    for (int i = 0; i < 2; ++i) {
        const std::uintptr_t at = raw[i], other = raw[1 - i];
        if (at == 0) continue;
        switch (points[i]) {
            case Points::dword_out: regions[i].emplace(at, 4, true); break;
            case Points::rect_in: regions[i].emplace(at, 16, false); break;
            case Points::rect_out: regions[i].emplace(at, 16, true); break;
            case Points::size_out: regions[i].emplace(at, 8, true); break;
            // The other parameter is the number of 4-byte ints: a count of 3 lends 12 bytes. The
            // count is capped at 1 << 20, so a negative one, huge once unsigned, lends 4,194,304
            // bytes and the multiplication cannot overflow.
            case Points::ints_in: regions[i].emplace(at, 4 * std::min<std::uintptr_t>(other, 1 << 20), false); break;
            case Points::ints_out: regions[i].emplace(at, 4 * std::min<std::uintptr_t>(other, 1 << 20), true); break;
            case Points::combobox_info: regions[i].emplace(at, 64, true); break;
            case Points::scroll_info: regions[i].emplace(at, 28, true); break;
            case Points::scroll_bar_info: regions[i].emplace(at, 60, true); break;
            default: break;  // text: the face gives the desktop's own lent units
        }
    }
    // The parameters go on unchanged: lending makes the caller's own addresses usable and copies
    // nothing here. The regions are released after the result is known.
    return SendMessageW(hwnd, msg, wparam, lparam);
}

}  // namespace simdesk::api
