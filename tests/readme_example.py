"""The README's example tests of a user's automation script, as files.

Run as a script with a directory, writes each example there under its own
file name, so pytest can run them anywhere brelvo is installed.
"""

import pathlib
import re
import sys

README = pathlib.Path(__file__).resolve().parent.parent / "README.md"

# An example is a python block of the README that starts with its file name.
_BLOCK = re.compile(r"```python\n(# (test_\w+\.py)\b.*?)```", re.DOTALL)


def examples():
    """[(file name, source), ...] of the README's example tests."""
    found = [(match.group(2), match.group(1)) for match in _BLOCK.finditer(README.read_text(encoding="utf-8"))]
    if not found:
        raise LookupError(f"no example test in {README}")
    return found


if __name__ == "__main__":
    directory = pathlib.Path(sys.argv[1])
    for name, source in examples():
        (directory / name).write_text(source, encoding="utf-8")
        print(name)
