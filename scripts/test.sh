#!/usr/bin/env bash
# Sets everything up on a fresh machine, then runs the whole suite twice: on
# an AddressSanitizer + UndefinedBehaviorSanitizer build, then on the
# release build. Any sanitizer report aborts its run and fails the command.
# Between the two, the checks and the Windows run under Wine.
source "$(dirname "$0")/setup.sh"

start_xvfb
ensure_venv "$ROOT/.venv-asan" -C build-dir="$ROOT/build/asan" -C cmake.define.BRELVO_SANITIZE=ON -C cmake.build-type=Debug
echo "== test suite, sanitizer build"
(
    cd "$ROOT"
    # The sanitizer runtimes must come first in a process whose interpreter is
    # not instrumented; the interpreter's own allocations at exit are not ours
    # to report, so leak detection stays off. PYTHONMALLOC=malloc lets ASan see
    # every object allocation.
    LD_PRELOAD="$(c++ -print-file-name=libasan.so) $(c++ -print-file-name=libubsan.so)" \
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    PYTHONMALLOC=malloc \
        "$ROOT/.venv-asan/bin/python" -m pytest -q -p no:cacheprovider "$@"
)

ensure_venv "$ROOT/.venv" -C build-dir="$ROOT/build/release"
if [ "$#" -eq 0 ]; then  # not when arguments narrow the run to some tests
    bash "$ROOT/scripts/checks.sh"
    bash "$ROOT/scripts/test_windows.sh"
fi
echo "== test suite, release build"
cd "$ROOT" && "$ROOT/.venv/bin/python" -m pytest -q -p no:cacheprovider "$@"
