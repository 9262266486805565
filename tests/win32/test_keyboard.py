"""Win32.send_keys_shortcut, the shortcut methods and input: the exact key events, messages and pauses."""

import inspect
import os
import sys

import pytest

import brelvo
import pywintypes
import simdesk
from simdesk.apps import Editor
from environment_reads import os_code_run_by

H = 0x1234
KEYDOWN, CHAR = 0x0100, 0x0102


def down(code):
    return ("win32api.keybd_event", code, 0, 0, 0)


def up(code):
    return ("win32api.keybd_event", code, 0, 0x0002, 0)


def post(code):
    return ("win32api.PostMessage", H, KEYDOWN, code, 0)


def sleep(seconds):
    return ("time.sleep", seconds)


def char(unit):
    return ("win32api.SendMessage", H, CHAR, unit, 0)


def shortcut(letter, control=17):
    return [down(control), sleep(0.1), ("win32gui.SendMessage", H, KEYDOWN, letter, 0),
            up(letter), up(control), sleep(0.1)]


def raising(error, when=lambda *args: True):
    """A platform function that raises `error` for the arguments `when` accepts."""
    def call(*args):
        if when(*args):
            raise error
    return call


# --- send_keys_shortcut ------------------------------------------------------

@pytest.mark.parametrize("keys, events", [
    ("{LCTRL}{V}", [post(162), sleep(0.05), post(86), sleep(0.05), up(86), up(162)]),
    ("{CTRL}{a}", [down(17), post(65), sleep(0.05), up(65), up(17)]),
    ("{ctrl}{Ctrl}", [down(17), down(17), up(17), up(17)]),
    ("{SHIFT}{CTRL}{F5}", [down(16), down(17), post(116), sleep(0.05), up(116), up(17), up(16)]),
    ("{win}{LALT}", [down(91), post(164), sleep(0.05), up(164), up(91)]),
    ("{v}", [post(86), sleep(0.05), up(86)]),
    ("{ESC}", [post(27), sleep(0.05), up(27)]),
    ("{alt}{;}", [down(18), post(186), sleep(0.05), up(186), up(18)]),
    ("x{ALT}y{TAB}z", [down(18), post(9), sleep(0.05), up(9), up(18)]),
    ("{!}{NOSUCHKEY}{}{A}", [post(65), sleep(0.05), up(65)]),
    ("", []),
    ("CTRL+V", []),
    ("{CTRL", []),
])
def test_send_keys_shortcut_presses_then_releases_in_reverse(platform, keys, events):
    assert brelvo.Win32(H).send_keys_shortcut(keys) is None
    assert platform.calls == events + [sleep(0.1)]


def test_key_tables_are_read_from_the_namespace_at_each_call(platform, monkeypatch):
    w = brelvo.Win32(H)
    monkeypatch.setitem(brelvo.SpecialKeyNames, "PASTE", 86)
    monkeypatch.setitem(brelvo.CharacterCodes, "!", 49)
    monkeypatch.setattr(brelvo, "GlobalKeyNames", ["LCTRL"])
    w.send_keys_shortcut("{lctrl}{paste}{!}{CTRL}")
    assert platform.calls == [down(162), post(86), sleep(0.05), post(49), sleep(0.05), post(17), sleep(0.05),
                              up(17), up(49), up(86), up(162), sleep(0.1)]


def test_a_special_name_wins_over_a_character(platform, monkeypatch):
    monkeypatch.setitem(brelvo.CharacterCodes, "f1", 1)
    brelvo.Win32(H).send_keys_shortcut("{f1}")
    assert platform.calls == [post(112), sleep(0.05), up(112), sleep(0.1)]


# The keys pressed before a failure are released, last first, before the error
# propagates: a modifier left down would stay down for the whole desktop.
@pytest.mark.parametrize("keys, name, fault, error, events", [
    ("{CTRL}{SHIFT}{V}", "win32api.PostMessage", raising(OSError("gone"), lambda h, m, code, l: code == 86),
     OSError, [down(17), down(16), post(86), up(16), up(17)]),
    ("{CTRL}{ALT}{V}", "win32api.keybd_event",
     raising(OSError("refused"), lambda code, s, flags, e: code == 18 and flags == 0),
     OSError, [down(17), down(18), up(17)]),
    ("{CTRL}{SHIFT}{V}", "time.sleep", raising(KeyboardInterrupt()),
     KeyboardInterrupt, [down(17), down(16), post(86), sleep(0.05), up(86), up(16), up(17)]),
])
def test_a_failing_combination_releases_what_it_pressed(platform, keys, name, fault, error, events):
    platform.results[name] = fault
    with pytest.raises(error):
        brelvo.Win32(H).send_keys_shortcut(keys)
    assert platform.calls == events


