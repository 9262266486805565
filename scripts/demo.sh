#!/usr/bin/env bash
# Sets everything up on a fresh machine, then runs the demo.
source "$(dirname "$0")/setup.sh"
ensure_venv "$ROOT/.venv" -C build-dir="$ROOT/build/release"
start_xvfb
"$ROOT/.venv/bin/python" "$ROOT/demo/demo.py"
