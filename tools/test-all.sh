#!/usr/bin/env bash
# Builds the six flavours and runs every test of each, then cross compiles the
# six Windows DLLs and checks them.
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
echo "windows: Wine run skipped: the panel's USER/GDI path needs the simulated host built for Windows, which does not exist yet (tools/test-wine.sh: load and entry smoke test, needs wine64)"

echo "total: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
