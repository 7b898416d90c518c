#!/bin/sh
# make bench: times greet on a large user database and prints a short table:
# wall time over several runs, the instruction count of one run (callgrind,
# repeatable from run to run), both per record, and the peak memory of runs
# over databases and lists of very different sizes, which stays flat because
# the scan and the copy into the display file stream.
# Builds nothing: the build directory must hold greet and make_users (a
# RelWithDebInfo build, as `make build` makes, gives the figures to compare).
#
#   BENCH_RECORDS  records in the large database (default 200000)
#   BENCH_RUNS     timed runs (default 10)
#   BENCH_KEEP=1   keep the run directories and callgrind.out for a closer look
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILDDIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
greet=$build/greet
make_users=$build/make_users
for tool in "$greet" "$make_users"; do
  if [ ! -x "$tool" ]; then
    echo "bench: $tool is missing; build first (make build)" >&2
    exit 2
  fi
done
command -v faketime >/dev/null || { echo "bench: faketime is needed to pin the date" >&2; exit 2; }

records=${BENCH_RECORDS:-200000}
small=2000
runs=${BENCH_RUNS:-10}
window=30
now="2024-03-10 12:00:00"
export TZ=UTC LC_ALL=C

work=$(mktemp -d "${TMPDIR:-/tmp}/greet-bench.XXXXXX")
if [ "${BENCH_KEEP:-0}" = 1 ]; then
  trap 'echo "run directories kept in $work"' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi
trap 'exit 130' INT TERM

# The user lines for make_users: record 0 is the sysop's; every 64th record
# first called within the last 30 days, the others up to 25 years ago. Every
# 50th has its fields at full length (a name to cut, a 223-character handle,
# a 255-character alternate origin), every 7th an empty handle (the name is
# shown instead), every 13th a city with a CP437 letter.
users() {
  awk -v n="$1" 'BEGIN {
    print "Bench Sysop|Port Ellis|Me|Harbour Office|Sysop|9000"
    long = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    while (length(long) < 255) long = long long
    for (i = 1; i < n; i++) {
      days = i % 64 == 0 ? int(i / 64) % 31 : 31 + (i * 7919) % 9000
      caller = "Caller Number " i; city = (i % 13 == 0 ? "M\\x81hlbach " : "Springfield ") i % 500
      state = "St"; alt = "Ward " i % 97; handle = i % 7 == 0 ? "" : "Handle" i
      if (i % 50 == 0) {
        caller = substr("Bartholomew Featherstonehaugh " i, 1, 25)
        city = substr("Llanfairpwllgwyngyllgogerychwyrndrob", 1, 30)
        state = "Newfoundland Lb"; alt = substr(long, 1, 255); handle = substr(long, 1, 223)
      }
      print caller "|" city "|" state "|" alt "|" handle "|" days
    }
  }'
}

# A run directory: GREET.CFG (window $3), COLORS.CFG and DATA/ALLUSERS.DAT
# with $2 records.
make_run_dir() {
  dir=$work/$1
  mkdir -p "$dir/DATA"
  printf '%s\r\n' "Bench Sysop" "New Callers at The Bench BBS" "The Bench BBS" "." \
    "NEWUSERS.BBS" "$3" "2" "1" "Say hello to the folks who found us this month!" >"$dir/GREET.CFG"
  printf '%s\r\n' "@0E@" "@0B@" "@0A@" "@09@" "@09@" "@09@" "@0D@" >"$dir/COLORS.CFG"
  users "$2" | (cd "$dir" && faketime "$now" "$make_users" DATA/ALLUSERS.DAT)
}

# One run of greet in $1, checked: exit code 0 and the count line expected.
run_checked() {
  status=0
  (cd "$work/$1" && faketime "$now" "$greet" </dev/null >"$work/$1.screen") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "bench: greet in $1 ended with exit code $status" >&2
    exit 1
  fi
  if ! grep -q "There Have Been $2 New Callers" "$work/$1/NEWUSERS.BBS"; then
    echo "bench: greet in $1 did not list the $2 new callers expected" >&2
    exit 1
  fi
}

