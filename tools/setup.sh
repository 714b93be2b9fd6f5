#!/usr/bin/env bash
# Installs what a step needs from Debian's packages, once.  Safe to run
# again: it only calls apt-get when something is missing.
#
#   bash tools/setup.sh [demo|build|test|bench|fuzz|all]   (default: all)
#
#   demo   compile and run mendrix (tools/demo.sh): the compiler, CMake and
#          the libraries the build looks for
#   build  demo, and making the Debian package (dpkg-dev)
#   test   build, and the tests (GoogleTest, tmux, mandoc, lintian)
#   bench  build, and the benchmarks (Google Benchmark, GNU time, Python)
#   fuzz   build, and the libFuzzer targets (clang and its runtime)
#   all    everything above
#   windows  the Windows cross build and wine (tools/setup-windows.sh)
set -euo pipefail
mode=${1:-all}
demo=(cmake g++ make pkg-config libdeflate-dev libncurses-dev)
build=("${demo[@]}" dpkg-dev)
test=(libgtest-dev libgmock-dev tmux mandoc groff-base lintian)
bench=(libbenchmark-dev time python3)
fuzz=(clang libclang-rt-14-dev)
case $mode in
  demo)  need=("${demo[@]}") ;;
  build) need=("${build[@]}") ;;
  test)  need=("${build[@]}" "${test[@]}") ;;
  bench) need=("${build[@]}" "${bench[@]}") ;;
  fuzz)  need=("${build[@]}" "${fuzz[@]}") ;;
  all)   need=("${build[@]}" "${test[@]}" "${bench[@]}" "${fuzz[@]}") ;;
  # The Windows cross build's tool chain, wine and libraries: a script of its own.
  windows) exec bash "$(dirname "$0")/setup-windows.sh" ;;
  *) echo "usage: tools/setup.sh [demo|build|test|bench|fuzz|all|windows]" >&2; exit 64 ;;
esac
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
