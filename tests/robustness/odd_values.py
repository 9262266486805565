"""Arguments no caller should pass: wrong types, extreme values, and objects
that raise from every operation the module might apply to them."""

import math

from hypothesis import strategies as st


def _refuses(what):
    def method(self, *args, **kwargs):
        raise RuntimeError(f"{what} refused")

    return method


_OPERATIONS = (
    "__getattribute__ __bool__ __index__ __int__ __float__ __len__ __iter__ __getitem__ __hash__ __call__ "
    "__eq__ __lt__ __le__ __gt__ __ge__ __add__ __radd__ __sub__ __rsub__ __floordiv__ __rfloordiv__"
).split()

# Every attribute read, conversion, comparison, iteration, arithmetic and call raises.
Raising = type("Raising", (), {**{name: _refuses(name) for name in _OPERATIONS}, "__repr__": lambda self: "<Raising>"})

# Named "Rect", so the bounding-box methods read its edges as attributes.
RaisingRect = type("Rect", (Raising,), {})


class Bag:
    """An object with the given attributes; values may themselves be odd."""

    def __init__(self, **attributes):
        self.__dict__.update(attributes)

    def __repr__(self):
        return f"Bag({self.__dict__!r})"


Rect = type("Rect", (Bag,), {})


class ShoutingStr(str):
    """A string whose case conversions raise."""

    def lower(self):
        raise RuntimeError("lower")

    def upper(self):
        raise RuntimeError("upper")


class Falsy:
    """Compares equal to nothing and answers every comparison with an object
    whose truth test raises."""

    def __eq__(self, other):
        return Raising()

    __ne__ = __lt__ = __le__ = __gt__ = __ge__ = __eq__
    __hash__ = object.__hash__


LONG_TEXT = "long text " * 2_000

_SCALARS = [
    None,
    True,
    False,
    0,
    -1,
    2**31,
    -(2**31) - 1,
    2**63,
    -(2**63) - 1,
    2**64,
    10**100,
    -(10**100),
    math.nan,
    math.inf,
    -math.inf,
    -0.0,
    1e308,
    "",
    "\x00",
    "\ud800",
    "😀",
    "left",
    "mid",
    "center",
    "{CTRL}{V}",
    "{",
    LONG_TEXT,
    b"",
    b"\xff" * 10,
    (),
    [],
    {},
    object(),
    Raising(),
    RaisingRect(),
    ShoutingStr("left"),
    Falsy(),
    print,
    len,
    type,
]


def pick(values):
    """st.sampled_from for values that refuse to be hashed, as hypothesis
    hashes what it samples."""
    return st.integers(0, len(values) - 1).map(values.__getitem__)


SCALARS = pick(_SCALARS)

_leaves = st.one_of(SCALARS, st.integers(), st.floats(), st.text(max_size=20))


def _containers(children):
    return st.one_of(
        st.tuples(children, children, children, children),
        st.lists(children, max_size=6),
        st.lists(children, max_size=6).map(tuple),
        st.dictionaries(st.text(max_size=5), children, max_size=3),
        st.builds(Rect, left=children, top=children, right=children, bottom=children),
        # What element objects are asked for, with odd contents.
        st.builds(
            Bag,
            BoundingRectangle=children,
            Exists=pick([lambda *a: True, lambda *a: False, Raising()]),
            WheelUp=st.just(lambda *a: None),
            WheelDown=pick([lambda *a: None, Raising()]),
        ),
        st.builds(
            Bag,
            top=children,
            bottom=children,
            left=children,
            right=children,
            height=st.builds(lambda v: lambda: v, children),
            ycenter=st.builds(lambda v: lambda: v, children),
        ),
    )


ODD = st.recursive(_leaves, _containers, max_leaves=4)
