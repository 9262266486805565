// user32's functions for ctypes (see export.hpp): the W entry points scripts
// call, each the core's function (api.hpp) with its arguments and result
// converted. Without argtypes ctypes passes plain ints as C int, hence the
// signatures of the older calls. Wide strings are the host's (ctypes'
// c_wchar, create_unicode_buffer): 32-bit code points here, UTF-16 on
// Windows; counts and lengths are in UTF-16 units, as Windows gives them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api.hpp"
#include "controls/controls.hpp"
#include "errors.hpp"
#include "export.hpp"
#include "text.hpp"
#include "win32.hpp"

namespace {

namespace api = simdesk::api;
using simdesk::Text;
using simdesk::exports::guarded;
using simdesk::exports::handle_pointer;
using simdesk::exports::handle_value;

// The desktop is used here for its memory(), where text is lent to windows. The calls below are
// made from inside guarded, which holds the desktop lock.
simdesk::Desktop& d() { return simdesk::desktop(); }

// Keeps the bits and changes only the type, so null becomes window 0 and a pointer of all ones
// becomes -1.
api::HWND hwnd_of(void* hwnd) { return handle_value(hwnd); }

// --- the host's wide strings ---------------------------------------------------

Text from_host(const wchar_t* text) {
    // The result holds no terminating NUL of its own, so callers that lend it to a window push
    // one. A null pointer gives empty text; a caller that must tell absent from empty checks
    // first, as WideArg does.
    Text units;
    if (text == nullptr) return units;
    if constexpr (sizeof(wchar_t) == 2) {
        for (const wchar_t* p = text; *p != 0; ++p) units.push_back(static_cast<char16_t>(*p));
        return units;
    } else {
        // One host character may become two units: U+1F600 is a single 32-bit wchar_t but the pair
        // D83D DE00, so the result can be longer than the host's string.
        std::u32string points;
        for (const wchar_t* p = text; *p != 0; ++p) points.push_back(static_cast<char32_t>(*p));
        return simdesk::to_utf16(points);
    }
}

// Writes UTF-16 `units` into a host buffer, NUL-terminated; a 32-bit host
// needs at most as many characters as there are units.
void to_host(const Text& units, wchar_t* out) {
    // Counts host characters, not units: "a" followed by a surrogate pair is three units but two
    // characters, and the NUL then goes to out[2]. No size is checked here, so the caller provides
    // room for units.size() + 1 characters.
    std::size_t i = 0;
    if constexpr (sizeof(wchar_t) == 2) {
        for (char16_t u : units) out[i++] = static_cast<wchar_t>(u);
    } else {
        for (char32_t c : simdesk::code_points(units)) out[i++] = static_cast<wchar_t>(c);
    }
    // Written for empty text as well, so out needs room for at least one character.
    out[i] = 0;
}

// A text call of the core into a host buffer of `size` characters.
template <class Call>
int host_text(wchar_t* buffer, int size, Call&& call) {
    // With no buffer to fill, the core is still called, so that it gives the answer and the last
    // error itself.
    if (buffer == nullptr || size <= 0) return call(nullptr, 0);
    // The core writes 16-bit units, which can't go straight into a buffer of 32-bit characters, so
    // it fills this scratch text of the same count first.
    Text units(static_cast<std::size_t>(size), u'\0');
    const int copied = call(units.data(), size);
    // Cuts the scratch text to what was copied; max keeps a negative answer from becoming a huge
    // size. With size 5 and "Notepad", the core copies "Note" and answers 4, and to_host then
    // writes four characters and the NUL, which just fill the buffer. This relies on the core's
    // count leaving room for that NUL.
    units.resize(static_cast<std::size_t>(std::max(copied, 0)));
    to_host(units, buffer);
    return copied;
}

// A host string argument as the core takes it: absent, or its UTF-16 units.
// A value below 0x10000 is an atom (MAKEINTATOM) and passes as it is.
class WideArg {
  public:
    // Keeps the argument's raw value and converts only real strings. Null is 0 and thus falls
    // below the limit too: it is not read and stays null. 0x8002 passes as that atom, while a true
    // address is read up to its NUL.
    explicit WideArg(const wchar_t* text) : atom_(reinterpret_cast<std::uintptr_t>(text)) {
        if (atom_ >= 0x10000) units_ = from_host(text);
    }
    // The pointer lies inside units_, so the WideArg has to outlive the core's call; the exports
    // keep it in a named local for that. An empty string gives a pointer to an empty text and not
    // null, so absent and empty stay distinct for the core.
    api::LPCWSTR get() const {
        return units_ ? units_->c_str() : reinterpret_cast<api::LPCWSTR>(atom_);
    }

