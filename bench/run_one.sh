#!/usr/bin/env bash
# Runs one benchmark of `make bench`; a failure or a missed target is noted in the file $1 and
# the run goes on, so every figure gets printed. The last step reads the file (see the Makefile).
#   bench/run_one.sh MISSED_FILE COMMAND...
missed=$1
shift
echo "== $*"
"$@" || echo "$* (exit $?)" >>"$missed"
exit 0
