#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite in a private test session
# (temporary home, own D-Bus bus with an unlocked keyring, offscreen windows).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec scripts/with-test-session.sh ctest --preset default -j 2 "$@"
