#!/usr/bin/env bash
# The session drawer in the real program under Xvfb: a generated 2,000-entry Claude session
# (600 shown), opened from the project page. Prints the time from the click until the transcript
# is painted, the frames while scrolling through it, and how often each answer's Markdown was
# rendered, from a first start in a fresh home (cold) and a second in the same home (warm).
#   bench/session_drawer.sh   (BUILD=build-bench by default; RUNS=7)
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here" && cd "${BUILD:-build-bench}" 2>/dev/null && pwd) || { echo "session drawer: no build folder"; exit 1; }
[ -x "$build/vesk-desktop" ] || { echo "session drawer: build vesk-desktop first"; exit 1; }
for tool in Xvfb openbox WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "session drawer: $tool is missing"; exit 1; }
done

if [ -z "${VESK_BENCH_BUS:-}" ]; then
  export VESK_BENCH_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

root=$(mktemp -d /tmp/vesk-drawer-XXXXXX)
pids=()
. "$here/e2e/lib/display.sh"
cleanup() {
  stop_pids
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

start_display "$root" || { echo "session drawer: Xvfb did not start"; exit 1; }

home="$root/home"
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$root/runtime" \
  CLAUDE_CONFIG_DIR="$home/.claude" CODEX_HOME="$home/.codex" NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The first start finds every cache empty (Mesa's shader cache among them); the second, in the same
# home, finds what the first left, as a returning user does. The figures are held to their targets warm.
status=0
for cache in cold warm; do
  port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
  VESK_AUTOMATION=1 WebKitWebDriver --port="$port" >"$root/driver-$cache.log" 2>&1 &
  driver=$!
  pids+=($driver)
  timeout 300 node "$here/bench/session_drawer.mjs" --driver "http://127.0.0.1:$port" --program "$build/vesk-desktop" \
    --root "$root" --runs "${RUNS:-7}" --cache "$cache" || status=1
  for child in $(pgrep -P "$driver" 2>/dev/null); do kill "$child" 2>/dev/null; done
  kill "$driver" 2>/dev/null
  wait "$driver" 2>/dev/null
done
exit $status