  private:
    // Holds the address of a real string as well, but get() reads it only when units_ is empty.
    std::uintptr_t atom_;
    std::optional<Text> units_;
};

// Bounds what a caller's count can make this library allocate. A size of -1 arrives as the largest
// unsigned value and is cut to 16,777,216 units, 32 MiB of UTF-16.
constexpr std::uintptr_t kLargestTextBuffer = 1 << 24;  // units; a larger WM_GETTEXT size is cut to it

// A control message whose parameters point to something (the controls'
// table says what): text is copied across as UTF-16 and what the control
// writes comes back in the host's characters; binary data the core lends as
// it lies (api::send_lending).
std::intptr_t send_with_pointers(api::HWND h, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
    using simdesk::controls::Points;
    // Says for each parameter what it points to. A kind without a case below falls to default and
    // its value is sent on as it came.
    const simdesk::controls::PointerParams shape = simdesk::controls::pointer_params(msg);
    // Keeps the caller's own values: the first loop reads text and counts from them, and the
    // second needs the host addresses to write back to after sent has been changed.
    const std::uintptr_t raw[2] = {wparam, static_cast<std::uintptr_t>(lparam)};
    const Points points[2] = {shape.wparam, shape.lparam};
    // Starts as the caller's values and is changed only where a UTF-16 copy is lent, so plain
    // numbers, nulls and binary data go through as they are.
    std::uintptr_t sent[2] = {wparam, static_cast<std::uintptr_t>(lparam)};
    // Owns the lent copies until this function returns: the control uses them during the send and
    // the second loop reads them afterwards. An empty entry means nothing was lent for that
    // parameter.
    std::optional<simdesk::Lent> texts[2];
    std::size_t sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        // The opposite parameter, which for a text_out buffer holds its size.
        const std::uintptr_t at = raw[i], other = raw[1 - i];
        if (at == 0) continue;
        switch (points[i]) {
            case Points::text_in: {
                // The host's string is copied before the send, with the NUL that from_host leaves
                // out. The false below marks text the control reads; buffers it fills are lent
                // with true.
                Text text = from_host(reinterpret_cast<const wchar_t*>(at));
                text.push_back(0);
                texts[i].emplace(d().memory(), std::move(text), false);
                break;
            }
            case Points::text_out:
                // A count of zero lends nothing: the caller's address goes on as it is and the
                // second loop skips it, which also keeps sizes[i] - 1 there from wrapping round.
                sizes[i] = std::min(other, kLargestTextBuffer);
                if (sizes[i] != 0) texts[i].emplace(d().memory(), std::u16string(sizes[i], u'\0'), true);
                break;
            case Points::line_out: {
                // The buffer's first 16 bits hold its size, since the message has no parameter for
                // it. They are copied with memcpy because the memory is declared as wide
                // characters, not as 16-bit numbers.
                std::uint16_t size = 0;
                std::memcpy(&size, reinterpret_cast<const void*>(at), 2);
                // At least one unit, as the size word needs a place even when it is 0. A buffer
                // that starts with 80 gives 80 units, the first of them holding 80, which is where
                // the control looks for it.
                std::u16string units(std::max<std::size_t>(size, 1), u'\0');
                units[0] = static_cast<char16_t>(size);
                // The size as given, without the minimum of one, so that a size of 0 copies
                // nothing back.
                sizes[i] = size;
                texts[i].emplace(d().memory(), std::move(units), true);
                break;
            }
            case Points::item_text_out: {
                // This message carries no buffer size, so the control is first asked for the
                // item's length, with the same item in wparam. A length of 5 gives 6 units, the
                // last for the NUL.
                const api::LRESULT length = api::SendMessageW(h, shape.length_message, wparam, 0);
                // A negative length is the control's error. Nothing is lent then, and the message
                // still goes out below, so that the caller gets the control's own answer to it.
                if (length < 0) break;
                sizes[i] = static_cast<std::size_t>(length) + 1;
                texts[i].emplace(d().memory(), std::u16string(sizes[i], u'\0'), true);
                break;
            }
            default: break;
        }
        if (texts[i]) sent[i] = texts[i]->address();
    }
    // The lent addresses replace the host's where a copy was made; what is left may be binary
    // data, which send_lending takes care of.
    const api::LRESULT result = api::send_lending(h, msg, sent[0], static_cast<api::LPARAM>(sent[1]));
    for (int i = 0; i < 2; ++i) {
        // Only buffers the control may have filled are copied back; a text_in copy is just
        // dropped.
        if (!texts[i] || points[i] == Points::text_in) continue;
        const std::u16string& units = texts[i]->units();
        auto* out = reinterpret_cast<wchar_t*>(raw[i]);
        // The result is the count of units copied, held between 0 and the buffer's size: with size
        // 80 and a result of 12 the first 12 units are taken, and a negative result takes none.
        if (points[i] == Points::line_out) {
            // No NUL: as many characters as the control copied.
            const Text line = units.substr(0, std::min(static_cast<std::size_t>(std::max<api::LRESULT>(0, result)), sizes[i]));
            // to_host adds a NUL, which must not reach the caller's buffer, so the line is
            // converted here first, with one character to spare for it.
            std::vector<wchar_t> host(line.size() + 1);
            to_host(line, host.data());
            // Counts the host characters afresh, as a surrogate pair has become one and the units
            // would count too many.
            std::size_t count = 0;
            while (host[count] != 0) ++count;
            std::memcpy(out, host.data(), count * sizeof(wchar_t));
        } else {
            // Ends at the first NUL or one short of the size, whichever comes first; find answers
            // npos when there is no NUL, and min then takes the size. At most sizes[i] characters
            // are written, NUL included.
            to_host(units.substr(0, std::min(units.find(u'\0'), sizes[i] - 1)), out);
        }
    }
    // The control's own answer, so a length in it counts UTF-16 units even where the host's buffer
    // holds fewer characters.
    return result;
}

}  // namespace

// --- classes and creation ---------------------------------------------------------------

// WNDCLASSW with the host's wide strings.
SIMDESK_EXPORT unsigned short RegisterClassW(const api::WNDCLASSW* wc) {
    return guarded([=]() -> unsigned short {
        // The core is left to refuse the null and to set its own error; only a real structure is
        // read below.
        if (wc == nullptr) return api::RegisterClassW(nullptr);
        // A copy, as the caller's structure is const and may be used again. Only the two name
        // pointers are changed; the procedure, styles and the rest go on as given.
        api::WNDCLASSW copy = *wc;
        // The field is declared as UTF-16, but a script fills it with the host's wide string,
        // hence the cast before the conversion.
        const WideArg name(reinterpret_cast<const wchar_t*>(wc->lpszClassName));
        copy.lpszClassName = name.get();
        copy.lpszMenuName = nullptr;  // menus are not modelled
        return api::RegisterClassW(&copy);
    });
}

SIMDESK_EXPORT int UnregisterClassW(const wchar_t* class_name, void* instance) {
    return guarded([=] {
        // Takes the class's name or the atom RegisterClassW answered, which WideArg tells apart by
        // its value.
        const WideArg name(class_name);
        return api::UnregisterClassW(name.get(), reinterpret_cast<std::uintptr_t>(instance));
    });
}

SIMDESK_EXPORT void* CreateWindowExW(std::uint32_t exstyle, const wchar_t* class_name, const wchar_t* title,
                                     std::uint32_t style, int x, int y, int width, int height, void* parent, void* menu,
                                     void* instance, void* param) {
    return guarded([=] {
        // The class may be an atom, and a null title stays null. The menu argument goes on as a
        // plain number, because for a child window Windows takes it as the control's id and not as
        // a menu.
        const WideArg name(class_name), text(title);
        return handle_pointer(api::CreateWindowExW(exstyle, name.get(), text.get(), style, x, y, width, height,
                                                   hwnd_of(parent), reinterpret_cast<std::uintptr_t>(menu),
                                                   reinterpret_cast<std::uintptr_t>(instance), param));
    });
}

SIMDESK_EXPORT std::intptr_t DefWindowProcW(void* hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
    // The parameters are not converted again: a window procedure passes on what it was given, and
    // the text in a message sent through SendMessageW is already UTF-16 by then. Read as 32-bit
    // characters it would be garbled.
    return guarded([=] { return api::DefWindowProcW(hwnd_of(hwnd), msg, wparam, lparam); });
}

// --- windows -------------------------------------------------------------------------

SIMDESK_EXPORT int IsWindow(int hwnd) {
    return guarded([=] { return api::IsWindow(hwnd); });
}

