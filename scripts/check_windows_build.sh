#!/usr/bin/env bash
# Compiles every C++ source of the module (src/, not the simulated desktop) for
# 64-bit Windows with MinGW-w64, C++20 and warnings as errors, against the
# interpreter's own headers with a Windows pyconfig.h in place of the host's:
# 32-bit long, 16-bit wchar_t, no POSIX headers. Catches what only the target
# platform would refuse, without a Windows machine.
source "$(dirname "$0")/setup.sh"

CXX=x86_64-w64-mingw32-g++
command -v "$CXX" >/dev/null || apt_install g++-mingw-w64-x86-64

python="$(find_python312)"
headers="$("$python" -c 'import sysconfig; print(sysconfig.get_paths()["include"])')"
include="$ROOT/build/windows-x64/include"
rm -rf "$include" && mkdir -p "$include"
cp -R "$headers"/. "$include"/
cp "$ROOT/tools/windows-x64/pyconfig.h" "$include/pyconfig.h"

mapfile -t sources < <(cd "$ROOT" && find src -name '*.cpp' | sort)
echo "== compiling ${#sources[@]} module sources for Windows x64 ($CXX)"
cd "$ROOT"
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} \
    "$CXX" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -Isrc -I"$include" {}
echo "== Windows x64 compile: ${#sources[@]} sources clean"
