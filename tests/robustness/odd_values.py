"""Arguments no caller should pass: wrong types, extreme values, and objects
that raise from every operation the module might apply to them."""

import math

from hypothesis import strategies as st


class Raising:
    """Every attribute read, conversion, comparison, iteration and call raises."""

    def __getattribute__(self, name):
        raise RuntimeError(f"reading {name}")

    def __bool__(self):
        raise RuntimeError("truth test")

    def __index__(self):
        raise RuntimeError("index")

    def __int__(self):
        raise RuntimeError("int")

    def __float__(self):
        raise RuntimeError("float")

    def __len__(self):
        raise RuntimeError("len")

    def __iter__(self):
        raise RuntimeError("iter")

    def __getitem__(self, key):
        raise RuntimeError("item")

    def __eq__(self, other):
        raise RuntimeError("==")

    def __lt__(self, other):
        raise RuntimeError("<")

    def __le__(self, other):
        raise RuntimeError("<=")

    def __gt__(self, other):
        raise RuntimeError(">")

    def __ge__(self, other):
        raise RuntimeError(">=")

    def __add__(self, other):
        raise RuntimeError("+")

    __radd__ = __sub__ = __rsub__ = __floordiv__ = __rfloordiv__ = __add__

    def __hash__(self):
        raise RuntimeError("hash")

    def __call__(self, *args, **kwargs):
        raise RuntimeError("call")

    def __repr__(self):
        return "<Raising>"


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
