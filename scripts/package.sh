#!/usr/bin/env bash
# Installs what is missing, builds Pelikon (CMake preset "default", so after scripts/test.sh
# nothing is compiled again) and makes the Debian package in build/package/, then checks it
# with lintian: errors fail, warnings are printed. Prints the package's path.
#   scripts/package.sh
#   sudo apt-get install ./build/package/pelikon_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

rm -rf build/package
cpack --config build/default/CPackConfig.cmake -B build/package
rm -rf build/package/_CPack_Packages
deb=$(echo build/package/pelikon_*.deb)
[ -f "$deb" ] || { echo "cpack made no package in build/package" >&2; exit 1; }

lintian --fail-on error "$deb"
echo "$deb"