new_large=$(( (records - 1) / 64 ))
new_small=$(( (small - 1) / 64 ))
echo "Setting up $records and $small records in $work ..."
make_run_dir large "$records" "$window"
make_run_dir small "$small" "$window"
# The large database again, with every record new: a list as long as the database.
make_run_dir allnew 1 10000
ln -sf "$work/large/DATA/ALLUSERS.DAT" "$work/allnew/DATA/ALLUSERS.DAT"
run_checked large "$new_large"
run_checked small "$new_small"
run_checked allnew $((records - 1))

# Wall time of the large run.
if command -v hyperfine >/dev/null; then
  timer="hyperfine, $runs runs"
  (cd "$work/large" && hyperfine -N --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
     "faketime '$now' $greet" </dev/null >/dev/null)
  # mean,stddev,median,user,system,min,max in seconds
  wall=$(awk -F, 'NR == 2 { printf "%.1f ms +- %.1f (min %.1f)", $2 * 1000, $3 * 1000, $7 * 1000 }' "$work/times.csv")
  wall_ns=$(awk -F, -v n="$records" 'NR == 2 { printf "%.0f ns", $2 * 1e9 / n }' "$work/times.csv")
else
  timer="date loop, $runs runs"
  : >"$work/times"
  i=0
  while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%N)
    (cd "$work/large" && faketime "$now" "$greet" </dev/null >/dev/null)
    end=$(date +%s%N)
    echo $((end - start)) >>"$work/times"
    i=$((i + 1))
  done
  wall=$(awk '{ s += $1; if (NR == 1 || $1 < m) m = $1 } END { printf "%.1f ms (min %.1f)", s / NR / 1e6, m / 1e6 }' "$work/times")
  wall_ns=$(awk -v n="$records" '{ s += $1 } END { printf "%.0f ns", s / NR / n }' "$work/times")
fi

# Instructions of one run: the total, and what each record adds (the large
# run against the small one, which cancels the fixed start and end).
instructions() {
  (cd "$work/$1" && faketime "$now" valgrind --tool=callgrind \
     --callgrind-out-file="$work/callgrind.$1.out" "$greet" </dev/null >/dev/null 2>"$work/callgrind.$1.log")
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/callgrind.$1.log"
}
if command -v valgrind >/dev/null; then
  ir_large=$(instructions large)
  ir_small=$(instructions small)
  ir_total=$(printf '%s' "$ir_large" | sed ':a; s/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/; ta')
  ir_per=$(awk -v a="$ir_large" -v n="$records" 'BEGIN { printf "%.0f", a / n }')
  ir_marginal=$(awk -v a="$ir_large" -v b="$ir_small" -v n="$records" -v m="$small" \
    'BEGIN { printf "%.0f", (a - b) / (n - m) }')
else
  ir_total="(valgrind not installed)"; ir_per=-; ir_marginal=-
fi

# Peak memory: the same whatever the size of the database or of QMDATA.DAT.
peak() {
  if [ -x /usr/bin/time ]; then
    (cd "$work/$1" && /usr/bin/time -v -o "$work/time.$1" faketime "$now" "$greet" </dev/null >/dev/null)
    awk -F': ' '/Maximum resident set size/ { printf "%.1f MB", $2 / 1024 }' "$work/time.$1"
  else
    echo "(no /usr/bin/time)"
  fi
}
size_mb() { awk -v b="$(wc -c <"$1")" 'BEGIN { printf "%.1f MB", b / 1048576 }'; }

db_mb=$(size_mb "$work/large/DATA/ALLUSERS.DAT")
list_mb=$(size_mb "$work/allnew/QMDATA.DAT")
echo
echo "greet benchmark, $(date +%Y-%m-%d), $(uname -m), build $build"
echo "database: $records records ($db_mb), $new_large first called within $window days; date pinned to $now"
echo
printf '%-44s %-30s %s\n' "measure" "whole run" "per record"
printf '%-44s %-30s %s\n' "wall time ($timer)" "$wall" "$wall_ns"
printf '%-44s %-30s %s\n' "instructions (callgrind, one run)" "$ir_total" "$ir_per"
printf '%-44s %-30s %s\n' "  added by each record ($records vs $small)" "" "$ir_marginal"
printf '%-44s %s\n' "peak memory, $small records" "$(peak small)"
printf '%-44s %s\n' "peak memory, $records records" "$(peak large)"
printf '%-44s %s\n' "peak memory, $records records, all new" "$(peak allnew) (QMDATA.DAT $list_mb)"
