#!/usr/bin/env bash
# The real program under Xvfb: exec to `main` mapped, five runs each with an empty data folder
# and with 10,000 notes of 80-300 words (made through the commands), then resident memory of the
# program and of its web processes 10 s after start (RSS and PSS).
#   bench/startup.sh            (BUILD=build-bench by default)
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here" && cd "${BUILD:-build-bench}" 2>/dev/null && pwd) || { echo "startup: no build folder"; exit 1; }
program="$build/vesk-desktop"
invoke="$build/vesk-invoke"
[ -x "$program" ] && [ -x "$invoke" ] || { echo "startup: build vesk-desktop and vesk-invoke first"; exit 1; }
runs=${RUNS:-5}

if [ -z "${VESK_BENCH_BUS:-}" ]; then
  export VESK_BENCH_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

root=$(mktemp -d /tmp/vesk-startup-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$root"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$root/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do display=$(tr -dc '0-9' <"$root/display" 2>/dev/null); [ -n "$display" ] && break; sleep 0.1; done
export DISPLAY=":$display" NO_AT_BRIDGE=1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

# A home of its own for one data set.
use_home() {
  export HOME="$root/$1" XDG_DATA_HOME="$root/$1/.local/share" XDG_CONFIG_HOME="$root/$1/.config" \
    XDG_CACHE_HOME="$root/$1/.cache" XDG_RUNTIME_DIR="$root/$1/run" CLAUDE_CONFIG_DIR="$root/$1/.claude" \
    CODEX_HOME="$root/$1/.codex"
  mkdir -p "$XDG_DATA_HOME/app.vesk.desktop" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

seed_notes() {
  node -e '
    const words = "plan review merge deploy cache query index render window thread budget kitchen design release note build test fix".split(" ");
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    for (let i = 0; i < 10000; i++) {
      const n = 80 + (next() % 221);
      const body = Array.from({ length: n }, () => words[next() % words.length]).join(" ");
      console.log(JSON.stringify({ cmd: "item_create", args: { input: { kind: "note", title: `Note ${i}`, body } } }));
    }' | "$invoke" --data "$XDG_DATA_HOME/app.vesk.desktop" | grep -c '"ok"'
}

now_ms() { date +%s%3N; }

# Sets $elapsed to the milliseconds from exec to a visible window named Vesk, $started to the pid.
start_once() {
  local begin
  begin=$(now_ms)
  "$program" >/dev/null 2>&1 &
  started=$!
  elapsed="never"
  for _ in $(seq 3000); do
    if xdotool search --onlyvisible --name '^Vesk$' >/dev/null 2>&1; then
      elapsed=$(($(now_ms) - begin))
      return 0
    fi
    sleep 0.005
  done
}

stop_once() {
  kill "$started" 2>/dev/null
  wait "$started" 2>/dev/null
  sleep 0.3
}

memory_of() {
  awk '/^Rss:/ {r=$2} /^Pss:/ {p=$2} END {printf "RSS %d MB, PSS %d MB", r/1024, p/1024}' "/proc/$1/smaps_rollup" 2>/dev/null
}

report() {
  local name=$1 target=$2 times=()
  for _ in $(seq "$runs"); do
    start_once
    times+=("$elapsed")
    stop_once
  done
  sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  echo "$name: exec to main mapped, ms (sorted): $sorted; median $median ms (target <= $target ms)"
  start_once
  sleep 10
  echo "$name: vesk-desktop 10 s after start: $(memory_of "$started")"
  for child in $(pgrep -P "$started"); do
    echo "$name:   $(cat "/proc/$child/comm"): $(memory_of "$child")"
  done
  stop_once
}

use_home empty
report "empty data folder" 1000
use_home notes
echo "10,000 notes: $(seed_notes) made through item_create"
report "10,000 notes" 1500
echo "memory targets: vesk-desktop RSS <= 90 MB empty, <= 110 MB with 10,000 notes"
