#!/usr/bin/env bash
# Configures and builds one flavour: tools/build.sh FLAVOUR [target...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
flavour="$1"; shift
dir="$root/build/$flavour"
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DQX_FLAVOUR="$flavour" "${launcher[@]}" >/dev/null
fi
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j"$(nproc)" --target "$@"
else
  cmake --build "$dir" -j"$(nproc)"
fi
