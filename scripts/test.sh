#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the default
# build first, with its Debian package checked, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the threaded tests under
# ThreadSanitizer, and last every libFuzzer target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

cmake --preset default
cmake --build --preset default
ctest --preset default
scripts/check-package.sh build/default

cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize

# The tests that run many threads at once, under ThreadSanitizer.
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan

# Every libFuzzer target briefly, on a copy of its seed corpus.
scripts/fuzz-briefly.sh
