#!/usr/bin/env bash
# Sets everything up, builds and starts Pelikon. Arguments go to the program (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/default/src/app/pelikon "$@"
