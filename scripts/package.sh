#!/usr/bin/env bash
# Installs what is missing, builds the programs as Debian builds its own (CMake preset
# "package": Debian's hardening flags from dpkg-buildflags, no tests) and makes the Debian
# package in build/package/, then checks it with lintian: errors fail, warnings are printed.
# Prints the package's path.
#   scripts/package.sh
#   sudo apt-get install ./build/package/pelikon_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"

rm -rf build/package
cpack --config build/package-build/CPackConfig.cmake -B build/package
rm -rf build/package/_CPack_Packages
deb=$(echo build/package/pelikon_*.deb)
[ -f "$deb" ] || { echo "cpack made no package in build/package" >&2; exit 1; }

lintian --fail-on error "$deb"
echo "$deb"
