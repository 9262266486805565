// Key combinations, the editing shortcuts and typed text. Key-downs of
// ordinary keys go to the bound window as messages; modifiers, and every
// release, go system-wide to whichever window has the keyboard focus.
#include "win32/win32.hpp"
#include "platform/environment.hpp"
#include "platform/windows.hpp"
#include "runtime/finally.hpp"

namespace brelvo::win32 {
namespace {

using windows::Key;

template <class Body>
void for_each(py::Borrowed iterable, Body&& body) {
    py::Ref iterator = py::Ref::steal(PyObject_GetIter(iterable));
    while (py::Ref item = py::Ref::steal_or_null(PyIter_Next(iterator))) body(py::Borrowed(item));
    if (PyErr_Occurred()) throw py::Error{};
}

// A key a combination holds until it ends. It is released system-wide, like
// every key of a combination, and released even when the combination fails
// half-way: a modifier left down would stay stuck for the user's whole desktop.
void hold(py::Call& call, py::Cleanups& held, py::Ref code) {
    held.push([&call, code = std::move(code)] { windows::key_event(call, code, Key::Up); });
}

void press_globally(py::Call& call, py::Cleanups& held, py::Ref code) {
    windows::key_event(call, code, Key::Down);
    hold(call, held, std::move(code));
}

// Presses what `press` presses, then releases it all, the last pressed first.
template <class Press>
void key_combination(py::Call& call, Press&& press) {
    py::with_cleanups([&](py::Cleanups& held) { press(held); });
    windows::sleep(call, 0.1);
}

py::Ref send_keys_shortcut(py::Call& call) {
    py::Borrowed self = call[0];
    py::Ref tokens = call.global("re").attr("findall")({"\\{(.*?)\\}", call[1]});
    key_combination(call, [&](py::Cleanups& held) {
        for_each(tokens, [&](py::Borrowed token) {
            py::Ref name = token.method("upper")();
            py::Ref code = call.global("SpecialKeyNames").method("get")(
                {name, call.global("CharacterCodes").method("get")({token})});
            if (py::check(PySequence_Contains(call.global("GlobalKeyNames"), name))) {
                press_globally(call, held, std::move(code));
            } else if (!code.is_none()) {
                windows::post_message(call, self, "WM_KEYDOWN")({code, 0});
                hold(call, held, std::move(code));
                windows::sleep(call, 0.05);
            }
        });
    });
    return py::none();
}

// "CTRL", or the key MLORINX_CTRL names when SpecialKeyNames knows it.
py::Ref control_key(py::Call& call) {
    py::Ref names = call.global("SpecialKeyNames");
    py::Ref control = names.item(py::name("CTRL"));
    py::Ref chosen = environment::getenv(call, "MLORINX_CTRL");
    if (!chosen.truthy()) return control;
    return names.method("get")({chosen.method("upper")(), std::move(control)});
}

py::Ref shortcut(py::Call& call, int letter) {
    py::Borrowed self = call[0];
    py::Ref control = control_key(call);
    key_combination(call, [&](py::Cleanups& held) {
        press_globally(call, held, std::move(control));
        windows::sleep(call, 0.1);
        windows::send_message(call, self, "WM_KEYDOWN", "win32gui")({letter, 0});
        hold(call, held, py::integer(letter));
    });
    return py::none();
}

py::Ref shortcut_paste(py::Call& call) { return shortcut(call, 'V'); }
py::Ref shortcut_copy(py::Call& call) { return shortcut(call, 'C'); }
py::Ref shortcut_search(py::Call& call) { return shortcut(call, 'F'); }
py::Ref shortcut_select_all(py::Call& call) { return shortcut(call, 'A'); }

// One character as WM_CHAR messages; beyond the Basic Multilingual Plane, as
// its UTF-16 surrogate pair, high then low.
void send_character(py::Call& call, py::Borrowed self, py::Borrowed character) {
    py::Ref code = call.global("ord")({character});
    const long long point = code.as_long();
    if (point <= 0xFFFF) {
        windows::send_message(call, self, "WM_CHAR")({std::move(code), 0});
        return;
    }
    const long long offset = point - 0x10000;
    windows::send_message(call, self, "WM_CHAR")({0xD800 + (offset >> 10), 0});
    windows::send_message(call, self, "WM_CHAR")({0xDC00 + (offset & 0x3FF), 0});
}

// The character is dropped with a line on standard output; typing goes on.
void report_failure(py::Call& call, py::Borrowed character) {
    py::Ref error = py::fetch_error();
    py::Ref line = py::Ref::steal(
        PyUnicode_FromFormat("Error processing character '%S': %S", character.ptr(), error.ptr()));
    call.global("print")({line});
}

void pause_after_character(py::Call& call, py::Borrowed delay) {
    if (delay.compare(py::integer(0), Py_LE).truthy()) {
        call.global("time").attr("sleep")({call.global("random").attr("uniform")({0.01, 0.05})});
    } else {
        call.global("time").attr("sleep")({delay});
    }
}

py::Ref input(py::Call& call) {
    py::Borrowed self = call[0], delay = call[2];
    py::Ref newline = py::string("\n");
    for_each(call[1], [&](py::Borrowed character) {
        try {
            // Pasted rather than typed: a line break as a character message
            // does not start a new line in most edit controls.
            if (character.compare(newline, Py_EQ).truthy()) {
                call.global("SetClipboardText")({newline});
                self.method("shortcut_paste")();
                return;  // no pause after a paste
            }
            send_character(call, self, character);
        } catch (const py::Error&) {
            if (!PyErr_ExceptionMatches(PyExc_Exception)) throw;
            report_failure(call, character);
        }
        pause_after_character(call, delay);
    });
    return py::none();
}

}  // namespace

const py::FunctionSpec input_spec{
    "input",
    "\n        Input text.\n"
    "\n        Args:\n"
    "            content: The text to input.\n"
    "            delay: The delay between each character. Default is random between 0.01 and 0.05\n        ",
    {{"self"}, {"content", "str"}, {"delay", "float", "-1"}},
    input,
};

const py::FunctionSpec send_keys_shortcut_spec{
    "send_keys_shortcut",
    "\n        Send a key combination.\n"
    "\n        Args:\n"
    "            keys: The key combination. str\n"
    "\n        Example:\n"
    "            send_keys_shortcut('{LCTRL}{V}')  # Paste\n        ",
    {{"self"}, {"keys", "str"}},
    send_keys_shortcut,
};

const py::FunctionSpec shortcut_paste_spec{
    "shortcut_paste", "\n        Paste the clipboard content.\n        ", {{"self"}}, shortcut_paste};
const py::FunctionSpec shortcut_copy_spec{
    "shortcut_copy", "\n        Copy the selected content.\n        ", {{"self"}}, shortcut_copy};
const py::FunctionSpec shortcut_search_spec{
    "shortcut_search", "\n        Open the search dialog.\n        ", {{"self"}}, shortcut_search};
const py::FunctionSpec shortcut_select_all_spec{
    "shortcut_select_all", "\n        Select all text.\n        ", {{"self"}}, shortcut_select_all};

}  // namespace brelvo::win32
