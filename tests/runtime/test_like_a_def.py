"""Hostile but legal Python: the module's functions hold wherever a def holds.

Each test runs the same code against a plain def (or Python class) as the
control. Where a fault would crash the interpreter, the code runs in a child
process, which inherits the sanitizer set-up of the run.
"""

import copy
import inspect
import pickle
import subprocess
import sys
import textwrap

import pytest

import brelvo


def run_child(source):
    """Runs `source` in a fresh interpreter and returns its output lines."""
    result = subprocess.run([sys.executable, "-c", textwrap.dedent(source)], capture_output=True, text=True,
                            timeout=300)
    assert result.returncode == 0, result.stderr[-3000:]
    return result.stdout.splitlines()


def click(self, x: int, y: int, button="left", activate: bool = False, move: bool = False):
    """A def of the same signature as Win32.click."""


def IsElementInWindow(win, ele, bias=0):
    """A def of the same signature as IsElementInWindow."""


def everything(a: int, b=2, *args: str, c, d: float = 4, **kwargs) -> tuple:
    """A def of the same signature as the probe's `everything`."""


def test_a_signature_is_built_from_the_fields_as_they_were_asked_for():
    # Looking up the annotation of `button` runs __eq__, which replaces the
    # fields the build is reading.
    lines = run_child("""
        import inspect, brelvo

        def click(self, x, y, button='left', activate=False, move=False): pass

        for f in (brelvo.Win32.click, click):
            class Key(str):
                def __hash__(self): return hash("button")
                def __eq__(self, other):
                    f.__defaults__ = None
                    f.__annotations__ = {}
                    return False
            f.__annotations__ = {Key("k"): 1}
            print(inspect.signature(f), inspect.signature(f))
    """)
    assert lines[0] == lines[1] == ("(self, x, y, button='left', activate=False, move=False) "
                                    "(self, x, y, button, activate, move)")


def test_a_function_or_module_cleared_by_the_collector_is_safe_to_touch():
    # The collector clears every object of a dead cycle before the last
    # reference goes; a finaliser or weakref callback may still reach one.
    lines = run_child("""
        import ctypes, inspect, types, brelvo, _brelvo_probe

        get_slot = ctypes.pythonapi.PyType_GetSlot
        get_slot.restype, get_slot.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_int]

        def collect(obj):
            tp_clear = 51
            ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object)(get_slot(type(obj), tp_clear))(obj)

        def make_nested(value):
            def nested(): return value
            return nested

        built = _brelvo_probe.make_nested(1)
        for f in (built, make_nested(1)):
            collect(f)
            print(repr(f).split(" at ")[0], [f.__name__, f.__qualname__, f.__module__, f.__doc__, f.__globals__,
                  f.__defaults__, f.__kwdefaults__, f.__annotations__, str(inspect.signature(f))])
        try:
            built()
        except RuntimeError as error:
            print(error)

        brelvo.win32gui = types.SimpleNamespace(ScreenToClient=lambda hwnd, point: point)
        window = brelvo.Win32(1)
        collect(brelvo)
        try:
            window.hover(1, 2)
        except RuntimeError as error:
            print(error)
    """)
    assert lines[0] == lines[1] == "<function  ['', '', None, None, None, None, None, {}, '()']"
    assert lines[2:] == ["nested() was cleared by the garbage collector",
                         "the module was cleared by the garbage collector"]


# The main thread's own stack (2 MB on Windows, 8 MiB on Linux), a thread of
# 1 MiB, the size Windows gives a thread Python starts, and smaller ones down
# to the least `threading.stack_size` takes: the module's frames can run out
# of stack before the interpreter's count runs out of levels, and a call that
# is not deep runs wherever a def runs. A thread's stack is its own: the main
# thread calls the module first.
STACK_SIZES = {"main thread": None, "8 MiB thread": 8 << 20, "1 MiB thread": 1 << 20, "256 KiB thread": 256 << 10,
               "64 KiB thread": 64 << 10, "48 KiB thread": 48 << 10, "32 KiB thread": 32 << 10}


