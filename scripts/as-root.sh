#!/usr/bin/env bash
# Runs a command as root: directly when already root, through sudo otherwise.
#   scripts/as-root.sh COMMAND [ARGS...]
set -euo pipefail
if [ "$(id -u)" -eq 0 ]; then
  exec "$@"
fi
if command -v sudo >/dev/null 2>&1; then
  exec sudo "$@"
fi
echo "This needs root and there is no sudo: run as root: $*" >&2
exit 1
