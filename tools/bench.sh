#!/bin/sh
# make bench: measures greet against what its work cannot go below, in one
# table of ratios, each the median of paired runs (tools/bench_runs.cc: the
# two commands of a pair run back to back, in turn first):
#   - greet on 2, 1,000, 8,000 and 32,767 records, with half of them new and
#     with one in 64 new (a realistic night), beside cat of the same database
#     and beside the job floor (tools/job_floor.cc: only the reads and
#     writes of that run's outputs, 64 KiB at a time, the display file
#     replaced whole and synced as greet replaces it);
#   - greet's start-up (a database of two records) beside an empty C++
#     program that loads the shared C++ library (tools/empty_program.cc);
#   - greet's peak resident memory in every run;
#   - the 200,000-record run of before: its time, and with valgrind its
#     instructions per record, the whole and what each record adds, and the
#     peak memory with every record new.
# Builds nothing: the build directory must hold greet, make_users and the
# three bench programs (`make bench` builds them; a RelWithDebInfo build gives
# the figures to compare). Only a number: no target here fails the command.
#
#   BENCH_RUNS     rounds per row (default 31)
#   BENCH_KEEP=1   keep the run directories for a closer look
set -eu

bench_name=bench
bench_tools="greet make_users bench_runs job_floor empty_program"
bench_runs=31
bench_kept="run directories"
. "$(dirname "$0")/bench_setup.sh"
greet=$build/greet
export LC_ALL=C

