#!/usr/bin/env bash
# Runs a command in a private desktop session for tests: a temporary HOME and XDG folders,
# its own D-Bus session bus and an unlocked gnome-keyring, the offscreen Qt platform.
# Nothing of the user's own settings, keyring or contact book is touched.
#   scripts/with-test-session.sh COMMAND [ARGS...]
set -euo pipefail

if [ "${PELIKON_IN_TEST_SESSION:-}" != 1 ]; then
  session=$(mktemp -d -t pelikon-test-XXXXXX)
  trap 'rm -rf "$session"' EXIT
  mkdir -p "$session/home" "$session/config" "$session/data" "$session/cache" "$session/runtime"
  chmod 700 "$session/runtime"
  export HOME="$session/home" XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data" \
         XDG_CACHE_HOME="$session/cache" XDG_RUNTIME_DIR="$session/runtime"
  export QT_QPA_PLATFORM=offscreen PELIKON_IN_TEST_SESSION=1
  # No real display: a keyring must never be able to open a password prompt.
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
  status=0
  dbus-run-session -- "$0" "$@" || status=$?
  exit $status
fi

# Inside the private bus: start an unlocked keyring for the Secret Service, then the command.
eval "$(printf 'pelikon-test' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
status=0
"$@" || status=$?
# The daemon ends with the bus; stop it early so nothing lingers after the suite.
if [ -n "${GNOME_KEYRING_PID:-}" ]; then kill "$GNOME_KEYRING_PID" 2>/dev/null || true; fi
exit $status
