// Messages: window procedures, sending, posting and pumping.
#include "face.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

#include "controls/controls.hpp"

namespace simdesk::face {

namespace {

// A message parameter as the Windows modules take one: None or an int; a str, passed as
// a NUL-terminated UTF-16 copy; or a buffer (bytearray, array, ctypes array,
// memoryview), passed as its address. Either is lent to the window for the
// length of a sent message, so its procedure can read and write it through
// read_memory/write_memory, and no further.
class MessageParam {
  public:
    MessageParam(const Args& args, Py_ssize_t i) {
        if (!args.given(i) || PyIndex_Check(args[i].ptr())) {
            value_ = args.param(i);
            return;
        }
        py::Borrowed object = args[i];
        if (PyUnicode_Check(object)) {
            text_.emplace(utf16_of(object));
            value_ = text_->address();
            return;
        }
        if (PyObject_GetBuffer(object, &view_, PyBUF_WRITABLE) == 0) {
            lend(view_.buf, static_cast<std::size_t>(view_.len), true);
        } else if (PyErr_Clear(); PyObject_GetBuffer(object, &view_, PyBUF_SIMPLE) == 0) {
            lend(view_.buf, static_cast<std::size_t>(view_.len), false);
        } else {
            PyErr_Format(PyExc_TypeError, "a message parameter must be None, an int, a str or a buffer, not %.100s",
                         Py_TYPE(object.ptr())->tp_name);
            throw py::Error{};
        }
    }
    ~MessageParam() {
        if (viewing_) {
            desktop().memory().take_back(static_cast<std::uintptr_t>(value_));
            PyBuffer_Release(&view_);
        }
    }
    MessageParam(const MessageParam&) = delete;
    MessageParam& operator=(const MessageParam&) = delete;

    long long value() const { return value_; }
    bool is_pointer() const { return viewing_ || text_.has_value(); }

  private:
    void lend(const void* data, std::size_t bytes, bool writable) {
        value_ = static_cast<long long>(reinterpret_cast<std::uintptr_t>(data));
        desktop().memory().lend(reinterpret_cast<std::uintptr_t>(data), bytes, writable);
        viewing_ = true;
    }

    long long value_ = 0;
    std::optional<LentText> text_;
    Py_buffer view_{};
    bool viewing_ = false;
};

// A message handled while the caller waits: its text or buffer parameters
// are lent to the window for the time `handle` takes.
template <class Handle>
py::Ref handle_now(const Args& args, Handle&& handle) {
    const Hwnd hwnd = args.hwnd(0);
    const unsigned msg = args.dword(1);
    const MessageParam wparam(args, 2);
    const MessageParam lparam(args, 3);
    return py::integer(handle(hwnd, {msg, wparam.value(), lparam.value()}));
}

py::Ref SendMessage(PyObject* const* a, Py_ssize_t n) {
    // An int parameter may be the address of the script's own memory (a
    // ctypes structure), lent as the ctypes face lends it.
    return handle_now(Args("SendMessage", a, n, 2, 4), [](Hwnd hwnd, const Message& message) {
        return static_cast<long long>(api::send_lending(hwnd, message.msg, static_cast<api::WPARAM>(message.wparam),
                                                        static_cast<api::LPARAM>(message.lparam)));
    });
}

// Edit_GetLine(hwnd, line, size=128): EM_GETLINE into a buffer of `size`
// characters (its first WORD says so), the characters copied as a str.
py::Ref Edit_GetLine(PyObject* const* a, Py_ssize_t n) {
    Args args("Edit_GetLine", a, n, 2, 3);
    const Hwnd hwnd = args.hwnd(0);
    const long long line = args.int32(1);
    const long long size = args.given(2) ? args.int32(2) : 128;
    if (size < 1 || size > 0xFFFF) {
        PyErr_SetString(PyExc_ValueError, "Edit_GetLine(): size must be between 1 and 65535");
        throw py::Error{};
    }
    Text buffer(static_cast<std::size_t>(size), u'\0');
    buffer[0] = static_cast<char16_t>(size);
    const Lent lent(desktop().memory(), std::move(buffer), true);
    const api::LRESULT copied = api::SendMessageW(hwnd, controls::EM_GETLINE, static_cast<api::WPARAM>(line),
                                                  static_cast<api::LPARAM>(lent.address()));
    return utf16_string(lent.units().substr(0, static_cast<std::size_t>(std::clamp<long long>(copied, 0, size))));
}

py::Ref PostMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("PostMessage", a, n, 2, 4);
    const Hwnd hwnd = args.hwnd(0);
    const unsigned msg = args.dword(1);
    long long params[2] = {};
    for (Py_ssize_t i : {2, 3}) {
        const MessageParam param(args, i);
        // A pointer would outlive what it points to, in the queue: Windows
        // refuses its own messages that carry one; an application's own
        // messages get the bare address.
        if (param.is_pointer() && (msg < win32::WM_USER || PyUnicode_Check(args[i])))
            raise_win_error(1159, "PostMessage", "The message can be used only with synchronous operations.");
        params[i - 2] = param.value();
    }
    checked("PostMessage", [&] {
        return api::PostMessageW(hwnd, msg, static_cast<api::WPARAM>(params[0]), static_cast<api::LPARAM>(params[1]));
    });
    return py::none();
}

py::Ref DefWindowProc(PyObject* const* a, Py_ssize_t n) {
    return handle_now(Args("DefWindowProc", a, n, 4, 4),
                      [](Hwnd hwnd, const Message& message) {
                          return static_cast<long long>(api::DefWindowProcW(hwnd, message.msg,
                                                                            static_cast<api::WPARAM>(message.wparam),
                                                                            static_cast<api::LPARAM>(message.lparam)));
                      });
}

// The scene's stand-in for the message loops of its applications: delivers
// what is queued for the calling thread, translated as TranslateMessage
// does, then WM_PAINT where painting is due, until nothing is left; how many
// messages were delivered.
long long pump_all() {
    long long delivered = 0;
    for (;;) {
        while (std::optional<Queued> next = desktop().take_queued()) {
            desktop().translate(*next);
            if (desktop().dispatch(*next)) ++delivered;
        }
        const long long painted = desktop().paint_pending();
        if (painted == 0) return delivered;
        delivered += painted;
    }
}

// A MSG as pywin32 gives it: (hwnd, message, wparam, lparam, time, (x, y)).
py::Ref msg_tuple(const api::MSG& m) {
    return py::tuple({py::integer(m.hwnd), py::integer(static_cast<long long>(m.message)),
                      py::integer(static_cast<long long>(m.wParam)), py::integer(static_cast<long long>(m.lParam)),
                      py::integer(static_cast<long long>(m.time)), point_tuple({m.pt.x, m.pt.y})});
}

}  // namespace

