#!/usr/bin/env bash
# What a user meets: `pip wheel <checkout>`, which leaves the checkout as it
# was, and an sdist that builds a wheel on its own, both with pip's isolated
# builds; a wheel built beside importable Windows
# modules, which must leave the simulated desktop out; the sdist's wheel
# installed into a fresh venv, where brelvo imports, pytest lists the
# `desktop` fixture, the README's example tests pass and mypy finds the stubs.
source "$(dirname "$0")/setup.sh"
python="$(find_python312)"
out="$ROOT/build/package"
rm -rf "$out" && mkdir -p "$out/tree" "$out/sdist"
pip=(-m pip --disable-pip-version-check)
# Runs a command, showing its output without pip's and build's chatter.
quiet() {
    local status=0
    "$@" > "$out/step.log" 2>&1 || status=$?
    grep -v -e '^WARNING: Location' -e '^\* ' -e '^  - ' "$out/step.log" || true
    return "$status"
}

# Every file of the checkout with its size and time, but for git's own data,
# the virtual environments the scripts make and this check's output.
checkout_files() {
    find "$ROOT" \( -path "$ROOT/.git" -o -path "$ROOT/.venv*" -o -path "$out" \) -prune -o -printf '%P %s %T@\n' | sort
}
echo "== wheel of the working tree (pip wheel <checkout>), which it leaves as it was"
checkout_files > "$out/checkout-before.txt"
quiet "$ROOT/.venv/bin/python" "${pip[@]}" wheel -q --no-deps -w "$out/tree" "$ROOT"
checkout_files > "$out/checkout-after.txt"
diff "$out/checkout-before.txt" "$out/checkout-after.txt" >&2 ||
    { echo "error: building a wheel changed the checkout (above: < before, > after)" >&2; exit 1; }
cd "$ROOT"
echo "== sdist, and a wheel built from it alone"
quiet "$ROOT/.venv/bin/python" -m build --sdist --outdir "$out/sdist" .
sdist=("$out"/sdist/brelvo-*.tar.gz)
quiet "$ROOT/.venv/bin/python" "${pip[@]}" wheel -q --no-deps -w "$out/sdist" "${sdist[0]}"
wheel=("$out"/sdist/brelvo-*.whl)
tree_wheel=("$out"/tree/brelvo-*.whl)
# The two wheels carry the same files.
diff <("$python" -m zipfile -l "${tree_wheel[0]}" | awk 'NR>1 {print $1}' | grep -v RECORD) \
     <("$python" -m zipfile -l "${wheel[0]}" | awk 'NR>1 {print $1}' | grep -v RECORD)

echo "== wheel built where the Windows modules import: no simulated desktop in it"
windows_modules="$out/windows-modules"
mkdir -p "$windows_modules"
for name in win32gui win32api win32con win32ui; do echo "# stands in for pywin32" > "$windows_modules/$name.py"; done
PYTHONPATH="$windows_modules" quiet "$ROOT/.venv/bin/python" "${pip[@]}" wheel -q --no-deps --no-build-isolation \
    -C build-dir="$ROOT/build/wheel-beside-pywin32" -w "$out/beside-pywin32" .
if "$python" -m zipfile -l "$out"/beside-pywin32/brelvo-*.whl | grep -E '^(simdesk/|win32|pywintypes)'; then
    echo "error: the wheel would shadow the host's Windows modules" >&2; exit 1
fi

echo "== fresh venv with $(basename "${wheel[0]}")"
"$python" -m venv "$out/venv"
venv_python="$out/venv/bin/python"
quiet "$venv_python" "${pip[@]}" install -q "${wheel[0]}" pytest mypy
work="$out/user" && mkdir -p "$work" && cd "$work"
"$venv_python" -c 'import brelvo; print("   imported", brelvo.__file__)'
# (pytest exits with 5 here: there are no tests to run.)
"$venv_python" -m pytest -p no:cacheprovider --fixtures > fixtures.txt || [ $? -eq 5 ]
grep -q '^desktop ' fixtures.txt || { cat fixtures.txt >&2; echo "error: pytest --fixtures does not list desktop" >&2; exit 1; }
echo "   pytest --fixtures lists desktop"
mapfile -t examples < <("$venv_python" "$ROOT/tests/readme_example.py" .)
"$venv_python" -m pytest -q -p no:cacheprovider "${examples[@]}"
# mypy finds the stubs (a strict run fails on an untyped import otherwise),
# and they reject a wrong call.
printf 'import brelvo\n\nbrelvo.Win32(0x10).click(1, 2, button="left")\nrect: tuple[int, int, int, int] = brelvo._get_screen_rect(True)\n' > typed_ok.py
printf 'import brelvo\n\nbrelvo.Win32(0x10).click("1", 2)\n' > typed_bad.py
"$venv_python" -m mypy --strict --no-incremental typed_ok.py
if "$venv_python" -m mypy --strict --no-incremental typed_bad.py > mypy_bad.txt; then
    echo "error: mypy accepted a wrong call through the stubs" >&2; exit 1
fi
grep -q 'arg-type' mypy_bad.txt || { cat mypy_bad.txt >&2; exit 1; }
echo "   mypy uses the installed stubs"
