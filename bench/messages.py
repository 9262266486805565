"""What brelvo's message calls cost on the simulated desktop, which guards
its state with one desktop-wide lock, against another build of it (before a
change to the desktop, say).

Each row is one of brelvo's calls that goes through the desktop's
SendMessage or PostMessage (or the Windows call itself), against a window
whose procedure is DefWindowProc, so that the desktop's own work is what is
measured. Rounds alternate between the two interpreters, each timing every
row in a fresh process; a row's ratio is the median of the rounds' ratios
(this build's time over the other's).

    .venv/bin/python bench/messages.py [OTHER_PYTHON [ROUNDS]]

Without OTHER_PYTHON it prints this build's times once.
"""

import json
import statistics
import subprocess
import sys
import timeit

ROWS = ["Win32.click", "Win32.double_click", "Win32.scroll_wheel", "Win32.hover", "win32gui.SendMessage",
        "user32.SendMessageW"]


def times(number=20000):
    import ctypes

    import brelvo
    import simdesk
    import win32con as c
    import win32gui

    simdesk.reset()
    wc = win32gui.WNDCLASS()
    wc.lpszClassName = "Bench"
    win32gui.RegisterClass(wc)  # no procedure: DefWindowProc
    hwnd = win32gui.CreateWindowEx(0, "Bench", "bench", c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0,
                                   None)
    ours = brelvo.Win32(hwnd)
    user32 = ctypes.windll.user32
    calls = {
        "Win32.click": lambda: ours.click(100, 200),
        "Win32.double_click": lambda: ours.double_click(100, 200),
        "Win32.scroll_wheel": lambda: ours.scroll_wheel((100, 100, 300, 200)),
        "Win32.hover": lambda: ours.hover(200, 150),
        "win32gui.SendMessage": lambda: win32gui.SendMessage(hwnd, c.WM_NULL, 0, 0),
        "user32.SendMessageW": lambda: user32.SendMessageW(hwnd, c.WM_NULL, 0, 0),
    }
    result = {}
    for name in ROWS:
        best = []
        for _ in range(3):
            best.append(timeit.timeit(calls[name], number=number) / number)
            simdesk.pump()  # what hover posted
            for h in (hwnd,):
                simdesk.clear_messages(h)
        result[name] = min(best)
    return result


def run(python):
    return json.loads(subprocess.check_output([python, __file__, "--once"]))


def main():
    if sys.argv[1:] == ["--once"]:
        print(json.dumps(times()))
        return
    if not sys.argv[1:]:
        for name, t in times().items():
            print(f"{name:<24} {t * 1e9:8.0f} ns")
        return
    other, rounds = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 7
    mine, theirs = [], []
    for round_ in range(rounds):
        pair = [(mine, sys.executable), (theirs, other)]
        for store, python in pair if round_ % 2 == 0 else reversed(pair):
            store.append(run(python))
    print(f"{'call':<24} {'this':>9} {'other':>9} {'ratio':>7}")
    for name in ROWS:
        a = statistics.median(r[name] for r in mine)
        b = statistics.median(r[name] for r in theirs)
        ratio = statistics.median(x[name] / y[name] for x, y in zip(mine, theirs))
        print(f"{name:<24} {a * 1e9:7.0f}ns {b * 1e9:7.0f}ns {ratio:7.3f}")


if __name__ == "__main__":
    main()