def test_a_failing_table_lookup_releases_what_was_pressed(platform, monkeypatch):
    class Faulty(dict):
        def get(self, key, default=None):
            if key == "V":
                raise LookupError(key)
            return super().get(key, default)

    monkeypatch.setattr(brelvo, "CharacterCodes", Faulty(brelvo.CharacterCodes))
    with pytest.raises(LookupError):
        brelvo.Win32(H).send_keys_shortcut("{CTRL}{SHIFT}{V}")
    assert platform.calls == [down(17), down(16), up(16), up(17)]


def test_a_failing_release_does_not_keep_the_other_keys_down(platform):
    platform.results["win32api.PostMessage"] = raising(ValueError("post failed"))
    platform.results["win32api.keybd_event"] = raising(
        OSError("release failed"), lambda code, s, flags, e: code == 16 and flags == 2)
    with pytest.raises(OSError, match="release failed") as raised:
        brelvo.Win32(H).send_keys_shortcut("{CTRL}{SHIFT}{V}")
    assert platform.calls == [down(17), down(16), post(86), up(16), up(17)]
    # As with a Python `finally`, the error that started it is kept as the context.
    assert isinstance(raised.value.__context__, ValueError)


def test_a_failing_release_after_success_releases_the_rest_and_raises(platform):
    platform.results["win32api.keybd_event"] = raising(
        OSError("release failed"), lambda code, s, flags, e: code == 86 and flags == 2)
    with pytest.raises(OSError, match="release failed"):
        brelvo.Win32(H).send_keys_shortcut("{CTRL}{V}")
    assert platform.calls == [down(17), post(86), sleep(0.05), up(86), up(17)]


@pytest.mark.parametrize("keys, error", [(None, TypeError), (b"{CTRL}", TypeError), (5, TypeError)])
def test_keys_that_are_not_text_raise_before_any_input(platform, keys, error):
    with pytest.raises(error):
        brelvo.Win32(H).send_keys_shortcut(keys)
    assert platform.calls == []


# --- the shortcut methods ----------------------------------------------------

SHORTCUTS = [("shortcut_paste", 86), ("shortcut_copy", 67), ("shortcut_search", 70), ("shortcut_select_all", 65)]


@pytest.mark.parametrize("method, letter", SHORTCUTS)
@pytest.mark.parametrize("setting, control", [
    (None, 17), ("", 17), ("lctrl", 162), ("RCTRL", 163), ("Alt", 18), ("nosuchkey", 17),
])
def test_shortcuts_hold_the_control_key_around_the_letter(platform, monkeypatch, method, letter, setting, control):
    if setting is None:
        monkeypatch.delenv("MLORINX_CTRL", raising=False)
    else:
        monkeypatch.setenv("MLORINX_CTRL", setting)
    assert getattr(brelvo.Win32(H), method)() is None
    assert platform.calls == shortcut(letter, control)


def test_the_control_key_setting_is_read_at_every_call(platform, monkeypatch):
    w = brelvo.Win32(H)
    monkeypatch.setenv("MLORINX_CTRL", "rctrl")
    w.shortcut_copy()
    monkeypatch.setenv("MLORINX_CTRL", "shift")
    w.shortcut_copy()
    monkeypatch.setattr(brelvo, "SpecialKeyNames", {**brelvo.SpecialKeyNames, "CTRL": 0xA2})
    monkeypatch.delenv("MLORINX_CTRL")
    w.shortcut_copy()
    assert platform.calls == shortcut(67, 163) + shortcut(67, 16) + shortcut(67, 0xA2)


@pytest.mark.parametrize("alter, control", [
    (lambda mp: None, 17),
    (lambda mp: mp.setattr(os, "getenv", lambda key, default=None: "rctrl"), 163),
    (lambda mp: mp.setattr(os, "environ", {"MLORINX_CTRL": "alt"}), 18),
    (lambda mp: mp.setattr(os._Environ, "get", lambda self, key, default=None: "lctrl"), 162),
    (lambda mp: mp.setattr(os.getenv, "__defaults__", ("shift",)), 16),
    (lambda mp: mp.setattr(os.getenv, "__code__", (lambda key, default=None: "alt").__code__), 18),
    (lambda mp: mp.setattr(os._Environ.__getitem__, "__code__", (lambda self, key: "alt").__code__), 18),
], ids=["unset", "os.getenv replaced", "os.environ replaced", "its class's get replaced", "os.getenv's defaults",
        "os.getenv's code", "its class's __getitem__'s code"])
