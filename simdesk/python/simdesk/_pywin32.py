"""What the stand-ins for pywin32's modules share: the names pywin32's own
modules have (pywin32_names/, written from pywin32's published type stubs),
so that a name the simulated desktop does not model says so when used."""

from __future__ import annotations

import functools
from importlib import resources
from typing import Callable, NoReturn


@functools.cache
def names(module: str) -> frozenset[str]:
    text = resources.files(__package__).joinpath("pywin32_names", f"{module}.txt").read_text(encoding="ascii")
    return frozenset(text.split())


def not_modelled(module: str) -> Callable[[str], NoReturn]:
    """The module-level ``__getattr__`` of the stand-in for `module`: reached
    only for names the stand-in lacks, so ``hasattr`` answers False for them."""

    def __getattr__(name: str) -> NoReturn:
        if name in names(module):
            raise AttributeError(f"{module}.{name} is not modelled by the simulated desktop", name=name)
        raise AttributeError(f"module {module!r} has no attribute {name!r}", name=name)

    return __getattr__
