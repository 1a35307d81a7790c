#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each one for a short,
# bounded time on a copy of its seed corpus in fuzz/corpus/<target>, so the
# corpus in the repository never grows. Fails when any target finds a crash,
# a leak, a time-out or a broken invariant; the input that did it is kept in
# build/fuzz/findings/ and shown.
#   scripts/fuzz-briefly.sh [SECONDS_PER_TARGET]    (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
build=build/fuzz
findings="$build/findings"

cmake --preset fuzz
cmake --build --preset fuzz --target fuzz_targets

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"

failed=()
for executable in "$build"/fuzz/*_fuzz; do
  target="$(basename "$executable")"
  corpus="$work/$target"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$target" ]; then
    cp -R "fuzz/corpus/$target/." "$corpus/"
  else
    echo "fuzz-briefly: $target has no seed corpus in fuzz/corpus/$target" >&2
    failed+=("$target")
    continue
  fi
  log="$work/$target.log"
  rm -f "$findings/$target-"*
  # libFuzzer stops itself after max_total_time; the outer limit only guards
  # against a hang outside its control.
  if timeout $((seconds + 120)) "$executable" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "$corpus" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    coverage="$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*/[^ ]*' "$log" | tail -n 1)"
    echo "fuzz-briefly: $target: ${runs:-?} runs (${rate:-?}/s), $coverage"
  else
    echo "fuzz-briefly: $target FAILED; the end of its log:" >&2
    tail -n 40 "$log" >&2
    for artifact in "$findings/$target-"*; do
      [ -e "$artifact" ] || continue
      echo "fuzz-briefly: input kept in $artifact:" >&2
      od -A d -c "$artifact" | head -n 20 >&2
    done
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz-briefly: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz-briefly: every target ran ${seconds} s without a finding"
