#!/usr/bin/env bash
# The checks beside the test suite: the module compiled for Windows x64, the
# type stubs against the built module, the wheel and sdist as users get them.
set -euo pipefail
here="$(dirname "$0")"
bash "$here/check_windows_build.sh"
bash "$here/check_types.sh"
bash "$here/check_package.sh"
