#!/usr/bin/env bash
# Installs the package that scripts/package.sh made (build/package/pelikon_*.deb) on this
# machine, then checks the installed program in a private test session: its version is the
# package's, the demo self-check passes, and the installed desktop entry and AppStream
# metainfo are valid. Asks for root (through sudo) to install.
#   scripts/check-package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

id=example.pelikon.Pelikon

if [ "${1:-}" = --installed ]; then
  # Inside the private session (below): only the installed files are used.
  expected="Pelikon $(dpkg-query -W -f='${Version}' pelikon)"
  version=$(/usr/bin/pelikon --version)
  if [ "$version" != "$expected" ]; then
    echo "pelikon --version printed '$version', expected '$expected'" >&2
    exit 1
  fi
  /usr/bin/pelikon --demo --self-check
  # Errors and warnings fail; hints are only printed.
  status=0
  report=$(desktop-file-validate "/usr/share/applications/$id.desktop" 2>&1) || status=$?
  [ -z "$report" ] || echo "$report"
  if [ "$status" -ne 0 ] || grep -q -E 'error:|warning:' <<<"$report"; then exit 1; fi
  appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
  echo "The installed package works."
  exit 0
fi

debs=(build/package/pelikon_*.deb)
if [ ! -f "${debs[0]}" ] || [ ${#debs[@]} -ne 1 ]; then
  echo "Expected one package in build/package: run scripts/package.sh first" >&2
  exit 1
fi

# --reinstall: a rebuilt package keeps its version, and apt would keep the old files.
scripts/as-root.sh env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --reinstall "./${debs[0]}"

exec scripts/with-test-session.sh "$0" --installed
