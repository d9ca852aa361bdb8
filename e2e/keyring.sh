#!/usr/bin/env bash
# Runs the credential-store tests against a real Secret Service: gnome-keyring on a private
# session bus, with its files in a temporary home. Usage: e2e/keyring.sh TEST_BINARY
set -u
bin=$1
if [ -z "${VESK_KEYRING_BUS:-}" ]; then
  export VESK_KEYRING_BUS=1
  exec timeout 120 dbus-run-session -- "$0" "$@"
fi
root=$(mktemp -d /tmp/vesk-keyring-XXXXXX)
trap 'rm -rf "$root"' EXIT
export HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" XDG_CONFIG_HOME="$root/home/.config" \
  XDG_CACHE_HOME="$root/home/.cache" XDG_RUNTIME_DIR="$root/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# An unlocked login keyring; the daemon ends with the bus.
eval "$(printf 'vesk-test' | gnome-keyring-daemon --unlock --components=secrets --daemonize)"
export GNOME_KEYRING_CONTROL
VESK_KEYRING_TEST=service "$bin" --gtest_filter='SecretStore.*' || exit 1
# Without a reachable service every call reads as a storage failure.
DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" VESK_KEYRING_TEST=nobus "$bin" --gtest_filter='SecretStoreWithoutService.*'
