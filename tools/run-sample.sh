#!/usr/bin/env bash
# The main job: a host session on the sample document, then a short tour of
# the panel at work on it. Results go to out/sample/:
#   document.json, dump.txt, document.svg, document.png, panel.png, session.log
#     the session on the sample document (the UV read-out and a click);
#   tour/NN-step/before.png, after.png, panel.png (and the step's session files
#     in tour/NN-step/session/): each step of the tour clicks one button of the
#     panel on the document the step before left, the pictures drawn with each
#     mesh's grid, points and selected handles.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
flavour="${QX_FLAVOUR:-CC2015}"
"$root/tools/build.sh" "$flavour" qxhost_cli
host="$root/build/$flavour/qxhost"
out="$root/out/sample"
mkdir -p "$out"
# 4 pixels per unit: the sample's pictures are about 1,000 pixels wide, its
# handles some 50 pixels long.
scale=4
"$host" --document "$root/examples/sample.json" --scale "$scale" \
  --grid --run 169 --panel "show; button 4,2; move 100,100" --out "$out"

# The tour: name, then the button's place on the panel's grid (row, column)
# and the keys held.
steps=(
  "select-cross|4,3"        # a selection: the row and column through the selected node
  "shift-colours|1,0"       # a colour move: the selection's colours one node along I
  "retract-handles|3,3"     # a handle setting: the selected points' handles retracted
  "grid-lines|0,0"          # a construction: the mesh's grid lines as paths
)
tour="$out/tour"
rm -rf "$tour"
mkdir -p "$tour"
document="$root/examples/sample.json"
"$host" --document "$document" --scale "$scale" --grid --out "$tour/00-start"
before="$tour/00-start/document.png"
n=0
for step in "${steps[@]}"; do
  n=$((n + 1))
  name="${step%%|*}"
  button="${step#*|}"
  dir="$tour/$(printf '%02d' "$n")-$name"
  mkdir -p "$dir"
  "$host" --document "$document" --scale "$scale" --grid --panel "show; button $button; leave; png $dir/panel.png" \
    --out "$dir/session"
  cp "$before" "$dir/before.png"
  cp "$dir/session/document.png" "$dir/after.png"
  document="$dir/session/document.json"
  before="$dir/session/document.png"
  echo "tour step $n, $name: $dir/before.png, $dir/after.png, $dir/panel.png"
done
