#!/usr/bin/env bash
# How the playtest scales with the CPUs: the same `--playtest N` once on one CPU and once on
# every CPU this process may use, timed, and both reports checked to be the same byte for byte
# (the same plays, however many run at once). Prints both times and the speed-up beside the
# CPU count. A busy machine lowers the speed-up: measure on a quiet one.
#   bench/playtest-scaling.sh [BUILD_DIR [PLAYS [MIN_SPEEDUP]]]   defaults: build/release 5, none
# Exit status 1 when the reports differ, a run fails, or the speed-up is below MIN_SPEEDUP;
# 2 when it cannot run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
plays=${2:-5}
min=${3:-}
game=$build/fizzwhirl
[ -x "$game" ] || { echo "playtest-scaling: no game binary in $build" >&2; exit 2; }
command -v taskset >/dev/null || { echo "playtest-scaling: needs taskset (util-linux)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/fizz-playtest-scaling.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The CPUs this process may use, as the playtest counts them (affinity; a quota can lower it).
cpus=$(nproc)
first=$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')

run() {  # run NAME [taskset args...]: plays the playtest into $work/NAME, prints its wall seconds
  local name=$1; shift
  mkdir -p "$work/$name"
  local t0 t1
  t0=$(date +%s.%N)
  local status=0
  "$@" "$game" --playtest "$plays" --playtest-out "$work/$name" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  # Status 1 is a report with failing levels, which is still a whole run to time.
  if [ "$status" -gt 1 ] || [ ! -s "$work/$name/playtest.md" ]; then
    echo "playtest-scaling: the $name run failed (status $status); its last lines:" >&2
    tail -5 "$work/$name.err" >&2
    exit 1
  fi
  t1=$(date +%s.%N)
  echo "$t0 $t1" | awk '{ printf "%.2f", $2 - $1 }'
}

echo "playtest-scaling: --playtest $plays on 1 CPU (taskset -c $first), then on $cpus; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
one=$(run one taskset -c "$first")
all=$(run all)
if ! cmp -s "$work/one/playtest.md" "$work/all/playtest.md"; then
  echo "playtest-scaling: the reports differ between 1 CPU and $cpus" >&2
  diff "$work/one/playtest.md" "$work/all/playtest.md" | head -20 >&2
  exit 1
fi
speedup=$(awk -v a="$one" -v b="$all" 'BEGIN { printf "%.1f", a / b }')
echo "1 CPU: ${one} s; $cpus CPUs: ${all} s; speed-up ${speedup}x on $cpus CPUs; the reports are the same"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "$min" ] && awk -v s="$speedup" -v m="$min" 'BEGIN { exit !(s < m) }'; then
  echo "playtest-scaling: ${speedup}x is below ${min}x" >&2
  exit 1
fi
