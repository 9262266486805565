#!/usr/bin/env bash
# The type stubs against the built module (mypy's stubtest: names, parameters,
# defaults), then mypy --strict on the demo script through those stubs. Runs
# in the release venv that scripts/test.sh builds.
source "$(dirname "$0")/setup.sh"
python="$ROOT/.venv/bin/python"
cd "$ROOT"
echo "== stubtest: stubs against the built module"
# The allowlist names what the module does not define yet; an entry that
# matches nothing any more is reported, so it cannot go stale.
"$python" -m mypy.stubtest brelvo --allowlist stubs/stubtest-allowlist.txt
echo "== mypy --strict on the demo script"
"$python" -m mypy --strict --no-incremental demo/demo.py
