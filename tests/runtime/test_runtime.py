"""The module's functions, methods and classes behave like Python's own."""

import inspect
import subprocess
import sys
import textwrap
import typing

import pytest

import brelvo


@pytest.mark.parametrize("function, signature", [
    (brelvo._set_dpi_aware, "()"),
    (brelvo._get_screen_rect, "(use_virtual_screen: bool)"),
    (brelvo.Win32, "(hwnd)"),
    (brelvo.Win32.__init__, "(self, hwnd)"),
    (brelvo.Win32.activate, "(self)"),
    (brelvo.Win32(1).activate, "()"),
    (brelvo.Win32(1).click,
     "(x: int, y: int, button: Literal['left', 'right', 'mid'] = 'left', activate: bool = False, "
     "move: bool = False)"),
])
def test_signatures(function, signature):
    assert str(inspect.signature(function)) == signature


def test_function_attributes():
    click = brelvo.Win32.click
    assert (click.__name__, click.__qualname__, click.__module__) == ("click", "Win32.click", "brelvo")
    assert click.__defaults__ == ("left", False, False) and click.__kwdefaults__ is None
    assert click.__annotations__ == {"x": int, "y": int, "button": typing.Literal["left", "right", "mid"],
                                     "activate": bool, "move": bool}
    assert click.__globals__ is vars(brelvo)
    assert brelvo._get_screen_rect.__annotations__ == {"use_virtual_screen": bool}
    assert brelvo._set_dpi_aware.__annotations__ == {} and brelvo._set_dpi_aware.__doc__ is None
    assert brelvo._get_screen_rect.__defaults__ is None
    assert brelvo.Win32.activate.__doc__ == "\n        Activate the window.\n        "
    assert repr(brelvo.Win32.activate).startswith("<function Win32.activate at 0x")


def test_functions_take_attributes_and_new_defaults(platform, monkeypatch):
    click = brelvo.Win32.click
    click.marker = 1
    assert click.__dict__ == {"marker": 1}
    del click.marker
    monkeypatch.setattr(click, "__defaults__", ("right", False, False))
    assert "button: Literal['left', 'right', 'mid'] = 'right'" in str(inspect.signature(click))
    brelvo.Win32(5).click(1, 2)
    assert platform.calls[-1][:3] == ("win32api.SendMessage", 5, 0x205)
    with pytest.raises(TypeError, match="must be set to a tuple"):
        click.__defaults__ = ["left"]


def reference(qualname, source):
    """A Python function with the same signature, to compare the interpreter's messages with."""
    namespace = {"Literal": typing.Literal}
    exec(source, namespace)
    function = next(value for value in namespace.values() if inspect.isfunction(value))
    function.__qualname__ = qualname
    return function


BINDING_CASES = [(), (1,), (1, 2), (1, 2, 3, 4, 5, 6, 7), {"x": 1, "y": 2}, {"z": 1}, (1, {"y": 2}),
                 (1, 2, {"x": 3}), (1, 2, 3, {"button": 4}), (1, 2, 3, 4, 5, 6, {"zz": 1}), (1, 2, 3, 4, 5, 6)]


@pytest.mark.parametrize("case", BINDING_CASES, ids=str)
def test_binding_errors_are_the_interpreters(platform, case):
    click = reference("Win32.click", "def click(self, x: int, y: int, button: Literal['left', 'right', 'mid'] = "
                                     "'left', activate: bool = False, move: bool = False): pass")
    args = case if isinstance(case, tuple) else (case,)
    kwargs = args[-1] if args and isinstance(args[-1], dict) else {}
    args = args[:-1] if kwargs else args
    errors = []
    for function in (brelvo.Win32.click, click):
        try:
            function(brelvo.Win32(1), *args, **kwargs)
            errors.append(None)
        except TypeError as error:
            errors.append(str(error))
    assert errors[0] == errors[1]


# Shapes of messages the module's functions give only for some calls.
@pytest.mark.parametrize("function, source, args", [
    (brelvo._set_dpi_aware, "def _set_dpi_aware(): pass", (1,)),
    (brelvo._set_dpi_aware, "def _set_dpi_aware(): pass", (1, 2)),
    (brelvo.Win32.click, "def click(self, x, y, button='left', activate=False, move=False): pass", ()),
    (brelvo.RollIntoView, "def RollIntoView(win, ele, equal=True, bias=0): pass", (1, 2, 3, 4, 5)),
    (brelvo.CheckElementPosition, "def CheckElementPosition(win, ele, bias=0): pass", ()),
])
def test_binding_messages_of_every_shape(function, source, args):
    errors = []
    for f in (function, reference(function.__qualname__, source)):
        with pytest.raises(TypeError) as raised:
            f(*args)
        errors.append(str(raised.value))
    assert errors[0] == errors[1]