@pytest.mark.parametrize("stack_size", STACK_SIZES.values(), ids=STACK_SIZES)
def test_recursion_through_the_modules_own_functions_raises_recursion_error(stack_size):
    lines = run_child(f"""
        import sys, threading, brelvo

        def CheckElementPosition(win, ele, bias=0): return {{}}
        def IsElementInWindow(win, ele, bias=0):
            return CheckElementPosition(win, ele, bias)["ele_vertically_inside_win"]
        def through_python(win, ele, bias=0):  # a def between two calls of the module
            return brelvo.IsElementInWindow(win, ele, bias)

        def recurse():
            this = sys.modules[__name__]
            for module, inner in ((brelvo, brelvo.IsElementInWindow), (this, IsElementInWindow),
                                  (brelvo, through_python)):
                real = module.CheckElementPosition
                module.CheckElementPosition = inner
                try:
                    module.IsElementInWindow(None, None)
                except RecursionError:
                    print("RecursionError")
                module.CheckElementPosition = real

            # Every call leaves the limit as it found it.
            class Rect: top = left = 0; bottom = right = 10
            class Element: BoundingRectangle = Rect()
            for _ in range(5000):
                brelvo.IsElementInWindow(Element(), Element())
            print("ok")

        if {stack_size!r} is None:
            recurse()
        else:
            class Rect: top = left = 0; bottom = right = 10
            class Element: BoundingRectangle = Rect()
            brelvo.IsElementInWindow(Element(), Element())
            threading.stack_size({stack_size!r})
            thread = threading.Thread(target=recurse)
            thread.start()
            thread.join()
    """)
    assert lines == ["RecursionError", "RecursionError", "RecursionError", "ok"]


def test_the_signature_shows_defaults_and_annotations_changed_in_place(monkeypatch):
    import _brelvo_probe

    signatures = []
    for f in (_brelvo_probe.everything, everything):
        monkeypatch.setattr(f, "__annotations__", dict(f.__annotations__))
        monkeypatch.setattr(f, "__kwdefaults__", dict(f.__kwdefaults__))
        inspect.signature(f)
        f.__annotations__["b"] = bytes
        f.__kwdefaults__["d"] = 5
        signatures.append(str(inspect.signature(f)))
    assert signatures[0] == signatures[1] == "(a: int, b: bytes = 2, *args: str, c, d: float = 5, **kwargs) -> tuple"


def test_a_signature_assigned_while_one_is_built_is_kept_and_released(monkeypatch):
    for f in (brelvo.Win32.click, click):
        assigned = inspect.Signature()

        class Key(str):
            def __hash__(self):
                return hash("x")

            def __eq__(self, other):
                f.__signature__ = assigned
                return False

        monkeypatch.setattr(f, "__annotations__", {Key("k"): int})
        before = sys.getrefcount(assigned)
        assert "button='left'" in str(inspect.signature(f))
        assert f.__signature__ is assigned and inspect.signature(f) is assigned
        del f.__signature__
        assert sys.getrefcount(assigned) == before


@pytest.mark.parametrize("function", [brelvo.Win32.click, brelvo.RollIntoView, click])
def test_functions_copy_and_pickle_as_themselves(function):
    assert copy.copy(function) is function and copy.deepcopy(function) is function
    assert pickle.loads(pickle.dumps(function)) is function


def test_a_click_reads_its_arguments_in_pythons_order(monkeypatch):
    log = []

    def logged(module, **results):
        class Module:
            def __getattr__(self, name):
                log.append(f"{module}.{name}")
                result = results.get(name, 0)

                def function(*args):
                    log.append(f"{module}.{name}()")
                    return result(*args) if callable(result) else result

                return function if module != "win32con" else result

        return Module()

    namespace = {"win32gui": logged("win32gui", ScreenToClient=lambda hwnd, point: point),
                 "win32api": logged("win32api"), "win32con": logged("win32con")}
    for name, module in namespace.items():
        monkeypatch.setattr(brelvo, name, module)
    exec("""def click(self, x, y, button='left', activate=False, move=False):
    cx, cy = win32gui.ScreenToClient(self.hwnd, (x, y))
    win32api.SendMessage(self.hwnd, win32con.WM_LBUTTONDOWN, win32con.MK_LBUTTON, win32api.MAKELONG(cx, cy))
    win32api.SendMessage(self.hwnd, win32con.WM_LBUTTONUP, 0, win32api.MAKELONG(cx, cy))
""", namespace)

    class Window(brelvo.Win32):
        def __init__(self):
            pass

        @property
        def hwnd(self):
            log.append("self.hwnd")
            return 1

    class Twin(Window):
        click = namespace["click"]

    logs = []
    for window in (Window(), Twin()):
        log.clear()
        window.click(5, 6)
        logs.append(list(log))
    assert logs[0] == logs[1]
    assert logs[0][3:10] == ["win32api.SendMessage", "self.hwnd", "win32con.WM_LBUTTONDOWN", "win32con.MK_LBUTTON",
                             "win32api.MAKELONG", "win32api.MAKELONG()", "win32api.SendMessage()"]



