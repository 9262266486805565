"""An automation run with brelvo on the simulated desktop.

Builds a desktop of two monitors and a few application windows, then drives
them the way an automation script drives real ones: reads the screen, brings
windows to the front, clicks buttons by message and by real input, scrolls a
list until an item is visible and clicks it, and prints what each
application saw.
"""

import sys

import brelvo
import simdesk
from simdesk.apps import ButtonPanel, ScrollList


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


def scrolling() -> None:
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


def main() -> int:
    simdesk.reset()
    screen()
    activation()
    buttons()
    scrolling()
    return 0


if __name__ == "__main__":
    sys.exit(main())
