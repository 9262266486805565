#!/usr/bin/env bash
# The checks beside the test suite: the Windows x64 wheel built and checked,
# the type stubs against the built module, the wheel and sdist as users get
# them.
set -euo pipefail
here="$(dirname "$0")"
bash "$here/build_windows_wheel.sh"
bash "$here/check_types.sh"
bash "$here/check_package.sh"