def test_a_work_item_cleared_by_the_collector_is_safe_to_touch():
    lines = run_child("""
        import ctypes, brelvo

        get_slot = ctypes.pythonapi.PyType_GetSlot
        get_slot.restype, get_slot.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_int]

        class Posting:
            def _call(self, fn, need_result=False):
                self.posted = fn

        posting = Posting()
        brelvo.Rect(posting, 1).hide()
        item = posting.posted
        tp_clear = 51
        ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object)(get_slot(type(item), tp_clear))(item)
        print(item.__name__, item.__qualname__, item.__module__, repr(item).split(" at ")[0])
        try:
            item()
        except RuntimeError as error:
            print(error)
    """)
    assert lines == ["_ _ShapeBase.hide.<locals>._ None <function _ShapeBase.hide.<locals>._",
                     "_() was cleared by the garbage collector"]


# What a caller's objects look like to the tests below: a partial that drops
# its arguments (or its function) from Python code the call runs, and a
# churn that reuses what was freed.
HOLDING_PRELUDE = """
    import ctypes, functools, types, brelvo

    get_slot = ctypes.pythonapi.PyType_GetSlot
    get_slot.restype, get_slot.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_int]

    def collect(obj):  # the collector's clear of one object
        ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object)(get_slot(type(obj), 51))(obj)

    class R:
        def __init__(s, t, b, l, r): s.top, s.bottom, s.left, s.right = t, b, l, r
        def height(s): return s.bottom - s.top
    class Ele:
        def __init__(self): self.BoundingRectangle = R(10, 20, 10, 20)

    def drop(p):  # the partial lets go of its function and arguments
        p.__setstate__((print, (), None, None))
        return [Ele() for _ in range(50)]

    class Win:
        @property
        def BoundingRectangle(self):
            drop(p)
            return R(0, 100, 0, 100)
"""

