#!/usr/bin/env bash
# Not part of tools/test-all.sh: loads the six Windows DLLs (built by
# tools/build-windows.sh) under Wine, finds their resources through the
# Windows API and sends the entry point "SP Interface"/"About"
# (windows/wine/smoke.cpp). Needs Debian's wine64; installs nothing itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
command -v wine >/dev/null 2>&1 || { echo "wine is not installed (apt-get install wine64)"; exit 1; }
out="$root/build/windows/wine"
mkdir -p "$out"
# The basic suite and message records do not depend on the flavour.
x86_64-w64-mingw32-g++-win32 -std=c++17 -Wall -Wextra -O1 -static -DQX_BUILD=6 -I"$root" \
  -o "$out/qx_wine_smoke.exe" "$root/windows/wine/smoke.cpp"
export WINEPREFIX="$out/prefix" WINEDEBUG=-all
exec wine "$out/qx_wine_smoke.exe" "Z:$root/resources/resources.list" "Z:$root/build/windows" \
  CS6 CC17.0 CC17.1 CC2014 CC2014.1 CC2015
