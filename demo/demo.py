"""An automation run with brelvo on the simulated desktop.

Builds a desktop of two monitors and a few application windows, then drives
them the way an automation script drives real ones: reads the screen, brings
windows to the front, clicks buttons by message and by real input, scrolls a
list until an item is visible and clicks it, types into an editor, copies its
text back and captures its window to a PNG file, and prints what each
application saw. Last, it marks the clicked item on the screen overlay (on the
X display that scripts/demo.sh starts) and saves a screenshot of it.
"""

import os
import pathlib
import sys
import time

from PIL import Image, ImageChops, ImageGrab

import brelvo
import simdesk
from simdesk.apps import ButtonPanel, Editor, ItemElement, ScrollList

BUILD = pathlib.Path(__file__).resolve().parent.parent / "build"


def section(title: str) -> None:
    print(f"\n== {title}")


def describe_windows(names: dict[int, str]) -> None:
    for hwnd in simdesk.z_order():
        info = simdesk.window(hwnd)
        flags = ", topmost" if info.topmost else ""
        print(f"  {names.get(hwnd, hex(hwnd)):<10} {info.state:<9} at {info.rect}{flags}")


def screen() -> None:
    section("screen")
    simdesk.set_monitors([(0, 0, 1920, 1080), (-1280, 0, 1280, 1024)], scale=1.25)
    print("  primary monitor (DPI-unaware view):", brelvo._get_screen_rect(False))
    brelvo._set_dpi_aware()
    print("  primary monitor (physical pixels):  ", brelvo._get_screen_rect(False))
    print("  virtual screen:                     ", brelvo._get_screen_rect(True))


def activation() -> None:
    section("bringing windows to the front")
    editor = simdesk.create_window((100, 100, 900, 700), title="Editor")
    notes = simdesk.create_window((-1000, 200, -400, 800), title="Notes", state="minimized")
    clock = simdesk.create_window((1600, 20, 1900, 120), title="Clock", topmost=True)
    names = {editor: "Editor", notes: "Notes", clock: "Clock"}
    describe_windows(names)
    for hwnd in (notes, clock):
        brelvo.Win32(hwnd).activate()
        print(f"  after activating {names[hwnd]}:")
        describe_windows(names)


def buttons() -> None:
    section("clicking buttons")
    panel = ButtonPanel((200, 150, 700, 400), ["Open", "Save", "Close"], title="Toolbar")
    cover = simdesk.create_window((440, 180, 700, 260), title="Tooltip")
    toolbar = brelvo.Win32(panel.hwnd)
    toolbar.click_by_bbox(tuple(panel.button_rect("Open")))
    toolbar.click_by_bbox(tuple(panel.button_rect("Save")), button="right")
    toolbar.click_by_bbox(tuple(panel.button_rect("Save")), double_click=True)
    # Real input goes to the window under the cursor: activate first, so the
    # toolbar is above the tooltip that covers its "Close" button.
    toolbar.click_by_bbox(tuple(panel.button_rect("Close")), move=True)
    simdesk.pump()
    print("  toolbar saw:", "; ".join(panel.events))
    print("  tooltip received", len(simdesk.messages(cover)), "messages")


def scrolling() -> tuple[ScrollList, ItemElement]:
    section("scrolling a list item into view")
    files = ScrollList((1000, 200, 1300, 600), count=100, title="Files")
    window, item = files.element, files.item(40)
    print("  before:", brelvo.GetElementPositionDescription(window, item), item.BoundingRectangle)
    brelvo.RollIntoView(window, item)
    print("  after: ", brelvo.GetElementPositionDescription(window, item), item.BoundingRectangle)
    print("  inside the list window:", brelvo.IsElementInWindow(window, item))
    brelvo.Win32(files.hwnd).click_by_bbox(item.BoundingRectangle)
    print("  list saw:", "; ".join(files.events))
    print("  clicked items:", files.clicked)
    return files, item


def overlay(files: ScrollList, item: ItemElement, screenshot: pathlib.Path) -> None:
    section("marking the clicked item on the overlay")
    box = item.BoundingRectangle
    # With the development switch set, every click first flashes a red point
    # where it lands, on the process-wide overlay (started on first use).
    os.environ["mlorin4_DEVELOP"] = "1"
    brelvo.Win32(files.hwnd).click_by_bbox(box, pos="left")
    del os.environ["mlorin4_DEVELOP"]
    ov = brelvo.get_overlay()
    print("  overlay window:", "{2}x{3} at ({0}, {1})".format(*ov._screen), "click-through:", ov.click_through)
    ov.add_rect(box.left - 4, box.top - 4, box.right + 4, box.bottom + 4, outline="red", width=3)
    label = ov.add_circle(box.right + 30, (box.top + box.bottom) // 2, 12, outline="blue", width=4)
    label.start_blink(200)
    time.sleep(0.3)
    image = ImageGrab.grab()
    edge = image.getpixel((box.left - 4, (box.top + box.bottom) // 2))
    assert isinstance(edge, tuple)  # an RGB image's pixel
    print(f"  the X display shows {image.size[0]}x{image.size[1]} pixels of the overlay")
    print("  pixel on the rectangle's left edge:", edge, "(red)" if edge[0] > 200 > edge[1] else "")
    print("  the list saw:", files.events[-1])
    # Tk on X has no colour key: there the overlay is an opaque sheet of its
    # background colour under its shapes. Keying that colour out over the
    # simulated desktop shows what Windows shows.
    desktop = simdesk.screenshot((0, 0, image.width, image.height))
    background = Image.new("RGB", image.size, ov.tx)
    keyed_out = ImageChops.difference(image.convert("RGB"), background).convert("L").point(lambda v: 255 if v else 0)
    desktop.paste(image, (0, 0), keyed_out)
    screenshot.parent.mkdir(parents=True, exist_ok=True)
    desktop.save(screenshot)
    print(f"  the overlay over the desktop, its background keyed out, saved to {screenshot}")
    brelvo._OverlaySingleton.close()
    assert ov._thread is not None  # set by start()
    ov._thread.join(5)
    print("  overlay closed:", not ov._thread.is_alive())


def editing(capture_file: pathlib.Path) -> None:
    section("typing, copying and capturing")
    editor = Editor((400, 300, 1000, 620), title="Text editor")
    window = brelvo.Win32(editor.hwnd)
    window.activate()
    # The line break goes through the clipboard, pasted with Ctrl+V.
    window.input("Grüße aus Zürich 😀\nΚαλημέρα, naïve café ✓", delay=0.01)
    window.shortcut_select_all()
    window.shortcut_copy()
    simdesk.pump()
    print("  editor holds:   ", repr(editor.text))
    print("  clipboard holds:", repr(simdesk.clipboard_text()))
    print("  editor saw:", "; ".join(editor.events))
    print("  keys still down:", sorted(simdesk.keys_down()) or "none")
    image = window.capture(simdesk.window(editor.hwnd).rect)
    capture_file.parent.mkdir(parents=True, exist_ok=True)
    image.save(capture_file)
    print(f"  captured the editor window to {capture_file}: {image.width} x {image.height} pixels")


def main() -> int:
    simdesk.reset()
    screen()
    activation()
    buttons()
    files, item = scrolling()
    editing(BUILD / "demo-editor.png")
    overlay(files, item, BUILD / "demo-overlay.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