HOLDING_CASES = {
    "arguments, all positional": ("""
        p = functools.partial(brelvo.IsElementInWindow, Win(), Ele(), 0.1)
        print(p())
    """, "True"),
    "arguments, the relations": ("""
        p = functools.partial(brelvo.CheckElementPosition, Win(), Ele(), 0.1)
        print(p()["ele_completely_inside_win"])
    """, "True"),
    "arguments, the description": ("""
        p = functools.partial(brelvo.GetElementPositionDescription, Win(), Ele(), 0.1)
        print(type(p()).__name__)
    """, "str"),
    "arguments and defaults": ("""
        p = functools.partial(brelvo.IsElementInWindow, Win(), Ele())
        print(p())
    """, "True"),
    "arguments by keyword": ("""
        p = functools.partial(brelvo.IsElementInWindow, Win(), ele=Ele(), bias=float("0.5"))
        print(p())
    """, "True"),
    "arguments of a method": ("""
        class Window(brelvo.Win32):
            @property
            def hwnd(self):
                drop(p)
                return 1
            @hwnd.setter
            def hwnd(self, value): pass
        brelvo.win32gui = types.SimpleNamespace(ScreenToClient=lambda hwnd, point: point)
        brelvo.win32api = types.SimpleNamespace(SendMessage=lambda *args: None, MAKELONG=lambda x, y: 0)
        brelvo.win32con = types.SimpleNamespace(WM_LBUTTONDOWN=1, WM_LBUTTONUP=2, MK_LBUTTON=1)
        p = functools.partial(Window(1).click, 10 ** 20, 10 ** 20 + 1, "".join(["LE", "FT"]))
        print(p())
    """, "None"),
    "a default replaced while in use": ("""
        class Bias(int): pass
        class Win:
            @property
            def BoundingRectangle(self):
                brelvo.CheckElementPosition.__defaults__ = None
                [Ele() for _ in range(50)]
                return R(0, 100, 0, 100)
        brelvo.CheckElementPosition.__defaults__ = (Bias(1),)
        print(brelvo.CheckElementPosition(Win(), Ele())["ele_completely_inside_win"])
    """, "True"),
    "the only reference to the function": ("""
        class Ele:
            top = 200
            @property
            def BoundingRectangle(self): return R(self.top, self.top + 10, 0, 10)
            def Exists(self, timeout): return True
        class Win:
            BoundingRectangle = R(0, 100, 0, 100)
            def WheelDown(self):
                ele.top = 50
                drop(p)
        brelvo.time = types.SimpleNamespace(sleep=lambda seconds: None)
        ele = Ele()
        p = functools.partial(brelvo.RollIntoView, Win(), ele)
        del brelvo.RollIntoView
        print(p())
    """, "None"),
    "a work item's captured values": ("""
        class Overlay:
            def _call(self, fn, need_result=False):
                self.posted = fn
            @property
            def _canvas(self):
                collect(item)  # lets go of the handle and the colour it captured
                [Ele() for _ in range(50)]
                return types.SimpleNamespace(itemconfigure=lambda *args, **options: print(sorted(options)))
        overlay = Overlay()
        brelvo.Rect(overlay, 1).set_color("".join(["r", "ed"]))
        item = overlay.posted
        item()
    """, "['fill', 'outline']"),
}


@pytest.mark.parametrize("case", HOLDING_CASES)
def test_a_call_holds_what_it_uses_until_it_returns(case):
    # A def's frame holds its function and arguments: a caller may drop its
    # own references in the middle of the call. Under the sanitizer build a
    # use after free is reported; elsewhere it crashes or reads garbage.
    source, expected = HOLDING_CASES[case]
    assert run_child(textwrap.dedent(HOLDING_PRELUDE) + textwrap.dedent(source)) == [expected]


def test_a_work_item_of_a_cleared_function_does_not_run():
    lines = run_child(textwrap.dedent(HOLDING_PRELUDE) + textwrap.dedent("""
        class Overlay:
            def _call(self, fn, need_result=False):
                self.posted = fn
            _canvas = types.SimpleNamespace(itemconfigure=lambda *args, **options: print("configured"))
        overlay = Overlay()
        brelvo.Rect(overlay, 1).hide()
        collect(brelvo.Rect.hide)
        try:
            overlay.posted()
        except RuntimeError as error:
            print(error)
    """))
    assert lines == ["_() was cleared by the garbage collector"]


@pytest.mark.parametrize("cleared, call, message", [
    ("brelvo.CheckElementPosition", "brelvo.IsElementInWindow(Ele(), Ele())",
     "CheckElementPosition() was cleared by the garbage collector"),
    ("brelvo.Overlay._call", "brelvo.Rect(overlay, 1).hide()", "_call() was cleared by the garbage collector"),
])
def test_a_cleared_function_is_called_not_run_in_its_place(cleared, call, message):
    # The module's own functions run in place of a call only while they would
    # run if called.
    lines = run_child(textwrap.dedent(HOLDING_PRELUDE) + textwrap.dedent(f"""
        overlay = brelvo.Overlay()
        overlay._running, overlay._q = True, types.SimpleNamespace(put=lambda item: print("posted"))
        collect({cleared})
        try:
            {call}
        except RuntimeError as error:
            print(error)
    """))
    assert lines == [message]


@pytest.mark.parametrize("args, kwargs", [((1, 2, 0), {"bias": 1}), ((1, 2), {"win": 1})])
def test_a_keyword_given_with_every_positional_argument_is_bound(args, kwargs):
    messages = []
    for f in (brelvo.IsElementInWindow, IsElementInWindow):
        with pytest.raises(TypeError) as error:
            f(*args, **kwargs)
        messages.append(str(error.value))
    assert messages[0] == messages[1]
