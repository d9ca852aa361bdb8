#!/usr/bin/env bash
# The session scanner against ccusage's session report on generated corpora of each size given
# (MB; default 200 and 1024), both with a warm OS cache on the same cores.
#   bench/compare-ccusage.sh [SIZE_MB...]      (BUILD=build-bench by default)
# ccusage lives in <build>/ccusage, never in ui/. Each corpus sits in a temporary folder that is
# removed afterwards.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here" && mkdir -p "${BUILD:-build-bench}" && cd "${BUILD:-build-bench}" && pwd)
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200 1024)
version=20.0.24

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BENCH=ON >/dev/null || exit 1
cmake --build "$build" -j "$(nproc)" --target vesk-scan-compare >/dev/null || exit 1
compare="$build/bench/vesk-scan-compare"

# ccusage, once; a failure only leaves its rows out.
ccusage="$build/ccusage/node_modules/.bin/ccusage"
ccusage_note=""
if [ ! -x "$ccusage" ] || ! "$ccusage" --version 2>/dev/null | grep -q "$version"; then
  mkdir -p "$build/ccusage"
  if ! log=$(npm install --no-save --no-audit --no-fund --prefix "$build/ccusage" "ccusage@$version" 2>&1); then
    ccusage_note="ccusage@$version could not be installed: $(tail -n 1 <<<"$log")"
  fi
fi

# Milliseconds of one ccusage run over the corpus, or nothing when it fails.
time_ccusage() {
  local corpus=$1
  shift
  local start end
  start=$(date +%s%N)
  if ! HOME="$corpus" CLAUDE_CONFIG_DIR="$corpus/claude" CODEX_HOME="$corpus/codex" NO_COLOR=1 \
      "$ccusage" "$@" --offline --json >"$corpus.out" 2>"$corpus.err"; then
    return 1
  fi
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# The faster of two runs (the first also loads the program from disk).
best_ccusage() {
  local a b
  a=$(time_ccusage "$@") || return 1
  b=$(time_ccusage "$@") || return 1
  echo $((a < b ? a : b))
}

status=0
for size in "${sizes[@]}"; do
  corpus=$(mktemp -d "${TMPDIR:-/tmp}/vesk-corpus-XXXXXX")
  trap 'rm -rf "$corpus" "$corpus.out" "$corpus.err"' EXIT
  echo "== ${size} MB corpus"
  "$compare" --corpus "$corpus" --size-mb "$size" --generate-only >/dev/null || { status=1; continue; }
  args=()
  note=$ccusage_note
  if [ -z "$note" ]; then
    if ms=$(best_ccusage "$corpus" claude session); then args+=(--ccusage-claude-ms "$ms")
    else note="ccusage claude session failed: $(tail -n 1 "$corpus.err")"; fi
    if ms=$(best_ccusage "$corpus" session); then args+=(--ccusage-all-ms "$ms")
    else note="${note:+$note; }ccusage session failed: $(tail -n 1 "$corpus.err")"; fi
    [ -n "$note" ] || note="ccusage $version, --offline --json, best of 2 runs"
  fi
  "$compare" --corpus "$corpus" --size-mb "$size" "${args[@]}" --ccusage-note "$note" || status=1
  rm -rf "$corpus" "$corpus.out" "$corpus.err"
  trap - EXIT
  echo
done
exit $status
