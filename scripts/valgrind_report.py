"""Reads a memcheck log and fails when an error record's stack passes through
brelvo's or the simulated desktop's code. Records wholly inside the
interpreter or other libraries are counted, not judged."""

import re
import sys

OURS = re.compile(r"brelvo\.cpython|_brelvo_probe|simdesk/_core|_core\.cpython|/src/|/simdesk/core/")
ERROR = re.compile(
    r"Invalid (read|write|free)|Mismatched free|uninitialised|Conditional jump|Syscall param|"
    r"Source and destination overlap|definitely lost|Argument .* of function"
)


def records(lines):
    """Blocks of a log, split at its empty '==pid== ' lines."""
    record = []
    for line in lines:
        text = re.sub(r"^==\d+== ?", "", line.rstrip("\n"))
        if text.strip():
            record.append(text)
        elif record:
            yield record
            record = []
    if record:
        yield record


def main(path):
    with open(path, encoding="utf-8", errors="replace") as log:
        errors = [r for r in records(log) if ERROR.search(r[0])]
    ours = [r for r in errors if any(OURS.search(line) for line in r)]
    for record in ours:
        print("\n".join(record), end="\n\n")
    print(f"== valgrind: {len(errors)} error records, {len(ours)} in brelvo or the simulated desktop")
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
