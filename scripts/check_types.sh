#!/usr/bin/env bash
# The type stubs against the built module (mypy's stubtest: names, parameters,
# defaults), then mypy --strict on the demo script through those stubs. Runs
# in the release venv that scripts/test.sh builds.
source "$(dirname "$0")/setup.sh"
python="$ROOT/.venv/bin/python"
cd "$ROOT"
echo "== stubtest: stubs against the built module"
"$python" -m mypy.stubtest brelvo
echo "== mypy --strict on the demo script"
"$python" -m mypy --strict --no-incremental demo/demo.py
