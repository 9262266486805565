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
# 1 MiB, the size Windows gives a thread Python starts, and a smaller one: the
# module's frames can run out of stack before the interpreter's count runs out
# of levels.
@pytest.mark.parametrize("stack_size", [None, 1 << 20, 1 << 18], ids=["main thread", "1 MiB thread", "256 KiB thread"])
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
