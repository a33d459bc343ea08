#!/bin/sh
# Runs a command in a D-Bus session of its own with the fake desktop services
# (tests/fakes/desktop.py: a StatusNotifierWatcher with a host, and notifications). Their event
# log is passed on as ORV_DESKTOP_LOG.
set -eu
log=$(mktemp /tmp/orv-desktop-XXXXXX)
trap 'rm -f "$log"' EXIT
export ORV_DESKTOP_LOG="$log"
dbus-run-session -- sh -c '
  /usr/bin/python3 "$(dirname "$0")/../fakes/desktop.py" "$ORV_DESKTOP_LOG" & services=$!
  i=0
  until grep -q "\"ready\"" "$ORV_DESKTOP_LOG"; do
    i=$((i + 1)); [ "$i" -lt 100 ] || { kill "$services"; exit 1; }
    sleep 0.1
  done
  status=0
  "$@" || status=$?
  kill "$services"
  exit "$status"' "$0" "$@"
