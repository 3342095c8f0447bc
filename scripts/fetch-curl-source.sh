#!/usr/bin/env bash
# Fetches Debian's source of curl (with Debian's security fixes applied) into .deps/curl, from
# which the build makes a libcurl for plain HTTP only (CMake option PELIKON_HTTP_ONLY_CURL).
# The gateway speaks plain HTTP; Debian's own libcurl brings OpenSSL, GnuTLS, Kerberos, LDAP,
# SSH and RTMP into the process at the first request, about 9 MiB that nothing here uses.
# Runs without root: apt reads a source list and keeps its indexes in a folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

target=.deps/curl
if [ -f "$target/CMakeLists.txt" ] && [ -f "$target/.pelikon-source" ]; then
  exit 0
fi

work=.deps/curl-fetch
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/source"
# The release this machine runs, so that the source is the one of its own libcurl.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat >"$work/sources.list" <<LIST
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian-security $codename-security main
LIST
apt_options=(
  -o "Dir::Etc::SourceList=$PWD/$work/sources.list"
  -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$PWD/$work/lists"
  -o "Dir::Cache=$PWD/$work/cache"
  -o APT::Sandbox::User=root
  -qq
)
# A registry that stumbles once is asked again.
fetched=no
for attempt in 1 2 3; do
  if apt-get "${apt_options[@]}" update &&
    (cd "$work/source" && apt-get "${apt_options[@]}" source --download-only curl); then
    fetched=yes
    break
  fi
  echo "fetch-curl-source.sh: attempt $attempt failed" >&2
  sleep $((attempt * 5))
done
if [ $fetched = no ]; then
  rm -rf "$work"
  echo "fetch-curl-source.sh: curl's source could not be fetched" >&2
  exit 1
fi
# apt checked the files against the signed indexes; dpkg-source applies Debian's patches.
(cd "$work/source" && dpkg-source --no-check -x ./curl_*.dsc unpacked >/dev/null)
rm -rf "$target"
mv "$work/source/unpacked" "$target"
basename "$work"/source/curl_*.dsc .dsc >"$target/.pelikon-source"
rm -rf "$work"
echo "curl's source: $(cat "$target/.pelikon-source") in $target"
