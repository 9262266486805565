#!/usr/bin/env bash
# Valgrind memcheck over a representative subset of the suite, on the release
# build: the fuzz test (fewer examples) and the scene tests of the mouse,
# bounding-box and element geometry operations. Fails on any invalid access,
# use of uninitialised memory or definite leak whose stack passes through
# brelvo or the simulated desktop's core. Slow (a few minutes); not part of
# scripts/test.sh. Extra arguments replace the subset of tests.
source "$(dirname "$0")/setup.sh"
command -v valgrind >/dev/null || apt_install valgrind
ensure_venv "$ROOT/.venv" -C build-dir="$ROOT/build/release"
"$ROOT/.venv/bin/python" -m pip install -q --disable-pip-version-check hypothesis 2>&1 | grep -v '^WARNING: Location' || true

tests=("$@")
[ "${#tests[@]}" -gt 0 ] || tests=(tests/robustness/test_fuzz.py tests/win32/test_mouse.py tests/win32/test_bbox.py tests/geometry/test_geometry.py)
log="$ROOT/build/valgrind.log"
mkdir -p "$ROOT/build"
echo "== valgrind memcheck: ${tests[*]} (log: $log)"
cd "$ROOT"
# The system allocator, so memcheck sees every object; pytest's own result
# decides nothing here beyond failing tests.
PYTHONMALLOC=malloc BRELVO_FUZZ_EXAMPLES=15 \
    valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --num-callers=40 --log-file="$log" \
    "$ROOT/.venv/bin/python" -m pytest -q -p no:cacheprovider "${tests[@]}"
"$ROOT/.venv/bin/python" "$ROOT/scripts/valgrind_report.py" "$log"
