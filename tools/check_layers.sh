#!/bin/sh
# Checks the layering of the program's sources (CODEMAP.md):
#   - a file includes only its own layer and the layers below it, and two
#     layers of the same rank (report/ and view/) never include each other;
#   - no modules (a .h with its .cc) include each other, directly or round
#     a longer ring;
#   - CODEMAP.md names every source file of the program, its tools, the
#     shared test support and the fuzz targets.
# Usage: tools/check_layers.sh [SOURCE_DIR]; exits 1 with one line per fault.
set -eu
cd "${1:-$(dirname "$0")/..}"

sources=$(find platform util vevede report view tools tests/support tests/programs tests/fuzz \
  -maxdepth 2 \( -name '*.h' -o -name '*.cc' \) 2>/dev/null | sort; ls greet*.cc 2>/dev/null || true)

# One line per include of a project header: "file included".
edges=$(for f in $sources; do
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" |
    while read -r inc; do echo "$f $inc"; done
done)

faults=$(printf '%s\n' "$edges" | awk '
function layer(path) {
  if (path ~ /^platform\/base\//) return 1
  if (path ~ /^platform\/pc\//) return 2
  if (path ~ /^platform\/host\//) return 3
  if (path ~ /^platform\/dos\//) return 4
  if (path ~ /^platform\/io\//) return 5
  if (path ~ /^platform\/program\//) return 6
  if (path ~ /^platform\//) return -1   # a source loose in platform/
  if (path ~ /^util\//) return 7
  if (path ~ /^vevede\//) return 8
  if (path ~ /^(report|view)\//) return 9
  if (path ~ /^tests\//) return 11
  return 10                              # greet.cc, greet_view.cc, tools/
}
function dir(path) { sub(/\/[^\/]*$/, "", path); return path }
function module(path) { sub(/\.(h|cc)$/, "", path); return path }
function visit(m,    i, n, next_, list) {
  state[m] = 1
  n = split(out[m], list, " ")
  for (i = 1; i <= n; i++) {
    next_ = list[i]
    if (state[next_] == 1) { print "include ring through " m " and " next_; cycles++ }
    else if (state[next_] == 0) visit(next_)
  }
  state[m] = 2
}
NF == 2 {
  from = $1; to = $2
  if (layer(from) == -1) print from ": a source loose in platform/"
  if (to !~ /^tests\// && layer(to) > layer(from))
    print from ": includes " to " of a higher layer"
  if (layer(to) == layer(from) && layer(from) == 9 && dir(to) != dir(from))
    print from ": includes " to ", a layer beside its own"
  a = module(from); b = module(to)
  if (a != b && index(" " out[a] " ", " " b " ") == 0) {
    out[a] = out[a] " " b; modules[a] = 1; modules[b] = 1
  }
}
END { for (m in modules) if (state[m] == 0) visit(m) }
')

missing=$(for f in $sources; do
  grep -qF "\`$f\`" CODEMAP.md 2>/dev/null || echo "CODEMAP.md does not name $f"
done)

if [ -n "$faults$missing" ]; then
  [ -z "$faults" ] || printf '%s\n' "$faults"
  [ -z "$missing" ] || printf '%s\n' "$missing"
  exit 1
fi
echo "layers: $(printf '%s\n' "$sources" | wc -l) files, no upward include, no include ring, all in CODEMAP.md"