@pytest.mark.parametrize("args, kwargs", [((), {}), ((1, 2), {}), ((), {"use_virtual_screen": 1, "x": 2})])
def test_module_function_binding_errors(args, kwargs):
    screen_rect = reference("_get_screen_rect", "def f(use_virtual_screen: bool): pass")
    with pytest.raises(TypeError) as expected:
        screen_rect(*args, **kwargs)
    with pytest.raises(TypeError, match=f"^{expected.value}$".replace("(", r"\(").replace(")", r"\)")):
        brelvo._get_screen_rect(*args, **kwargs)


def test_methods_bind_like_python_functions(platform):
    window = brelvo.Win32(3)
    bound = window.activate
    assert bound.__self__ is window and bound.__func__ is brelvo.Win32.activate
    assert brelvo.Win32.activate.__get__(None, brelvo.Win32) is brelvo.Win32.activate
    brelvo.Win32.activate(window)
    assert platform.calls[0] == ("win32gui.ShowWindow", 3, 1)


def test_classes_are_ordinary_heap_classes(platform):
    calls = []

    class Recording(brelvo.Win32):
        """A subclass."""

        def activate(self):
            calls.append(self.hwnd)

    window = Recording(9)
    window.extra = "kept"
    window.click(10, 20, move=True)  # real input activates through the instance
    assert calls == [9] and window.extra == "kept"
    assert type(brelvo.Win32) is type and brelvo.Win32.__module__ == "brelvo"
    assert brelvo.Win32.__doc__ is None and brelvo.Win32.__qualname__ == "Win32"
    assert list(vars(brelvo.Win32))[:5] == ["__module__", "__init__", "_overlay", "activate", "click"]


def test_no_reference_is_leaked_on_success_or_error(platform):
    # Objects of their own: small ints and interned strings are immortal and hide leaks.
    window = brelvo.Win32(object())
    x, y, cx, cy = object(), object(), object(), object()
    platform.results["win32gui.ScreenToClient"] = lambda hwnd, point: (cx, cy)
    platform.results["win32api.MAKELONG"] = lambda low, high: 0
    watched = (x, window.hwnd, cx, cy)
    before = [sys.getrefcount(value) for value in watched]
    for _ in range(200):
        platform.calls.clear()
        window.click(x, y)
        with pytest.raises(TypeError):
            window.click(x, y, x=x)
        with pytest.raises(ValueError):
            window.click(x, y, "bad")
    platform.calls.clear()
    assert [sys.getrefcount(value) for value in watched] == before


def test_exceptions_raised_by_callees_reach_the_caller_unchanged(platform):
    error = RuntimeError("from the platform")

    def fail(*args):
        raise error

    platform.results["win32gui.ScreenToClient"] = fail
    with pytest.raises(RuntimeError) as raised:
        brelvo.Win32(1).click(1, 2)
    assert raised.value is error


# Functions of every parameter kind, built with the same runtime, against the
# interpreter's own defs of the same signatures.
def everything(a: int, b=2, *args: str, c, d: float = 4, **kwargs) -> tuple:
    return a, b, args, c, d, kwargs


def keyword_only(a, *, b, c=3):
    return a, b, c


def outcome(function, args, kwargs):
    try:
        return function(*args, **kwargs)
    except TypeError as error:
        return str(error)


@pytest.mark.parametrize("name, args, kwargs", [
    ("everything", (1,), {"c": 3}),
    ("everything", (1, 2, "x", "y"), {"c": 5, "z": 6}),
    ("everything", (), {"a": 1, "c": 2, "d": 3, "e": 4}),
    ("everything", (), {}),
    ("everything", (1,), {}),
    ("everything", (1, 2), {"a": 1, "c": 1}),
    ("everything", (1,), {"c": 1, "kwargs": 2, "args": 3}),
    ("keyword_only", (1,), {"b": 2}),
    ("keyword_only", (1, 2), {}),
    ("keyword_only", (1, 2, 3), {"b": 2}),
    ("keyword_only", (1, 2), {"b": 2, "c": 3}),
    ("keyword_only", (), {}),
    ("keyword_only", (1,), {}),
    ("keyword_only", (), {"b": 1}),
    ("keyword_only", (1,), {"b": 1, "d": 2}),
])
def test_every_parameter_kind_binds_like_a_def(name, args, kwargs):
    import _brelvo_probe

    built, reference = getattr(_brelvo_probe, name), globals()[name]
    assert outcome(built, args, kwargs) == outcome(reference, args, kwargs)
    assert inspect.signature(built) == inspect.signature(reference)
    assert (built.__defaults__, built.__kwdefaults__) == (reference.__defaults__, reference.__kwdefaults__)


