#!/bin/sh
# Checks man pages: each must be clean under groff's warnings
# (groff -ww -z -man) and mandoc's lint (mandoc -Tlint); every complaint of
# either is printed. A checker that is not installed is a failure that names it.
# Usage: tools/check_man_page.sh PAGE...
set -u
status=0
for tool in groff mandoc; do
  if ! command -v "$tool" >/dev/null; then
    echo "check_man_page: $tool not found" >&2
    exit 1
  fi
done
for page in "$@"; do
  out=$(groff -ww -z -man "$page" 2>&1; mandoc -Tlint "$page" 2>&1) || status=1
  if [ -n "$out" ]; then
    printf '%s\n' "$out"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "man pages clean: $*"
exit "$status"
