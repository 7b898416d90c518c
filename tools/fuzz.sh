#!/usr/bin/env bash
# make fuzz: runs every fuzz target of a fuzz build (GREET_FUZZ) for a bounded
# time each, at most FUZZ_PARALLEL at once (default: the number of cores, but
# not more than 6). A target starts from its seed corpus tests/fuzz/corpus/<t>/
# and keeps what it learns in BUILD/fuzz/corpus/<t>/ for the next run; its
# log is BUILD/fuzz/<t>.log and a finding's input BUILD/fuzz/findings/<t>/.
# Fails when any target has a finding.
#   tools/fuzz.sh BUILD SECONDS
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?usage: tools/fuzz.sh BUILD SECONDS}" && pwd)
seconds=${2:?usage: tools/fuzz.sh BUILD SECONDS}
cores=$(nproc)
parallel=${FUZZ_PARALLEL:-$((cores < 6 ? cores : 6))}
work=$build/fuzz
mkdir -p "$work/tmp"

# Per target: the larger inputs some need (a database of up to 16 records,
# a list with lines longer than a buffer), and for the terminal view scripts
# of every length from the start (its inputs are short, and what it is after
# lies in long runs of changes).
options() {
  case $1 in
    user_scan_fuzz) echo -max_len=12000 ;;
    display_file_fuzz) echo -max_len=8192 ;;
    terminal_view_fuzz) echo -max_len=600 -len_control=0 ;;
    *) echo -max_len=4096 ;;
  esac
}

run_target() {
  local t=$1
  mkdir -p "$work/corpus/$t" "$work/findings/$t"
  # Each target makes its scratch directory under TMPDIR and removes it at
  # its end; a run cut short leaves it in BUILD/fuzz/tmp.
  TMPDIR=$work/tmp \
    UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    $(options "$t") -artifact_prefix="$work/findings/$t/" -print_final_stats=1 \
    "$work/corpus/$t" "tests/fuzz/corpus/$t" >"$work/$t.log" 2>&1
}

targets=()
for f in tests/fuzz/*_fuzz.cc; do
  t=$(basename "$f" .cc)
  [ -x "$build/tests/fuzz/$t" ] || { echo "fuzz: $build/tests/fuzz/$t is not built" >&2; exit 2; }
  targets+=("$t")
done

echo "fuzz: ${#targets[@]} targets, ${seconds} s each, ${parallel} at a time"
declare -A pid_target status
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n -p done_pid
    status[${pid_target[$done_pid]}]=$?
    running=$((running - 1))
  fi
  run_target "$t" &
  pid_target[$!]=$t
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n -p done_pid
  status[${pid_target[$done_pid]}]=$?
  running=$((running - 1))
done

failed=0
for t in "${targets[@]}"; do
  log=$work/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "${status[$t]}" -eq 0 ]; then
    printf '%-22s ok       %10s runs in %s s\n' "$t" "${runs:-?}" "$seconds"
  else
    failed=1
    finding=$(ls "$work/findings/$t" | head -n 1)
    printf '%-22s FINDING  (exit %s) %s\n' "$t" "${status[$t]}" "${finding:+$work/findings/$t/$finding}"
    grep -E 'fuzz check failed|ERROR:|SUMMARY:|runtime error' "$log" | head -n 5 | sed 's/^/    /'
    echo "    log: $log"
  fi
done
exit "$failed"
