#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the default
# build first, with its Debian package checked, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the threaded tests under
# ThreadSanitizer, and last every libFuzzer target for a short while. Each
# stage says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
stage() {
  local name="$1"
  shift
  local from=$SECONDS
  "$@"
  echo "test.sh: $name took $((SECONDS - from)) s (all so far: $((SECONDS - started)) s)"
}

stage "installing what is missing" scripts/install-deps.sh test

stage "default build" bash -c 'cmake --preset default && cmake --build --preset default'
stage "default tests" ctest --preset default
stage "Debian package" scripts/check-package.sh build/default

stage "sanitizer build" bash -c 'cmake --preset sanitize && cmake --build --preset sanitize'
stage "sanitizer tests" ctest --preset sanitize

# The tests that run many threads at once, under ThreadSanitizer.
stage "ThreadSanitizer build" bash -c 'cmake --preset tsan && cmake --build --preset tsan'
stage "ThreadSanitizer tests" ctest --preset tsan

# Every libFuzzer target briefly, on a copy of its seed corpus.
stage "fuzzing" scripts/fuzz-briefly.sh
