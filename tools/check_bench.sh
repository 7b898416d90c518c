#!/bin/sh
# make bench-check: how long `make check` takes on two cores, this commit
# beside an older one (BASE, default the last commit before the suite's
# speed-up), each step timed apart: the normal build, its tests, the
# sanitizer build, its tests. Both run from fresh clones of the committed
# sources (what is not committed is not measured), each pinned to two cores
# of its own and at the same time, so that a machine growing busier weighs
# on both alike; with fewer than four cores, one after the other. Prints a
# table of seconds and the ratio of this commit's whole to BASE's. Only a
# number: no target here fails the command, but a failed step is named.
#
#   tools/check_bench.sh [BASE]
#   CHECK_CORES="0,1 2,3"   the two core pairs (default the first four cores)
#   BENCH_KEEP=1            keep the clones and their logs
set -eu

base=${1:-1fbb66b}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
head=$(git -C "$source_dir" rev-parse --short HEAD)
git -C "$source_dir" rev-parse --verify -q "$base^{commit}" >/dev/null || {
  echo "bench-check: $base is no commit of $source_dir" >&2
  exit 2
}
bench_name=bench-check
bench_tools=
bench_runs=1
bench_kept="clones and logs"
. "$(dirname "$0")/bench_setup.sh"
# Some tests run the programs as an unprivileged account, which must reach
# the clones' build trees.
chmod 755 "$work"

now() { date +%s.%N; }
# The steps of make check in clone $1 on cores $2, the seconds of each
# written to $1.times ("failed" in place of a step that failed).
steps() {
  dir=$1 cores=$2
  on() { taskset -c "$cores" "$@"; }
  (
    cd "$dir"
    t0=$(now)
    on cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >build.log 2>&1 &&
      on cmake --build build -j 2 >>build.log 2>&1 || echo "build failed" >>"$dir.failed"
    t1=$(now)
    (cd build && on ctest -j 14 >../tests.log 2>&1) || echo "tests failed" >>"$dir.failed"
    t2=$(now)
    on cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DGREET_SANITIZE=ON -DBUILD_TESTING=ON \
      >san-build.log 2>&1 && on cmake --build build-san -j 2 >>san-build.log 2>&1 ||
      echo "sanitizer build failed" >>"$dir.failed"
    t3=$(now)
    (cd build-san && ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 on ctest -j 14 -LE install \
      >../san-tests.log 2>&1) || echo "sanitizer tests failed" >>"$dir.failed"
    t4=$(now)
    awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v e="$t4" \
      'BEGIN { printf "%.0f %.0f %.0f %.0f %.0f\n", b - a, c - b, d - c, e - d, e - a }' >"$dir.times"
  )
}

for rev in "$base" "$head"; do
  git clone -q "$source_dir" "$work/$rev"
  git -C "$work/$rev" checkout -q "$rev"
done
cores=${CHECK_CORES:-}
if [ -z "$cores" ] && [ "$(nproc)" -ge 4 ]; then cores="0,1 2,3"; fi
echo "Running make check's steps of $base and of $head on two cores each ..."
if [ -n "$cores" ]; then
  set -- $cores
  steps "$work/$base" "$1" &
  steps "$work/$head" "$2"
  wait
else
  steps "$work/$base" 0,1
  steps "$work/$head" 0,1
fi

echo
echo "make check on two cores, $(date +%Y-%m-%d), $(uname -m), seconds"
printf '%-12s %12s %10s %16s %15s %8s\n' commit "normal build" "its tests" "sanitizer build" "its tests" "in all"
for rev in "$base" "$head"; do
  printf '%-12s %12s %10s %16s %15s %8s\n' "$rev" $(cat "$work/$rev.times")
  [ ! -f "$work/$rev.failed" ] || sed "s/^/  $rev: /" "$work/$rev.failed"
done
awk 'NR == FNR { b = $5; next } { printf "ratio: %.2f of the older commit'"'"'s time\n", $5 / b }' \
  "$work/$base.times" "$work/$head.times"
