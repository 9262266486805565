// DefWindowProc: what every window answers by itself.
#include <algorithm>

#include "desktop.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

namespace {

constexpr unsigned WM_SYSCOMMAND = 0x112;
constexpr long long SC_MINIMIZE = 0xF020;
constexpr long long SC_MAXIMIZE = 0xF030;
constexpr long long SC_CLOSE = 0xF060;
constexpr long long SC_RESTORE = 0xF120;
constexpr unsigned VK_F4 = 0x73;

}  // namespace

// Free function so that its address fits NativeProc and can be the default of Procedure::native.
// It only forwards, because the answers need the desktop's private state.
long long def_window_proc(Desktop& desktop, Hwnd hwnd, const Message& message) {
    return desktop.default_proc(hwnd, message);
}

// Works on the stored Window itself, so a changed text or surface is what later messages see. An
// unknown handle and an unhandled message both give 0.
long long Desktop::default_proc(Hwnd hwnd, const Message& message) {
    Window* w = find(hwnd);
    if (w == nullptr) return 0;
    switch (message.msg) {
        case WM_NCCREATE: return 1;
        case WM_SETTEXT: {
            const auto address = static_cast<std::uintptr_t>(message.lparam);
            // A null lParam clears the text instead of reading address 0.
            w->text = address == 0 ? Text{} : memory_.read_wide(address);
            return 1;
        }
        case WM_GETTEXTLENGTH: return static_cast<long long>(w->text.size());
        case WM_GETTEXT: {
            // wParam counts the terminator too, so with 0 there is no room even for that and
            // nothing is written.
            if (message.wparam <= 0) return 0;
            Text text = w->text;
            // For "Hello" with wParam 4, three units are kept, the terminator makes four, 8 bytes
            // are written and 3 is returned.
            text.resize(std::min(text.size(), static_cast<std::size_t>(message.wparam - 1)));
            text.push_back(u'\0');
            memory_.write(static_cast<std::uintptr_t>(message.lparam), text.data(), text.size() * 2);
            return static_cast<long long>(text.size()) - 1;
        }
        // "By default, the DefWindowProc function calls the DestroyWindow
        // function to destroy the window."
        case WM_CLOSE: destroy_window(hwnd, w->thread_id); return 0;
        // "If the window is being activated and is not minimized, the
        // DefWindowProc function sets the keyboard focus to the window."
        case WM_ACTIVATE:
            // The state is in the low word; the high word tells of minimizing. The foreground test
            // keeps a WM_ACTIVATE that a program merely sent from taking the focus to a window
            // that is not active.
            if (loword(message.wparam) != WA_INACTIVE && w->show != Show::minimized && foreground_ == root(hwnd))
                move_focus(hwnd);
            return 0;
        case WM_ERASEBKGND: {
            const WindowClass* cls = find_class({}, w->atom);
            const std::optional<Colour> colour = cls == nullptr ? std::nullopt : brush_colour(cls->background);
            // Without a background colour the surface stays as it was, and 0 says that nothing was
            // erased.
            if (!colour) return 0;
            const Rect client = client_rect(*w);
            // One flat vector, row after row, so surface_width must change together with it: pixel
            // (x, y) is at y * surface_width + x.
            w->surface.assign(static_cast<std::size_t>(client.width() * client.height()), *colour);
            w->surface_width = client.width();
            return 1;
        }
        case WM_PAINT: w->needs_paint = false; return 0;
        // Alt+F4 asks the window to close.
        case WM_SYSKEYDOWN:
            // Bit 29 is set while Alt is down. F10 also arrives as WM_SYSKEYDOWN, but without it.
            if (message.wparam == VK_F4 && (message.lparam & (1LL << 29)) != 0) send(hwnd, {WM_SYSCOMMAND, SC_CLOSE, 0});
            return 0;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits for itself, so they are masked off: 0xF063 becomes
            // 0xF060, SC_CLOSE.
            switch (message.wparam & 0xFFF0) {
                // Sent rather than destroying here, so a program that handles WM_CLOSE can keep
                // its window; otherwise it comes back to the WM_CLOSE case above.
                case SC_CLOSE: send(hwnd, {WM_CLOSE, 0, 0}); break;
                case SC_MINIMIZE: show_window(hwnd, SW_MINIMIZE); break;
                case SC_MAXIMIZE: show_window(hwnd, SW_SHOWMAXIMIZED); break;
                case SC_RESTORE: show_window(hwnd, SW_RESTORE); break;
                default: break;
            }
            return 0;
        default: return 0;
    }
}

}  // namespace simdesk
