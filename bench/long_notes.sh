#!/usr/bin/env bash
# Long notes and many links in the real program under Xvfb, through WebKitWebDriver: the Notes view
# and the opening of a 1 MB note beside the same store without it, the longest frame while typing in
# a 100 KB and a 1 MB note, a 5 MB paste, and 250 wiki links of one save stored at 1,000 and at
# 10,000 notes. Each figure as a ratio taken in one run; exits 1 when a target is missed.
#   bench/long_notes.sh   (BUILD=build-bench by default; RUNS=3)
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here" && cd "${BUILD:-build-bench}" 2>/dev/null && pwd) || { echo "long notes: no build folder"; exit 1; }
program="$build/vesk-desktop"
invoke="$build/vesk-invoke"
[ -x "$program" ] && [ -x "$invoke" ] || { echo "long notes: build vesk-desktop and vesk-invoke first"; exit 1; }
for tool in Xvfb openbox WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "long notes: $tool is missing"; exit 1; }
done

if [ -z "${VESK_BENCH_BUS:-}" ]; then
  export VESK_BENCH_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

root=$(mktemp -d /tmp/vesk-long-notes-XXXXXX)
pids=()
. "$here/e2e/lib/display.sh"
cleanup() {
  stop_pids
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

start_display "$root" || { echo "long notes: Xvfb did not start"; exit 1; }
export NO_AT_BRIDGE=1

use_home() {
  local home="$root/$1/home"
  export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$root/$1/runtime" \
    CLAUDE_CONFIG_DIR="$home/.claude" CODEX_HOME="$home/.codex"
  mkdir -p "$HOME" "$XDG_DATA_HOME/app.vesk.desktop" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" \
    "$XDG_RUNTIME_DIR" "$CLAUDE_CONFIG_DIR" "$CODEX_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
}

status=0
# plain: 1,000 notes; long: the same with a 100 KB and a 1 MB note; many: 10,000 notes.
for set in ${SETS:-plain long many}; do
  use_home "$set"
  made=$(node "$here/bench/long_notes.mjs" --seed "$set" | "$invoke" --data "$XDG_DATA_HOME/app.vesk.desktop" | grep -c '"ok"')
  echo "long notes: $set data set, $made items made through item_create"
  port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
  VESK_AUTOMATION=1 WebKitWebDriver --port="$port" >"$root/driver-$set.log" 2>&1 &
  driver=$!
  pids+=($driver)
  timeout 900 node "$here/bench/long_notes.mjs" --measure "$set" --driver "http://127.0.0.1:$port" \
    --program "$program" --runs "${RUNS:-3}" --out "$root/$set.json" || status=1
  for child in $(pgrep -P "$driver" 2>/dev/null); do kill "$child" 2>/dev/null; done
  kill "$driver" 2>/dev/null
  wait "$driver" 2>/dev/null
done
node "$here/bench/long_notes.mjs" --report "$root/plain.json" "$root/long.json" "$root/many.json" || status=1
exit $status
