"""Win32.capture: the drawing set, PrintWindow's mode, decoding, releases and the crop box."""

import sys

import PIL.Image
import pytest

import brelvo
import simdesk
from simdesk.apps import Editor

H = 0x1234
WINDOW_DC, MEMORY_HDC, BITMAP = 0xDC, 0x3DC, 0xB17
RECT = (100, 50, 104, 53)  # a 4 x 3 window


def pixel(x, y):
    """The window's colour at (x, y), as (red, green, blue)."""
    return (x + 4 * y, 10 * y, 10 * x)


def bits(width=4, height=3):
    """The bitmap's bits: blue, green, red and a filler byte per pixel, top row first."""
    return b"".join(bytes([pixel(x, y)[2], pixel(x, y)[1], pixel(x, y)[0], 0xEE])
                    for y in range(height) for x in range(width))


def info(bits_per_pixel=32):
    return {"bmType": 0, "bmWidth": 4, "bmHeight": 3, "bmWidthBytes": 16, "bmPlanes": 1,
            "bmBitsPixel": bits_per_pixel}


@pytest.fixture
def gdi(platform, monkeypatch):
    """Recording device contexts and bitmap; the image library records its decoding."""
    objects = {name: platform.module(name) for name in ("dc", "memory_dc", "bitmap")}
    platform.results.update({
        "win32gui.GetWindowRect": lambda hwnd: RECT,
        "win32gui.GetWindowDC": WINDOW_DC,
        "win32ui.CreateDCFromHandle": lambda handle: objects["dc"],
        "dc.CreateCompatibleDC": lambda: objects["memory_dc"],
        "win32ui.CreateBitmap": lambda: objects["bitmap"],
        "memory_dc.GetSafeHdc": MEMORY_HDC,
        "bitmap.GetInfo": lambda: info(),
        "bitmap.GetBitmapBits": lambda as_bytes: bits(),
        "bitmap.GetHandle": BITMAP,
        "Image.frombuffer": PIL.Image.frombuffer,
    })
    monkeypatch.setattr(brelvo, "win32ui", platform.module("win32ui"))
    monkeypatch.setattr(brelvo, "Image", platform.module("Image"))
    monkeypatch.delenv("BRV_MODE", raising=False)
    platform.objects = objects
    return platform


def created(gdi):
    dc, memory_dc, bitmap = gdi.objects.values()
    return [
        ("win32gui.GetWindowRect", H),
        ("win32gui.GetWindowDC", H),
        ("win32ui.CreateDCFromHandle", WINDOW_DC),
        ("dc.CreateCompatibleDC",),
        ("win32ui.CreateBitmap",),
        ("bitmap.CreateCompatibleBitmap", dc, 4, 3),
        ("memory_dc.SelectObject", bitmap),
    ]


def printed(mode=0):
    return [
        ("memory_dc.GetSafeHdc",),
        ("windll.user32.PrintWindow", H, MEMORY_HDC, mode),
        ("bitmap.GetInfo",),
        ("bitmap.GetBitmapBits", True),
        ("Image.frombuffer", "RGB", (4, 3), bits(), "raw", "BGRX", 0, 1),
    ]


RELEASED = [
    ("bitmap.GetHandle",),
    ("win32gui.DeleteObject", BITMAP),
    ("memory_dc.DeleteDC",),
    ("dc.DeleteDC",),
    ("win32gui.ReleaseDC", H, WINDOW_DC),
]


@pytest.mark.parametrize("bbox, origin, size", [
    ((101, 51, 103, 53), (1, 1), (2, 2)),
    (RECT, (0, 0), (4, 3)),
    ([100, 52, 104, 53], (0, 2), (4, 1)),
])
def test_capture_paints_the_window_then_crops_to_the_screen_box(gdi, bbox, origin, size):
    image = brelvo.Win32(H).capture(bbox)
    assert gdi.calls == created(gdi) + printed() + RELEASED
    assert image.mode == "RGB" and image.size == size
    assert [image.getpixel((x, y)) for y in range(size[1]) for x in range(size[0])] == [
        pixel(origin[0] + x, origin[1] + y) for y in range(size[1]) for x in range(size[0])]


