#!/usr/bin/env bash
# Builds the six flavours and runs every test of each.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh" || exit 1

flavours=(CS6 CC17.0 CC17.1 CC2014 CC2014.1 CC2015)
passed=0
failed=0
for f in "${flavours[@]}"; do
  echo "=== $f"
  if ! "$root/tools/build.sh" "$f"; then
    echo "build of $f failed"
    failed=$((failed + 1))
    continue
  fi
  log="$root/build/$f/ctest.log"
  (cd "$root/build/$f" && ctest --output-on-failure -j"$(nproc)" 2>&1) | tee "$log" | tail -n 3
  p=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  total=$(echo "$p" | awk '{print $NF}')
  bad=$(echo "$p" | awk '{print $4}')
  if [ -z "$p" ]; then
    echo "no test result for $f"
    failed=$((failed + 1))
    continue
  fi
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
echo "total: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
