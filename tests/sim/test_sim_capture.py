"""Device contexts, compatible bitmaps and PrintWindow: a capture shows what the window's application painted."""

import ctypes
import os

import pytest
from PIL import Image

import pywintypes
import simdesk
import win32con as c
import win32gui
import win32ui

PW_CLIENTONLY = 0x1  # winuser.h; not in win32con
WINDOW = (100, 50, 900, 650)  # client area (108, 81) - (892, 642): 784 x 561


@pytest.fixture
def hwnd():
    """A window whose application painted a red square at client (10, 20) - (60, 50) on grey."""
    hwnd = simdesk.create_window(WINDOW)
    picture = Image.new("RGB", (784, 561), (200, 200, 200))
    picture.paste((255, 0, 0), (10, 20, 60, 50))
    simdesk.paint(hwnd, picture)
    return hwnd


def capture(hwnd, mode=0):
    """A window capture, call for call as a capture script makes it."""
    left, top, right, bottom = win32gui.GetWindowRect(hwnd)
    hwnd_dc = win32gui.GetWindowDC(hwnd)
    src_dc = win32ui.CreateDCFromHandle(hwnd_dc)
    mem_dc = src_dc.CreateCompatibleDC()
    bitmap = win32ui.CreateBitmap()
    bitmap.CreateCompatibleBitmap(src_dc, right - left, bottom - top)
    mem_dc.SelectObject(bitmap)
    assert ctypes.windll.user32.PrintWindow(hwnd, mem_dc.GetSafeHdc(), mode) == 1
    info = bitmap.GetInfo()
    bits = bitmap.GetBitmapBits(True)
    image = Image.frombuffer("RGB", (info["bmWidth"], info["bmHeight"]), bits, "raw", "BGRX", 0, 1)
    win32gui.DeleteObject(bitmap.GetHandle())
    mem_dc.DeleteDC()
    src_dc.DeleteDC()
    win32gui.ReleaseDC(hwnd, hwnd_dc)
    return image


def test_a_capture_shows_the_frame_and_the_painted_client_area(hwnd):
    image = capture(hwnd)
    assert image.size == (800, 600)
    assert image.tobytes() == simdesk.surface(hwnd).tobytes()
    assert image.getpixel((0, 0)) == simdesk.FRAME_COLOR  # the frame
    assert image.getpixel((8 + 10, 31 + 20)) == (255, 0, 0) and image.getpixel((8 + 60, 31 + 50)) == (200, 200, 200)
    assert simdesk.gdi_objects() == (0, 0)  # everything went back


def test_a_capture_cropped_to_a_screen_box(hwnd):
    left, top, _, _ = win32gui.GetWindowRect(hwnd)
    box = (150, 80, 350, 180)
    part = capture(hwnd).crop((box[0] - left, box[1] - top, box[2] - left, box[3] - top))
    assert part.size == (200, 100)
    # Screen (118, 101) - (168, 131) is the red square: crop coordinates (-32, 21) - (18, 51).
    assert part.getpixel((0, 21)) == (255, 0, 0) and part.getpixel((17, 50)) == (255, 0, 0)
    assert part.getpixel((18, 21)) == (200, 200, 200) and part.getpixel((0, 20)) == (200, 200, 200)


def test_client_only_mode_draws_the_client_area_from_the_corner(hwnd):
    image = capture(hwnd, mode=PW_CLIENTONLY)
    assert image.size == (800, 600)
    assert image.getpixel((10, 20)) == (255, 0, 0) and image.getpixel((783, 560)) == (200, 200, 200)
    assert image.getpixel((784, 0)) == (0, 0, 0)  # beyond the client area the fresh bitmap stays black
    assert image.crop((0, 0, 784, 561)).tobytes() == simdesk.surface(hwnd, client_only=True).tobytes()


def test_unpainted_areas_and_other_windows(hwnd):
    simdesk.paint(hwnd, Image.new("RGB", (10, 10), (0, 0, 255)))
    simdesk.create_window((0, 0, 1920, 1080), topmost=True)  # a covering window is not in the capture
    image = capture(hwnd)
    assert image.getpixel((8, 31)) == (0, 0, 255) and image.getpixel((8 + 10, 31)) == simdesk.CLIENT_COLOR


