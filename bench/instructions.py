"""Instructions per call of brelvo's rows of bench/calls.py, counted by callgrind.

Times move with the machine's load; instruction counts do not. Each row runs
twice under callgrind, with two numbers of calls, on the C no-op platform;
the difference of the totals over the difference of the numbers is what one
call costs, start-up and import cancelled out.

    .venv/bin/python bench/instructions.py [PART_OF_A_NAME ...]
"""

import re
import subprocess
import sys
from pathlib import Path

FEW, MANY = 200, 2200


def count(name, number):
    script = (f"import sys; sys.path.insert(0, {str(Path(__file__).parent)!r}); import calls; calls.install_platform(); "
              f"row = next(r for r in calls.rows() if r[0] == {name!r})[1]\n"
              f"for _ in range({number}): row()")
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", sys.executable, "-c",
                             script], capture_output=True, text=True, check=True)
    return int(re.search(r"Collected : (\d+)", result.stderr).group(1))


def main(only):
    sys.path.insert(0, str(Path(__file__).parent))
    import calls
    calls.install_platform()
    for name, *_ in calls.rows():
        if only and not any(part in name for part in only):
            continue
        per_call = (count(name, MANY) - count(name, FEW)) / (MANY - FEW)
        print(f"{name:<32} {per_call:>9.0f}", flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
