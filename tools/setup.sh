#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, only when something is
# missing, so that a machine that has everything is left alone.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config ccache googletest libgtest-dev libbenchmark-dev
          nlohmann-json3-dev libcairo2-dev libcli11-dev fonts-dejavu-core
          g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
          wine wine64 fonts-wine xvfb xauth
          clang libclang-rt-dev llvm libfontconfig-dev libboost-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" != 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