@pytest.mark.parametrize(
    "depth, width_bytes, first_pixel",
    [
        (32, 12, b"\x00\x00\xff\x00"),
        (24, 10, b"\x00\x00\xff"),  # rows padded to 16 bits
        (16, 6, b"\x00\xf8"),  # 5-6-5
    ],
)
def test_compatible_bitmaps_take_the_screen_depth(hwnd, depth, width_bytes, first_pixel):
    simdesk.set_color_depth(depth)
    src = win32ui.CreateDCFromHandle(win32gui.GetWindowDC(hwnd))
    mem = src.CreateCompatibleDC()
    bitmap = win32ui.CreateBitmap()
    bitmap.CreateCompatibleBitmap(src, 3, 2)
    mem.SelectObject(bitmap)
    simdesk.paint(hwnd, Image.new("RGB", (1, 1), (255, 0, 0)))
    assert ctypes.windll.user32.PrintWindow(hwnd, mem.GetSafeHdc(), PW_CLIENTONLY) == 1
    info = bitmap.GetInfo()
    assert info == {"bmType": 0, "bmWidth": 3, "bmHeight": 2, "bmWidthBytes": width_bytes, "bmPlanes": 1,
                    "bmBitsPixel": depth}
    bits = bitmap.GetBitmapBits(True)
    assert len(bits) == 2 * width_bytes and bits.startswith(first_pixel)
    assert bitmap.GetBitmapBits(False) == tuple(bits)


def test_a_bitmap_compatible_with_a_fresh_memory_dc_is_monochrome(hwnd):
    mem = win32ui.CreateDCFromHandle(win32gui.GetWindowDC(hwnd)).CreateCompatibleDC()
    bitmap = win32ui.CreateBitmap()
    bitmap.CreateCompatibleBitmap(mem, 20, 1)
    assert bitmap.GetInfo()["bmBitsPixel"] == 1 and len(bitmap.GetBitmapBits(True)) == 4


def test_gdi_object_lifetimes(hwnd):
    hdc = win32gui.GetWindowDC(hwnd)
    mem = win32ui.CreateDCFromHandle(hdc).CreateCompatibleDC()
    bitmap = win32ui.CreateBitmap()
    bitmap.CreateCompatibleBitmap(win32ui.CreateDCFromHandle(hdc), 4, 4)
    stock = mem.SelectObject(bitmap)
    assert simdesk.gdi_objects() == (2, 1)
    win32gui.DeleteObject(bitmap.GetHandle())  # selected: it goes once deselected
    assert simdesk.gdi_objects() == (2, 1)
    assert ctypes.windll.user32.PrintWindow(hwnd, mem.GetSafeHdc(), 0) == 1  # and is still drawn into
    with pytest.raises(win32ui.error):
        mem.SelectObject(bitmap)  # not selectable any more
    mem.SelectObject(stock)
    assert simdesk.gdi_objects() == (2, 0)
    with pytest.raises(pywintypes.error) as caught:
        win32gui.DeleteObject(bitmap.GetHandle())
    assert caught.value.args == (6, "DeleteObject", "The handle is invalid.")
    assert win32gui.ReleaseDC(hwnd + 2, hdc) == 0 and win32gui.ReleaseDC(hwnd, hdc) == 1
    assert win32gui.ReleaseDC(hwnd, hdc) == 0
    user32 = ctypes.windll.user32
    assert user32.PrintWindow(hwnd, hdc, 0) == 0 and user32.PrintWindow(hwnd, mem.GetSafeHdc(), 0) == 1
    mem.DeleteDC()
    with pytest.raises(win32ui.error):
        mem.DeleteDC()
    assert simdesk.gdi_objects() == (0, 0) and win32gui.GetWindowDC(hwnd + 2) == 0


@pytest.mark.parametrize("size, made", [((16384, 1), True), ((16385, 1), False), ((8192, 8193), False), ((-1, 5), False)])
def test_oversized_bitmaps_are_refused(hwnd, size, made):
    src = win32ui.CreateDCFromHandle(win32gui.GetWindowDC(hwnd))
    bitmap = win32ui.CreateBitmap()
    if made:
        bitmap.CreateCompatibleBitmap(src, *size)
        assert bitmap.GetSize() == size
    else:
        with pytest.raises(win32ui.error, match="CreateCompatibleBitmap failed"):
            bitmap.CreateCompatibleBitmap(src, *size)
    assert simdesk.gdi_objects() == (1, int(made))


