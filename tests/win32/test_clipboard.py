"""SetClipboardText: the clipboard and memory calls, and what a failure leaves behind."""

import inspect
import sys

import pytest

import brelvo
import simdesk
from simdesk.apps import Editor

# Handles and addresses beyond 32 bits, as 64-bit Windows hands out: a call
# that let ctypes return or pass them as a C int would cut them short.
BLOCK = 0x7FF6_1234_5000
ADDRESS = 0x1F2_A000_0010


def opened():
    return [("windll.user32.OpenClipboard", 0), ("windll.user32.EmptyClipboard",)]


def copied(text, count):
    """The calls after opening that fill the clipboard; `text` is what the
    copy reads (up to a NUL), `count` the block's size in UTF-16 code units."""
    return [
        ("windll.kernel32.GlobalAlloc", 0, 2 * count),
        ("windll.kernel32.GlobalLock", BLOCK),
        ("msvcrt.wcsncpy", ADDRESS, text, count),
        ("windll.kernel32.GlobalUnlock", BLOCK),
        ("windll.user32.SetClipboardData", 13, BLOCK),
    ]


CLOSE = ("windll.user32.CloseClipboard",)
FREE = ("windll.kernel32.GlobalFree", BLOCK)


@pytest.fixture
def clipboard(platform):
    platform.results.update({
        "windll.user32.OpenClipboard": 1,
        "windll.kernel32.GlobalAlloc": BLOCK,
        "windll.kernel32.GlobalLock": ADDRESS,
        "windll.user32.SetClipboardData": BLOCK,
    })
    return platform


@pytest.mark.parametrize("text, copied_text, count", [
    ("hi", "hi", 3),
    ("", "", 1),
    ("\n", "\n", 2),
    ("\U0001F600", "\U0001F600", 3),
    ("é世\U00010000", "é世\U00010000", 5),
    ("\uFFFF\U0001F600", "\uFFFF\U0001F600", 4),  # the last one-unit character, then the first two-unit one
    # The copy stops at the NUL and fills the rest of the block with NULs.
    ("a\0b", "a", 4),
    # A lone surrogate is a code unit like any other.
    ("\ud800", "\ud800", 2),
])
def test_text_goes_to_the_clipboard_in_utf16_code_units(clipboard, text, copied_text, count):
    assert brelvo.SetClipboardText(text) is True
    assert clipboard.calls == opened() + copied(copied_text, count) + [CLOSE]


def test_a_clipboard_held_by_another_owner_is_left_alone(clipboard):
    clipboard.results["windll.user32.OpenClipboard"] = 0
    assert brelvo.SetClipboardText("x") is False
    assert clipboard.calls == [("windll.user32.OpenClipboard", 0)]


# A step that fails closes the clipboard; a block the clipboard did not take
# is still the caller's and is freed; nothing is copied through a null pointer.
@pytest.mark.parametrize("failing, tail", [
    ("windll.kernel32.GlobalAlloc", [("windll.kernel32.GlobalAlloc", 0, 4)]),
    ("windll.kernel32.GlobalLock", [("windll.kernel32.GlobalAlloc", 0, 4), ("windll.kernel32.GlobalLock", BLOCK),
                                    FREE]),
    ("windll.user32.SetClipboardData", copied("x", 2) + [FREE]),
])
def test_a_null_handle_or_pointer_closes_the_clipboard_and_returns_false(clipboard, failing, tail):
    clipboard.results[failing] = 0
    assert brelvo.SetClipboardText("x") is False
    assert clipboard.calls == opened() + tail + [CLOSE]


def fail(*args):
    raise OSError("access denied")


