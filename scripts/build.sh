#!/usr/bin/env bash
# Installs what is missing, then configures and builds Pelikon (CMake preset "default"): every
# target, or only the targets named.
#   scripts/build.sh              everything: the programs, the tests, the benchmarks
#   scripts/build.sh TARGET...    only these (e.g. pelikon, pelikon-gateway) and what they need
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build --preset default -j "$(nproc)" "${targets[@]}"
