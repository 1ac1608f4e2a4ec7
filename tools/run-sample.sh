#!/usr/bin/env bash
# The main job: a host session on the sample document. Results go to out/sample/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
flavour="${QX_FLAVOUR:-CC2015}"
"$root/tools/build.sh" "$flavour" qxhost_cli
mkdir -p "$root/out/sample"
exec "$root/build/$flavour/qxhost" --document "$root/examples/sample.json" \
  --grid --run 169 --panel "show; button 4,2; move 100,100" --out "$root/out/sample"
