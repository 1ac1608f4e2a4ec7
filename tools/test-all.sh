#!/usr/bin/env bash
# Builds the six flavours and runs every test of each, runs two of them again
# under the sanitizers with the fuzz targets, then cross compiles the six
# Windows DLLs, checks them, and runs them under Wine.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh" || exit 1

passed=0
failed=0
# Runs the CTest tests of one build directory and adds up the result.
run_ctest() {
  local dir="$1" label="$2"
  local log="$dir/ctest.log"
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" 2>&1) | tee "$log" | tail -n 3
  local p total bad
  p=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$p" ]; then
    echo "no test result for $label"
    failed=$((failed + 1))
    return
  fi
  total=$(echo "$p" | awk '{print $NF}')
  bad=$(echo "$p" | awk '{print $4}')
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

flavours=(CS6 CC17.0 CC17.1 CC2014 CC2014.1 CC2015)
for f in "${flavours[@]}"; do
  echo "=== $f"
  if ! "$root/tools/build.sh" "$f"; then
    echo "build of $f failed"
    failed=$((failed + 1))
    continue
  fi
  run_ctest "$root/build/$f" "$f"
done

# The CC 2015 and the CS6 flavours again with AddressSanitizer,
# UndefinedBehaviorSanitizer and leak detection, every test and the fuzz
# targets (docs/sanitizers.md). Reports also go to files, so that one in a
# program whose failure a test expects (the command line on a bad document)
# still fails the run: each report counts as a failure.
for f in CC2015 CS6; do
  echo "=== $f with the sanitizers"
  if ! "$root/tools/build.sh" --sanitize "$f"; then
    echo "build of $f with the sanitizers failed"
    failed=$((failed + 1))
    continue
  fi
  dir="$root/build/sanitize/$f"
  reports="$dir/sanitizer-reports"
  rm -rf "$reports" && mkdir -p "$reports"
  ASAN_OPTIONS="log_path=$reports/report" UBSAN_OPTIONS="log_path=$reports/report" \
    run_ctest "$dir" "$f with the sanitizers"
  for r in "$reports"/report.*; do
    [ -e "$r" ] || continue
    echo "sanitizer report $r:"
    head -n 40 "$r"
    failed=$((failed + 1))
  done
done

echo "=== Windows DLLs"
# A DLL that did not build fails its own checks below as well.
if ! "$root/tools/build-windows.sh"; then
  echo "build of the Windows DLLs failed"
  failed=$((failed + 1))
fi
checks="$root/build/windows/checks"
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if { [ -f "$checks/CMakeCache.txt" ] ||
     cmake -S "$root/windows/tests" -B "$checks" -G Ninja "${launcher[@]}" >/dev/null; } &&
   cmake --build "$checks" -j"$(nproc)"; then
  run_ctest "$checks" "the Windows DLLs"
else
  echo "build of the Windows DLL checks failed"
  failed=$((failed + 1))
fi
echo "=== Windows DLLs under Wine"
# Exit code 77: Wine cannot run here; its one line says why, nothing is counted.
wine_log="$root/build/windows/wine-run.log"
"$root/tools/test-wine.sh" 2>&1 | tee "$wine_log"
wine_rc=${PIPESTATUS[0]}
if [ "$wine_rc" -ne 77 ]; then
  w=$(grep -E '^wine total: [0-9]+ passed, [0-9]+ failed' "$wine_log" | tail -1)
  if [ -z "$w" ]; then
    echo "no test result for the Wine run"
    failed=$((failed + 1))
  else
    passed=$((passed + $(echo "$w" | awk '{print $3}')))
    failed=$((failed + $(echo "$w" | awk '{print $5}')))
  fi
fi

echo "total: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