// ... and taken back.
api::MSG msg_of(const char* function, py::Borrowed msg) {
    if (!PyTuple_Check(msg) || PyTuple_GET_SIZE(msg.ptr()) < 4) {
        PyErr_Format(PyExc_TypeError, "%s(): a MSG tuple (hwnd, message, wparam, lparam, time, point) is needed, got %R",
                     function, msg.ptr());
        throw py::Error{};
    }
    PyObject* const* items = &PyTuple_GET_ITEM(msg.ptr(), 0);
    Args args(function, items, 4, 4, 4);
    api::MSG m;
    m.hwnd = args.hwnd(0);
    m.message = args.dword(1);
    m.wParam = static_cast<api::WPARAM>(args.param(2));
    m.lParam = static_cast<api::LPARAM>(args.param(3));
    return m;
}

namespace {

// GetMessage(hwnd, min, max) -> (result, msg): 0 for WM_QUIT, -1 when the
// script's thread waited out the wait limit.
py::Ref GetMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("GetMessage", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    const unsigned first = args.dword(1), last = args.dword(2);
    api::MSG m;
    const api::BOOL result = api::GetMessageW(&m, hwnd, first, last);
    return py::tuple({py::integer(result), msg_tuple(m)});
}

// PeekMessage(hwnd, min, max, removal) -> (found, msg).
py::Ref PeekMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("PeekMessage", a, n, 4, 4);
    const Hwnd hwnd = args.hwnd(0);
    const unsigned first = args.dword(1), last = args.dword(2), removal = args.dword(3);
    api::MSG m;
    const api::BOOL found = api::PeekMessageW(&m, hwnd, first, last, removal);
    return py::tuple({py::integer(found), msg_tuple(m)});
}

py::Ref TranslateMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("TranslateMessage", a, n, 1, 1);
    const api::MSG m = msg_of("TranslateMessage", args[0]);
    return py::integer(api::TranslateMessage(&m));
}

// DispatchMessage(msg) -> the window procedure's result.
py::Ref DispatchMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("DispatchMessage", a, n, 1, 1);
    const api::MSG m = msg_of("DispatchMessage", args[0]);
    return py::integer(api::DispatchMessageW(&m));
}

py::Ref PostQuitMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("PostQuitMessage", a, n, 0, 1);
    api::PostQuitMessage(args.given(0) ? static_cast<int>(args.int32(0)) : 0);
    return py::none();
}

py::Ref PostThreadMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("PostThreadMessage", a, n, 2, 4);
    const auto thread = static_cast<api::DWORD>(args.param(0));
    const unsigned msg = args.dword(1);
    const auto wparam = static_cast<api::WPARAM>(args.param(2));
    const auto lparam = static_cast<api::LPARAM>(args.param(3));
    checked("PostThreadMessage", [&] { return api::PostThreadMessageW(thread, msg, wparam, lparam); });
    return py::none();
}

