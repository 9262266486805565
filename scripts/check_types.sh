#!/usr/bin/env bash
# The type stubs against the built module (mypy's stubtest: names, parameters,
# defaults), then mypy --strict on the demo script through those stubs and on
# a test typed against the simulated desktop's fixture, which must also reject
# a wrong scene call. Runs in the release venv that scripts/test.sh builds.
source "$(dirname "$0")/setup.sh"
python="$ROOT/.venv/bin/python"
cd "$ROOT"
echo "== stubtest: stubs against the built module"
"$python" -m mypy.stubtest brelvo
echo "== mypy --strict on the demo script"
"$python" -m mypy --strict --no-incremental demo/demo.py
echo "== mypy --strict on a test typed against the desktop fixture"
"$python" -m mypy --strict --no-incremental tests/sim/test_typed_desktop.py
bad="$(mktemp -d)/typed_bad.py"
printf 'import simdesk\n\n\ndef test_bad(desktop: simdesk.Desktop) -> None:\n    desktop.create_window((0, 0, 100), title=1)\n' > "$bad"
if "$python" -m mypy --strict --no-incremental "$bad" > "$bad.txt"; then
    echo "error: mypy accepted a wrong scene call through simdesk.Desktop" >&2; exit 1
fi
grep -q 'arg-type' "$bad.txt" || { cat "$bad.txt" >&2; exit 1; }
