#!/usr/bin/env bash
# What the Windows ZIP holds: the three programs, the manual pages as HTML,
# README.txt (the Windows quick start first, then README.md) and
# LICENSE.txt, all in one folder, every text file with CR LF line ends.
#
#   bash tests/win/zip_contents.sh ZIP              # a ZIP already made
#   bash tests/win/zip_contents.sh --make BUILD     # made by cpack from that build, in a scratch folder
#
# Exit status 0 when every check passed, 1 otherwise.
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d /tmp/zipXXXXXX)
trap 'rm -rf "$scratch"' EXIT

if [ "${1:-}" = --make ]; then
  build=$(cd "${2:?the build folder}" && pwd)
  (cd "$scratch" && cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null) ||
    { echo "FAILED: cpack could not make the ZIP"; exit 1; }
  zip=$(ls "$scratch"/out/tavrin-tools-*-win64.zip)
else
  zip=$(readlink -f "${1:?the ZIP}")
fi

failed=0
fail() { printf 'FAILED: %s\n' "$1"; failed=1; }

listed=$(cmake -E tar tf "$zip" | LC_ALL=C sort)
top=$(sed 's|/.*||' <<<"$listed" | sort -u)
[ "$(wc -l <<<"$top")" = 1 ] || fail "not one folder: $top"
names=$(sed 's|^[^/]*/||' <<<"$listed" | grep -v '^$' | LC_ALL=C sort | tr '\n' ' ')
expected="LICENSE.txt README.txt mendrix.exe mendrix.html peekrow.exe peekrow.html vanstow.exe vanstow.html "
[ "$names" = "$expected" ] || fail "$(basename "$zip") holds [$names], not [$expected]"

mkdir "$scratch/x"
(cd "$scratch/x" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
dir=$scratch/x/$top
for f in "$dir"/*.txt "$dir"/*.html; do
  [ -s "$f" ] || { fail "$(basename "$f") is empty"; continue; }
  # Every line feed after a CR, and the file ends in a line end.
  crlf=$(grep -c $'\r$' "$f")
  lines=$(wc -l < "$f")
  [ "$crlf" = "$lines" ] || fail "$(basename "$f"): $((lines - crlf)) of $lines lines end without CR"
  [ "$(tail -c 2 "$f" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$(basename "$f") does not end in CR LF"
done
# README.txt: the quick start, then README.md itself.
quick=$(wc -l < "$source_dir/tools/windows-quickstart.txt")
cmp -s <(head -n "$quick" "$dir/README.txt" | tr -d '\r') "$source_dir/tools/windows-quickstart.txt" ||
  fail "README.txt does not open with the quick start"
cmp -s <(tail -n +"$((quick + 2))" "$dir/README.txt" | tr -d '\r') "$source_dir/README.md" ||
  fail "README.txt does not go on with README.md"
cmp -s <(tr -d '\r' < "$dir/LICENSE.txt") "$source_dir/LICENSE" || fail "LICENSE.txt is not the licence"
for page in mendrix peekrow vanstow; do
  grep -q "<title>${page^^}(" "$dir/$page.html" || fail "$page.html is not its manual page"
done
grep -q 'href="peekrow.html"' "$dir/mendrix.html" || fail "mendrix.html does not link peekrow.html"
for exe in mendrix peekrow vanstow; do
  [ "$(head -c 2 "$dir/$exe.exe")" = MZ ] || fail "$exe.exe is not a Windows program"
done

[ $failed = 0 ] && echo "$(basename "$zip"): $names"
exit $failed
