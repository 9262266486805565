// Dialogs: templates as pywin32 gives them, the modal and modeless dialog
// calls, the *DlgItem* family and MessageBox.
#include "face.hpp"

namespace simdesk::face {

namespace {

// A dialog procedure: a callable, or a dict of handlers by message whose
// missing messages answer FALSE (the dialog manager handles them).
class DialogProc final : public ProgramProc {
  public:
    // Takes over the reference, which keeps the callable or dict alive as long as a dialog holds
    // this procedure.
    explicit DialogProc(py::Ref target) : target_(std::move(target)) {}
    // The reference is handed to the graveyard instead of being dropped. Dropping it could run
    // Python finalisers in the middle of the step that destroys the dialog; release_graveyard does
    // that later.
    ~DialogProc() override { graveyard().push_back(target_.release()); }
    // One object answers for one reference, so copying is off; sharing goes through the shared_ptr
    // that dialog_proc_of returns.
    DialogProc(const DialogProc&) = delete;
    DialogProc& operator=(const DialogProc&) = delete;
    long long call(Hwnd hwnd, const Message& message) override {
        py::Ref handler = py::Ref::borrow(target_.get());
        if (PyDict_Check(target_.get())) {
            // The lookup returns null both for a missing key and for a failed lookup, and only
            // PyErr_Occurred tells them apart. The dict is read anew for each message, so handlers
            // added later take effect.
            handler = py::Ref::borrow(PyDict_GetItemWithError(target_.get(), py::integer(message.msg).get()));
            if (!handler) {
                if (PyErr_Occurred()) throw py::Error{};
                return 0;
            }
        }
        py::Ref result = handler({hwnd, static_cast<long long>(message.msg), message.wparam, message.lparam});
        if (result.is_none()) return 0;
        // None and False answer 0 and True answers 1; another result goes through as_long, so a
        // handler can also return a full number.
        if (PyBool_Check(result.get())) return result.get() == Py_True ? 1 : 0;
        return result.as_long();
    }

