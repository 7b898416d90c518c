#!/bin/sh
# Installs the Debian packages of tools/packages.txt that are missing, for
# `make check` and CI. When all are installed it does nothing and needs no
# network. Otherwise it runs `apt-get update` once and installs them, as
# root or through `sudo -n` where that works; failing both, it stops with one
# line that names the packages and the command to run.
set -eu
list="$(dirname "$0")/packages.txt"
packages=$(sed -e 's/#.*//' "$list" | tr -s ' \t' '\n' | grep -v '^$' || true)

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install_packages: not a Debian system (no dpkg-query); the tests need:" $packages >&2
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
  echo "make check needs these Debian packages: $missing; install them with: sudo apt-get update && sudo apt-get install $missing" >&2
  exit 1
fi
echo "Installing the missing packages: $missing"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