// SendMessageTimeout(hwnd, msg, wparam, lparam, flags, timeout) -> (1, result).
py::Ref SendMessageTimeout(PyObject* const* a, Py_ssize_t n) {
    Args args("SendMessageTimeout", a, n, 6, 6);
    const unsigned flags = args.dword(4);
    const unsigned timeout = args.dword(5);
    api::LRESULT result = 0;
    handle_now(args, [&](Hwnd hwnd, const Message& message) {
        return static_cast<long long>(checked("SendMessageTimeout", [&] {
            return api::SendMessageTimeoutW(hwnd, message.msg, static_cast<api::WPARAM>(message.wparam),
                                            static_cast<api::LPARAM>(message.lparam), flags, timeout, &result);
        }));
    });
    return py::tuple({py::integer(1), py::integer(static_cast<long long>(result))});
}

py::Ref SendNotifyMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("SendNotifyMessage", a, n, 2, 4);
    const Hwnd hwnd = args.hwnd(0);
    const unsigned msg = args.dword(1);
    const auto wparam = static_cast<api::WPARAM>(args.param(2));
    const auto lparam = static_cast<api::LPARAM>(args.param(3));
    checked("SendNotifyMessage", [&] { return api::SendNotifyMessageW(hwnd, msg, wparam, lparam); });
    return py::none();
}

// The calling thread's waiting messages, each translated and dispatched
// (pywin32's loop); 1 when it took WM_QUIT.
py::Ref PumpWaitingMessages(PyObject* const* a, Py_ssize_t n) {
    Args args("PumpWaitingMessages", a, n, 0, 2);
    const MessageFilter filter{0, args.given(0) ? args.dword(0) : 0u, args.given(1) ? args.dword(1) : 0xFFFFFFFFu};
    while (std::optional<Queued> next = desktop().get_message(filter, true, false)) {
        if (next->message.msg == win32::WM_QUIT) return py::integer(1);  // taken, as pywin32's loop takes it
        desktop().translate(*next);
        desktop().dispatch_message(*next);
    }
    return py::integer(0);
}

// pywin32's PumpMessages: GetMessage, TranslateMessage, DispatchMessage until WM_QUIT.
py::Ref PumpMessages(PyObject* const* a, Py_ssize_t n) {
    Args args("PumpMessages", a, n, 0, 0);
    for (;;) {
        const std::optional<Queued> next = desktop().get_message({}, true, true);
        if (!next) raise_win_error(1460u, "PumpMessages");
        if (next->message.msg == win32::WM_QUIT) return py::none();
        desktop().translate(*next);
        desktop().dispatch_message(*next);
    }
}

py::Ref MAKELONG(PyObject* const* a, Py_ssize_t n) {
    Args args("MAKELONG", a, n, 2, 2);  // pywin32 takes C longs: 32 bits on Windows
    const auto low = static_cast<unsigned long long>(args.int32(0));
    const auto high = static_cast<unsigned long long>(args.int32(1));
    return py::integer(make_long(low, high));
}

py::Ref HIWORD(PyObject* const* a, Py_ssize_t n) {
    Args args("HIWORD", a, n, 1, 1);
    return py::integer(static_cast<long long>((static_cast<unsigned long long>(args.param(0)) >> 16) & 0xFFFF));
}

py::Ref LOWORD(PyObject* const* a, Py_ssize_t n) {
    Args args("LOWORD", a, n, 1, 1);
    return py::integer(static_cast<long long>(static_cast<unsigned long long>(args.param(0)) & 0xFFFF));
}

}  // namespace

