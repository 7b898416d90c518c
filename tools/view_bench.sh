#!/bin/sh
# make bench-view: times greet-view on large display files and prints wall
# time and peak memory for each form: files of 1 and 10 MB, once as many
# bulletins one after another (each starting with @CLS@, so that only the
# last, short page is kept) and once as one long page without @CLS@ (the
# whole file is the page). The time grows with the file's size; the memory
# stays that of the last page, which the table shows beside it.
# Builds nothing: the build directory must hold greet-view (a RelWithDebInfo
# build, as `make build` makes, gives the figures to compare).
#
#   BENCH_RUNS     timed runs (default 5)
#   BENCH_KEEP=1   keep the files
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILDDIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
view=$build/greet-view
bulletin=$(cd "$(dirname "$0")/../tests/view/data" && pwd)/bulletin.bbs
[ -x "$view" ] || { echo "bench-view: $view is missing; build first (make build)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bench-view: /usr/bin/time is needed for the peak memory" >&2; exit 2; }
runs=${BENCH_RUNS:-5}
export LC_ALL=C.UTF-8 TERM=xterm

work=$(mktemp -d "${TMPDIR:-/tmp}/greet-view-bench.XXXXXX")
if [ "${BENCH_KEEP:-0}" = 1 ]; then
  trap 'echo "files kept in $work"' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi
trap 'exit 130' INT TERM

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

# Mean wall time of greet-view with these arguments, in milliseconds.
wall() {
  if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 1 --runs "$runs" --export-csv "$work/t.csv" "$view $*" >/dev/null 2>&1
    awk -F, 'NR == 2 { printf "%.1f", $2 * 1000 }' "$work/t.csv"
  else
    start=$(date +%s%N)
    i=0
    while [ "$i" -lt "$runs" ]; do "$view" "$@" >/dev/null; i=$((i + 1)); done
    end=$(date +%s%N)
    awk -v t=$((end - start)) -v n="$runs" 'BEGIN { printf "%.1f", t / n / 1e6 }'
  fi
}
peak() {
  /usr/bin/time -v -o "$work/mem" "$view" "$@" >/dev/null
  awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/mem"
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
    printf '%-16s %-7s %10s %12s %12s\n' "$file" "${form#--}" "$(wall "$@")" "$(peak "$@")" "$kept"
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