def test_the_crop_box_is_not_clamped(gdi, monkeypatch):
    crops = []
    image_type = PIL.Image.Image
    monkeypatch.setattr(image_type, "crop", lambda self, box: crops.append(box))
    brelvo.Win32(H).capture((90, 40, 200, 60))
    assert crops == [(-10, -10, 100, 10)]


@pytest.mark.parametrize("setting, mode", [
    (None, 0), ("", 0), ("abc", 0), ("1.5", 0), ("2", 2), (" 1 ", 1), ("\t3\n", 3), ("-1", -1),
])
def test_print_mode_comes_from_the_environment_at_every_call(gdi, monkeypatch, setting, mode):
    if setting is not None:
        monkeypatch.setenv("BRV_MODE", setting)
    brelvo.Win32(H).capture(RECT)
    assert ("windll.user32.PrintWindow", H, MEMORY_HDC, mode) in gdi.calls


def fail(*args):
    raise OSError("device lost")


# Whatever was created is released, last first, before the error propagates.
@pytest.mark.parametrize("failing, made, released", [
    ("win32gui.GetWindowDC", 2, 5),
    ("win32ui.CreateDCFromHandle", 3, 4),
    ("dc.CreateCompatibleDC", 4, 3),
    ("win32ui.CreateBitmap", 5, 2),
    ("bitmap.CreateCompatibleBitmap", 6, 2),
    ("memory_dc.SelectObject", 7, 0),
    ("windll.user32.PrintWindow", 9, 0),
    ("bitmap.GetBitmapBits", 11, 0),
    ("Image.frombuffer", 12, 0),
])
def test_a_failing_step_releases_what_was_created(gdi, failing, made, released):
    gdi.results[failing] = fail
    with pytest.raises(OSError, match="device lost"):
        brelvo.Win32(H).capture(RECT)
    assert gdi.calls == (created(gdi) + printed())[:made] + RELEASED[released:]


def test_bits_too_short_for_the_size_fail_after_the_release(gdi):
    gdi.results["bitmap.GetBitmapBits"] = lambda as_bytes: bits()[:-4]
    with pytest.raises(ValueError, match="not enough image data"):
        brelvo.Win32(H).capture(RECT)
    assert gdi.calls[-5:] == RELEASED


@pytest.mark.parametrize("depth", [16, 24, 8])
def test_a_bitmap_that_is_not_32_bits_per_pixel_is_refused(gdi, depth):
    gdi.results["bitmap.GetInfo"] = lambda: info(depth)
    with pytest.raises(ValueError, match=f"cannot capture a bitmap of {depth} bits per pixel; 32 are needed"):
        brelvo.Win32(H).capture(RECT)
    assert gdi.calls == created(gdi) + printed()[:3] + RELEASED


@pytest.mark.parametrize("bbox, error", [(None, TypeError), ((1, 2, 3), ValueError), ((1, 2, 3, 4, 5), ValueError)])
def test_a_bad_box_raises_after_everything_is_released(gdi, bbox, error):
    with pytest.raises(error):
        brelvo.Win32(H).capture(bbox)
    assert gdi.calls == created(gdi) + printed() + RELEASED


@pytest.mark.parametrize("rect", [(1, 2, 3), (1, 2, 3, 4, 5)])
def test_a_window_rect_of_the_wrong_length_raises_before_anything_is_created(gdi, rect):
    gdi.results["win32gui.GetWindowRect"] = lambda hwnd: rect
    with pytest.raises(ValueError):
        brelvo.Win32(H).capture(RECT)
    assert gdi.calls == [("win32gui.GetWindowRect", H)]


def test_a_failing_release_still_releases_the_rest(gdi):
    gdi.results["memory_dc.DeleteDC"] = fail
    with pytest.raises(OSError):
        brelvo.Win32(H).capture(RECT)
    assert gdi.calls == created(gdi) + printed() + RELEASED


