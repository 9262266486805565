"""The README's example test of a user's automation script, as its own file.

Run as a script, prints the example, so it can be written to a file and run by
pytest anywhere brelvo is installed.
"""

import pathlib
import re

README = pathlib.Path(__file__).resolve().parent.parent / "README.md"

# The example is the README's python block that starts with its file name.
_BLOCK = re.compile(r"```python\n(# (test_\w+\.py)\b.*?)```", re.DOTALL)


def example():
    """(file name, source) of the README's example test."""
    match = _BLOCK.search(README.read_text(encoding="utf-8"))
    if match is None:
        raise LookupError(f"no example test in {README}")
    return match.group(2), match.group(1)


if __name__ == "__main__":
    print(example()[1], end="")
