#!/usr/bin/env bash
# Large replies in the real program under Xvfb, through WebKitWebDriver: items_list at 10,000
# notes of 80-300 words (made through the commands), from the request to the parsed list in the
# page, on each route the bridge has, beside JSON.parse of the same text in the same page.
#   bench/large_reply.sh   (BUILD=build-bench by default; RUNS=7)
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here" && cd "${BUILD:-build-bench}" 2>/dev/null && pwd) || { echo "large reply: no build folder"; exit 1; }
program="$build/vesk-desktop"
invoke="$build/vesk-invoke"
[ -x "$program" ] && [ -x "$invoke" ] || { echo "large reply: build vesk-desktop and vesk-invoke first"; exit 1; }
for tool in Xvfb openbox WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "large reply: $tool is missing"; exit 1; }
done

if [ -z "${VESK_BENCH_BUS:-}" ]; then
  export VESK_BENCH_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

root=$(mktemp -d /tmp/vesk-large-reply-XXXXXX)
pids=()
. "$here/e2e/lib/display.sh"
cleanup() {
  stop_pids
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

start_display "$root" || { echo "large reply: Xvfb did not start"; exit 1; }

home="$root/home"
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$root/runtime" \
  CLAUDE_CONFIG_DIR="$home/.claude" CODEX_HOME="$home/.codex" NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_DATA_HOME/app.vesk.desktop" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

made=$(node "$here/bench/large_reply.mjs" --seed | "$invoke" --data "$XDG_DATA_HOME/app.vesk.desktop" | grep -c '"ok"')
echo "large reply: $made notes made through item_create"

port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
VESK_AUTOMATION=1 WebKitWebDriver --port="$port" >"$root/driver.log" 2>&1 &
pids+=($!)

timeout 600 node "$here/bench/large_reply.mjs" --driver "http://127.0.0.1:$port" --program "$program" --runs "${RUNS:-7}"
