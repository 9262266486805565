// Messages: window procedures, sending, posting and pumping.
#include "face.hpp"

#include <algorithm>

#include "controls/controls.hpp"

#include <optional>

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
    return handle_now(Args("SendMessage", a, n, 2, 4),
                      [](Hwnd hwnd, const Message& message) { return desktop().send(hwnd, message); });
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
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    desktop().memory().lend(address, buffer.size() * 2, true);
    long long copied = 0;
    try {
        copied = desktop().send(hwnd, {controls::EM_GETLINE, line, static_cast<long long>(address)});
    } catch (...) {
        desktop().memory().take_back(address);
        throw;
    }
    desktop().memory().take_back(address);
    return utf16_string(buffer.substr(0, static_cast<std::size_t>(std::clamp(copied, 0LL, size))));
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
    if (!desktop().post(hwnd, {msg, params[0], params[1]})) raise_invalid_handle("PostMessage");
    return py::none();
}

py::Ref DefWindowProc(PyObject* const* a, Py_ssize_t n) {
    return handle_now(Args("DefWindowProc", a, n, 4, 4),
                      [](Hwnd hwnd, const Message& message) { return desktop().default_proc(hwnd, message); });
}

// Delivers what is queued, then WM_PAINT where painting is due, until
// nothing is left; how many messages were delivered.
long long pump_all() {
    long long delivered = 0;
    for (;;) {
        while (std::optional<Queued> next = desktop().take_queued()) {
            if (desktop().dispatch(*next)) ++delivered;
        }
        const long long painted = desktop().paint_pending();
        if (painted == 0) return delivered;
        delivered += painted;
    }
}

// The calling thread's message loop, as far as it has messages waiting: here
// the desktop's one queue. 0: no WM_QUIT came.
py::Ref PumpWaitingMessages(PyObject* const* a, Py_ssize_t n) {
    Args args("PumpWaitingMessages", a, n, 0, 2);
    pump_all();
    return py::integer(0);
}

py::Ref MAKELONG(PyObject* const* a, Py_ssize_t n) {
    Args args("MAKELONG", a, n, 2, 2);
    const auto low = static_cast<unsigned long long>(args.param(0));
    const auto high = static_cast<unsigned long long>(args.param(1));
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
    method<PumpWaitingMessages>("PumpWaitingMessages", "PumpWaitingMessages() -> 0; delivers what is queued"),
    method<MAKELONG>("MAKELONG", "MAKELONG(low, high) -> signed 32-bit int"),
    method<HIWORD>("HIWORD", "HIWORD(value) -> bits 16..31"),
    method<LOWORD>("LOWORD", "LOWORD(value) -> bits 0..15"),
    method<scene::set_wndproc>("set_wndproc", nullptr),
    method<scene::messages>("messages", nullptr),
    method<scene::clear_messages>("clear_messages", nullptr),
    method<scene::pump>("pump", nullptr),
    method<scene::queued>("queued", nullptr),
    method<scene::release_procs>("_release_procs", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
