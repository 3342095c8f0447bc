#!/usr/bin/env bash
# Checks the package that scripts/package.sh made (build/package/pelikon_*.deb): lintian finds
# no hardening tag, and every program and module in it passes hardening-check (PIE, stack
# protector, _FORTIFY_SOURCE, full RELRO with BIND_NOW: Debian's hardening flags). Then installs
# it on this machine and checks the installed program in a private test session: its version is
# the package's, the demo self-check passes, and the installed desktop entry and AppStream
# metainfo (its releases those of the changelog) are valid. Asks for root (through sudo) to
# install.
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
  # The releases the metainfo lists are the changelog's, newest first.
  changelog=$(zcat /usr/share/doc/pelikon/changelog.gz | sed -n 's/^pelikon (\([^)]*\)).*/\1/p')
  releases=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "/usr/share/metainfo/$id.metainfo.xml")
  if [ "$changelog" != "$releases" ]; then
    echo "The metainfo's releases ($releases) are not the changelog's ($changelog)" >&2
    exit 1
  fi
  echo "The installed package works."
  exit 0
fi

debs=(build/package/pelikon_*.deb)
if [ ! -f "${debs[0]}" ] || [ ${#debs[@]} -ne 1 ]; then
  echo "Expected one package in build/package: run scripts/package.sh first" >&2
  exit 1
fi

# Hardening, as lintian sees it: any of its hardening tags fails, whatever its severity.
hardening_tags=hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie,hardening-no-relro
tags=$(lintian --tags "$hardening_tags" "${debs[0]}" 2>&1 | grep -v 'running with root') || true
if [ -n "$tags" ]; then
  echo "$tags"
  echo "lintian reports hardening tags" >&2
  exit 1
fi
# And as hardening-check sees every ELF file of the package. Control flow protection is not
# among Debian's flags for this release (its start files carry no such marks), so it is not
# required; nor is a fortified call in the files whose lintian override says why they have
# none (packaging/debian/lintian-overrides-emulator), one list for both tools.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "${debs[0]}" "$unpacked"
elves=()
while IFS= read -r -d '' file; do
  if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then elves+=("$file"); fi
done < <(find "$unpacked" -type f -print0)
if [ ${#elves[@]} -eq 0 ]; then
  echo "no programs in ${debs[0]}" >&2
  exit 1
fi
mapfile -t unfortified < <(sed -n 's/^pelikon: hardening-no-fortify-functions \[\(.*\)\]$/\1/p' \
  packaging/debian/lintian-overrides-emulator)
for file in "${elves[@]}"; do
  options=(--nocfprotection)
  for path in "${unfortified[@]}"; do
    if [ "${file#"$unpacked"/}" = "$path" ]; then options+=(--nofortify); fi
  done
  hardening-check "${options[@]}" "$file"
done
rm -rf "$unpacked"
trap - EXIT

# --reinstall: a rebuilt package keeps its version, and apt would keep the old files.
scripts/as-root.sh env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --reinstall "./${debs[0]}"

exec scripts/with-test-session.sh "$0" --installed
