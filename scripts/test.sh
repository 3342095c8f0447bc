#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite in a private test session
# (temporary home, own D-Bus bus with an unlocked keyring, offscreen windows); then builds the
# logic alone (no windows) under AddressSanitizer and UndefinedBehaviorSanitizer and runs its
# suites again; then the fuzz targets' regression run (scripts/fuzz.sh).
#   scripts/test.sh [--strict] [--package] [CTEST ARGS...]
#     --strict   compiler warnings in Pelikon's own code are errors (CI uses this)
#     --package  then build the Debian package, install it on this machine and check the
#                installed program (scripts/package.sh, scripts/check-package.sh; CI uses this)
set -euo pipefail
cd "$(dirname "$0")/.."

strict=OFF
package=no
while [ $# -gt 0 ]; do
  case "$1" in
    --strict) strict=ON ;;
    --package) package=yes ;;
    *) break ;;
  esac
  shift
done

scripts/install-deps.sh
cmake --preset default -DPELIKON_WARNINGS_AS_ERRORS=$strict >/dev/null
cmake --build --preset default -j "$(nproc)"
scripts/with-test-session.sh ctest --preset default -j 2 "$@"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
scripts/with-test-session.sh ctest --preset asan -j 2 "$@"

# Every fuzz target over its corpus, then a few seconds of fuzzing: a finding fails the run.
scripts/fuzz.sh all 5

if [ $package = yes ]; then
  scripts/package.sh
  scripts/check-package.sh
fi