def test_nested_functions_keep_what_they_close_over():
    import _brelvo_probe

    value = object()
    nested = _brelvo_probe.make_nested(value)
    assert nested() is value
    assert nested.__qualname__ == "make_nested.<locals>.nested"
    del nested
    assert sys.getrefcount(value) == 2


# --- try/finally and the releases of what was acquired ------------------------------

def chain(error):
    """An exception and its __context__ chain, as (type, args) pairs."""
    links = []
    while error is not None:
        links.append((type(error).__name__, error.args))
        error = error.__context__
    return links


def error_chain(run):
    try:
        run()
    except BaseException as error:  # noqa: B036
        return chain(error)
    return []


def nested_finally(releases, body):
    """The Python the releases stand for: one `finally` per release, the last registered innermost."""
    def from_(k):
        if k == len(releases):
            return body()
        try:
            from_(k + 1)
        finally:
            releases[k]()
    from_(0)


def release(n, failing, log):
    def run():
        log.append(n)
        if n in failing:
            raise ValueError(n)
    return run


def failing_body():
    raise KeyError("body")


@pytest.mark.parametrize("failing", [(), (2,), (0,), (0, 2), (0, 1, 2)])
@pytest.mark.parametrize("body", [lambda: None, failing_body])
def test_releases_run_last_first_and_chain_their_errors_as_nested_finallys_do(failing, body):
    import _brelvo_probe
    expected_log, log = [], []
    expected = error_chain(lambda: nested_finally([release(n, failing, expected_log) for n in range(3)], body))
    got = error_chain(lambda: _brelvo_probe.with_cleanups([release(n, failing, log) for n in range(3)], body))
    assert (got, log) == (expected, expected_log) and log == [2, 1, 0]


@pytest.mark.parametrize("body", [lambda: None, failing_body])
def test_a_cleanup_error_takes_the_bodys_as_context_at_the_end_of_its_own_chain(body):
    import _brelvo_probe

    def cleanup():
        try:
            raise OSError("inner")
        except OSError:
            raise ValueError("cleanup")

    def control():
        try:
            body()
        finally:
            cleanup()

    assert error_chain(lambda: _brelvo_probe.try_finally(body, cleanup)) == error_chain(control)


def test_a_cpp_error_in_the_body_runs_each_cleanup_once_and_raises_memory_error():
    import _brelvo_probe
    log = []
    with pytest.raises(MemoryError):
        _brelvo_probe.with_cleanups([release(n, (), log) for n in range(3)], "bad_alloc")
    with pytest.raises(MemoryError):
        _brelvo_probe.try_finally("bad_alloc", lambda: log.append("cleanup"))
    assert log == [2, 1, 0, "cleanup"]


def test_a_release_failing_in_cpp_drops_the_python_error_before_it():
    # As with nested C++ cleanups: the C++ error propagates alone, and the
    # next release's error starts a chain of its own.
    import _brelvo_probe
    log = []
    releases = [release(0, (0,), log), "bad_alloc", release(2, (2,), log)]
    assert error_chain(lambda: _brelvo_probe.with_cleanups(releases, lambda: None)) == [("ValueError", (0,))]
    assert log == [2, 0]


def test_a_cleanup_error_whose_context_chain_loops_propagates():
    # The chain loops without passing through the error itself; Python's own
    # exceptions can be made to.
    source = textwrap.dedent("""
        import _brelvo_probe

        def body():
            raise KeyError("body")

        def cleanup():
            a, b, c = ValueError("a"), OSError("b"), TypeError("c")
            a.__context__, b.__context__, c.__context__ = b, c, b
            raise a

        try:
            _brelvo_probe.try_finally(body, cleanup)
        except ValueError as error:
            print(error, error.__context__, error.__context__.__context__, error.__context__.__context__.__context__)
    """)
    result = subprocess.run([sys.executable, "-c", source], capture_output=True, text=True, timeout=120)
    assert result.stdout.split() == ["a", "b", "c", "b"], result.stderr[-2000:]
