#!/usr/bin/env bash
# Configures and builds one flavour: tools/build.sh [--sanitize] FLAVOUR [target...]
# With --sanitize the build goes to build/sanitize/FLAVOUR, made with clang,
# the sanitizers and the fuzz targets (QX_SANITIZE, docs/sanitizers.md).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
options=()
sub=""
if [ "${1:-}" = "--sanitize" ]; then
  options=(-DQX_SANITIZE=ON)
  sub="sanitize/"
  shift
fi
flavour="$1"; shift
dir="$root/build/$sub$flavour"
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DQX_FLAVOUR="$flavour" "${options[@]}" "${launcher[@]}" >/dev/null
fi
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j"$(nproc)" --target "$@"
else
  cmake --build "$dir" -j"$(nproc)"
fi
