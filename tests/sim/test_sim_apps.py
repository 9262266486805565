"""The sample applications, driven by real mouse input and UIA-like elements."""

import pytest

import simdesk
import win32api
import win32con as c
import win32gui
from simdesk.apps import ButtonPanel, Rect, ScrollList

PANEL_RECT = (100, 100, 500, 300)  # client area 384 x 161 at (108, 131)
NAMES = ["OK", "Cancel", "Apply", "Help", "Next"]


@pytest.fixture
def panel():
    return ButtonPanel(PANEL_RECT, NAMES, title="Panel")


def centre(rect):
    return rect.xcenter(), rect.ycenter()


def test_buttons_are_laid_out_in_rows_inside_the_client_area(panel):
    client = Rect(*simdesk.window(panel.hwnd).client_rect)
    rects = [panel.button_rect(n) for n in NAMES]
    assert rects[0] == Rect(118, 141, 218, 171)
    assert [r.top for r in rects] == [141, 141, 141, 181, 181]  # three fit in a row
    for r in rects:
        assert client.contains(r.left, r.top) and client.contains(r.right - 1, r.bottom - 1)
    win32gui.SetWindowPos(panel.hwnd, 0, 0, 0, 0, 0, c.SWP_NOSIZE | c.SWP_NOZORDER)
    assert panel.button_rect("OK") == Rect(18, 41, 118, 71)


@pytest.mark.parametrize(
    "button, times, counters",
    [
        ("left", 1, {"clicks": 1}),
        ("right", 1, {"right_clicks": 1}),
        ("middle", 1, {"middle_clicks": 1}),
        ("left", 2, {"clicks": 2, "double_clicks": 1}),  # the second press of a double click presses again
        ("right", 2, {"right_clicks": 2}),
    ],
)
def test_clicks_are_counted_by_button(panel, click, button, times, counters):
    click(centre(panel.button_rect("Apply")), button, times)
    for name in ("clicks", "double_clicks", "right_clicks", "middle_clicks"):
        assert getattr(panel, name) == ({"Apply": counters[name]} if name in counters else {})


def test_a_press_released_elsewhere_is_no_click(panel, click):
    win32api.SetCursorPos(centre(panel.button_rect("OK")))
    win32api.mouse_event(c.MOUSEEVENTF_LEFTDOWN, 0, 0)
    win32api.SetCursorPos(centre(panel.button_rect("Help")))
    win32api.mouse_event(c.MOUSEEVENTF_LEFTUP, 0, 0)
    click((112, 135))  # the margin, no button there
    assert simdesk.pump() == 0 and panel.clicks == {} and panel.events == []


def test_the_panel_log_reads_well(panel, click):
    click(centre(panel.button_rect("OK")))
    simdesk.advance_clock(1)
    click(centre(panel.button_rect("Next")), times=2)
    click(centre(panel.button_rect("Help")), "right")
    assert panel.events == ["click 'OK'", "click 'Next'", "double-click 'Next'", "click 'Next'", "right-click 'Help'"]


def test_a_covered_button_cannot_be_clicked(panel, click):
    cover = simdesk.create_window((150, 120, 600, 400))
    click(centre(panel.button_rect("OK")))  # OK is under the cover from x = 150 on
    assert panel.clicks == {}
    assert [m for m, _, _ in simdesk.messages(cover)] == [c.WM_LBUTTONDOWN, c.WM_LBUTTONUP]


def test_a_panel_that_cannot_hold_its_buttons_is_refused():
    with pytest.raises(ValueError, match="do not fit"):
        ButtonPanel((0, 0, 200, 100), NAMES)
    with pytest.raises(ValueError):
        ButtonPanel(PANEL_RECT, ["A", "A"])


# --- ScrollList --------------------------------------------------------------

LIST_RECT = (100, 100, 416, 339)  # client area 300 x 200 at (108, 131): ten items of 20 px


@pytest.fixture
def scroll_list():
    return ScrollList(LIST_RECT, count=100)


