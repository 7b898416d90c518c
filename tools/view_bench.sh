#!/bin/sh
# make bench-view: greet-view beside iconv -f CP437 -t UTF-8 of the same
# file (the plain conversion of its bytes, with no page to build), in one
# table of ratios: each the median over paired rounds (tools/bench_runs.cc:
# the two commands of a round back to back, in turn first) of greet-view's
# time over iconv's. The files, 10 MB each:
#   - bulletins: about 9,000 copies of a bulletin one after another, each
#     starting with @CLS@, so that only the last, short page is kept;
#   - random bytes without a 0x1A (which would end the file): a page of
#     nearly every byte a glyph, and codes only by chance;
#   - one page: the bulletins with every @CLS@ taken out, 153,000 rows kept.
# Beside each ratio, greet-view's peak memory and the page it keeps; then
# the instructions per input byte (valgrind, the same from run to run) of
# each form and of iconv, and the memory of a picture of a 1 MB page.
# Builds nothing: the build directory must hold greet-view and bench_runs (a
# RelWithDebInfo build, as `make build` makes, gives the figures to compare).
# Only a number: no target here fails the command.
#
#   BENCH_RUNS     rounds per row (default 11)
#   BENCH_KEEP=1   keep the files
set -eu

bench_name=bench-view
bench_tools="greet-view bench_runs"
bench_runs=11
bench_kept=files
. "$(dirname "$0")/bench_setup.sh"
view=$build/greet-view
bulletin=$(cd "$(dirname "$0")/../tests/view/data" && pwd)/bulletin.bbs
export LC_ALL=C.UTF-8 TERM=xterm
if ! command -v iconv >/dev/null; then
  echo "bench-view: iconv is missing" >&2
  exit 2
fi

# $2 copies of the bulletin, as they stand or with every @CLS@ taken out.
make_file() {
  awk -v n="$2" -v keep="$3" 'BEGIN { RS = "^$"; ORS = "" }
    { if (!keep) gsub(/@CLS@/, ""); for (i = 0; i < n; i++) print }' "$bulletin" >"$work/$1"
}
copies_1mb=$(( 1048576 / $(wc -c <"$bulletin") ))
make_file pages.bbs $((copies_1mb * 10)) 1
make_file page.bbs $((copies_1mb * 10)) 0
make_file page-1mb.bbs "$copies_1mb" 0
# The same random bytes every time (a fixed seed), the 0x1A bytes dropped.
LC_ALL=C awk 'BEGIN { srand(21); for (i = 0; i < 10485760; i++) printf "%c", int(rand() * 256) }' |
  tr -d '\032' >"$work/random.bbs"

mb() { awk -v kb="$1" 'BEGIN { if (kb < 1024) printf "%.1f KB", kb; else printf "%.1f MB", kb / 1024 }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }
# The page kept (the text form has one line per row), 160 bytes a row.
page_mb() {
  rows=$("$view" --text "$1" | wc -l)
  mb "$(awk -v r="$rows" 'BEGIN { print r * 160 / 1024 }')"
}
# A form's arguments: ANSI is the default form.
form_args() { if [ "$1" = ansi ]; then echo ""; else echo "--$1"; fi; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit ? "met" : "NOT met") }'; }

echo "greet-view benchmark, $(date +%Y-%m-%d), $(uname -m), build $build"
echo "medians of $runs rounds; a ratio is the median of greet-view's time over iconv's in each round"
echo
printf '%-22s %-5s %10s %10s %7s %-14s %9s %9s\n' "file (10 MB)" "form" "greet-view" "iconv" "ratio" "target" \
  "peak" "its page"
for file in pages random page; do
  kept=$(page_mb "$work/$file.bbs")
  case $file in
    pages) label="bulletins" target=1.0 ;;
    random) label="random bytes" target=2.0 ;;
    page) label="one page" target= ;;
  esac
  for form in ansi text html; do
    # shellcheck disable=SC2046 # the form's one argument or none
    set -- $("$build/bench_runs" "$runs" "$work" "$view" $(form_args "$form") "$file.bbs" -- \
               iconv -f CP437 -t UTF-8 "$file.bbs")
    if [ -n "$target" ]; then goal="<= $target $(verdict "$5" "$target")"; else goal="-"; fi
    printf '%-22s %-5s %10s %10s %7s %-14s %9s %9s\n' "$label" "$form" "$(ms "$1")" "$(ms "$3")" "$5" "$goal" \
      "$(mb "$2")" "$kept"
  done
done

echo
if command -v valgrind >/dev/null; then
  # Instructions of one run (callgrind) per input byte.
  per_byte() {
    file=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" "$work/$file" >/dev/null 2>"$work/cg.log"
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/cg.log" |
      awk -v b="$(wc -c <"$work/$file")" '{ printf "%.1f", $1 / b }'
  }
  printf '%-22s %8s %8s %8s %8s\n' "instructions per byte" "ansi" "text" "html" "iconv"
  for file in pages random page; do
    case $file in pages) label="bulletins" ;; random) label="random bytes" ;; page) label="one page" ;; esac
    printf '%-22s %8s %8s %8s %8s\n' "$label" "$(per_byte $file.bbs "$view")" \
      "$(per_byte $file.bbs "$view" --text)" "$(per_byte $file.bbs "$view" --html)" \
      "$(per_byte $file.bbs iconv -f CP437 -t UTF-8)"
  done
else
  echo "instructions per byte: valgrind is not installed"
fi

echo
# A picture is drawn whole by libansilove, one byte a pixel: its memory is
# the picture's, whatever greet-view does.
if "$view" --png -o "$work/probe.png" "$bulletin" 2>/dev/null; then
  set -- $("$build/bench_runs" 1 "$work" "$view" --png -o page-1mb.png page-1mb.bbs)
  echo "picture of one 1 MB page ($(page_mb "$work/page-1mb.bbs")): $(ms "$1"), peak $(mb "$2")"
else
  echo "picture: this greet-view draws none (built without libansilove)"
fi