@pytest.mark.parametrize("failing, tail", [
    ("windll.user32.EmptyClipboard", []),
    ("windll.kernel32.GlobalAlloc", [("windll.kernel32.GlobalAlloc", 0, 4)]),
    ("windll.kernel32.GlobalLock", [("windll.kernel32.GlobalAlloc", 0, 4), ("windll.kernel32.GlobalLock", BLOCK),
                                    FREE]),
    ("msvcrt.wcsncpy", copied("x", 2)[:4] + [FREE]),
    ("windll.kernel32.GlobalUnlock", copied("x", 2)[:4] + [FREE]),
    ("windll.user32.SetClipboardData", copied("x", 2) + [FREE]),
])
def test_an_error_after_opening_frees_the_block_and_closes_the_clipboard(clipboard, failing, tail):
    clipboard.results[failing] = fail
    with pytest.raises(OSError, match="access denied"):
        brelvo.SetClipboardText("x")
    assert clipboard.calls == opened() + tail + [CLOSE]


def test_a_failing_close_is_reported(clipboard):
    clipboard.results["windll.user32.CloseClipboard"] = fail
    with pytest.raises(OSError):
        brelvo.SetClipboardText("x")
    assert clipboard.calls == opened() + copied("x", 2) + [CLOSE]


@pytest.mark.parametrize("text", [None, b"bytes", 42, ["a"]])
def test_text_that_is_not_a_str_raises_before_the_clipboard_is_touched(clipboard, text):
    with pytest.raises(TypeError, match=f"text must be str, not {type(text).__name__}"):
        brelvo.SetClipboardText(text)
    assert clipboard.calls == []


def test_surface():
    f = brelvo.SetClipboardText
    assert str(inspect.signature(f)) == "(text: str) -> bool"
    assert f.__annotations__ == {"text": str, "return": bool}
    assert f.__doc__ == "\n    Return bool, True if succeed otherwise False.\n    "
    with pytest.raises(TypeError):
        f()


def test_no_reference_is_leaked_on_success_or_failure(clipboard):
    text = "leak check \U0001F600" * 3
    before = sys.getrefcount(text)
    for _ in range(100):
        assert brelvo.SetClipboardText(text) is True
        clipboard.results["msvcrt.wcsncpy"] = fail
        with pytest.raises(OSError):
            brelvo.SetClipboardText(text)
        del clipboard.results["msvcrt.wcsncpy"]
        clipboard.calls.clear()
    assert sys.getrefcount(text) == before


# --- on the simulated desktop ------------------------------------------------

@pytest.mark.parametrize("text, expected", [
    ("Hello, 世界 😀", "Hello, 世界 😀"), ("", ""), ("\n", "\n"), ("a\0b", "a"), ("\ud83d", "\ud83d"),
    ("\uFFFF\U0001F600", "\uFFFF\U0001F600"),
])
def test_the_clipboard_holds_the_text_in_one_block_of_its_own(desktop, text, expected):
    assert brelvo.SetClipboardText("replaced") is True
    assert brelvo.SetClipboardText(text) is True
    assert simdesk.clipboard_text() == expected
    assert simdesk.clipboard_holder() is None
    units = len(text.encode("utf-16-le", "surrogatepass")) // 2
    assert simdesk.global_memory() == (1, 2 * (units + 1))


def test_a_clipboard_held_by_another_owner_stays_as_it_is(desktop):
    brelvo.SetClipboardText("kept")
    assert simdesk.hold_clipboard()
    assert brelvo.SetClipboardText("refused") is False
    simdesk.release_clipboard()
    assert simdesk.clipboard_text() == "kept"
    assert simdesk.global_memory() == (1, 10)


def test_a_failed_allocation_closes_the_clipboard_and_leaves_no_block(desktop):
    simdesk.limit_global_memory(0)
    assert brelvo.SetClipboardText("x") is False
    assert simdesk.clipboard_holder() is None
    assert simdesk.global_memory() == (0, 0)


def test_an_editor_pastes_what_was_put_on_the_clipboard(desktop, monkeypatch):
    monkeypatch.delenv("MLORINX_CTRL", raising=False)
    editor = Editor((100, 100, 500, 300), "to: ")
    assert brelvo.SetClipboardText("世界 😀")
    brelvo.Win32(editor.hwnd).shortcut_paste()
    assert editor.text == "to: 世界 😀"
