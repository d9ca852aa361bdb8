#!/usr/bin/env bash
# Builds the fuzz harnesses (build-fuzz/) and runs each for a fixed budget from its seeds; prints
# each run's count and stops with an error on the first crash. FUZZ_SECONDS (default 60) per harness.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${JOBS:-3}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target vesk-fuzz-backup-header vesk-fuzz-otpauth vesk-fuzz-import \
  vesk-fuzz-claude-lines vesk-fuzz-codex-lines vesk-fuzz-update-manifest
status=0
for name in backup-header otpauth import claude-lines codex-lines update-manifest; do
  corpus="$BUILD/fuzz-corpus/$name"
  mkdir -p "$corpus"
  log="$BUILD/fuzz-$name.log"
  echo "== $name: ${SECONDS_EACH}s"
  # detect_leaks=0: a process-wide sodium/ICU set-up is kept on purpose until exit.
  if ASAN_OPTIONS=detect_leaks=0 "$BUILD/tools/fuzz/vesk-fuzz-$name" -max_total_time="$SECONDS_EACH" \
      -max_len=70000 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$BUILD/fuzz-$name-" "$corpus" tools/fuzz/seeds/$name >"$log" 2>&1; then
    grep -E "^Done [0-9]+ runs" "$log" || tail -n 3 "$log"
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" || true
  else
    echo "CRASH in $name (see $log):"
    tail -n 30 "$log"
    status=1
  fi
done
exit $status
