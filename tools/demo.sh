#!/usr/bin/env bash
# The main job, end to end: cut a generated file into parts with a control
# file in a scratch folder, rebuild it there with mendrix, and show that the
# rebuilt file matches the original.
#
#   bash tools/demo.sh [SIZE-IN-MIB [PARTS]]
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-24}
parts=${2:-5}
# Only what building and running mendrix needs; no tests are built.
bash tools/setup.sh demo
cmake --preset install >/dev/null
cmake --build --preset install --target mendrix mksplit >/dev/null
bin=$PWD/build/install/bin
mksplit=$PWD/build/install/tests/combine/mksplit

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/board" "$work/caller"
head -c $((size_mib * 1024 * 1024)) /dev/urandom > "$work/board/DATA.ZIP"
"$mksplit" "$work/board/DATA.ZIP" "$parts" "$work/caller"
echo "== The download, as the caller has it ($work/caller):"
ls -l "$work/caller"
echo "== mendrix, answering y to the delete prompt:"
(cd "$work/caller" && echo y | "$bin/mendrix")
echo
echo "== Afterwards:"
ls -l "$work/caller"
if cmp "$work/board/DATA.ZIP" "$work/caller/DATA.ZIP"; then
  echo "OK: the rebuilt DATA.ZIP matches the original byte for byte ($(sha256sum < "$work/caller/DATA.ZIP" | cut -c1-16)...)."
else
  echo "FAILED: the rebuilt file differs from the original." >&2
  exit 1
fi
