#!/usr/bin/env bash
# Kills real Pelikon processes with SIGKILL at random moments while they write (a send made now,
# a 10,000-row import, a group deletion, the outbox's sending, several programs on one book at
# once, the settings file) and checks the book or the settings after every kill. Prints per writer "N/N kills: book ok" or where it
# failed, with the seed that replays it (PELIKON_CRASH_SEED=...).
#   scripts/crash-trials.sh [N]     N kills per writer, 100 unless given
# Builds the trials with the CMake preset "default", or in PELIKON_BUILD_DIR when set (a build
# folder configured from that preset).
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-100}
if ! [[ $kills =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/crash-trials.sh [N]" >&2
  exit 2
fi
target=pelikon_crash_trials_test
if [ -n "${PELIKON_BUILD_DIR:-}" ]; then
  build=$PELIKON_BUILD_DIR
  cmake --build "$build" -j "$(nproc)" --target "$target"
else
  build=build/default
  scripts/build.sh "$target"
fi

log=$(mktemp -t pelikon-crash-XXXXXX.log)
trap 'rm -f "$log"' EXIT
status=0
PELIKON_CRASH_TRIALS=$kills scripts/with-test-session.sh \
  "$build/tests/crash/$target" --gtest_color=no >"$log" 2>&1 || status=$?
# A failure in full: what was found, after which kill, and the seed.
if [ "$status" -ne 0 ]; then cat "$log" >&2; fi
grep -E '^\[crash\] [a-z]+: ' "$log" || true
exit "$status"
