#!/bin/sh
# Runs a command in a D-Bus session of its own whose Secret Service is an unlocked keyring in a
# throw-away home, so that no test meets the desktop's real keyring. The folder is passed on as
# ORV_KEYRING_HOME, for the tests that look through it.
set -eu
keyring_home=$(mktemp -d /tmp/orv-keyring-XXXXXX)
trap 'rm -rf "$keyring_home"' EXIT
export HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/.local/share" \
  XDG_RUNTIME_DIR="$keyring_home" XDG_CONFIG_HOME="$keyring_home/.config"
export ORV_KEYRING_HOME="$keyring_home"
dbus-run-session -- sh -c '
  printf "test-keyring\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@"