@pytest.mark.parametrize(
    "deltas, offset",
    [
        ([-120], 3),
        ([-120, -120, 120], 3),
        ([120], 0),  # already at the top
        ([-120] * 40, 90),  # stops at the end: items 90..99 shown
        ([-60, -60], 3),  # partial deltas add up to a notch
        ([-360], 9),
        ([-240, 480], 0),
    ],
)
def test_the_wheel_scrolls_and_stops_at_the_ends(scroll_list, deltas, offset):
    win32api.SetCursorPos(centre(scroll_list.element.BoundingRectangle))
    for delta in deltas:
        win32api.mouse_event(c.MOUSEEVENTF_WHEEL, 0, 0, delta)
    assert simdesk.pump() == len(deltas)
    assert scroll_list.offset == offset


@pytest.mark.parametrize("wheel, count, offset", [("WheelDown", 100, 3), ("WheelUp", 100, 0), ("WheelDown", 8, 0)])
def test_element_wheel_sends_one_notch(wheel, count, offset):
    items = ScrollList(LIST_RECT, count=count)
    getattr(items.element, wheel)()
    assert items.offset == offset
    box = items.element.BoundingRectangle
    delta = 120 if wheel == "WheelUp" else -120
    assert simdesk.messages(items.hwnd) == [
        (c.WM_MOUSEWHEEL, win32api.MAKELONG(0, delta), win32api.MAKELONG(box.xcenter(), box.ycenter()))]


def test_item_rects_follow_the_scroll_offset(scroll_list):
    assert scroll_list.element.BoundingRectangle == Rect(108, 131, 408, 331)
    assert scroll_list.element.BoundingRectangle is not scroll_list.element.BoundingRectangle
    assert scroll_list.item(0).BoundingRectangle == Rect(108, 131, 408, 151)
    assert scroll_list.item(12).BoundingRectangle == Rect(108, 371, 408, 391)  # below the list
    scroll_list.element.WheelDown(wheelTimes=2)
    assert scroll_list.item(0).BoundingRectangle == Rect(108, 11, 408, 31)  # above the list
    assert scroll_list.item(12).BoundingRectangle == Rect(108, 251, 408, 271)
    item = scroll_list.item(99)
    assert (item.Name, item.Exists(0), scroll_list.item(100).Exists(0)) == ("Item 99", True, False)
    assert scroll_list.element.Exists(0)
    simdesk.destroy_window(scroll_list.hwnd)
    assert not scroll_list.element.Exists(0) and not item.Exists(0)


def test_clicking_an_item_records_its_index(scroll_list, click):
    scroll_list.element.WheelDown()
    click(centre(scroll_list.item(5).BoundingRectangle))
    click((200, 325))  # the last row, item 12
    assert scroll_list.clicked == [5, 12]
    assert scroll_list.events[-1] == "click 'Item 12'"


def test_rect():
    r = Rect(10, 20, 111, 61)
    assert (r.width(), r.height(), r.xcenter(), r.ycenter()) == (101, 41, 60, 40)
    assert repr(r) == "Rect(10, 20, 111, 61) [101x41]"
    assert tuple(r) == (10, 20, 111, 61)


def test_the_apps_paint_what_they_show():
    panel = ButtonPanel((100, 100, 500, 300), ["Open", "Save"])
    shot = simdesk.surface(panel.hwnd, client_only=True)
    client = panel.client_rect()
    assert shot.size == (client.width(), client.height())
    save = panel.button_rect("Save")
    assert shot.getpixel((save.left - client.left + 3, save.top - client.top + 3)) == ButtonPanel.FACE
    assert shot.getpixel((save.left - client.left, save.top - client.top)) == ButtonPanel.EDGE
    assert shot.getpixel((2, 2)) == ButtonPanel.BACKGROUND
    assert win32gui.SendMessage(panel.hwnd, c.WM_GETTEXTLENGTH) == len("Buttons")  # left to DefWindowProc
    names = shot.crop((save.left - client.left, save.top - client.top, save.right - client.left, save.bottom - client.top))
    assert ButtonPanel.INK in {color for _, color in names.getcolors(4096)}  # the name is written on it

    items = ScrollList((600, 100, 900, 400))
    before = simdesk.surface(items.hwnd, client_only=True)
    assert before.getpixel((200, 5)) == ScrollList.BACKGROUND and before.getpixel((200, 25)) == ScrollList.STRIPE
    items.element.WheelDown()
    after = simdesk.surface(items.hwnd, client_only=True)
    assert after.getpixel((200, 5)) == ScrollList.STRIPE  # item 3 is on top now
    assert after.crop((0, 0, 300, 20)).tobytes() == before.crop((0, 60, 300, 80)).tobytes()
