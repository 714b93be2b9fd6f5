#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined sanitizers) and
# runs each for a bounded time over a copy of its seed corpus.  A crash, a
# leak or a sanitizer report fails the run; the input that caused it is
# printed (hex) and left in build/fuzz/fuzz/crashes/.
#
#   bash tools/fuzz.sh [SECONDS-PER-TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash tools/setup.sh fuzz
cmake --preset fuzz >/dev/null
targets=$(sed -n 's/^add_fuzzer(\([a-z_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)
# shellcheck disable=SC2086
cmake --build --preset fuzz --target $targets
bin=build/fuzz/fuzz
crashes=$bin/crashes
rm -rf "$crashes" && mkdir -p "$crashes"
status=0
printf '| target | seconds | executions | result |\n|---|---|---|---|\n' > "$bin/summary.md"
for t in $targets; do
  corpus_name=${t#fuzz_}
  work=$(mktemp -d)
  cp -r "tests/fuzz/corpus/$corpus_name/." "$work/"
  log=$bin/$t.log
  if "$bin/$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashes/$t-" \
       "$work" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    echo "== $t failed; its log:"
    tail -n 60 "$log"
    for f in "$crashes/$t-"*; do
      [ -e "$f" ] || continue
      echo "== input that caused it: $f"
      od -A d -t x1z -v "$f" | head -n 40
    done
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  printf '| %s | %s | %s | %s |\n' "$t" "$seconds" "${runs:-?}" "$result" >> "$bin/summary.md"
  rm -rf "$work"
done
cat "$bin/summary.md"
exit $status