def test_the_control_key_setting_is_read_as_os_getenv_reads_it(platform, monkeypatch, alter, control):
    monkeypatch.delenv("MLORINX_CTRL", raising=False)
    w = brelvo.Win32(H)
    # Read once before the change, without os's code, whatever earlier tests did.
    assert os_code_run_by(w.shortcut_copy) == []
    with pytest.MonkeyPatch.context() as changes:
        alter(changes)
        platform.calls.clear()
        w.shortcut_copy()
        assert platform.calls == shortcut(67, control)
    platform.calls.clear()
    assert os_code_run_by(w.shortcut_copy) == []  # and as before once undone
    assert platform.calls == shortcut(67, 17)


@pytest.mark.parametrize("name, fault, events", [
    ("win32gui.SendMessage", raising(OSError("gone")),
     [down(17), sleep(0.1), ("win32gui.SendMessage", H, KEYDOWN, 86, 0), up(17)]),
    ("time.sleep", raising(KeyboardInterrupt()), [down(17), sleep(0.1), up(17)]),
])
def test_a_failing_shortcut_releases_the_control_key(platform, monkeypatch, name, fault, events):
    monkeypatch.delenv("MLORINX_CTRL", raising=False)
    platform.results[name] = fault
    with pytest.raises((OSError, KeyboardInterrupt)):
        brelvo.Win32(H).shortcut_paste()
    assert platform.calls == events


def test_a_shortcut_without_a_ctrl_entry_raises_before_any_input(platform, monkeypatch):
    monkeypatch.setattr(brelvo, "SpecialKeyNames", {k: v for k, v in brelvo.SpecialKeyNames.items() if k != "CTRL"})
    with pytest.raises(KeyError):
        brelvo.Win32(H).shortcut_select_all()
    assert platform.calls == []


# --- input -------------------------------------------------------------------

@pytest.fixture
def typing_platform(platform, monkeypatch):
    """The platform fakes, with the random pause fixed at 0.03 s and the
    clipboard replaced by a recorder; MLORINX_CTRL unset."""
    monkeypatch.setattr(brelvo, "random", platform.module("random"))
    platform.results["random.uniform"] = lambda low, high: 0.03
    monkeypatch.setattr(brelvo, "SetClipboardText", lambda text: platform.record("SetClipboardText", (text,), {}))
    monkeypatch.delenv("MLORINX_CTRL", raising=False)
    return platform


RANDOM_PAUSE = [("random.uniform", 0.01, 0.05), sleep(0.03)]


@pytest.mark.parametrize("content, events", [
    ("a\nb", [char(97), *RANDOM_PAUSE, ("SetClipboardText", "\n"), *shortcut(86), char(98), *RANDOM_PAUSE]),
    ("\U0001F600", [char(0xD83D), char(0xDE00), *RANDOM_PAUSE]),
    ("\U0010FFFF\U00010000", [char(0xDBFF), char(0xDFFF), *RANDOM_PAUSE, char(0xD800), char(0xDC00), *RANDOM_PAUSE]),
    ("é世\uFFFF", [char(0xE9), *RANDOM_PAUSE, char(0x4E16), *RANDOM_PAUSE, char(0xFFFF), *RANDOM_PAUSE]),
    ("\r\t", [char(13), *RANDOM_PAUSE, char(9), *RANDOM_PAUSE]),
    ("\n\n", [("SetClipboardText", "\n"), *shortcut(86)] * 2),
    ("", []),
])
def test_input_types_each_character(typing_platform, content, events):
    assert brelvo.Win32(H).input(content) is None
    assert typing_platform.calls == events


@pytest.mark.parametrize("delay, pause", [
    (-1, RANDOM_PAUSE), (0, RANDOM_PAUSE), (-0.5, RANDOM_PAUSE), (0.2, [sleep(0.2)]), (3, [sleep(3)]),
])
def test_input_pauses_after_each_character(typing_platform, delay, pause):
    brelvo.Win32(H).input("ab", delay=delay)
    assert typing_platform.calls == [char(97), *pause, char(98), *pause]


