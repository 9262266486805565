# Shared set-up for the README commands: sourced, not run.
# Makes sure a CPython 3.12, the Debian packages the build and Tk need, and a
# virtual environment with brelvo installed exist; all steps are no-ops when
# already done.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# A working CPython 3.12: python3.12 on PATH, else one that pyenv installed
# (under its root as `pyenv root` reports it, or $PYENV_ROOT).
find_python312() {
    local candidate pyenv_root=""
    pyenv_root="$(pyenv root 2>/dev/null || echo "${PYENV_ROOT:-}")"
    for candidate in "$(command -v python3.12 || true)" ${pyenv_root:+"$pyenv_root"/versions/3.12*/bin/python3.12}; do
        # A pyenv shim exists on PATH even where it cannot run 3.12: try it.
        if [ -n "$candidate" ] && [ -x "$candidate" ] && "$candidate" -c 'import sys; assert sys.version_info[:2] == (3, 12)' 2>/dev/null; then
            echo "$candidate"
            return 0
        fi
    done
    echo "error: no CPython 3.12 found on PATH or under pyenv; install one: 'pyenv install 3.12', or 'apt-get install python3.12-dev python3.12-venv', or on Windows the python.org 3.12 (py -3.12)" >&2
    return 1
}

apt_install() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "== installing Debian packages: $*"
    $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@" >/dev/null
}

ensure_system_packages() {
    local python="$1" missing=()
    command -v c++ >/dev/null || missing+=(g++)
    # brelvo imports tkinter at start-up; the interpreter's _tkinter needs Tk's libraries.
    "$python" -c 'import tkinter' 2>/dev/null || missing+=(tk8.6)
    if [ "${#missing[@]}" -gt 0 ]; then apt_install "${missing[@]}"; fi
}

# ensure_venv DIR [pip config settings...]: a venv in DIR with brelvo built and installed.
ensure_venv() {
    local venv="$1"
    shift
    local python
    python="$(find_python312)"
    ensure_system_packages "$python"
    if [ ! -x "$venv/bin/python" ]; then
        echo "== creating $venv with $python"
        "$python" -m venv "$venv"
    fi
    # pywin32's type stubs are what the simulated desktop's names are checked against.
    "$venv/bin/python" -m pip install -q --disable-pip-version-check \
        pillow pytest hypothesis mypy build scikit-build-core cmake ninja \
        types-pywin32==312.0.0.20261122 pytest-xdist==3.9.0 execnet==2.1.2 2>&1 | grep -v '^WARNING: Location' || true
    echo "== building brelvo into $venv"
    "$venv/bin/python" -m pip install -q --disable-pip-version-check --no-build-isolation \
        --force-reinstall --no-deps -C cmake.define.BRELVO_PROBE=ON "$@" "$ROOT" 2>&1 | grep -v '^WARNING: Location' || true
    # Found, not imported: a sanitizer build only loads with its runtime preloaded.
    "$venv/bin/python" -c 'import importlib.util, sys; sys.exit(importlib.util.find_spec("brelvo") is None)' ||
        { echo "error: brelvo did not install into $venv" >&2; return 1; }
}

# start_xvfb: a virtual X display for Tk, exported as DISPLAY and stopped when
# the calling script exits. The server picks a free display number itself
# (-displayfd), so runs side by side never share one.
start_xvfb() {
    command -v Xvfb >/dev/null || apt_install xvfb
    local number_file
    number_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
    XVFB_PID=$!
    trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$number_file" ] || { echo "error: Xvfb did not start" >&2; rm -f "$number_file"; return 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
    rm -f "$number_file"
    echo "== X display $DISPLAY (Xvfb)"
}