  private:
    py::Ref target_;
};

std::shared_ptr<ProgramProc> dialog_proc_of(py::Borrowed proc) {
    if (proc.is_none()) return nullptr;
    // A dict is not callable, so it needs its own test. Checking here means a wrong argument
    // raises before a dialog is created.
    if (!PyCallable_Check(proc) && !PyDict_Check(proc)) {
        py::raise(PyExc_TypeError, "DialogFunc must be callable, a dict of handlers or None");
    }
    return std::make_shared<DialogProc>(proc.ref());
}

// PySequence_GetItem returns a new reference, which the Ref takes over. It works on lists and
// tuples alike.
py::Ref item_at(py::Borrowed sequence, Py_ssize_t i) { return py::Ref::steal(PySequence_GetItem(sequence, i)); }

// A class, or a control's text: a str, or an ordinal (an int).
Text name_or_ordinal(py::Borrowed value, unsigned& ordinal) {
    // Cleared first, so that a str or None leaves 0 behind. An int keeps its low 16 bits and gives
    // an empty text: 0x10080 becomes ordinal 0x80.
    ordinal = 0;
    if (value.is_none()) return {};
    if (PyUnicode_Check(value)) return utf16_of(value);
    ordinal = static_cast<unsigned>(value.as_long()) & 0xFFFF;
    return {};
}

// Template coordinates are 16 bits wide, and a larger value keeps its low 16 bits: 40000 becomes
// -25536.
std::int16_t dialog_unit(long long v) { return static_cast<std::int16_t>(v); }

// pywin32's template: a list whose first item is [caption, (x, y, cx, cy),
// style, extstyle, (point size, face name), menu, class] (the last four may
// be left out or None), then an item per control: [class, text, id,
// (x, y, cx, cy), style, extstyle, extra data]. A font sets DS_SETFONT.
api::DialogTemplate template_of(const char* function, py::Borrowed list) {
    // Does not return: it sets the TypeError and throws, so the code after a failed check can rely
    // on what was checked.
    auto bad = [&](const char* what) {
        PyErr_Format(PyExc_TypeError, "%s(): the template's %s is not as pywin32 takes it", function, what);
        throw py::Error{};
    };
    // A str is a sequence too and has to be ruled out by itself. The size is asked last, once the
    // value is known to be a sequence, and a failed size (-1) is refused as well.
    if (!PySequence_Check(list) || PyUnicode_Check(list) || PySequence_Size(list) < 1) bad("list");
    api::DialogTemplate t;
    py::Ref head = item_at(list, 0);
    // -1 marks a value that is no sequence, so a single size test refuses both that and a head
    // that is too short.
    const Py_ssize_t head_size = PySequence_Check(head) ? PySequence_Size(head) : -1;
    if (head_size < 3) bad("first item");
    py::Ref caption = item_at(head, 0);
    if (!caption.is_none()) t.caption = utf16_of(caption);
    const auto box = int_tuple<4>(function, item_at(head, 1), "the dialog's (x, y, cx, cy)");
    t.x = dialog_unit(box[0]), t.y = dialog_unit(box[1]), t.cx = dialog_unit(box[2]), t.cy = dialog_unit(box[3]);
    // The mask turns a style given as a negative int into its unsigned 32-bit form: -2147483648
    // becomes 0x80000000.
    t.style = py::Borrowed(item_at(head, 2)).as_long() & 0xFFFFFFFF;
    // Each optional item is read only when the head is long enough, so three items suffice and the
    // remaining fields keep the defaults of DialogTemplate.
    if (head_size > 3) {
        if (py::Ref ex = item_at(head, 3); !ex.is_none()) t.exstyle = ex.as_long() & 0xFFFFFFFF;
    }
    if (head_size > 4) {
        if (py::Ref font = item_at(head, 4); !font.is_none()) {
            if (!PySequence_Check(font) || PySequence_Size(font) != 2) bad("font");
            t.point_size = static_cast<int>(py::Borrowed(item_at(font, 0)).as_long());
            t.font = utf16_of(item_at(font, 1));
            // Must come after t.style is assigned from the head, which would otherwise wipe the
            // bit. It is set only when a font is given.
            t.style |= 0x40;  // DS_SETFONT
        }
    }
    if (head_size > 6) {
        unsigned ordinal = 0;
        t.class_name = name_or_ordinal(item_at(head, 6), ordinal);
    }
    const Py_ssize_t count = PySequence_Size(list);
    // Item 0 was the dialog itself, so controls start at 1. A list with only the head gives a
    // dialog without controls.
    for (Py_ssize_t i = 1; i < count; ++i) {
        py::Ref entry = item_at(list, i);
        // A str of five characters would pass the size test below, so it is counted as -1 like a
        // value that is no sequence.
        const Py_ssize_t size = PySequence_Check(entry) && !PyUnicode_Check(entry) ? PySequence_Size(entry) : -1;
        if (size < 5) bad("control item");
        api::DialogItem item;
        // A class given as an int lands in item.atom with class_name left empty; a class given as
        // a str leaves the atom 0.
        item.class_name = name_or_ordinal(item_at(entry, 0), item.atom);
        unsigned text_ordinal = 0;
        item.text = name_or_ordinal(item_at(entry, 1), text_ordinal);
        item.id = static_cast<int>(py::Borrowed(item_at(entry, 2)).as_long());
        const auto r = int_tuple<4>(function, item_at(entry, 3), "a control's (x, y, cx, cy)");
        item.x = dialog_unit(r[0]), item.y = dialog_unit(r[1]), item.cx = dialog_unit(r[2]), item.cy = dialog_unit(r[3]);
        item.style = py::Borrowed(item_at(entry, 4)).as_long() & 0xFFFFFFFF;
        if (size > 5) {
            if (py::Ref ex = item_at(entry, 5); !ex.is_none()) item.exstyle = ex.as_long() & 0xFFFFFFFF;
        }
        t.items.push_back(std::move(item));
    }
    return t;
}

// CreateDialogIndirect(hInstance, template, hwndParent, DialogFunc, InitParam=0) -> hwnd
template <const char* Name>
py::Ref CreateDialogIndirect(PyObject* const* a, Py_ssize_t n) {
    // Name is a template argument so that one body serves both Python names, and argument,
    // template and call errors all name the function the program used.
    Args args(Name, a, n, 4, 5);
    // The whole template is converted before create_dialog runs, so a malformed one raises with no
    // window made.
    const api::DialogTemplate t = template_of(Name, args[1]);
    const Hwnd owner = args.hwnd(2);
    std::shared_ptr<ProgramProc> proc = dialog_proc_of(args[3]);
    const long long init = args.given(4) ? args.param(4) : 0;
    // The lambda moves proc out into the call, so it is good for one run only.
    return py::integer(checked(Name, [&] { return api::create_dialog(t, owner, std::move(proc), {}, init); }));
}

// DialogBoxIndirect(hInstance, template, hwndParent, DialogFunc, InitParam=0) -> EndDialog's result
template <const char* Name>
py::Ref DialogBoxIndirect(PyObject* const* a, Py_ssize_t n) {
    Args args(Name, a, n, 4, 5);
    const api::DialogTemplate t = template_of(Name, args[1]);
    const Hwnd owner = args.hwnd(2);
    std::shared_ptr<ProgramProc> proc = dialog_proc_of(args[3]);
    const long long init = args.given(4) ? args.param(4) : 0;
    // Messages handled while the dialog is open may change the last error, so the earlier value is
    // put back on success. On failure it is left alone, because raise_last_error reads it.
    const unsigned before = last_error();
    const std::intptr_t result = api::dialog_box(t, owner, std::move(proc), {}, init);
    // Only -1 means failure. 0 is an ordinary result that a program may pass to EndDialog, so it
    // is returned like the others.
    if (result == -1) raise_last_error(Name);
    set_last_error(before);
    return py::integer(static_cast<long long>(result));
}

// A string literal cannot be a template argument, but an array with static storage can, hence
// these named constants.
constexpr char kCreateDialogIndirect[] = "CreateDialogIndirect";
constexpr char kCreateDialogIndirectParam[] = "CreateDialogIndirectParam";
constexpr char kDialogBoxIndirect[] = "DialogBoxIndirect";
constexpr char kDialogBoxIndirectParam[] = "DialogBoxIndirectParam";

py::Ref EndDialog(PyObject* const* a, Py_ssize_t n) {
    Args args("EndDialog", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const long long result = args.param(1);
    checked("EndDialog", [&] { return api::EndDialog(hwnd, static_cast<std::intptr_t>(result)); });
    return py::none();
}

py::Ref GetDlgItemText(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDlgItemText", a, n, 2, 2);
    const Hwnd dialog = args.hwnd(0);
    const int id = static_cast<int>(args.int32(1));
    // Asking for the control first makes a missing one raise; its text alone could not be told
    // from an empty one.
    const api::HWND item = checked("GetDlgItemText", [&] { return api::GetDlgItem(dialog, id); });
    // One unit more than the length leaves room for the NUL, and the resize cuts back to the units
    // copied: "abc" gets a buffer of 4 and ends with 3.
    Text text(static_cast<std::size_t>(api::GetWindowTextLengthW(item)) + 1, u'\0');
    text.resize(api::GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size())));
    return utf16_string(text);
}

py::Ref SetDlgItemText(PyObject* const* a, Py_ssize_t n) {
    Args args("SetDlgItemText", a, n, 3, 3);
    const Hwnd dialog = args.hwnd(0);
    const int id = static_cast<int>(args.int32(1));
    const Text text = args.wide(2);
    checked("SetDlgItemText", [&] { return api::SetDlgItemTextW(dialog, id, text.c_str()); });
    return py::none();
}

// GetDlgItemInt(hDlg, id, Signed) -> int; an error when the text is not a number.
py::Ref GetDlgItemInt(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDlgItemInt", a, n, 3, 3);
    const Hwnd dialog = args.hwnd(0);
    const int id = static_cast<int>(args.int32(1));
    const int is_signed = PyObject_IsTrue(args[2].ptr());
    // PyObject_IsTrue gives -1 when the truth test itself raises. Without this check that would
    // count as true and leave a Python error pending.
    if (is_signed < 0) throw py::Error{};
    api::BOOL translated = 0;
    const api::UINT value = api::GetDlgItemInt(dialog, id, &translated, is_signed);
    // 0 is a valid number, so the translated flag decides and not the value.
    if (!translated) raise_last_error("GetDlgItemInt");
    // The number arrives as 32 unsigned bits. A signed -5 comes as 4294967291 and turns back into
    // -5 through int32_t; unsigned, it stays 4294967291.
    return py::integer(is_signed ? static_cast<long long>(static_cast<std::int32_t>(value)) : static_cast<long long>(value));
}

py::Ref SetDlgItemInt(PyObject* const* a, Py_ssize_t n) {
    Args args("SetDlgItemInt", a, n, 4, 4);
    const Hwnd dialog = args.hwnd(0);
    const int id = static_cast<int>(args.int32(1));
    const long long value = py::Borrowed(args[2]).as_long();
    const int is_signed = PyObject_IsTrue(args[3].ptr());
    if (is_signed < 0) throw py::Error{};
    // The cast keeps the low 32 bits, so -1 travels as 4294967295, and is_signed tells the call
    // which of the two to write.
    checked("SetDlgItemInt", [&] { return api::SetDlgItemInt(dialog, id, static_cast<api::UINT>(value), is_signed); });
    return py::none();
}

// Next is fixed at compile time, and Name has to be the name of the same call, since errors are
// reported under it.
template <const char* Name, api::HWND (*Next)(api::HWND, api::HWND, api::BOOL)>
py::Ref next_item(PyObject* const* a, Py_ssize_t n) {
    Args args(Name, a, n, 3, 3);
    const Hwnd dialog = args.hwnd(0), control = args.hwnd(1);
    const int previous = PyObject_IsTrue(args[2].ptr());
    if (previous < 0) throw py::Error{};
    return py::integer(checked(Name, [&] { return Next(dialog, control, previous); }));
}

constexpr char kGetNextDlgTabItem[] = "GetNextDlgTabItem";
constexpr char kGetNextDlgGroupItem[] = "GetNextDlgGroupItem";

// win32gui.MessageBox(parent, text, caption, flags) and
// win32api.MessageBox(hwnd, message, title=None, style=MB_OK, language=0).
template <const char* Name>
py::Ref MessageBox(PyObject* const* a, Py_ssize_t n) {
    Args args(Name, a, n, 2, 5);
    const Hwnd owner = args.hwnd(0);
    const Text text = args.wide(1);
    // Kept optional because a null caption differs from an empty one: on Windows, null selects the
    // default title.
    const std::optional<Text> caption = args.wide_or_none(2);
    const unsigned style = args.given(3) ? args.dword(3) : 0;
    const auto language = static_cast<std::uint16_t>(args.given(4) ? args.dword(4) : 0);
    // The pointers reach into text and caption, locals that live until the message box has been
    // answered.
    return py::integer(checked(Name, [&] {
        return api::MessageBoxExW(owner, text.c_str(), caption ? caption->c_str() : nullptr, style, language);
    }));
}

constexpr char kMessageBox[] = "MessageBox";
constexpr char kMessageBoxEx[] = "MessageBoxEx";

}  // namespace