def test_a_newline_paste_goes_through_the_method_of_the_instance(typing_platform):
    class Pasting(brelvo.Win32):
        def shortcut_paste(self):
            typing_platform.calls.append(("own paste",))

    Pasting(H).input("\n")
    assert typing_platform.calls == [("SetClipboardText", "\n"), ("own paste",)]


def test_a_character_that_fails_is_reported_and_typing_goes_on(typing_platform, capsys):
    typing_platform.results["win32api.SendMessage"] = raising(RuntimeError("window gone"), lambda h, m, c, l: c == 98)
    brelvo.Win32(H).input("abc", 0.1)
    assert typing_platform.calls == [char(97), sleep(0.1), char(98), sleep(0.1), char(99), sleep(0.1)]
    assert capsys.readouterr().out == "Error processing character 'b': window gone\n"


def test_a_newline_that_fails_is_reported_then_paused_after(typing_platform, monkeypatch, capsys):
    def refuse(text):
        typing_platform.calls.append(("SetClipboardText", text))
        raise OSError("clipboard busy")

    monkeypatch.setattr(brelvo, "SetClipboardText", refuse)
    brelvo.Win32(H).input("\nx", 0.5)
    assert typing_platform.calls == [("SetClipboardText", "\n"), sleep(0.5), char(120), sleep(0.5)]
    assert capsys.readouterr().out == "Error processing character '\n': clipboard busy\n"


def test_items_that_are_not_characters_are_reported(typing_platform, capsys):
    brelvo.Win32(H).input(["a", 5, "bc"], 1)
    assert typing_platform.calls == [char(97), sleep(1), sleep(1), sleep(1)]
    assert capsys.readouterr().out == (
        "Error processing character '5': ord() expected string of length 1, but int found\n"
        "Error processing character 'bc': ord() expected a character, but string of length 2 found\n")


@pytest.mark.parametrize("error", [KeyboardInterrupt, SystemExit])
def test_input_lets_interruptions_through(typing_platform, error):
    typing_platform.results["win32api.SendMessage"] = raising(error())
    with pytest.raises(error):
        brelvo.Win32(H).input("ab")
    assert typing_platform.calls == [char(97)]


@pytest.mark.parametrize("content, delay, error", [(5, -1, TypeError), ("ab", "slow", TypeError)])
def test_input_raises_for_content_or_delay_it_cannot_use(typing_platform, content, delay, error):
    with pytest.raises(error):
        brelvo.Win32(H).input(content, delay)
    assert typing_platform.calls == ([char(97)] if isinstance(content, str) else [])


# --- surface -----------------------------------------------------------------

@pytest.mark.parametrize("method, signature, doc", [
    ("send_keys_shortcut", "(self, keys: str)",
     "\n        Send a key combination.\n\n        Args:\n            keys: The key combination. str\n\n"
     "        Example:\n            send_keys_shortcut('{LCTRL}{V}')  # Paste\n        "),
    ("shortcut_paste", "(self)", "\n        Paste the clipboard content.\n        "),
    ("shortcut_copy", "(self)", "\n        Copy the selected content.\n        "),
    ("shortcut_search", "(self)", "\n        Open the search dialog.\n        "),
    ("shortcut_select_all", "(self)", "\n        Select all text.\n        "),
    ("input", "(self, content: str, delay: float = -1)",
     "\n        Input text.\n\n        Args:\n            content: The text to input.\n"
     "            delay: The delay between each character. Default is random between 0.01 and 0.05\n        "),
    ("capture", "(self, bbox)", None),
])
def test_method_surface(method, signature, doc):
    function = getattr(brelvo.Win32, method)
    assert str(inspect.signature(function)) == signature
    assert function.__doc__ == doc
    assert function.__qualname__ == f"Win32.{method}"


def test_input_default_delay_is_the_int_minus_one():
    assert type(brelvo.Win32.input.__defaults__[0]) is int
    assert brelvo.Win32.input.__annotations__ == {"content": str, "delay": float}


def test_win32_methods_in_definition_order():
    methods = [name for name in vars(brelvo.Win32) if not name.startswith("__") and name != "_overlay"]
    assert methods == [
        "activate", "click", "hover", "double_click", "hover_by_bbox", "click_by_bbox", "scroll_wheel",
        "input", "send_keys_shortcut", "shortcut_paste", "shortcut_copy", "shortcut_search",
        "shortcut_select_all", "capture",
    ]


def refuse(*args):
    raise OSError("refused")


