# Sourced by the end-to-end run and the benchmarks: a private X server with a window manager,
# and the end of what was started. The caller keeps the `pids` array.

# Ends every process in `pids`; whatever one of them started (the driver's program) goes first.
stop_pids() {
  for pid in "${pids[@]}"; do
    for child in $(pgrep -P "$pid" 2>/dev/null); do kill "$child" 2>/dev/null; done
    kill "$pid" 2>/dev/null
  done
  sleep 0.3
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
}

# Xvfb (it picks a free display and writes its number to SCRATCH/display) and openbox; sets
# DISPLAY. Logs go to LOG_DIR when given, else nowhere. Answers 1 when the server does not start.
start_display() {
  local scratch=$1 xlog=/dev/null wmlog=/dev/null display=""
  if [ -n "${2:-}" ]; then xlog="$2/xvfb.log" wmlog="$2/openbox.log"; fi
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$scratch/display" >"$xlog" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    display=$(tr -dc '0-9' <"$scratch/display" 2>/dev/null)
    [ -n "$display" ] && break
    sleep 0.1
  done
  [ -n "$display" ] || return 1
  export DISPLAY=":$display"
  openbox >"$wmlog" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
}
