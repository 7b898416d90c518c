#!/bin/sh
# make bench-view: times greet-view on large display files and prints its
# median wall time and peak memory for each form, both from the same runs of
# make bench's timer (tools/bench_runs.cc): files of 1 and 10 MB, once as
# many bulletins one after another (each starting with @CLS@, so that only
# the last, short page is kept) and once as one long page without @CLS@ (the
# whole file is the page). The time grows with the file's size; the memory
# stays that of the last page, which the table shows beside it.
# Builds nothing: the build directory must hold greet-view and bench_runs (a
# RelWithDebInfo build, as `make build` makes, gives the figures to compare).
#
#   BENCH_RUNS     timed runs (default 5)
#   BENCH_KEEP=1   keep the files
set -eu

bench_name=bench-view
bench_tools="greet-view bench_runs"
bench_runs=5
bench_kept=files
. "$(dirname "$0")/bench_setup.sh"
view=$build/greet-view
bulletin=$(cd "$(dirname "$0")/../tests/view/data" && pwd)/bulletin.bbs
export LC_ALL=C.UTF-8 TERM=xterm

# $1 copies of the bulletin, as they stand or with every @CLS@ taken out.
make_file() {
  awk -v n="$2" -v keep="$3" 'BEGIN { RS = "^$"; ORS = "" }
    { if (!keep) gsub(/@CLS@/, ""); for (i = 0; i < n; i++) print }' "$bulletin" >"$work/$1"
}
copies_1mb=$(( 1048576 / $(wc -c <"$bulletin") ))
make_file pages-1mb.bbs "$copies_1mb" 1
make_file pages-10mb.bbs $((copies_1mb * 10)) 1
make_file page-1mb.bbs "$copies_1mb" 0
make_file page-10mb.bbs $((copies_1mb * 10)) 0

# The median wall time (ms) of greet-view with these arguments and its peak
# memory (MB).
wall_and_peak() {
  "$build/bench_runs" "$runs" "$work" "$view" "$@" | awk '{ printf "%.1f %.1f", $1 / 1000, $2 / 1024 }'
}
# Instructions of one run (callgrind, the same from run to run) per input byte.
per_byte() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$view" "$@" >/dev/null 2>"$work/cg.log"
  bytes=$(wc -c <"$2")
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/cg.log" |
    awk -v b="$bytes" '{ printf "%.1f", $1 / b }'
}
# The rows of the page kept (the text form has one line per row) and what
# they take: 160 bytes a row.
page_mb() {
  rows=$("$view" --text "$1" | wc -l)
  awk -v r="$rows" 'BEGIN { printf "%.1f", r * 160 / 1048576 }'
}

echo "greet-view benchmark, $(date +%Y-%m-%d), $(uname -m), build $build, $runs runs each"
echo
printf '%-16s %-7s %10s %12s %12s\n' "file" "form" "wall ms" "peak MB" "page MB"
for file in pages-1mb.bbs pages-10mb.bbs page-1mb.bbs page-10mb.bbs; do
  kept=$(page_mb "$work/$file")
  for form in ansi --text --html --png; do
    # A picture of the whole 10 MB page would be a 2 GB image; it is not a
    # measure of the viewer.
    case "$file.$form" in page-10mb.bbs.--png) continue ;; esac
    if [ "$form" = ansi ]; then set -- "$work/$file"; else set -- "$form" "$work/$file"; fi
    measured=$(wall_and_peak "$@")
    printf '%-16s %-7s %10s %12s %12s\n' "$file" "${form#--}" "${measured% *}" "${measured#* }" "$kept"
  done
done
if command -v valgrind >/dev/null; then
  echo
  printf '%-16s %-7s %22s\n' "file" "form" "instructions per byte"
  for file in pages-1mb.bbs pages-10mb.bbs page-1mb.bbs page-10mb.bbs; do
    for form in --text --html; do
      printf '%-16s %-7s %22s\n' "$file" "${form#--}" "$(per_byte "$form" "$work/$file")"
    done
  done
fi
