# What make bench, make bench-view and make bench-check share at their
# start, sourced by tools/bench.sh, tools/view_bench.sh and
# tools/check_bench.sh after they set:
#   bench_name      the name their messages begin with
#   bench_tools     the programs the build directory must hold (none for
#                   make bench-check, which builds its own)
#   bench_runs      the rounds when BENCH_RUNS is not given
#   bench_kept      what BENCH_KEEP=1 keeps, as its message names it
# With programs to find, checks the script's one argument, the build
# directory, and its programs, and sets build (absolute) and runs; always
# sets work (a new directory, removed at the end unless BENCH_KEEP=1).

if [ -n "$bench_tools" ]; then
  if [ $# -ne 1 ]; then
    echo "usage: $0 BUILDDIR" >&2
    exit 2
  fi
  build=$(cd "$1" && pwd)
  for tool in $bench_tools; do
    if [ ! -x "$build/$tool" ]; then
      echo "$bench_name: $build/$tool is missing; build first (make build)" >&2
      exit 2
    fi
  done
  runs=${BENCH_RUNS:-$bench_runs}
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/greet-$bench_name.XXXXXX")
if [ "${BENCH_KEEP:-0}" = 1 ]; then
  trap 'echo "$bench_kept kept in $work"' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi
trap 'exit 130' INT TERM
