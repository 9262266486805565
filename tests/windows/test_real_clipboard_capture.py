"""The clipboard and window capture on the real platform."""

import ctypes
import subprocess
import sys

import pytest
import win32clipboard

import brelvo
from recorder import LEFT_COLOUR, RIGHT_COLOUR, SIZE


def clipboard_text():
    win32clipboard.OpenClipboard()
    try:
        return win32clipboard.GetClipboardData(win32clipboard.CF_UNICODETEXT)
    finally:
        win32clipboard.CloseClipboard()


@pytest.mark.parametrize("text", ["plain", "Grüße 😀\r\nzweite Zeile", "\uffff\U0001F600", ""])
def test_the_clipboard_round_trip(text):
    assert brelvo.SetClipboardText(text) is True
    assert clipboard_text() == text
    # The module opens the clipboard for no window, so emptying it leaves no owner.
    assert ctypes.windll.user32.GetClipboardOwner() == 0


# A program holds the clipboard open for a window of its own. (Wine lets a
# second opener in when both open it for no window, which Windows refuses.)
HOLDER = """
import sys, win32clipboard, win32gui
window = win32gui.CreateWindow("Static", "holder", 0, 0, 0, 10, 10, 0, 0, 0, None)
win32clipboard.OpenClipboard(window)
print("open", flush=True)
sys.stdin.readline()
win32clipboard.CloseClipboard()
"""


def test_a_clipboard_another_process_holds_is_left_alone():
    brelvo.SetClipboardText("kept")
    holder = subprocess.Popen([sys.executable, "-c", HOLDER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        assert holder.stdout.readline() == "open\n"
        assert brelvo.SetClipboardText("lost") is False
    finally:
        holder.communicate("\n", timeout=30)
    assert holder.returncode == 0
    assert clipboard_text() == "kept"


@pytest.mark.parametrize("mode", ["", "0", "1", "2"])
def test_a_capture_gives_the_pixels_the_window_painted(own_window, monkeypatch, mode):
    monkeypatch.setenv("BRV_MODE", mode)
    left, top = own_window.client_point(0, 0)
    middle = left + SIZE[0] // 2
    image = brelvo.Win32(own_window.hwnd).capture((middle - 10, top + 5, middle + 10, top + 25))
    assert image.size == (20, 20)
    assert [image.getpixel((x, y))[:3] for x, y in [(0, 0), (9, 19), (10, 0), (19, 19)]] == [
        LEFT_COLOUR, LEFT_COLOUR, RIGHT_COLOUR, RIGHT_COLOUR]
