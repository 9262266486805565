"""Judges a memcheck log: fails on any invalid access or use of uninitialised
memory whose stack passes through brelvo's or the simulated desktop's code,
and on any definite leak of memory that this code allocated itself.

A definite leak is charged to the first frame above the allocators. Python
objects the interpreter still holds when it exits are charged to the
interpreter's constructors (PyUnicode_New, ...) even when the module's
start-up called them; references the module fails to release are what the
leak tests in tests/robustness count instead.
"""

import re
import sys

OURS = re.compile(r"brelvo\.cpython|_brelvo_probe|_core\.cpython|/src/|/simdesk/core/")
ALLOCATOR = re.compile(
    r": (malloc|calloc|realloc|memalign|posix_memalign|aligned_alloc|operator new|"
    r"_?PyMem_\w+|_?PyObject_(Malloc|Calloc|Realloc)\w*)\b"
)
ACCESS = re.compile(
    r"Invalid (read|write|free)|Mismatched free|uninitialised|Conditional jump|Syscall param|"
    r"Source and destination overlap|Argument .* of function"
)
LEAK = re.compile(r"definitely lost")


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


def allocated_by_us(record):
    frames = [line for line in record if re.match(r"\s*(at|by) 0x", line)]
    first_caller = next((frame for frame in frames if not ALLOCATOR.search(frame)), "")
    return bool(OURS.search(first_caller))


def main(path):
    with open(path, encoding="utf-8", errors="replace") as log:
        all_records = list(records(log))
    accesses = [r for r in all_records if ACCESS.search(r[0])]
    leaks = [r for r in all_records if LEAK.search(r[0])]
    ours = [r for r in accesses if any(OURS.search(line) for line in r)]
    ours += [r for r in leaks if allocated_by_us(r)]
    for record in ours:
        print("\n".join(record), end="\n\n")
    print(
        f"== valgrind: {len(accesses)} access errors and {len(leaks)} definite leaks in the process, "
        f"{len(ours)} of them in brelvo or the simulated desktop"
    )
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
