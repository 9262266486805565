"""Every public callable, called with wrong types and odd values, raises
Python exceptions and nothing worse: no crash, no sanitizer report, no hang.

The platform modules are do-nothing fakes (surface.quiet_platform), so the
calls reach as deep into the module as the arguments let them.
"""

import inspect
import os

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import brelvo
import surface
from odd_values import ODD

CALLABLES = surface.public_callables()
FUZZED = sorted(name for name in CALLABLES if name not in surface.NEEDS_GUI)
# BRELVO_FUZZ_EXAMPLES lowers the count for slow runs (under valgrind).
EXAMPLES = int(os.environ.get("BRELVO_FUZZ_EXAMPLES", "100"))

# Instance attributes the module's methods read from `self`.
SELF_ATTRIBUTES = (
    "hwnd _ov _id _blink_job _visible _blink_hidden _cx _cy _r _x _y _screen _running _canvas _root _hwnd "
    "_q _thread _queue_poll_ms tx bg topmost click_through use_virtual_screen"
).split()


def selves(name):
    """`self` for a method: an instance as the module makes it (on fake Tk
    objects for the overlay and its shapes), a bare instance of its class, one
    with odd attributes, or any odd value (methods are plain functions of the
    class)."""
    owner = getattr(brelvo, name.split(".", 1)[0])

    def with_attributes(values):
        instance = owner.__new__(owner)
        for attribute, value in values.items():
            setattr(instance, attribute, value)
        return instance

    live = surface.LIVE_INSTANCES.get(owner.__name__)
    return st.one_of(
        *([st.builds(live)] if live else []),
        st.builds(lambda: owner.__new__(owner)),
        st.dictionaries(st.sampled_from(SELF_ATTRIBUTES), ODD, max_size=6).map(with_attributes),
        ODD,
    )


def parameters(fn):
    try:
        return list(inspect.signature(fn).parameters.values())
    except ValueError:
        return []


def test_introspection_finds_functions_classes_and_methods():
    assert {"_get_screen_rect", "RollIntoView", "Win32", "Win32.__init__", "Win32.click", "Keys"} <= set(FUZZED)


@pytest.mark.parametrize("name", FUZZED)
@settings(
    max_examples=EXAMPLES,
    deadline=None,
    database=None,
    derandomize=True,
    suppress_health_check=list(HealthCheck),
)
@given(data=st.data())
def test_odd_arguments_raise_python_exceptions_only(quiet, name, data):
    fn = CALLABLES[name]
    params = parameters(fn)
    args = []
    if params and params[0].name == "self" and not inspect.ismethod(fn):
        args.append(data.draw(selves(name), label="self"))
        params = params[1:]
    count = data.draw(st.integers(0, len(params) + 1), label="positional count")
    args += data.draw(st.lists(ODD, min_size=count, max_size=count), label="args")
    names = [p.name for p in params if p.kind is not p.VAR_POSITIONAL] + ["bogus"]
    kwargs = data.draw(st.dictionaries(st.sampled_from(names), ODD, max_size=2), label="kwargs")
    try:
        fn(*args, **kwargs)
    except Exception:
        pass


@pytest.mark.parametrize("name", sorted(name for name in surface.NEEDS_GUI if name in CALLABLES))
def test_display_bound_callables_are_left_to_the_display_tests(name):
    pytest.skip(f"{name}: {surface.NEEDS_GUI[name]}")
