#!/usr/bin/env bash
# Installs the Debian packages Pelikon needs to build, run and test.
# Asks for root (through sudo) only when something is missing. Also fetches curl's source
# (scripts/fetch-curl-source.sh).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libfontconfig-dev libqt6test6 libqt6sql6-sqlite qtkeychain-qt6-dev
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libzip-dev tzdata
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  gnome-keyring libsecret-1-0 dbus dbus-bin dbus-daemon
  adwaita-icon-theme hicolor-icon-theme
  xvfb openbox trayer x11-utils xdotool bsdutils
  dpkg-dev lintian desktop-file-utils appstream man-db groff-base librsvg2-bin
  # The spend window's chart (Qt Charts' CMake files look for Qt OpenGL's), and
  # hardening-check for the package's checks.
  qt6-charts-dev libqt6opengl6-dev devscripts
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

here="$(dirname "$0")"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "$here/as-root.sh" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "$here/as-root.sh" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The source the HTTP-only libcurl is built from (once; kept in .deps/). Without it the build
# links the system's libcurl, which works the same and loads more.
"$here/fetch-curl-source.sh" ||
  echo "install-deps.sh: WARNING: no curl source; the build links the system's libcurl" >&2
