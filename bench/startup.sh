#!/usr/bin/env bash
# The real program under Xvfb beside its floor, a bare WebKitGTK window that maps once its
# one-line page has loaded (vesk-floor-window): exec to window mapped, the median of five rounds
# taken in rotation, for the floor, an empty data folder and 10,000 notes of 80-300 words (made
# through the commands); then the resident memory of every process of each, 10 s after start, the
# median of MEM_RUNS rotated rounds (5 by default).
# Exits 1 when a target is missed, after printing every figure.
#   bench/startup.sh            (BUILD=build-bench by default)
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here" && cd "${BUILD:-build-bench}" 2>/dev/null && pwd) || { echo "startup: no build folder"; exit 1; }
program="$build/vesk-desktop"
invoke="$build/vesk-invoke"
floor="$build/bench/vesk-floor-window"
[ -x "$program" ] && [ -x "$invoke" ] || { echo "startup: build vesk-desktop and vesk-invoke first"; exit 1; }
[ -x "$floor" ] || { echo "startup: build vesk-floor-window first (-DVESK_BENCH=ON)"; exit 1; }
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

# Starts subject $1 in its own home; sets $elapsed to the milliseconds from exec to its visible
# window, $started to its pid.
start_once() {
  local begin name
  use_home "$1"
  begin=$(now_ms)
  if [ "$1" = floor ]; then
    "$floor" vesk-floor >/dev/null 2>&1 &
    name='^vesk-floor$'
  else
    "$program" >/dev/null 2>&1 &
    name='^Vesk$'
  fi
  started=$!
  elapsed="never"
  for _ in $(seq 3000); do
    if xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; then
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

descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}

kb_of() { awk -v key="$2:" '$1 == key {print $2; exit}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }

# Sets mem_<subject>_{all,program,web,network,other} (MB of RSS) and prints one line per process.
measure_memory() {
  local subject=$1 pid comm rss anon program=0 web=0 network=0 other=0
  for pid in "$started" $(descendants "$started"); do
    comm=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
    rss=$(kb_of "$pid" Rss)
    anon=$(kb_of "$pid" Anonymous)
    echo "  $subject: $comm (pid $pid): RSS $((rss / 1024)) MB, anonymous $((anon / 1024)) MB, PSS $(($(kb_of "$pid" Pss) / 1024)) MB"
    if [ "$pid" = "$started" ]; then program=$((program + rss))
    elif [ "$comm" = WebKitWebProces ] || [ "$comm" = WebKitWebProcess ]; then web=$((web + rss))
    elif [ "$comm" = WebKitNetworkPr ] || [ "$comm" = WebKitNetworkProcess ]; then network=$((network + rss))
    else other=$((other + rss)); fi
  done
  printf -v "mem_${subject}_program" %d $((program / 1024))
  printf -v "mem_${subject}_web" %d $((web / 1024))
  printf -v "mem_${subject}_network" %d $((network / 1024))
  printf -v "mem_${subject}_other" %d $((other / 1024))
  printf -v "mem_${subject}_all" %d $(((program + web + network + other) / 1024))
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

use_home notes
echo "10,000 notes: $(seed_notes) made through item_create"

subjects=(floor empty notes)
declare -A times
for round in $(seq "$runs"); do
  # Rotated, so no subject always runs first (cold caches) or right after another.
  for k in 0 1 2; do
    subject=${subjects[$(((round + k) % 3))]}
    start_once "$subject"
    times[$subject]+="$elapsed "
    stop_once
  done
done
for subject in "${subjects[@]}"; do
  # shellcheck disable=SC2086
  printf -v "ms_$subject" %s "$(median ${times[$subject]})"
  echo "$subject: exec to window mapped, ms: ${times[$subject]}"
done

# The web process's resident size moves by 10-20 MB from one start to the next (when its collector
# and allocator run), so memory is the median of its own rotated rounds too.
mem_runs=${MEM_RUNS:-5}
declare -A mems
echo "resident memory 10 s after start, per process ($mem_runs rounds, rotated):"
for round in $(seq "$mem_runs"); do
  for k in 0 1 2; do
    subject=${subjects[$(((round + k) % 3))]}
    start_once "$subject"
    sleep 10
    measure_memory "$subject"
    for group in all program web network other; do
      value="mem_${subject}_${group}"
      mems[$subject.$group]+="${!value} "
    done
    stop_once
  done
done
for subject in "${subjects[@]}"; do
  echo "$subject: RSS of all processes, MB: ${mems[$subject.all]}"
  for group in all program web network other; do
    # shellcheck disable=SC2086
    printf -v "mem_${subject}_${group}" %s "$(median ${mems[$subject.$group]})"
  done
done

row() {
  local label=$1 subject=$2 ms all program web network other
  ms="ms_$subject"; all="mem_${subject}_all"; program="mem_${subject}_program"
  web="mem_${subject}_web"; network="mem_${subject}_network"; other="mem_${subject}_other"
  printf '| %-36s | %8s ms | %5s MB (program %s, web process %s, network %s, other %s) |\n' \
    "$label" "${!ms}" "${!all}" "${!program}" "${!web}" "${!network}" "${!other}"
}
echo
echo "|                                      | exec → window | RSS, all processes, 10 s after start |"
row "Vesk, empty" empty
row "Vesk, 10,000 notes" notes
row "bare WebKitGTK window, after load" floor
echo "(medians of $runs rounds for the start and $mem_runs for memory, rotated; load: $(cut -d' ' -f1-3 /proc/loadavg))"

missed=0
# target NAME VALUE UNIT LIMIT LIMIT-TEXT: met when VALUE <= LIMIT.
target() {
  local verdict=met
  if [ "$2" = never ] || [ "$2" -gt "$4" ]; then verdict=MISSED; missed=1; fi
  printf '%-44s %8s %s   target <= %s %s (%s)   %s\n' "$1" "$2" "$3" "$4" "$3" "$5" "$verdict"
}
echo
if [ "$ms_floor" != never ] && [ "$ms_empty" != never ]; then
  target "start, empty" "$ms_empty" ms $((ms_floor * 3 / 2)) "1.5 x the floor's"
  target "start, 10,000 notes" "$ms_notes" ms $((ms_empty * 5 / 4)) "1.25 x the empty start"
else
  echo "start: a window never appeared (floor $ms_floor, empty $ms_empty)"; missed=1
fi
target "RSS, all processes, empty" "$mem_empty_all" MB $((mem_floor_all * 6 / 5)) "1.2 x the floor's"
target "RSS growth with 10,000 notes" $((mem_notes_all - mem_empty_all)) MB 40 "all processes"
exit "$missed"
