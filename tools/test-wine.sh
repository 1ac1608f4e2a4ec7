#!/usr/bin/env bash
# Runs the six Windows DLLs (built by tools/build-windows.sh) under Wine, on a
# virtual X display:
#   - windows/wine/smoke.cpp: each DLL loaded by the Windows loader, its
#     resources found through the Windows API, "SP Interface"/"About";
#   - windows/wine/panel_test.cpp, built once per flavour: a small host plays
#     the panel's life with a real window, the plug-in subclasses, paints and
#     handles it, and the pixels are read back.
# Needs Debian's wine, wine64, xvfb and xauth (tools/setup.sh installs them).
# The Wine prefix is made afresh in a temporary folder and removed afterwards.
# The last line is "wine total: N passed, N failed". When Wine cannot run here
# the script prints one line saying why and exits with 77, which
# tools/test-all.sh does not count as a failure.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/windows/wine"
flavours=(CS6 CC17.0 CC17.1 CC2014 CC2014.1 CC2015)
not_run() { echo "wine: not run: $*"; exit 77; }

# ---- on the virtual display: make the prefix, run the programs ---------------
if [ "${1:-}" = "--on-display" ]; then
  : >"$out/on-display"  # tells the outer half that the display came up
  prefix="$(mktemp -d /tmp/qx-wine-prefix.XXXXXX)"
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Only this prefix's server is stopped, then its folder goes.
  trap 'wineserver -k >/dev/null 2>&1; rm -rf "$prefix"' EXIT
  start=$SECONDS
  timeout 300 wineboot -i >"$out/wineboot.log" 2>&1
  booted=$?
  [ "$booted" -eq 0 ] || not_run "wineboot could not make a prefix (exit code $booted, log in $out/wineboot.log)"
  wineserver -w  # the first start goes on in the background
  # A crash must end the program, not wait for a click on a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  echo "wine: prefix made in $((SECONDS - start)) s"

  passed=0
  failed=0
  # Runs one program and adds the counts of its last line ("...: N passed, N
  # failed"); a program that ends without that line counts as one failure.
  run() {
    local label="$1" log="$out/$2.log"
    shift 2
    timeout -k 5 120 wine "$@" >"$log" 2>&1
    local rc=$?
    grep -E '^(FAILED|note):' "$log"
    local last
    last=$(grep -Eo '[0-9]+ passed, [0-9]+ failed' "$log" | tail -1)
    if [ -z "$last" ]; then
      echo "$label: no result (exit code $rc, log in $log)"
      failed=$((failed + 1))
      return
    fi
    echo "$label: $last ($(grep -Eo '[0-9]+ checks' "$log" | tail -1))"
    passed=$((passed + $(echo "$last" | awk '{print $1}')))
    failed=$((failed + $(echo "$last" | awk '{print $3}')))
  }
  if [ -f "$out/qx_wine_smoke.exe" ]; then
    run "wine smoke" smoke "$out/qx_wine_smoke.exe" "Z:$root/resources/resources.list" \
      "Z:$root/build/windows" "${flavours[@]}"
  fi
  for f in "${flavours[@]}"; do
    if [ -f "$out/qx_wine_panel_$f.exe" ]; then
      run "wine panel $f" "panel_$f" "$out/qx_wine_panel_$f.exe" \
        "Z:$root/build/windows/$f/Quiltrix_${f}_x64.aip"
    fi
  done
  echo "$passed $failed" >"$out/counts"
  exit 0
fi

# ---- here: build the programs, start the display --------------------------------
command -v wine >/dev/null 2>&1 || not_run "wine is not installed (apt-get install wine wine64)"
command -v wineboot >/dev/null 2>&1 || not_run "wineboot is not installed (apt-get install wine)"
command -v xvfb-run >/dev/null 2>&1 || not_run "xvfb-run is not installed (apt-get install xvfb xauth)"
command -v xauth >/dev/null 2>&1 || not_run "xauth is not installed (apt-get install xauth)"
cxx=x86_64-w64-mingw32-g++-win32
command -v "$cxx" >/dev/null 2>&1 || not_run "$cxx is not installed (apt-get install g++-mingw-w64-x86-64)"
mkdir -p "$out"
rm -f "$out/on-display" "$out/counts" "$out"/*.exe

started=$SECONDS
build_failed=0
# Static programs, like the DLLs. The smoke test does not depend on the
# flavour; the panel test is built against each flavour's suite layouts.
flags=(-std=c++17 -Wall -Wextra -O1 -static -I"$root")
pids=()
"$cxx" "${flags[@]}" -DQX_BUILD=6 -o "$out/qx_wine_smoke.exe" "$root/windows/wine/smoke.cpp" &
pids+=($!)
for k in "${!flavours[@]}"; do
  "$cxx" "${flags[@]}" -DQX_BUILD=$((k + 1)) -DQX_EXPORT= -o "$out/qx_wine_panel_${flavours[$k]}.exe" \
    "$root/windows/wine/panel_test.cpp" "$root/panel/ButtonTable.cpp" -lgdi32 -luser32 &
  pids+=($!)
done
for p in "${pids[@]}"; do
  wait "$p" || build_failed=$((build_failed + 1))
done
[ "$build_failed" -eq 0 ] || echo "wine: $build_failed of the test programs did not build"
echo "wine: test programs built in $((SECONDS - started)) s"

# A fixed 24-bit screen: the window's pixels are read back exactly.
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display
rc=$?
[ "$rc" -eq 77 ] && exit 77
[ -f "$out/on-display" ] || not_run "the virtual X display did not start (xvfb-run exit code $rc)"
read -r passed failed <"$out/counts" 2>/dev/null || { passed=0; failed=1; echo "wine: no counts"; }
failed=$((failed + build_failed))
echo "wine: $((SECONDS - started)) s in all"
echo "wine total: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