// Each constant in a template argument repeats the Python name beside it. Keep the two in step, or
// errors will name another function.
PyMethodDef dialog_methods[] = {
    method<CreateDialogIndirect<kCreateDialogIndirect>>(
        "CreateDialogIndirect", "CreateDialogIndirect(hInstance, template, hwndParent, DialogFunc, InitParam=0) -> hwnd"),
    method<CreateDialogIndirect<kCreateDialogIndirectParam>>(
        "CreateDialogIndirectParam",
        "CreateDialogIndirectParam(hInstance, template, hwndParent, DialogFunc, InitParam=0) -> hwnd"),
    method<DialogBoxIndirect<kDialogBoxIndirect>>(
        "DialogBoxIndirect", "DialogBoxIndirect(hInstance, template, hwndParent, DialogFunc, InitParam=0) -> result"),
    method<DialogBoxIndirect<kDialogBoxIndirectParam>>(
        "DialogBoxIndirectParam",
        "DialogBoxIndirectParam(hInstance, template, hwndParent, DialogFunc, InitParam=0) -> result"),
    method<EndDialog>("EndDialog", "EndDialog(hwnd, result)"),
    method<GetDlgItemText>("GetDlgItemText", "GetDlgItemText(hDlg, IDDlgItem) -> str"),
    method<SetDlgItemText>("SetDlgItemText", "SetDlgItemText(hDlg, IDDlgItem, String)"),
    method<GetDlgItemInt>("GetDlgItemInt", "GetDlgItemInt(hDlg, IDDlgItem, Signed) -> int"),
    method<SetDlgItemInt>("SetDlgItemInt", "SetDlgItemInt(hDlg, IDDlgItem, Value, Signed)"),
    method<next_item<kGetNextDlgTabItem, api::GetNextDlgTabItem>>("GetNextDlgTabItem",
                                                                  "GetNextDlgTabItem(hDlg, hCtl, bPrevious) -> hwnd"),
    method<next_item<kGetNextDlgGroupItem, api::GetNextDlgGroupItem>>(
        "GetNextDlgGroupItem", "GetNextDlgGroupItem(hDlg, hCtl, bPrevious) -> hwnd"),
    method<MessageBox<kMessageBox>>("MessageBox", "MessageBox(hwnd, text, caption=None, style=MB_OK, language=0) -> int"),
    method<MessageBox<kMessageBoxEx>>("MessageBoxEx",
                                      "MessageBoxEx(hwnd, text, caption=None, style=MB_OK, language=0) -> int"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