namespace scene {

namespace {

py::Ref set_wndproc(PyObject* const* a, Py_ssize_t n) {
    Args args("set_wndproc", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    Procedure procedure = procedure_of(args[1], "wndproc");
    Window& w = known(hwnd);
    w.procedure = std::move(procedure);
    return py::none();
}

py::Ref messages(PyObject* const* a, Py_ssize_t n) {
    Args args("messages", a, n, 1, 1);
    const Window& w = known(args.hwnd(0));
    py::Ref result = py::list();
    for (const Message& m : w.log) {
        py::append(result, py::tuple({static_cast<long long>(m.msg), m.wparam, m.lparam}));
    }
    return result;
}

py::Ref clear_messages(PyObject* const* a, Py_ssize_t n) {
    Args args("clear_messages", a, n, 1, 1);
    known(args.hwnd(0)).log.clear();
    return py::none();
}

// The loop of a thread the scene started as a program (simdesk.start_app).
py::Ref run_loop(PyObject* const* a, Py_ssize_t n) {
    Args args("_run_loop", a, n, 0, 0);
    desktop().run_loop();
    return py::none();
}

// The ids of the threads running as programs, after waiting up to `seconds` for them to end.
py::Ref running_threads(PyObject* const* a, Py_ssize_t n) {
    Args args("running_threads", a, n, 0, 1);
    const double seconds = args.given(0) ? py::Borrowed(args[0]).as_double() : 0.0;
    py::Ref result = py::list();
    for (long long id : desktop().wait_for_threads(seconds)) py::append(result, py::integer(id));
    return result;
}

py::Ref set_wait_limit(PyObject* const* a, Py_ssize_t n) {
    Args args("set_wait_limit", a, n, 1, 1);
    const double seconds = py::Borrowed(args[0]).as_double();
    if (!(seconds >= 0 && seconds <= 3600)) py::raise(PyExc_ValueError, "the wait limit is 0 to 3600 seconds");
    desktop().set_wait_limit(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
    return py::none();
}

py::Ref pump(PyObject* const* a, Py_ssize_t n) {
    Args args("pump", a, n, 0, 0);
    return py::integer(pump_all());
}

// What waits in the queue: (hwnd, msg, wparam, lparam, posted), in order.
py::Ref queued(PyObject* const* a, Py_ssize_t n) {
    Args args("queued", a, n, 0, 0);
    py::Ref result = py::list();
    for (const Queued& q : desktop().queued()) {
        py::append(result, py::tuple({q.hwnd, static_cast<long long>(q.message.msg), q.message.wparam,
                                      q.message.lparam, py::boolean(!q.keys)}));
    }
    return result;
}

// Registered with atexit: the program's procedures (and fonts) go while the
// interpreter still runs; whatever comes later is abandoned at exit.
py::Ref release_procs(PyObject* const* a, Py_ssize_t n) {
    Args args("_release_procs", a, n, 0, 0);
    desktop().reset();
    desktop().fonts().set_source(nullptr);
    return py::none();
}

}  // namespace

}  // namespace scene

PyMethodDef message_methods[] = {
    method<Edit_GetLine>("Edit_GetLine", "Edit_GetLine(hwnd, line, size=128) -> the line's text"),
    method<SendMessage>("SendMessage", "SendMessage(hwnd, msg, wparam=0, lparam=0) -> result"),
    method<PostMessage>("PostMessage", "PostMessage(hwnd, msg, wparam=0, lparam=0); delivered by simdesk.pump()"),
    method<DefWindowProc>("DefWindowProc", "DefWindowProc(hwnd, msg, wparam, lparam) -> result"),
    method<PumpWaitingMessages>("PumpWaitingMessages",
                                "PumpWaitingMessages(first=0, last=-1) -> 1 if WM_QUIT came, else 0; "
                                "handles the calling thread's waiting messages"),
    method<PumpMessages>("PumpMessages", "PumpMessages(); the calling thread's message loop, until WM_QUIT"),
    method<GetMessage>("GetMessage", "GetMessage(hwnd, min, max) -> (result, msg)"),
    method<PeekMessage>("PeekMessage", "PeekMessage(hwnd, min, max, removal) -> (found, msg)"),
    method<TranslateMessage>("TranslateMessage", "TranslateMessage(msg) -> whether a character message was made"),
    method<DispatchMessage>("DispatchMessage", "DispatchMessage(msg) -> the window procedure's result"),
    method<PostQuitMessage>("PostQuitMessage", "PostQuitMessage(code=0)"),
    method<PostThreadMessage>("PostThreadMessage", "PostThreadMessage(thread id, msg, wparam=0, lparam=0)"),
    method<SendMessageTimeout>("SendMessageTimeout",
                               "SendMessageTimeout(hwnd, msg, wparam, lparam, flags, timeout) -> (1, result)"),
    method<SendNotifyMessage>("SendNotifyMessage", "SendNotifyMessage(hwnd, msg, wparam=0, lparam=0)"),
    method<MAKELONG, false>("MAKELONG", "MAKELONG(low, high) -> signed 32-bit int"),
    method<HIWORD, false>("HIWORD", "HIWORD(value) -> bits 16..31"),
    method<LOWORD, false>("LOWORD", "LOWORD(value) -> bits 0..15"),
    method<scene::set_wndproc>("set_wndproc", nullptr),
    method<scene::messages>("messages", nullptr),
    method<scene::clear_messages>("clear_messages", nullptr),
    method<scene::pump>("pump", nullptr),
    method<scene::run_loop>("_run_loop", nullptr),
    method<scene::running_threads>("running_threads", nullptr),
    method<scene::set_wait_limit>("set_wait_limit", nullptr),
    method<scene::queued>("queued", nullptr),
    method<scene::release_procs>("_release_procs", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
