#!/usr/bin/env bash
# Sets everything up, builds the program and starts Pelikon.
#   scripts/run.sh [OPTIONS]         the demo: the whole program against a gateway emulator
#                                    inside it, with a demo profile of its own; no account,
#                                    no network
#   scripts/run.sh --real [OPTIONS]  the real service, with your own account and profile
# Other options go to the program (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the program it starts: the test suite is scripts/test.sh's to build.
scripts/build.sh pelikon
program=build/default/src/app/pelikon
if [ "${1:-}" = --real ]; then
  shift
  exec "$program" "$@"
fi
exec "$program" --demo "$@"
