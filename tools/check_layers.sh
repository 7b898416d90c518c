#!/bin/sh
# Checks the layering of the program's sources (CODEMAP.md):
#   - a file includes only its own layer and the layers below it, and two
#     layers of the same rank (report/ and view/) never include each other;
#   - no modules (a .h with its .cc) include each other, directly or round
#     a longer ring;
#   - a test (tests/<layer>/*_test.cc) sits in the folder of the layer it
#     tests: a test named after a module sits in that module's layer, and
#     the highest layer that a test includes, itself or through the test
#     headers it includes, is its folder's;
#   - CODEMAP.md names every source file and script of the program, its
#     tools and its tests (not their data files and corpora);
#   - no platform source composes or sets the line that tells why a program
#     ended (only the programs' diagnosis does: report/, view/): a failure
#     goes up as a record (platform/base/failure.h);
#   - no function name is defined in two sources of one library, which the
#     unity build would quietly make overloads of each other.
# Usage: tools/check_layers.sh [SOURCE_DIR]; exits 1 with one line per fault.
set -eu
cd "${1:-$(dirname "$0")/..}"

sources=$( (find platform util vevede report view -name '*.h' -o -name '*.cc'
  find tools tests \( -name '*.h' -o -name '*.cc' \) -not -path 'tests/view/data/*' \
    -not -path 'tests/fuzz/corpus/*'
  ls greet*.cc) 2>/dev/null | sort)
scripts=$(find tools tests -name '*.sh' -not -path 'tests/fuzz/corpus/*' 2>/dev/null | sort)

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

# A test's folder against what it tests. Test headers are included by their
# path from the top or beside the file; what they include counts as the
# test's own.
misplaced=$(for f in $(printf '%s\n' "$sources" | grep -E '^tests/(platform/[a-z]+|util|vevede|report|view)/[^/]*_test\.cc$'); do
  folder=${f#tests/}; folder=${folder%/*}
  name=$(basename "$f" _test.cc)
  named=$(printf '%s\n' "$sources" | grep -E "^(platform/[a-z]+|util|vevede|report|view)/$name\.(h|cc)\$" | head -n 1)
  if [ -n "$named" ] && [ "${named%/*}" != "$folder" ]; then
    echo "! $f: tests ${named%.*}, whose tests sit in tests/${named%/*}/"
  fi
  seen=" $f "; todo=$f; dirs=
  while [ -n "$todo" ]; do
    set -- $todo; file=$1; shift; todo=$*
    for inc in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
      case $inc in
        tests/*) header=$inc ;;
        */*) dirs="$dirs ${inc%/*}"; continue ;;
        *) header=${file%/*}/$inc ;;
      esac
      case $seen in *" $header "*) continue ;; esac
      seen="$seen $header "
      [ -f "$header" ] && todo="$todo $header"
    done
  done
  printf '%s %s\n' "$f $folder" "$dirs"
done | awk '
function rank(d) {
  if (d == "platform/base") return 1; if (d == "platform/pc") return 2
  if (d == "platform/host") return 3; if (d == "platform/dos") return 4
  if (d == "platform/io") return 5;   if (d == "platform/program") return 6
  if (d == "util") return 7;          if (d == "vevede") return 8
  if (d == "report" || d == "view") return 9
  return 0
}
$1 == "!" { sub(/^! /, ""); print; next }
{
  top = ""; for (i = 3; i <= NF; i++) if (rank($i) > rank(top)) top = $i
  if (top != "" && top != $2) print $1 ": its highest include is of " top "/, not of its folder " $2 "/"
}')

missing=$(for f in $sources $scripts; do
  grep -qF "\`$f\`" CODEMAP.md 2>/dev/null || echo "CODEMAP.md does not name $f"
done)

lines=$(find platform \( -name '*.h' -o -name '*.cc' \) -not -name 'diagnostic.*' |
  xargs grep -nE '\bSetDiagnostic(Outcome)?\(|Diagnostic\.(Line|Outcome|Coda)\b' |
  sed 's/^\([^:]*:[0-9]*\):.*/\1: composes or sets the diagnostic line below the programs/')

# A definition starts a line: a return type, then the name and "(".
twice=$(for library in platform/base platform/pc platform/host platform/dos platform/io \
    platform/program util vevede report view; do
  for f in "$library"/*.cc; do
    sed -nE 's/^[A-Za-z_][A-Za-z0-9_:<>,* &]*[ *&]([A-Za-z_][A-Za-z0-9_]*)\(.*/\1/p' "$f" | sort -u
  done | sort | uniq -d | sed "s|^|$library: |; s|\$| is defined in two of its sources|"
done)

if [ -n "$faults$misplaced$missing$lines$twice" ]; then
  [ -z "$faults" ] || printf '%s\n' "$faults"
  [ -z "$misplaced" ] || printf '%s\n' "$misplaced"
  [ -z "$missing" ] || printf '%s\n' "$missing"
  [ -z "$lines" ] || printf '%s\n' "$lines"
  [ -z "$twice" ] || printf '%s\n' "$twice"
  exit 1
fi
echo "layers: $(printf '%s\n' $sources $scripts | wc -l) files, no upward include, no include ring," \
  "every test in its layer's folder, all in CODEMAP.md, no diagnostic line below the programs," \
  "no function defined twice in a library"
