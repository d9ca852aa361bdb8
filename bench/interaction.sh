#!/usr/bin/env bash
# Interaction in the real program under Xvfb, through WebKitWebDriver: Ctrl K to the palette
# painted, the first search after start with a note saved during it, Today, Agents settled, a
# typed character to its frame and the longest frames while typing and while a debounced save
# lands. Once with 10,000 notes and 2,000 Claude sessions, once with 10 notes; each data set first
# in a fresh home (every cache cold, Mesa's shader cache among them), then again in the same home
# (warm, as a returning user has it). Each figure beside its target, taken warm.
#   bench/interaction.sh   (BUILD=build-bench by default; RUNS=7)
#   ACCELERATION=never bench/interaction.sh   the same without compositing (no GL in the page)
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here" && cd "${BUILD:-build-bench}" 2>/dev/null && pwd) || { echo "interaction: no build folder"; exit 1; }
program="$build/vesk-desktop"
invoke="$build/vesk-invoke"
[ -x "$program" ] && [ -x "$invoke" ] || { echo "interaction: build vesk-desktop and vesk-invoke first"; exit 1; }
for tool in Xvfb openbox WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "interaction: $tool is missing"; exit 1; }
done

if [ -z "${VESK_BENCH_BUS:-}" ]; then
  export VESK_BENCH_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

root=$(mktemp -d /tmp/vesk-interaction-XXXXXX)
pids=()
. "$here/e2e/lib/display.sh"
cleanup() {
  stop_pids
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

start_display "$root" || { echo "interaction: Xvfb did not start"; exit 1; }
export NO_AT_BRIDGE=1
# WebKitGTK's switch for the policy "never": no accelerated compositing, so no GL at all.
[ "${ACCELERATION:-}" = never ] && export WEBKIT_DISABLE_COMPOSITING_MODE=1

# A home of its own for one data set.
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
for set in large small; do
  use_home "$set"
  # Notes and projects go in through the commands before the program starts; the sessions are
  # written by the driver script.
  made=$(node "$here/bench/interaction.mjs" --seed "$set" --root "$root/$set" | "$invoke" --data "$XDG_DATA_HOME/app.vesk.desktop" | grep -c '"ok"')
  echo "interaction: $set data set, $made items made through item_create"
  # The first start in the fresh home finds every cache empty; the second finds what it left.
  for cache in cold warm; do
    port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
    VESK_AUTOMATION=1 WebKitWebDriver --port="$port" >"$root/driver-$set-$cache.log" 2>&1 &
    driver=$!
    pids+=($driver)
    timeout 600 node "$here/bench/interaction.mjs" --measure "$set" --cache "$cache" --driver "http://127.0.0.1:$port" \
      --program "$program" --root "$root/$set" --runs "${RUNS:-7}" --out "$root/$set-$cache.json" || status=1
    for child in $(pgrep -P "$driver" 2>/dev/null); do kill "$child" 2>/dev/null; done
    kill "$driver" 2>/dev/null
    wait "$driver" 2>/dev/null
  done
done
node "$here/bench/interaction.mjs" --report "$root/large-warm.json" "$root/large-cold.json" "$root/small-warm.json" \
  "$root/small-cold.json" || status=1
exit $status