# The user lines for make_users, dated from today: record 0 is the sysop's;
# every $2-th record first called 0 to 29 days ago (new within the 30 days
# of GREET.CFG), the others 32 days to 25 years ago, so that a run just
# after midnight counts the same. Every 50th has its fields at full length
# (a name to cut, a 223-character handle, a 255-character alternate origin),
# every 7th an empty handle (the name is shown instead), every 13th a city
# with a CP437 letter.
users() {
  awk -v n="$1" -v every="$2" 'BEGIN {
    print "Bench Sysop|Port Ellis|Me|Harbour Office|Sysop|9000"
    long = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    while (length(long) < 255) long = long long
    for (i = 1; i < n; i++) {
      days = i % every == 0 ? int(i / every) % 30 : 32 + (i * 7919) % 9000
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

# A run directory $1: GREET.CFG (window $4 days), COLORS.CFG and
# DATA/ALLUSERS.DAT of $2 records, one in $3 new.
make_run_dir() {
  dir=$work/$1
  mkdir -p "$dir/DATA"
  printf '%s\r\n' "Bench Sysop" "New Callers at The Bench BBS" "The Bench BBS" "." \
    "NEWUSERS.BBS" "$4" "2" "1" "Say hello to the folks who found us this month!" >"$dir/GREET.CFG"
  printf '%s\r\n' "@0E@" "@0B@" "@0A@" "@09@" "@09@" "@09@" "@0D@" >"$dir/COLORS.CFG"
  users "$2" "$3" | (cd "$dir" && "$build/make_users" DATA/ALLUSERS.DAT)
}

# One run of greet in $1, checked: exit code 0 and $2 new callers counted.
run_checked() {
  status=0
  (cd "$work/$1" && "$greet" </dev/null >/dev/null) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "bench: greet in $1 ended with exit code $status" >&2
    exit 1
  fi
  if ! grep -q "There Have Been $2 New Callers" "$work/$1/NEWUSERS.BBS"; then
    echo "bench: greet in $1 did not list the $2 new callers expected" >&2
    exit 1
  fi
}

size_of() { wc -c <"$1" | tr -d ' '; }
# $runs rounds in run directory $1 of the commands that follow, "--" between
# them: each one's median time (us) and peak memory (KB), then the ratios of
# the first one's time to each other's.
rounds() {
  dir=$work/$1
  shift
  "$build/bench_runs" "$runs" "$dir" "$@"
}
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f MB", kb / 1024 }'; }
thousands() { printf '%s' "$1" | sed ':a; s/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/; ta'; }

echo "Setting up run directories in $work ..."
make_run_dir two 2 1 30
make_run_dir half1000 1000 2 30
make_run_dir half8000 8000 2 30
make_run_dir half32767 32767 2 30
make_run_dir night2 2 64 30
make_run_dir night1000 1000 64 30
make_run_dir night8000 8000 64 30
make_run_dir night32767 32767 64 30
make_run_dir large 200000 64 30
make_run_dir small 2000 64 30
# The large database again, with every record new: a list as long as the database.
make_run_dir allnew 1 1 10000
ln -sf "$work/large/DATA/ALLUSERS.DAT" "$work/allnew/DATA/ALLUSERS.DAT"
for case in two:1 half1000:499 half8000:3999 half32767:16383 night2:0 night1000:15 \
            night8000:124 night32767:511 large:3124 small:31 allnew:199999; do
  run_checked "${case%%:*}" "${case#*:}"
done

echo "Timing $runs rounds for each row ..."
table=$work/table
: >"$table"
# A row: greet, cat and the floor side by side, and greet's peak memory.
for row in "two:2 records, half new" "half1000:1,000 records, half new" \
           "half8000:8,000 records, half new" "half32767:32,767 records, half new" \
           "night2:2 records, 1 in 64 new" "night1000:1,000 records, 1 in 64 new" \
           "night8000:8,000 records, 1 in 64 new" "night32767:32,767 records, 1 in 64 new"; do
  name=${row%%:*}
  dir=$work/$name
  list=$(size_of "$dir/QMDATA.DAT")
  display=$(size_of "$dir/NEWUSERS.BBS")
  set -- $(rounds "$name" "$greet" -- cat DATA/ALLUSERS.DAT -- \
             "$build/job_floor" DATA/ALLUSERS.DAT "$list" "$display")
  echo "$name|${row#*:}|$1|$3|$7|$5|$8|$2" >>"$table"
done
set -- $(rounds two "$greet" -- "$build/empty_program")
startup_us=$1 startup_peak=$2 empty_us=$3 startup_ratio=$5
set -- $(rounds large "$greet" -- cat DATA/ALLUSERS.DAT)
large_us=$1 large_peak=$2 large_cat_us=$3 large_ratio=$5
set -- $("$build/bench_runs" 1 "$work/allnew" "$greet")
allnew_peak=$2

# Instructions of one run (valgrind's callgrind): the whole 200,000-record
# run and what each record adds (against 2,000 records, which cancels the
# fixed start and end), and what each record adds between the half-new sizes.
instructions() {
  (cd "$work/$1" && valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$1.out" \
     "$greet" </dev/null >/dev/null 2>"$work/callgrind.$1.log")
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/callgrind.$1.log"
}
per() { awk -v a="$1" -v b="$2" -v n="$3" -v m="$4" 'BEGIN { printf "%.0f", (a - b) / (n - m) }'; }
if command -v valgrind >/dev/null; then
  echo "Counting instructions with valgrind ..."
  ir_large=$(instructions large)
  ir_small=$(instructions small)
  ir_1000=$(instructions half1000)
  ir_8000=$(instructions half8000)
  ir_32767=$(instructions half32767)
  ir_two=$(instructions two)
  ir_total=$(thousands "$ir_large")
  ir_per=$(awk -v a="$ir_large" 'BEGIN { printf "%.0f", a / 200000 }')
  ir_marginal=$(per "$ir_large" "$ir_small" 200000 2000)
  ir_half_low=$(per "$ir_8000" "$ir_1000" 8000 1000)
  ir_half_high=$(per "$ir_32767" "$ir_8000" 32767 8000)
  ir_two=$(thousands "$ir_two")
else
  ir_total="(valgrind not installed)"; ir_per=-; ir_marginal=-; ir_half_low=-; ir_half_high=-; ir_two=-
fi

echo
echo "greet benchmark, $(date +%Y-%m-%d), $(uname -m), build $build"
echo "medians of $runs rounds; a ratio is the median of greet's time over the other's in each round"
echo
printf '%-36s %9s %9s %9s %9s %11s %8s\n' "run" "greet" "cat" "greet/cat" "floor" "greet/floor" "peak"
while IFS='|' read -r name label g c cr f fr p; do
  printf '%-36s %9s %9s %9s %9s %11s %8s\n' "$label" "$(ms "$g")" "$(ms "$c")" "$cr" "$(ms "$f")" "$fr" "$(mb "$p")"
done <"$table"
printf '%-36s %9s %9s %9s %9s %11s %8s\n' "200,000 records, 1 in 64 new" "$(ms "$large_us")" \
  "$(ms "$large_cat_us")" "$large_ratio" "" "" "$(mb "$large_peak")"
echo
printf '%-36s %9s %9s %9s %20s %8s\n' "start-up" "greet" "empty" "ratio" "" "peak"
printf '%-36s %9s %9s %9s %20s %8s\n' "2 records beside an empty program" "$(ms "$startup_us")" \
  "$(ms "$empty_us")" "$startup_ratio" "" "$(mb "$startup_peak")"
echo
# Each record's cost: time and instructions that a record adds, between sizes.
us_per() { awk -v a="$1" -v b="$2" -v n="$3" -v m="$4" 'BEGIN { printf "%.2f us", (a - b) / (n - m) }'; }
t1000=$(awk -F'|' '$1 == "half1000" { print $3 }' "$table")
t8000=$(awk -F'|' '$1 == "half8000" { print $3 }' "$table")
t32767=$(awk -F'|' '$1 == "half32767" { print $3 }' "$table")
printf '%-52s %12s %14s\n' "what each record adds, half new" "time" "instructions"
printf '%-52s %12s %14s\n' "  1,000 to 8,000 records" "$(us_per "$t8000" "$t1000" 8000 1000)" "$ir_half_low"
printf '%-52s %12s %14s\n' "  8,000 to 32,767 records" "$(us_per "$t32767" "$t8000" 32767 8000)" "$ir_half_high"
echo
echo "instructions, 200,000 records, 1 in 64 new: $ir_total in all, $ir_per per record," \
  "$ir_marginal added by each (against 2,000); 2 records: $ir_two"
echo "peak memory, 200,000 records all new: $(mb "$allnew_peak")" \
  "(QMDATA.DAT $(awk -v b="$(size_of "$work/allnew/QMDATA.DAT")" 'BEGIN { printf "%.1f MB", b / 1048576 }'))"
echo
floor_max=$(awk -F'|' 'NR == 1 || $7 > m { m = $7 } END { print m }' "$table")
peak_max=$(awk -F'|' -v p="$large_peak" -v q="$allnew_peak" -v s="$startup_peak" \
  'BEGIN { m = p; if (q > m) m = q; if (s > m) m = s } { if ($8 > m) m = $8 } END { print m }' "$table")
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit ? "met" : "NOT met") }'; }
echo "targets: every run within 1.10 x the floor: at most $floor_max ($(verdict "$floor_max" 1.10));" \
  "peak memory under 4 MB: $(mb "$peak_max") ($(verdict "$peak_max" 4095))"