def test_no_reference_is_leaked_by_keys_typing_or_their_failures(typing_platform, monkeypatch, capsys):
    code, hwnd, character = object(), object(), type("Character", (str,), {})("k")
    monkeypatch.setattr(brelvo, "SpecialKeyNames", {"CTRL": code, "K": code})
    w = brelvo.Win32(hwnd)
    before = sys.getrefcount(code), sys.getrefcount(hwnd), sys.getrefcount(character)
    for _ in range(100):
        w.send_keys_shortcut("{CTRL}{K}")
        w.shortcut_copy()
        w.input([character, "\n"], 1)
        typing_platform.results["win32api.PostMessage"] = typing_platform.results["win32api.SendMessage"] = refuse
        with pytest.raises(OSError):
            w.send_keys_shortcut("{CTRL}{K}")
        w.input([character], 1)
        del typing_platform.results["win32api.PostMessage"], typing_platform.results["win32api.SendMessage"]
        typing_platform.calls.clear()
    assert (sys.getrefcount(code), sys.getrefcount(hwnd), sys.getrefcount(character)) == before


# --- on the simulated desktop ------------------------------------------------

@pytest.fixture
def editor(desktop, monkeypatch):
    monkeypatch.delenv("MLORINX_CTRL", raising=False)
    return Editor((300, 200, 900, 600))


def test_typed_text_with_a_line_break_lands_in_the_editor(editor):
    brelvo.Win32(editor.hwnd).input("Hello, 世界 😀\nsecond line", delay=0.001)
    simdesk.pump()
    assert editor.text == "Hello, 世界 😀\nsecond line"
    assert editor.events == ["paste '\\n'"]
    assert simdesk.keys_down() == frozenset()


@pytest.mark.parametrize("control", [None, "lctrl", "RCTRL"])
def test_copy_after_select_all_puts_the_editor_text_on_the_clipboard(editor, monkeypatch, control):
    if control:
        monkeypatch.setenv("MLORINX_CTRL", control)
    window = brelvo.Win32(editor.hwnd)
    window.input("first line\nsecond \U0001F600", delay=0.001)
    window.shortcut_select_all()
    window.shortcut_copy()
    assert simdesk.clipboard_text() == editor.text == "first line\nsecond \U0001F600"
    assert editor.events[-2:] == ["select all", "copy 'first line\\nsecond \U0001F600'"]
    assert simdesk.keys_down() == frozenset()


def test_posted_keys_reach_the_editor_when_its_queue_is_pumped(desktop):
    editor = Editor((300, 200, 900, 600), "world")
    window = brelvo.Win32(editor.hwnd)
    window.send_keys_shortcut("{HOME}")
    assert editor.selection == (5, 5)
    simdesk.pump()
    window.input("hello ", delay=0.001)
    assert editor.text == "hello world"
    assert simdesk.keys_down() == frozenset()


def test_a_combination_that_fails_on_a_closed_window_leaves_no_key_down(editor):
    window = brelvo.Win32(editor.hwnd)
    simdesk.destroy_window(editor.hwnd)
    with pytest.raises(pywintypes.error):
        window.send_keys_shortcut("{CTRL}{SHIFT}{V}")
    assert simdesk.keys_down() == frozenset()


# --- many held keys ----------------------------------------------------------------

HELD_KEYS = """
import sys, threading, types
import brelvo
events = []
brelvo.win32api = types.SimpleNamespace(keybd_event=lambda *event: events.append(event))
brelvo.time = types.SimpleNamespace(sleep=lambda seconds: None)
count, stack = int(sys.argv[1]), int(sys.argv[2])

def press():
    brelvo.Win32(1).send_keys_shortcut("{CTRL}" * count)

if stack:  # a thread of this size; else the main thread
    threading.stack_size(stack)
    thread = threading.Thread(target=press)
    thread.start()
    thread.join()
else:
    press()
assert events == [(17, 0, 0, 0)] * count + [(17, 0, 2, 0)] * count, len(events)
print("released", count)
"""


@pytest.mark.parametrize("count, stack", [(200_000, 0), (40_000, 1 << 20)])
def test_any_number_of_held_keys_is_released_without_exhausting_the_stack(count, stack):
    """1 MiB is the stack of a Windows main thread."""
    import subprocess
    result = subprocess.run([sys.executable, "-c", HELD_KEYS, str(count), str(stack)],
                            capture_output=True, text=True, timeout=300)
    assert (result.returncode, result.stdout) == (0, f"released {count}\n"), result.stderr[-2000:]
