"""GetPixel through win32gui and gdi32 on window, client, screen and memory
DCs: what is on screen there, as a capture reads it; CLR_INVALID outside."""

import ctypes
from ctypes import wintypes as W

import pytest
import simdesk
import win32con as c
import win32gui
from PIL import Image

CLR_INVALID = 0xFFFFFFFF
gdi32 = ctypes.WinDLL("gdi32")
gdi32.GetPixel.restype, gdi32.GetPixel.argtypes = W.DWORD, (W.HDC, ctypes.c_int, ctypes.c_int)


def colorref(r, g, b):
    return r | g << 8 | b << 16


@pytest.mark.parametrize("get_pixel", [win32gui.GetPixel, gdi32.GetPixel], ids=["win32gui", "gdi32"])
def test_get_pixel_reads_what_each_dc_shows(get_pixel):
    hwnd = simdesk.create_window((100, 100, 300, 250), title="Painted")
    picture = Image.new("RGB", (184, 111), (10, 20, 30))
    picture.putpixel((3, 4), (200, 100, 50))
    simdesk.paint(hwnd, picture)
    client, window, screen = win32gui.GetDC(hwnd), win32gui.GetWindowDC(hwnd), win32gui.GetDC(0)
    objects = simdesk.gdi_objects()
    assert get_pixel(client, 3, 4) == colorref(200, 100, 50)
    assert get_pixel(window, 8 + 3, 31 + 4) == colorref(200, 100, 50)  # the frame's insets
    assert get_pixel(screen, 100 + 8 + 3, 100 + 31 + 4) == colorref(200, 100, 50)
    assert get_pixel(screen, 10, 10) == colorref(*simdesk.DESKTOP_COLOR)
    assert simdesk.gdi_objects() == objects  # a read leaves nothing behind
    memory = win32gui.CreateCompatibleDC(screen)
    bitmap = win32gui.CreateCompatibleBitmap(screen, 20, 20)
    old = win32gui.SelectObject(memory, bitmap)
    win32gui.BitBlt(memory, 0, 0, 20, 20, client, 0, 0, c.SRCCOPY)
    assert get_pixel(memory, 3, 4) == colorref(200, 100, 50)
    assert get_pixel(memory, 0, 0) == colorref(10, 20, 30)
    for dc, x, y in ((memory, 20, 0), (memory, -1, 3), (client, 184, 0), (window, 0, 150), (screen, 1920, 0)):
        assert get_pixel(dc, x, y) == CLR_INVALID
    assert get_pixel(0xBAD0, 0, 0) == CLR_INVALID
    win32gui.SelectObject(memory, old)
    win32gui.DeleteObject(bitmap)
    win32gui.DeleteDC(memory)