def test_a_window_too_large_for_any_bitmap_is_not_shown():
    huge = simdesk.create_window((0, 0, 20000, 100))
    with pytest.raises(ValueError, match="larger than any bitmap"):
        simdesk.surface(huge)
    wide = simdesk.create_window((0, 0, 16000, 100))
    assert simdesk.surface(wide, client_only=True).size == (16000 - 16, 100 - 39)


def test_a_screenshot_shows_the_desktop_and_the_windows_in_z_order(hwnd):
    simdesk.create_window((500, 300, 700, 400))  # on top, unpainted: white client
    hidden = simdesk.create_window((0, 0, 300, 300), state="minimized")
    simdesk.paint(hidden, Image.new("RGB", (284, 261), (0, 255, 0)))
    shot = simdesk.screenshot((0, 0, 1000, 700))
    assert shot.size == (1000, 700)
    assert shot.getpixel((10, 10)) == simdesk.DESKTOP_COLOR  # nothing there: the minimised window is not drawn
    assert shot.getpixel((108 + 10, 81 + 20)) == (255, 0, 0)  # the painted square at its screen place
    assert shot.getpixel((600, 350)) == (255, 255, 255)  # the covering window's client
    assert shot.getpixel((500, 300)) == simdesk.FRAME_COLOR
    assert simdesk.screenshot((100, 50, 900, 650)).crop((0, 0, 400, 250)).tobytes() == \
        simdesk.surface(hwnd).crop((0, 0, 400, 250)).tobytes()


SRCCOPY, CAPTUREBLT = c.SRCCOPY, 0x40000000  # wingdi.h; CAPTUREBLT is not in win32con


@pytest.fixture
def covered(hwnd):
    """The painted window, partly covered by a topmost one painted green."""
    cover = simdesk.create_window((600, 400, 1000, 700), topmost=True)
    simdesk.paint(cover, Image.new("RGB", (384, 261), (0, 255, 0)))
    return hwnd


def image_of(bitmap):
    info = bitmap.GetInfo()
    return Image.frombuffer("RGB", (info["bmWidth"], info["bmHeight"]), bitmap.GetBitmapBits(True), "raw", "BGRX", 0, 1)


@pytest.mark.parametrize("window_dc", [
    lambda hwnd: win32ui.CreateDCFromHandle(win32gui.GetWindowDC(hwnd)),
    lambda hwnd: win32ui.CreateWindowFromHandle(hwnd).GetWindowDC(),
], ids=["GetWindowDC", "CreateWindowFromHandle"])
def test_bitblt_from_a_window_dc_copies_what_is_on_screen_there(covered, window_dc):
    source = window_dc(covered)
    memory = source.CreateCompatibleDC()
    bitmap = win32ui.CreateBitmap()
    bitmap.CreateCompatibleBitmap(source, 800, 600)
    memory.SelectObject(bitmap)
    memory.BitBlt((0, 0), (800, 600), source, (0, 0), SRCCOPY | CAPTUREBLT)
    image = image_of(bitmap)
    assert image.tobytes() == simdesk.screenshot(WINDOW).tobytes()
    assert image.getpixel((8 + 10, 31 + 20)) == (255, 0, 0) and image.getpixel((620 - 100, 440 - 50)) == (0, 255, 0)
    with pytest.raises(win32ui.error, match="BitBlt failed"):
        memory.BitBlt((0, 0), (8, 8), source, (0, 0), 0x00330008)  # NOTSRCCOPY: not modelled


def test_save_bitmap_file_writes_a_bmp_pillow_opens(covered, tmp_path):
    window = win32ui.CreateWindowFromHandle(covered)
    source = window.GetDC()  # the client area's DC
    memory = source.CreateCompatibleDC()
    bitmap = win32ui.CreateBitmap()
    bitmap.CreateCompatibleBitmap(source, 784, 561)
    memory.SelectObject(bitmap)
    memory.BitBlt((0, 0), (784, 561), source, (0, 0), SRCCOPY)
    bitmap.SaveBitmapFile(memory, str(tmp_path / "shot.bmp"))
    window.ReleaseDC(source)
    with Image.open(tmp_path / "shot.bmp") as saved:
        assert saved.format == "BMP" and saved.size == (784, 561)
        assert saved.convert("RGB").tobytes() == simdesk.screenshot((108, 81, 892, 642)).tobytes()


