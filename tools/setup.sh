#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, once.  Safe to run
# again: it only calls apt-get when something is missing.
set -euo pipefail
# `bash tools/setup.sh windows`: the Windows cross build's tool chain, wine
# and libraries instead (a script of its own).
if [ "${1:-}" = windows ]; then exec bash "$(dirname "$0")/setup-windows.sh"; fi
need=(cmake g++ make pkg-config time python3 libgtest-dev libgmock-dev libbenchmark-dev
      libdeflate-dev libncurses-dev tmux clang libclang-rt-14-dev)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
