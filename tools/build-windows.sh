#!/usr/bin/env bash
# Cross compiles the six Windows DLLs into build/windows/<flavour>/:
#   tools/build-windows.sh [flavour...]   (all six when none is named)
# Exits non-zero when any of them fails to build.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
flavours=("$@")
if [ ${#flavours[@]} -eq 0 ]; then flavours=(CS6 CC17.0 CC17.1 CC2014 CC2014.1 CC2015); fi
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
status=0
for f in "${flavours[@]}"; do
  dir="$root/build/windows/$f"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    if ! cmake -S "$root/windows" -B "$dir" -G Ninja -DQX_FLAVOUR="$f" \
         -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" "${launcher[@]}" >/dev/null; then
      echo "configuring the Windows build of $f failed"
      rm -f "$dir/CMakeCache.txt"
      status=1
      continue
    fi
  fi
  if ! cmake --build "$dir" -j"$(nproc)"; then
    echo "Windows build of $f failed"
    status=1
  fi
done
exit $status