class BITMAPINFOHEADER(ctypes.Structure):
    from ctypes import wintypes as w

    _fields_ = [("biSize", w.DWORD), ("biWidth", w.LONG), ("biHeight", w.LONG), ("biPlanes", w.WORD),
                ("biBitCount", w.WORD), ("biCompression", w.DWORD), ("biSizeImage", w.DWORD),
                ("biXPelsPerMeter", w.LONG), ("biYPelsPerMeter", w.LONG), ("biClrUsed", w.DWORD),
                ("biClrImportant", w.DWORD)]


@pytest.mark.parametrize("bits, top_down", [(32, True), (32, False), (24, True), (24, False)])
def test_a_screen_capture_through_ctypes_gdi32(covered, bits, top_down):
    user32, gdi32 = ctypes.windll.user32, ctypes.windll.gdi32
    left, top, width, height = 550, 350, 101, 60  # the red square's window, its cover, and their edge
    screen = user32.GetDC(0)
    memory = gdi32.CreateCompatibleDC(screen)
    bitmap = gdi32.CreateCompatibleBitmap(screen, width, height)
    old = gdi32.SelectObject(memory, bitmap)
    assert gdi32.BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY) == 1
    header = BITMAPINFOHEADER(ctypes.sizeof(BITMAPINFOHEADER), width, -height if top_down else height, 1, bits, 0)
    stride = (width * bits + 31) // 32 * 4
    buffer = ctypes.create_string_buffer(stride * height)
    assert gdi32.GetDIBits(memory, bitmap, 0, height, buffer, ctypes.byref(header), 0) == height
    rows = [buffer.raw[y * stride:(y + 1) * stride] for y in range(height)]
    raw = b"".join(rows if top_down else rows[::-1])
    image = Image.frombuffer("RGB", (width, height), raw, "raw", "BGRX" if bits == 32 else "BGR", stride, 1)
    assert image.tobytes() == simdesk.screenshot((left, top, left + width, top + height)).tobytes()
    gdi32.SelectObject(memory, old)
    assert (gdi32.DeleteObject(bitmap), gdi32.DeleteDC(memory), user32.ReleaseDC(0, screen)) == (1, 1, 1)
    assert simdesk.gdi_objects() == (0, 0)


def test_the_screen_dc_shows_black_off_every_monitor_and_get_dibits_describes_a_bitmap():
    user32, gdi32 = ctypes.windll.user32, ctypes.windll.gdi32
    screen = user32.GetDC(0)
    memory = gdi32.CreateCompatibleDC(screen)
    bitmap = gdi32.CreateCompatibleBitmap(screen, 4, 2)
    gdi32.SelectObject(memory, bitmap)
    gdi32.BitBlt(memory, 0, 0, 4, 2, screen, 1918, 1079, SRCCOPY)
    bits = (ctypes.c_ubyte * 32)()
    assert gdi32.GetBitmapBits(bitmap, 32, bits) == 32
    desktop = bytes([0x8C, 0x63, 0x00, 0])
    assert bytes(bits) == desktop * 2 + bytes(8) + bytes(16)  # (1918..1919, 1079) on screen, the rest off it
    header = BITMAPINFOHEADER(ctypes.sizeof(BITMAPINFOHEADER))
    assert gdi32.GetDIBits(memory, bitmap, 0, 0, None, ctypes.byref(header), 0)
    assert (header.biWidth, header.biHeight, header.biPlanes, header.biBitCount, header.biSizeImage) == (4, 2, 1, 32, 32)


@pytest.mark.parametrize(
    "aware, caps",
    [(False, {8: 1280, 10: 720, 12: 32, 14: 1, 88: 96, 90: 96, 117: 1080, 118: 1920}),
     (True, {8: 1920, 10: 1080, 12: 32, 14: 1, 88: 144, 90: 144, 117: 1080, 118: 1920})],
)
def test_device_caps_of_the_screen(aware, caps):
    simdesk.set_monitors([(0, 0, 1920, 1080)], scale=1.5)
    if aware:
        ctypes.windll.user32.SetProcessDPIAware()
    screen = ctypes.windll.user32.GetDC(0)
    assert {index: ctypes.windll.gdi32.GetDeviceCaps(screen, index) for index in caps} == caps
    assert win32ui.CreateDCFromHandle(screen).GetDeviceCaps(8) == caps[8]
