#!/usr/bin/env bash
# Counts the instructions one click of an operation executes, per mesh side,
# with callgrind (only inside the timed click, so the document's set-up is
# left out), and prints their growth per doubling. Unlike time, the count
# does not depend on caches or on other jobs, so it shows whether the work
# itself is linear.
#
#   benchmarks/count-instructions.sh BUILD_DIR NAME [NAME...]
#
# NAME is an operation's benchmark name in qx_ops_bench (134_knots_split, ...).
set -euo pipefail
build="$1"; shift
bench="$build/benchmarks/qx_ops_bench"
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf '%-22s %14s %14s %14s %9s %9s\n' operation 64 128 256 64-128 128-256
for name in "$@"; do
  counts=()
  for side in 64 128 256; do
    out="$tmp/$name.$side"
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*timedClick*' \
      "$bench" --benchmark_filter="^${name}/${side}/" --benchmark_repetitions=1 >/dev/null 2>&1
    # The benchmark runs 8 iterations of one click each.
    total=$(grep -m1 '^summary:' "$out" | awk '{print $2}')
    counts+=($((total / 8)))
  done
  awk -v n="$name" -v a="${counts[0]}" -v b="${counts[1]}" -v c="${counts[2]}" \
    'BEGIN { printf "%-22s %14.0f %14.0f %14.0f %9.2f %9.2f\n", n, a, b, c, b / a, c / b }'
done