SIMDESK_EXPORT int IsWindowVisible(void* hwnd) {
    return guarded([=] { return api::IsWindowVisible(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT int IsWindowEnabled(void* hwnd) {
    return guarded([=] { return api::IsWindowEnabled(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT int IsIconic(void* hwnd) {
    return guarded([=] { return api::IsIconic(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT int IsHungAppWindow(void* hwnd) {
    return guarded([=] { return api::IsHungAppWindow(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT int IsZoomed(void* hwnd) {
    return guarded([=] { return api::IsZoomed(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT int IsChild(void* parent, void* hwnd) {
    return guarded([=] { return api::IsChild(hwnd_of(parent), hwnd_of(hwnd)); });
}

SIMDESK_EXPORT int GetParent(int hwnd) {
    // The handle is cut to an int to suit ctypes' default result type, so it comes back whole only
    // while its value fits in 32 bits; an int handle passed in is widened with its sign.
    return guarded([=] { return static_cast<int>(api::GetParent(hwnd)); });
}

SIMDESK_EXPORT void* GetWindow(void* hwnd, unsigned command) {
    return guarded([=] { return handle_pointer(api::GetWindow(hwnd_of(hwnd), command)); });
}

SIMDESK_EXPORT void* GetDesktopWindow() {
    return guarded([] { return handle_pointer(api::GetDesktopWindow()); });
}

SIMDESK_EXPORT void* GetDlgItem(void* dialog, int id) {
    return guarded([=] { return handle_pointer(api::GetDlgItem(hwnd_of(dialog), id)); });
}

SIMDESK_EXPORT int GetDlgCtrlID(void* hwnd) {
    return guarded([=] { return api::GetDlgCtrlID(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT std::uint32_t GetWindowThreadProcessId(void* hwnd, std::uint32_t* process) {
    return guarded([=] { return api::GetWindowThreadProcessId(hwnd_of(hwnd), process); });
}

SIMDESK_EXPORT void* FindWindowW(const wchar_t* class_name, const wchar_t* title) {
    return guarded([=] {
        // The same search as FindWindowExW with neither parent nor starting window, which covers
        // the top-level windows. On Windows a null class or title matches anything while an empty
        // title matches only windows without one, so WideArg's distinction between the two matters
        // here.
        const WideArg name(class_name), text(title);
        return handle_pointer(api::FindWindowExW(0, 0, name.get(), text.get()));
    });
}

SIMDESK_EXPORT void* FindWindowExW(void* parent, void* after, const wchar_t* class_name, const wchar_t* title) {
    return guarded([=] {
        const WideArg name(class_name), text(title);
        // Passing the last answer back as `after` goes on from there, so a script can walk through
        // all the matches until it gets null.
        return handle_pointer(api::FindWindowExW(hwnd_of(parent), hwnd_of(after), name.get(), text.get()));
    });
}

using WndEnumProc = int (*)(void*, std::intptr_t);

SIMDESK_EXPORT int EnumWindows(WndEnumProc callback, std::intptr_t lparam) {
    return guarded([=] {
        if (callback == nullptr) return 0;
        // Wraps the C callback for the core: the handle becomes a pointer again and lparam is
        // carried along by value. The callback runs within guarded's hold on the GIL and the
        // desktop lock. Its int goes back unchanged; by the Windows contract nonzero goes on and
        // zero stops.
        return api::EnumWindows([=](api::HWND h) { return callback(handle_pointer(h), lparam); });
    });
}

SIMDESK_EXPORT int EnumChildWindows(void* parent, WndEnumProc callback, std::intptr_t lparam) {
    return guarded([=] {
        if (callback == nullptr) return 0;
        return api::EnumChildWindows(hwnd_of(parent), [=](api::HWND h) { return callback(handle_pointer(h), lparam); });
    });
}

SIMDESK_EXPORT int EnumThreadWindows(std::uint32_t thread, WndEnumProc callback, std::intptr_t lparam) {
    return guarded([=] {
        if (callback == nullptr) return 0;
        // The thread is an id and not a handle, so it needs no conversion; the callback is wrapped
        // as in EnumWindows.
        return api::EnumThreadWindows(thread, [=](api::HWND h) { return callback(handle_pointer(h), lparam); });
    });
}

SIMDESK_EXPORT int GetWindowTextW(void* hwnd, wchar_t* buffer, int size) {
    return guarded([=] {
        // host_text makes the scratch buffer and calls this lambda before it returns, so capturing
        // by reference is enough. For a null buffer or a size of 0 or less, units is null and n is
        // 0.
        return host_text(buffer, size, [&](char16_t* units, int n) { return api::GetWindowTextW(hwnd_of(hwnd), units, n); });
    });
}

SIMDESK_EXPORT int GetWindowTextLengthW(void* hwnd) {
    // Counted in UTF-16 units, so a host buffer of this length plus one is large enough: three
    // characters of which one is beyond the Basic Multilingual Plane answer 4, and five places
    // hold them with the NUL.
    return guarded([=] { return api::GetWindowTextLengthW(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT int GetClassNameW(void* hwnd, wchar_t* buffer, int size) {
    return guarded([=] {
        return host_text(buffer, size, [&](char16_t* units, int n) { return api::GetClassNameW(hwnd_of(hwnd), units, n); });
    });
}

SIMDESK_EXPORT int SetWindowTextW(void* hwnd, const wchar_t* text) {
    return guarded([=] {
        const WideArg units(text);
        return api::SetWindowTextW(hwnd_of(hwnd), units.get());
    });
}

SIMDESK_EXPORT int GetWindowLongW(int hwnd, int index) {
    return guarded([=] { return api::GetWindowLongW(hwnd, index); });
}

SIMDESK_EXPORT int SetWindowLongW(int hwnd, int index, int value) {
    return guarded([=] { return api::SetWindowLongW(hwnd, index, value); });
}

SIMDESK_EXPORT int GetWindowRect(void* hwnd, api::RECT* rect) {
    return guarded([=] { return api::GetWindowRect(hwnd_of(hwnd), rect); });
}

SIMDESK_EXPORT int GetClientRect(void* hwnd, api::RECT* rect) {
    return guarded([=] { return api::GetClientRect(hwnd_of(hwnd), rect); });
}

SIMDESK_EXPORT int ClientToScreen(void* hwnd, api::POINT* point) {
    return guarded([=] { return api::ClientToScreen(hwnd_of(hwnd), point); });
}

SIMDESK_EXPORT int ScreenToClient(void* hwnd, api::POINT* point) {
    return guarded([=] { return api::ScreenToClient(hwnd_of(hwnd), point); });
}

SIMDESK_EXPORT int GetWindowPlacement(void* hwnd, api::WINDOWPLACEMENT* placement) {
    return guarded([=] { return api::GetWindowPlacement(hwnd_of(hwnd), placement); });
}

SIMDESK_EXPORT int SetWindowPlacement(void* hwnd, const api::WINDOWPLACEMENT* placement) {
    return guarded([=] { return api::SetWindowPlacement(hwnd_of(hwnd), placement); });
}

SIMDESK_EXPORT int MapWindowPoints(void* from, void* to, api::POINT* points, unsigned count) {
    // The points are an array of count entries at the caller's address, which the Windows call
    // converts in place; a null window stands for the screen there.
    return guarded([=] { return api::MapWindowPoints(hwnd_of(from), hwnd_of(to), points, count); });
}

SIMDESK_EXPORT int AdjustWindowRect(api::RECT* rect, std::uint32_t style, int menu) {
    return guarded([=] { return api::AdjustWindowRect(rect, style, menu); });
}

SIMDESK_EXPORT int AdjustWindowRectEx(api::RECT* rect, std::uint32_t style, int menu, std::uint32_t exstyle) {
    return guarded([=] { return api::AdjustWindowRectEx(rect, style, menu, exstyle); });
}

SIMDESK_EXPORT int ShowWindowAsync(void* hwnd, int command) {
    return guarded([=] { return api::ShowWindowAsync(hwnd_of(hwnd), command); });
}

SIMDESK_EXPORT int FlashWindow(void* hwnd, int invert) {
    return guarded([=] { return api::FlashWindow(hwnd_of(hwnd), invert); });
}

SIMDESK_EXPORT int FlashWindowEx(const api::FLASHWINFO* info) {
    return guarded([=] { return api::FlashWindowEx(info); });
}

// --- timers ------------------------------------------------------------------------

SIMDESK_EXPORT std::uintptr_t SetTimer(void* hwnd, std::uintptr_t id, unsigned elapse, api::TIMERPROC proc) {
    // The procedure is a bare C pointer that is used after this call has returned. A script that
    // makes it with ctypes has to keep the callback object alive until the timer is killed, as the
    // pointer does not hold it.
    return guarded([=] { return api::SetTimer(hwnd_of(hwnd), id, elapse, proc); });
}

SIMDESK_EXPORT std::uintptr_t SetCoalescableTimer(void* hwnd, std::uintptr_t id, unsigned elapse, api::TIMERPROC proc,
                                                  std::uint32_t tolerance) {
    return guarded([=] { return api::SetCoalescableTimer(hwnd_of(hwnd), id, elapse, proc, tolerance); });
}

SIMDESK_EXPORT int KillTimer(void* hwnd, std::uintptr_t id) {
    return guarded([=] { return api::KillTimer(hwnd_of(hwnd), id); });
}

// --- window properties and layered windows ---------------------------------------------

SIMDESK_EXPORT int SetPropW(void* hwnd, const wchar_t* name, void* data) {
    return guarded([=] {
        const WideArg units(name);
        // The data is passed as a number and not read here, so whoever sets the property keeps
        // ownership of what it may point to.
        return api::SetPropW(hwnd_of(hwnd), units.get(), reinterpret_cast<std::uintptr_t>(data));
    });
}

SIMDESK_EXPORT void* GetPropW(void* hwnd, const wchar_t* name) {
    return guarded([=] {
        const WideArg units(name);
        return reinterpret_cast<void*>(api::GetPropW(hwnd_of(hwnd), units.get()));
    });
}

SIMDESK_EXPORT void* RemovePropW(void* hwnd, const wchar_t* name) {
    return guarded([=] {
        const WideArg units(name);
        // On Windows the answer is the data that was stored, which lets the caller free what it
        // allocated for the property.
        return reinterpret_cast<void*>(api::RemovePropW(hwnd_of(hwnd), units.get()));
    });
}

namespace {

// The property's name for the host: its string in the host's wide
// characters, or the integer atom as it is.
template <class Call>
int with_host_name(api::LPCWSTR name, const Call& call) {
    // WideArg's conversion in reverse: here the core's UTF-16 name goes out to a callback of the
    // host.
    const auto atom = reinterpret_cast<std::uintptr_t>(name);
    if (atom < 0x10000) return call(reinterpret_cast<wchar_t*>(atom));
    // One character for each unit and one for the NUL is enough, since to_host writes no more
    // characters than there are units. The buffer is gone when the callback returns, so a callback
    // that wants to keep the name has to copy it.
    std::vector<wchar_t> host(Text(name).size() + 1);
    to_host(Text(name), host.data());
    return call(host.data());
}

}  // namespace

using PropEnumProcExW = int (*)(void*, wchar_t*, void*, std::uintptr_t);
using PropEnumProcW = int (*)(void*, const wchar_t*, void*);

SIMDESK_EXPORT int EnumPropsExW(void* hwnd, PropEnumProcExW callback, std::intptr_t lparam) {
    return guarded([=] {
        // -1 is what Windows answers when there was nothing to enumerate; 0 would read as an
        // answer from the callback.
        if (callback == nullptr) return -1;
        // The outer lambda copies the callback and lparam; the inner one may refer to its locals,
        // because with_host_name calls it at once.
        return api::EnumPropsExW(hwnd_of(hwnd), [=](api::HWND h, api::LPCWSTR name, std::uintptr_t data) {
            return with_host_name(name, [&](wchar_t* host) {
                return callback(handle_pointer(h), host, reinterpret_cast<void*>(data),
                                static_cast<std::uintptr_t>(lparam));
            });
        });
    });
}

SIMDESK_EXPORT int EnumPropsW(void* hwnd, PropEnumProcW callback) {
    return guarded([=] {
        if (callback == nullptr) return -1;
        // Uses the same enumeration as EnumPropsExW; this callback type has no lparam, so none is
        // passed.
        return api::EnumPropsExW(hwnd_of(hwnd), [=](api::HWND h, api::LPCWSTR name, std::uintptr_t data) {
            return with_host_name(name, [&](wchar_t* host) {
                return callback(handle_pointer(h), host, reinterpret_cast<void*>(data));
            });
        });
    });
}

SIMDESK_EXPORT int SetLayeredWindowAttributes(void* hwnd, std::uint32_t key, std::uint8_t alpha, std::uint32_t flags) {
    // On Windows the flags say which of the colour key and the alpha counts, so both are handed on
    // whatever their values.
    return guarded([=] { return api::SetLayeredWindowAttributes(hwnd_of(hwnd), key, alpha, flags); });
}

SIMDESK_EXPORT int GetLayeredWindowAttributes(void* hwnd, std::uint32_t* key, std::uint8_t* alpha, std::uint32_t* flags) {
    return guarded([=] { return api::GetLayeredWindowAttributes(hwnd_of(hwnd), key, alpha, flags); });
}

// The POINT by value, as the C signature has it.
SIMDESK_EXPORT void* WindowFromPoint(api::POINT point) {
    return guarded([=] { return handle_pointer(api::WindowFromPoint(point)); });
}

SIMDESK_EXPORT int ShowWindow(void* hwnd, int command) {
    return guarded([=] { return api::ShowWindow(hwnd_of(hwnd), command); });
}

SIMDESK_EXPORT int EnableWindow(void* hwnd, int enable) {
    return guarded([=] { return api::EnableWindow(hwnd_of(hwnd), enable); });
}

SIMDESK_EXPORT int MoveWindow(void* hwnd, int x, int y, int width, int height, int repaint) {
    return guarded([=] { return api::MoveWindow(hwnd_of(hwnd), x, y, width, height, repaint); });
}

SIMDESK_EXPORT int SetWindowPos(void* hwnd, void* insert_after, int x, int y, int cx, int cy, unsigned flags) {
    // insert_after may be one of Windows' special values instead of a window. The conversion keeps
    // them: HWND_TOPMOST, a pointer of all ones, reaches the core as -1.
    return guarded([=] { return api::SetWindowPos(hwnd_of(hwnd), hwnd_of(insert_after), x, y, cx, cy, flags); });
}

SIMDESK_EXPORT int UpdateWindow(void* hwnd) {
    return guarded([=] { return api::UpdateWindow(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT int InvalidateRect(void* hwnd, const api::RECT* rect, int erase) {
    // A null rect is passed on as it is; on Windows it stands for the whole client area.
    return guarded([=] { return api::InvalidateRect(hwnd_of(hwnd), rect, erase); });
}

SIMDESK_EXPORT int DestroyWindow(void* hwnd) {
    return guarded([=] { return api::DestroyWindow(hwnd_of(hwnd)); });
}

// --- activation and focus --------------------------------------------------------

SIMDESK_EXPORT void* GetForegroundWindow() {
    return guarded([] { return handle_pointer(api::GetForegroundWindow()); });
}

SIMDESK_EXPORT int SetForegroundWindow(void* hwnd) {
    return guarded([=] { return api::SetForegroundWindow(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT int BringWindowToTop(void* hwnd) {
    return guarded([=] { return api::BringWindowToTop(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT void* GetActiveWindow() {
    return guarded([] { return handle_pointer(api::GetActiveWindow()); });
}

SIMDESK_EXPORT void* SetActiveWindow(void* hwnd) {
    // By the Windows contract the answer is the window that was active before, so null can also
    // mean that there was none.
    return guarded([=] { return handle_pointer(api::SetActiveWindow(hwnd_of(hwnd))); });
}

SIMDESK_EXPORT void* GetFocus() {
    return guarded([] { return handle_pointer(api::GetFocus()); });
}

SIMDESK_EXPORT void* SetFocus(void* hwnd) {
    return guarded([=] { return handle_pointer(api::SetFocus(hwnd_of(hwnd))); });
}

// --- messages ----------------------------------------------------------------------

// WPARAM and LPARAM are pointer-sized; without argtypes ctypes passes an int
// as C int, which reaches them sign-extended, as on 64-bit Windows.
SIMDESK_EXPORT int PostMessageW(int hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
    // A posted message is handled after this call has returned, so no converted copy could be lent
    // for its length as SendMessageW does; both parameters go on as plain numbers.
    return guarded([=] { return api::PostMessageW(hwnd, msg, wparam, lparam); });
}

// The text messages carry the host's wide strings: the window gets them as
// UTF-16, as a window on Windows does, and what it writes comes back widened.
SIMDESK_EXPORT std::intptr_t SendMessageW(void* hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
    return guarded([=]() -> std::intptr_t {
        // WM_SETTEXT and WM_GETTEXT are handled here; other messages, and these two with nothing
        // to convert, go to send_with_pointers.
        const api::HWND h = hwnd_of(hwnd);
        switch (msg) {
            case simdesk::win32::WM_SETTEXT: {
                // A null text goes on to send_with_pointers, which leaves nulls as they are.
                if (lparam == 0) break;
                Text text = from_host(reinterpret_cast<const wchar_t*>(lparam));
                text.push_back(0);
                // A named local, because the window reads the text while SendMessageW runs and the
                // lent memory goes with this object. The send is over before the return, so
                // nothing has to be kept longer.
                const simdesk::Lent lent(d().memory(), std::move(text), false);
                return api::SendMessageW(h, msg, wparam, static_cast<api::LPARAM>(lent.address()));
            }
            case simdesk::win32::WM_GETTEXT: {
                // Without a buffer or a size there is nothing to write back, and size - 1 below
                // would wrap round for 0.
                if (lparam == 0 || wparam == 0) break;
                // The cut size is also what the window is told in wparam, so it learns of no more
                // room than the lent buffer has.
                const std::uintptr_t size = std::min(wparam, kLargestTextBuffer);
                // Filled with NULs, so the search for the text's end stops right after what the
                // window wrote.
                const simdesk::Lent lent(d().memory(), std::u16string(size, u'\0'), true);
                const api::LRESULT copied = api::SendMessageW(h, msg, size, static_cast<api::LPARAM>(lent.address()));
                const std::u16string& units = lent.units();
                // With size 10 and "Hi" written, find gives 2 and three characters go out, NUL
                // included. If the window left no NUL, the text is cut to 9 units so that the NUL
                // still fits.
                to_host(units.substr(0, std::min(units.find(u'\0'), size - 1)), reinterpret_cast<wchar_t*>(lparam));
                return copied;
            }
            default: break;
        }
        return send_with_pointers(h, msg, wparam, lparam);
    });
}

// --- scroll bars and the controls' functions ---------------------------------------

SIMDESK_EXPORT int SetScrollInfo(void* hwnd, int bar, const api::SCROLLINFO* info, int redraw) {
    return guarded([=] { return api::SetScrollInfo(hwnd_of(hwnd), bar, info, redraw); });
}

SIMDESK_EXPORT int GetScrollInfo(void* hwnd, int bar, api::SCROLLINFO* info) {
    return guarded([=] { return api::GetScrollInfo(hwnd_of(hwnd), bar, info); });
}

SIMDESK_EXPORT int SetScrollPos(void* hwnd, int bar, int pos, int redraw) {
    return guarded([=] { return api::SetScrollPos(hwnd_of(hwnd), bar, pos, redraw); });
}

SIMDESK_EXPORT int GetScrollPos(void* hwnd, int bar) {
    return guarded([=] { return api::GetScrollPos(hwnd_of(hwnd), bar); });
}

SIMDESK_EXPORT int SetScrollRange(void* hwnd, int bar, int min, int max, int redraw) {
    return guarded([=] { return api::SetScrollRange(hwnd_of(hwnd), bar, min, max, redraw); });
}

SIMDESK_EXPORT int GetScrollRange(void* hwnd, int bar, int* min, int* max) {
    return guarded([=] { return api::GetScrollRange(hwnd_of(hwnd), bar, min, max); });
}

SIMDESK_EXPORT int ShowScrollBar(void* hwnd, int bar, int show) {
    return guarded([=] { return api::ShowScrollBar(hwnd_of(hwnd), bar, show); });
}

SIMDESK_EXPORT int GetComboBoxInfo(void* hwnd, void* info) {
    return guarded([=] { return api::GetComboBoxInfo(hwnd_of(hwnd), info); });
}

SIMDESK_EXPORT std::intptr_t SendMessageTimeoutW(void* hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam,
                                                 unsigned flags, unsigned timeout, std::intptr_t* result) {
    // Two results: the return value says whether the send succeeded, and the window's own answer
    // is written through result.
    return guarded([=] { return api::SendMessageTimeoutW(hwnd_of(hwnd), msg, wparam, lparam, flags, timeout, result); });
}

SIMDESK_EXPORT int SendNotifyMessageW(void* hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
    return guarded([=] { return api::SendNotifyMessageW(hwnd_of(hwnd), msg, wparam, lparam); });
}

// --- the message loop ------------------------------------------------------------

SIMDESK_EXPORT int GetMessageW(api::MSG* msg, void* hwnd, unsigned first, unsigned last) {
    // On Windows 0 means WM_QUIT and -1 an error. An exception caught by guarded answers 0 too, so
    // a loop that runs while the result is positive ends then as well.
    return guarded([=] { return api::GetMessageW(msg, hwnd_of(hwnd), first, last); });
}

SIMDESK_EXPORT int PeekMessageW(api::MSG* msg, void* hwnd, unsigned first, unsigned last, unsigned removal) {
    return guarded([=] { return api::PeekMessageW(msg, hwnd_of(hwnd), first, last, removal); });
}

SIMDESK_EXPORT int TranslateMessage(const api::MSG* msg) {
    return guarded([=] { return api::TranslateMessage(msg); });
}

SIMDESK_EXPORT std::intptr_t DispatchMessageW(const api::MSG* msg) {
    // The window's procedure runs within this call, so calls it makes to these exports enter
    // guarded again on the same thread.
    return guarded([=] { return api::DispatchMessageW(msg); });
}

SIMDESK_EXPORT void PostQuitMessage(int code) {
    // guarded answers `{}` on failure, which a void body could not return; the body therefore
    // gives a 0 that is dropped here. mouse_event and keybd_event do the same.
    guarded([=] {
        api::PostQuitMessage(code);
        return 0;
    });
}

SIMDESK_EXPORT int PostThreadMessageW(unsigned thread, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
    return guarded([=] { return api::PostThreadMessageW(thread, msg, wparam, lparam); });
}

// --- input ---------------------------------------------------------------------------

SIMDESK_EXPORT int GetCursorPos(api::POINT* point) {
    return guarded([=] { return api::GetCursorPos(point); });
}

SIMDESK_EXPORT int SetCursorPos(int x, int y) {
    return guarded([=] { return api::SetCursorPos(x, y); });
}

// The last argument is the extra information of the Windows signature; it is accepted so that
// callers can pass it, and ignored.
SIMDESK_EXPORT void mouse_event(unsigned flags, unsigned dx, unsigned dy, unsigned data, std::uintptr_t) {
    guarded([=] {
        api::mouse_event(flags, dx, dy, data);
        return 0;
    });
}

// The key and the scan code are bytes, as in the C signature, so only the low byte of a larger
// number counts: 0x141 acts as 0x41.
SIMDESK_EXPORT void keybd_event(unsigned char vk, unsigned char scan, unsigned flags, std::uintptr_t) {
    guarded([=] {
        api::keybd_event(vk, scan, flags);
        return 0;
    });
}

SIMDESK_EXPORT unsigned SendInput(unsigned count, void* inputs, int size) {
    // size is that of one element and not of the array; the core gets the elements unread.
    return guarded([=] { return api::SendInput(count, inputs, size); });
}

// SHORT results, widened to int with their sign, as the C return value is.
SIMDESK_EXPORT int GetKeyState(int vk) {
    // A key that is down has the top bit set: 0x8001 comes out as -32767, so both a test for a
    // negative value and `& 0x8000` work on the int.
    return guarded([vk] { return static_cast<int>(api::GetKeyState(vk)); });
}

SIMDESK_EXPORT int GetAsyncKeyState(int vk) {
    return guarded([vk] { return static_cast<int>(api::GetAsyncKeyState(vk)); });
}

SIMDESK_EXPORT unsigned MapVirtualKeyW(unsigned code, unsigned type) {
    return guarded([=] { return api::MapVirtualKeyW(code, type); });
}

// The keyboard layout argument is accepted and ignored. The call needs no guarded of its own, as
// MapVirtualKeyW has one.
SIMDESK_EXPORT unsigned MapVirtualKeyExW(unsigned code, unsigned type, void*) { return MapVirtualKeyW(code, type); }

SIMDESK_EXPORT int VkKeyScanW(unsigned ch) {
    // Only the low 16 bits of ch are used. In Windows' encoding the low byte is the key and the
    // next the modifiers, so 0x0141 is the A key with Shift, and -1 means that no key gives the
    // character; the sign has to survive for that.
    return guarded([ch] { return static_cast<int>(api::VkKeyScanW(static_cast<char16_t>(ch))); });
}

SIMDESK_EXPORT int VkKeyScanExW(unsigned ch, void*) { return VkKeyScanW(ch); }

SIMDESK_EXPORT unsigned GetDoubleClickTime() {
    return guarded([] { return api::GetDoubleClickTime(); });
}

// --- the system and DPI awareness ----------------------------------------------------------

SIMDESK_EXPORT int GetSystemMetrics(int index) {
    return guarded([index] { return api::GetSystemMetrics(index); });
}

SIMDESK_EXPORT std::uint32_t GetSysColor(int index) {
    return guarded([index] { return api::GetSysColor(index); });
}

SIMDESK_EXPORT int SetProcessDPIAware() {
    return guarded([] { return api::SetProcessDPIAware(); });
}

SIMDESK_EXPORT unsigned GetDpiForWindow(void* hwnd) {
    return guarded([=] { return api::GetDpiForWindow(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT int SetProcessDpiAwarenessContext(std::intptr_t context) {
    // The contexts are small negative numbers in the Windows headers, with -4 for per-monitor
    // awareness version 2, hence a signed integer in place of a pointer.
    return guarded([=] { return api::SetProcessDpiAwarenessContext(context); });
}

// --- clipboard -------------------------------------------------------------------------

SIMDESK_EXPORT int OpenClipboard(void* owner) {
    // By the Windows contract the other clipboard calls that read or change data come between this
    // and CloseClipboard, and EmptyClipboard comes before SetClipboardData.
    return guarded([owner] { return api::OpenClipboard(hwnd_of(owner)); });
}

SIMDESK_EXPORT int CloseClipboard() {
    return guarded([] { return api::CloseClipboard(); });
}

SIMDESK_EXPORT int EmptyClipboard() {
    return guarded([] { return api::EmptyClipboard(); });
}

SIMDESK_EXPORT void* SetClipboardData(unsigned format, void* data) {
    return guarded([=] {
        // The data is a global memory handle, such as GlobalAlloc in kernel32.cpp answers. On
        // Windows the clipboard owns it once this call succeeds, and the caller no longer frees
        // it.
        return reinterpret_cast<void*>(api::SetClipboardData(format, reinterpret_cast<simdesk::Handle>(data)));
    });
}

SIMDESK_EXPORT void* GetClipboardData(unsigned format) {
    // On Windows the handle still belongs to the clipboard: the caller locks it to read the data
    // and does not free it.
    return guarded([format] { return reinterpret_cast<void*>(api::GetClipboardData(format)); });
}

SIMDESK_EXPORT int IsClipboardFormatAvailable(unsigned format) {
    return guarded([format] { return api::IsClipboardFormatAvailable(format); });
}

SIMDESK_EXPORT unsigned EnumClipboardFormats(unsigned format) {
    // Starts from 0, and each answer is passed in to get the next; 0 ends the walk.
    return guarded([format] { return api::EnumClipboardFormats(format); });
}

SIMDESK_EXPORT int CountClipboardFormats() {
    return guarded([] { return api::CountClipboardFormats(); });
}

// --- window DCs and capture ------------------------------------------------------------

SIMDESK_EXPORT void* GetDC(void* hwnd) {
    // Null asks for the whole screen's DC on Windows. Each DC from here or from GetWindowDC is
    // given back with ReleaseDC, not with DeleteDC.
    return guarded([hwnd] { return handle_pointer(api::GetDC(hwnd_of(hwnd))); });
}

SIMDESK_EXPORT void* GetWindowDC(void* hwnd) {
    return guarded([hwnd] { return handle_pointer(api::GetWindowDC(hwnd_of(hwnd))); });
}

SIMDESK_EXPORT int ReleaseDC(void* hwnd, void* hdc) {
    return guarded([=] { return api::ReleaseDC(hwnd_of(hwnd), handle_value(hdc)); });
}

SIMDESK_EXPORT int PrintWindow(void* hwnd, void* hdc, unsigned flags) {
    return guarded([=] { return api::PrintWindow(hwnd_of(hwnd), handle_value(hdc), flags); });
}

// --- dialogs ------------------------------------------------------------------------

// The template in memory as Windows lays it out (its strings UTF-16 whatever
// the host's wchar_t); the DLGPROC a C function.
SIMDESK_EXPORT void* CreateDialogIndirectParamW(void* instance, const void* memory, void* owner, api::WNDPROC proc,
                                                std::intptr_t init) {
    return guarded([=] {
        return handle_pointer(api::CreateDialogIndirectParamW(reinterpret_cast<std::uintptr_t>(instance), memory,
                                                              hwnd_of(owner), proc, init));
    });
}

SIMDESK_EXPORT std::intptr_t DialogBoxIndirectParamW(void* instance, const void* memory, void* owner, api::WNDPROC proc,
                                                     std::intptr_t init) {
    return guarded([=] {
        // A modal dialog: on Windows this call comes back only when the dialog procedure has
        // called EndDialog, and answers the result given there.
        return api::DialogBoxIndirectParamW(reinterpret_cast<std::uintptr_t>(instance), memory, hwnd_of(owner), proc,
                                            init);
    });
}

SIMDESK_EXPORT int EndDialog(void* hwnd, std::intptr_t result) {
    return guarded([=] { return api::EndDialog(hwnd_of(hwnd), result); });
}

SIMDESK_EXPORT std::intptr_t DefDlgProcW(void* hwnd, unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
    // As with DefWindowProcW, the parameters come from a procedure that already has them in the
    // core's form, and are not converted.
    return guarded([=] { return api::DefDlgProcW(hwnd_of(hwnd), msg, wparam, lparam); });
}

SIMDESK_EXPORT int IsDialogMessageW(void* dialog, const api::MSG* msg) {
    // A message loop calls this before TranslateMessage and DispatchMessageW; a nonzero answer
    // means the message has been dealt with and must not be dispatched as well.
    return guarded([=] { return api::IsDialogMessageW(hwnd_of(dialog), msg); });
}

SIMDESK_EXPORT void* GetNextDlgTabItem(void* dialog, void* control, int previous) {
    return guarded([=] { return handle_pointer(api::GetNextDlgTabItem(hwnd_of(dialog), hwnd_of(control), previous)); });
}

SIMDESK_EXPORT void* GetNextDlgGroupItem(void* dialog, void* control, int previous) {
    return guarded([=] { return handle_pointer(api::GetNextDlgGroupItem(hwnd_of(dialog), hwnd_of(control), previous)); });
}

SIMDESK_EXPORT unsigned GetDlgItemTextW(void* dialog, int id, wchar_t* buffer, int size) {
    return guarded([=] {
        // host_text works with an int count, while this call's is unsigned; the count is limited
        // by size, an int itself, so neither cast loses anything.
        return static_cast<unsigned>(host_text(buffer, size, [&](char16_t* units, int n) {
            return static_cast<int>(api::GetDlgItemTextW(hwnd_of(dialog), id, units, n));
        }));
    });
}

SIMDESK_EXPORT int SetDlgItemTextW(void* dialog, int id, const wchar_t* text) {
    return guarded([=] {
        const WideArg units(text);
        return api::SetDlgItemTextW(hwnd_of(dialog), id, units.get());
    });
}

SIMDESK_EXPORT unsigned GetDlgItemInt(void* dialog, int id, int* translated, int is_signed) {
    // A result of 0 may be the number itself or a failure; the flag written through translated
    // tells them apart.
    return guarded([=] { return api::GetDlgItemInt(hwnd_of(dialog), id, translated, is_signed); });
}

SIMDESK_EXPORT int SetDlgItemInt(void* dialog, int id, unsigned value, int is_signed) {
    // The value travels as unsigned in both cases: -5 arrives as 4294967291, and is_signed makes
    // it read as -5 again.
    return guarded([=] { return api::SetDlgItemInt(hwnd_of(dialog), id, value, is_signed); });
}

SIMDESK_EXPORT int CheckDlgButton(void* dialog, int id, unsigned check) {
    return guarded([=] { return api::CheckDlgButton(hwnd_of(dialog), id, check); });
}

SIMDESK_EXPORT unsigned IsDlgButtonChecked(void* dialog, int id) {
    return guarded([=] { return api::IsDlgButtonChecked(hwnd_of(dialog), id); });
}

SIMDESK_EXPORT int CheckRadioButton(void* dialog, int first, int last, int check) {
    return guarded([=] { return api::CheckRadioButton(hwnd_of(dialog), first, last, check); });
}

// SendMessageW to the control: its text messages' buffers converted as there.
SIMDESK_EXPORT std::intptr_t SendDlgItemMessageW(void* dialog, int id, unsigned msg, std::uintptr_t wparam,
                                                 std::intptr_t lparam) {
    return guarded([=]() -> std::intptr_t {
        // Without such a control no message is sent and the answer is 0.
        const api::HWND item = api::GetDlgItem(hwnd_of(dialog), id);
        // Calls the export and not the core, for its text conversion. That enters guarded a second
        // time on this thread, so both the GIL and the desktop lock have to nest.
        return item == 0 ? 0 : SendMessageW(handle_pointer(item), msg, wparam, lparam);
    });
}

SIMDESK_EXPORT int GetDialogBaseUnits() {
    // On Windows the low half is the horizontal unit and the high half the vertical: 8 and 16 give
    // 0x00100008, or 1048584.
    return guarded([=] { return static_cast<int>(api::GetDialogBaseUnits()); });
}

SIMDESK_EXPORT int MapDialogRect(void* dialog, api::RECT* rect) {
    return guarded([=] { return api::MapDialogRect(hwnd_of(dialog), rect); });
}

SIMDESK_EXPORT int MessageBoxExW(void* owner, const wchar_t* text, const wchar_t* caption, unsigned type,
                                 unsigned short language) {
    return guarded([=] {
        // Both converted strings live in this frame until the core returns, and thus for as long
        // as the box is up.
        const WideArg message(text), title(caption);
        return api::MessageBoxExW(hwnd_of(owner), message.get(), title.get(), type, language);
    });
}

SIMDESK_EXPORT int MessageBoxW(void* owner, const wchar_t* text, const wchar_t* caption, unsigned type) {
    return guarded([=] {
        const WideArg message(text), title(caption);
        return api::MessageBoxW(hwnd_of(owner), message.get(), title.get(), type);
    });
}

// --- menus and accelerator tables -------------------------------------------------------

namespace {

api::HMENU menu_of(void* menu) { return handle_value(menu); }

// The text argument of AppendMenuW, InsertMenuW and ModifyMenuW is a string
// only for a string item: a bitmap's handle or owner-draw data is not read.
std::optional<WideArg> item_text(unsigned flags, const wchar_t* text) {
    constexpr unsigned kNoText = 0x4 | 0x100 | 0x800;  // MF_BITMAP, MF_OWNERDRAW, MF_SEPARATOR
    // For those items the core gets null in place of the text. A separator, 0x800, never has its
    // argument read, while a popup item, 0x10, shares no bit with the mask and has its string
    // converted.
    if ((flags & kNoText) != 0 || text == nullptr) return std::nullopt;
    return WideArg(text);
}

// The pointer lies inside the caller's optional, so the menu calls keep it in the local `units`
// until the core has returned.
api::LPCWSTR pointer_of(const std::optional<WideArg>& text) { return text ? text->get() : nullptr; }

}  // namespace

SIMDESK_EXPORT void* CreateMenu() {
    return guarded([] { return handle_pointer(api::CreateMenu()); });
}

SIMDESK_EXPORT void* CreatePopupMenu() {
    return guarded([] { return handle_pointer(api::CreatePopupMenu()); });
}

SIMDESK_EXPORT int DestroyMenu(void* menu) {
    return guarded([=] { return api::DestroyMenu(menu_of(menu)); });
}

SIMDESK_EXPORT int IsMenu(void* menu) {
    return guarded([=] { return api::IsMenu(menu_of(menu)); });
}

SIMDESK_EXPORT int AppendMenuW(void* menu, unsigned flags, std::uintptr_t id, const wchar_t* text) {
    return guarded([=] {
        // The id is pointer-sized because on Windows an item that opens a submenu carries that
        // menu's handle there.
        const auto units = item_text(flags, text);
        return api::AppendMenuW(menu_of(menu), flags, id, pointer_of(units));
    });
}

SIMDESK_EXPORT int InsertMenuW(void* menu, unsigned position, unsigned flags, std::uintptr_t id, const wchar_t* text) {
    return guarded([=] {
        const auto units = item_text(flags, text);
        // Whether position is an index or a command id depends on a bit in flags, so both go on
        // together and unchanged.
        return api::InsertMenuW(menu_of(menu), position, flags, id, pointer_of(units));
    });
}

SIMDESK_EXPORT int ModifyMenuW(void* menu, unsigned position, unsigned flags, std::uintptr_t id, const wchar_t* text) {
    return guarded([=] {
        const auto units = item_text(flags, text);
        return api::ModifyMenuW(menu_of(menu), position, flags, id, pointer_of(units));
    });
}

SIMDESK_EXPORT int RemoveMenu(void* menu, unsigned position, unsigned flags) {
    // By the Windows contract a submenu taken out this way stays alive for the caller to use or
    // destroy, while DeleteMenu destroys it along with the item.
    return guarded([=] { return api::RemoveMenu(menu_of(menu), position, flags); });
}

SIMDESK_EXPORT int DeleteMenu(void* menu, unsigned position, unsigned flags) {
    return guarded([=] { return api::DeleteMenu(menu_of(menu), position, flags); });
}

SIMDESK_EXPORT int GetMenuItemCount(void* menu) {
    return guarded([=] { return api::GetMenuItemCount(menu_of(menu)); });
}

SIMDESK_EXPORT unsigned GetMenuItemID(void* menu, int position) {
    return guarded([=] { return api::GetMenuItemID(menu_of(menu), position); });
}

SIMDESK_EXPORT void* GetSubMenu(void* menu, int position) {
    return guarded([=] { return handle_pointer(api::GetSubMenu(menu_of(menu), position)); });
}

SIMDESK_EXPORT unsigned GetMenuState(void* menu, unsigned which, unsigned flags) {
    return guarded([=] { return api::GetMenuState(menu_of(menu), which, flags); });
}

SIMDESK_EXPORT int EnableMenuItem(void* menu, unsigned which, unsigned flags) {
    // Windows answers the item's earlier state, or -1 when there is no such item; the cast makes
    // an unsigned 0xFFFFFFFF read as that -1.
    return guarded([=] { return static_cast<int>(api::EnableMenuItem(menu_of(menu), which, flags)); });
}

SIMDESK_EXPORT unsigned CheckMenuItem(void* menu, unsigned which, unsigned flags) {
    return guarded([=] { return api::CheckMenuItem(menu_of(menu), which, flags); });
}

SIMDESK_EXPORT int CheckMenuRadioItem(void* menu, unsigned first, unsigned last, unsigned check, unsigned flags) {
    return guarded([=] { return api::CheckMenuRadioItem(menu_of(menu), first, last, check, flags); });
}

SIMDESK_EXPORT int GetMenuStringW(void* menu, unsigned which, wchar_t* buffer, int size, unsigned flags) {
    return guarded([=] {
        // Goes through host_text like the window texts; with a null buffer or a size of 0 the core
        // gets null and 0, which on Windows asks for the text's length.
        return host_text(buffer, size,
                         [&](char16_t* units, int n) { return api::GetMenuStringW(menu_of(menu), which, units, n, flags); });
    });
}

SIMDESK_EXPORT int HiliteMenuItem(void* hwnd, void* menu, unsigned which, unsigned flags) {
    return guarded([=] { return api::HiliteMenuItem(hwnd_of(hwnd), menu_of(menu), which, flags); });
}

SIMDESK_EXPORT int SetMenuDefaultItem(void* menu, unsigned which, unsigned by_position) {
    return guarded([=] { return api::SetMenuDefaultItem(menu_of(menu), which, by_position); });
}

SIMDESK_EXPORT unsigned GetMenuDefaultItem(void* menu, unsigned by_position, unsigned flags) {
    return guarded([=] { return api::GetMenuDefaultItem(menu_of(menu), by_position, flags); });
}

SIMDESK_EXPORT int SetMenu(void* hwnd, void* menu) {
    // A null menu becomes 0, which on Windows takes the window's menu away without destroying it.
    return guarded([=] { return api::SetMenu(hwnd_of(hwnd), menu_of(menu)); });
}

SIMDESK_EXPORT void* GetMenu(void* hwnd) {
    return guarded([=] { return handle_pointer(api::GetMenu(hwnd_of(hwnd))); });
}

SIMDESK_EXPORT int GetMenuItemRect(void* hwnd, void* menu, unsigned item, api::RECT* rect) {
    return guarded([=] { return api::GetMenuItemRect(hwnd_of(hwnd), menu_of(menu), item, rect); });
}

SIMDESK_EXPORT int DrawMenuBar(void* hwnd) {
    return guarded([=] { return api::DrawMenuBar(hwnd_of(hwnd)); });
}

SIMDESK_EXPORT void* CreateAcceleratorTableW(const api::ACCEL* accels, int count) {
    return guarded([=] { return handle_pointer(api::CreateAcceleratorTableW(accels, count)); });
}

SIMDESK_EXPORT int DestroyAcceleratorTable(void* table) {
    return guarded([=] { return api::DestroyAcceleratorTable(handle_value(table)); });
}

SIMDESK_EXPORT int CopyAcceleratorTableW(void* table, api::ACCEL* accels, int count) {
    // With a null array Windows answers the number of entries, so a caller can ask for that first
    // and then allocate.
    return guarded([=] { return api::CopyAcceleratorTableW(handle_value(table), accels, count); });
}

SIMDESK_EXPORT int TranslateAcceleratorW(void* hwnd, void* table, const api::MSG* msg) {
    // Comes before TranslateMessage in a message loop: a nonzero answer means the key became a
    // command, and dispatching the message too would have it handled twice.
    return guarded([=] { return api::TranslateAcceleratorW(hwnd_of(hwnd), handle_value(table), msg); });
}
