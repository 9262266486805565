"""Instructions per call of brelvo's rows of bench/calls.py, counted by callgrind.

Times move with the machine's load; instruction counts do not. Each row runs
twice under callgrind, with two numbers of calls, on the C no-op platform;
the difference of the totals over the difference of the numbers is what one
call costs, start-up and import cancelled out (with one hash seed, so that
both runs start up alike).

    .venv/bin/python bench/instructions.py [--namespace] [PART_OF_A_NAME ...]

The platform is installed as bench/calls.py installs it (`--namespace`: as
one SimpleNamespace).
"""

import os
import re
import subprocess
import sys
from pathlib import Path

FEW, MANY = 1000, 11000


def count(name, number, shape):
    script = (f"import sys; sys.path.insert(0, {str(Path(__file__).parent)!r}); import calls; "
              f"calls.install_platform(shape={shape!r}); "
              f"row = next(r for r in calls.rows() if r[0] == {name!r})[1]\n"
              f"for _ in range({number}): row()")
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", sys.executable, "-c",
                             script], capture_output=True, text=True, check=True,
                            env={**os.environ, "PYTHONHASHSEED": "0"})
    return int(re.search(r"Collected : (\d+)", result.stderr).group(1))


def main(only, shape):
    sys.path.insert(0, str(Path(__file__).parent))
    import calls
    calls.install_platform(shape=shape)
    for name, *_ in calls.rows():
        if only and not any(part in name for part in only):
            continue
        per_call = (count(name, MANY, shape) - count(name, FEW, shape)) / (MANY - FEW)
        print(f"{name:<32} {per_call:>9.0f}", flush=True)


if __name__ == "__main__":
    main([arg for arg in sys.argv[1:] if arg != "--namespace"], "namespace" if "--namespace" in sys.argv else "modules")
