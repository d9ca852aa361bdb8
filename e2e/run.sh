#!/usr/bin/env bash
# End-to-end tests of the built program: a private X server (Xvfb) with openbox, a private
# session bus, temporary HOME/XDG folders, and WebKitWebDriver driving the program's views.
# Usage: e2e/run.sh BUILD_DIR. Exits non-zero when any check fails.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/display.sh"
build=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "e2e: no build folder ${1:-build}"; exit 2; }

# A bus of our own, ended with us.
if [ -z "${VESK_E2E_BUS:-}" ]; then
  export VESK_E2E_BUS=1
  exec dbus-run-session -- "$0" "$build"
fi

for tool in Xvfb openbox xdotool WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing"; echo "e2e: 0 passed, 1 failed"; exit 1; }
done
[ -x "$build/vesk-desktop" ] || { echo "e2e: $build/vesk-desktop is missing"; echo "e2e: 0 passed, 1 failed"; exit 1; }

root=$(mktemp -d /tmp/vesk-e2e-XXXXXX)
pids=()
cleanup() {
  stop_pids
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

export HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" XDG_CONFIG_HOME="$root/home/.config" \
  XDG_CACHE_HOME="$root/home/.cache" XDG_STATE_HOME="$root/home/.local/state" XDG_RUNTIME_DIR="$root/runtime" \
  CLAUDE_CONFIG_DIR="$root/home/.claude" CODEX_HOME="$root/home/.codex"
export NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The setup's launch step finds these stub tools, and one folder in a fixture Claude history.
mkdir -p "$root/stub-bin" "$root/work/fixture-app" "$CLAUDE_CONFIG_DIR/projects/-fixture-app"
for tool in claude codex; do printf '#!/bin/sh\nexit 0\n' > "$root/stub-bin/$tool"; chmod +x "$root/stub-bin/$tool"; done
export PATH="$root/stub-bin:$PATH" VESK_E2E_FIXTURE_APP="$root/work/fixture-app"
printf '{"type":"user","timestamp":"2026-01-02T10:00:00Z","cwd":"%s","sessionId":"e2e-1","message":{"role":"user","content":"hello"}}\n' \
  "$root/work/fixture-app" > "$CLAUDE_CONFIG_DIR/projects/-fixture-app/e2e-1.jsonl"
logs="$here/artifacts"
mkdir -p "$logs"

# Xvfb picks a free display itself; openbox manages the windows.
start_display "$root" "$logs" || { echo "e2e: Xvfb did not start"; echo "e2e: 0 passed, 1 failed"; exit 1; }

# Backend tests that need a display run here, on ours.
display_tests=0
if [ -x "$build/vesk-desktop-tests" ]; then
  VESK_DISPLAY_TEST=1 timeout 60 "$build/vesk-desktop-tests" --gtest_filter='Clipboard.*' >"$logs/display-tests.log" 2>&1
  display_tests=$?
  if [ $display_tests -eq 0 ]; then echo "ok - clipboard tests on the display"; else echo "not ok - clipboard tests on the display (see $logs/display-tests.log)"; fi
fi

port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
# Test-only: the program creates its views as automation-controlled.
# Test-only: a late fallback, so a page that never shows `main` fails the start-up check.
export VESK_TEST_FALLBACK_MS=30000
# Test-only: the program stays dumpable, so the memory check can read its pages.
export VESK_TEST_DUMPABLE=1
VESK_AUTOMATION=1 WebKitWebDriver --port="$port" >"$logs/program.log" 2>&1 &
pids+=($!)

# A loaded machine runs the whole suite slowly; VESK_E2E_SECONDS gives it longer.
timeout "${VESK_E2E_SECONDS:-1200}" node "$here/e2e.mjs" --driver "http://127.0.0.1:$port" --program "$build/vesk-desktop" \
  --root "$root" --artifacts "$logs" --extra-failed "$display_tests"
status=$?
[ $status -eq 124 ] && echo "e2e: timed out"
exit $status
