#!/bin/sh
# Installs the Debian packages of a list that are missing:
#   tools/install_packages.sh [LIST [TASK]]
# LIST is tools/packages.txt (what `make check` and CI need) unless given,
# TASK the command named when it cannot install them ("make check"). When
# all are installed it does nothing and needs no network. Otherwise it runs
# `apt-get update` once and installs only the missing ones, as root or
# through `sudo -n` where that works; failing both, it stops with one line
# that names the packages and the command to run.
set -eu
list=${1:-$(dirname "$0")/packages.txt}
task=${2:-make check}
packages=$(sed -e 's/#.*//' "$list" | tr -s ' \t' '\n' | grep -v '^$' || true)

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install_packages: not a Debian system (no dpkg-query); $task needs:" $packages >&2
  exit 0
fi
missing=
for package in $packages; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing="$missing $package"
done
missing=${missing# }
[ -n "$missing" ] || exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root="sudo -n"
else
  echo "$task needs these Debian packages: $missing; install them with: sudo apt-get update && sudo apt-get install $missing" >&2
  exit 1
fi
echo "Installing the missing packages: $missing"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