def test_no_reference_is_leaked_on_success_or_failure(gdi):
    handle = object()
    gdi.results["win32gui.GetWindowDC"] = lambda hwnd: handle
    watched = [handle, *gdi.objects.values()]
    before = [sys.getrefcount(o) for o in watched]
    for _ in range(100):
        brelvo.Win32(H).capture(RECT)
        for failing in ("bitmap.GetBitmapBits", "win32gui.ReleaseDC"):
            gdi.results[failing], kept = fail, gdi.results.get(failing)
            with pytest.raises(OSError):
                brelvo.Win32(H).capture(RECT)
            gdi.results[failing] = kept
        gdi.calls.clear()
    assert [sys.getrefcount(o) for o in watched] == before


# --- on the simulated desktop ------------------------------------------------

def pattern(width, height):
    """An image in which every pixel differs from its neighbours."""
    image = PIL.Image.new("RGB", (width, height))
    image.putdata([(x * 7 % 256, y * 5 % 256, (x + y) * 3 % 256) for y in range(height) for x in range(width)])
    return image


@pytest.fixture
def painted(desktop, monkeypatch):
    """A 320 x 240 window at (200, 150) whose application painted a pattern in its client area."""
    monkeypatch.delenv("BRV_MODE", raising=False)
    hwnd = simdesk.create_window((200, 150, 520, 390), client=(8, 31, 8, 8))
    client = pattern(304, 201)
    simdesk.paint(hwnd, client)
    return hwnd, client


@pytest.mark.parametrize("bbox", [(218, 191, 318, 241), (200, 150, 520, 390), (195, 145, 260, 200)])
def test_capture_returns_the_window_pixels_under_the_screen_box(painted, bbox):
    hwnd, _ = painted
    image = brelvo.Win32(hwnd).capture(bbox)
    box = (bbox[0] - 200, bbox[1] - 150, bbox[2] - 200, bbox[3] - 150)
    assert image.size == (box[2] - box[0], box[3] - box[1])
    assert image.tobytes() == simdesk.surface(hwnd).crop(box).tobytes()
    assert simdesk.gdi_objects() == (0, 0)


def test_the_client_area_shows_what_the_application_painted(painted):
    hwnd, client = painted
    # The client area starts 8 pixels right of and 31 below the window's corner.
    image = brelvo.Win32(hwnd).capture((218, 191, 318, 241))
    assert image.tobytes() == client.crop((10, 10, 110, 60)).tobytes()


def test_print_mode_one_draws_the_client_area_at_the_corner(painted, monkeypatch):
    hwnd, client = painted
    monkeypatch.setenv("BRV_MODE", " 1 ")
    image = brelvo.Win32(hwnd).capture((200, 150, 504, 351))
    assert image.tobytes() == client.tobytes()


def test_a_capture_shows_what_was_typed(desktop, monkeypatch):
    monkeypatch.delenv("BRV_MODE", raising=False)
    editor = Editor((640, 360, 1040, 660))
    brelvo.Win32(editor.hwnd).input("Hi there", delay=0.001)
    left, top, right, bottom = simdesk.window(editor.hwnd).client_rect
    image = brelvo.Win32(editor.hwnd).capture((left, top, right, bottom))
    expected = Editor.render("Hi there", (right - left, bottom - top), editor.selection)
    assert image.tobytes() == expected.tobytes()
    assert image.tobytes() != Editor.render("", image.size).tobytes()


@pytest.mark.parametrize("depth", [16, 24])
def test_a_display_that_is_not_32_bits_per_pixel_is_refused_and_nothing_is_left(painted, depth):
    hwnd, _ = painted
    simdesk.set_color_depth(depth)
    with pytest.raises(ValueError, match=f"bitmap of {depth} bits per pixel"):
        brelvo.Win32(hwnd).capture((200, 150, 520, 390))
    assert simdesk.gdi_objects() == (0, 0)


def test_a_bad_box_leaves_nothing_allocated(painted):
    with pytest.raises(TypeError):
        brelvo.Win32(painted[0]).capture(None)
    assert simdesk.gdi_objects() == (0, 0)
