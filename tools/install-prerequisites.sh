#!/bin/sh
# Installs the Debian packages the build needs and the image may lack, and
# says so when it does. Called by `make configure`; does nothing when all are
# present. On a system without apt-get it names what is missing and leaves
# the rest to CMake's own messages. The package names for other systems are
# in README.md.
set -eu

# One package a line: what the analysis layer builds on, then what the
# browser test of the --html page opens it with (Chromium headless, and the
# font the page names, as Chromium's own recommendations are not installed),
# then dpkg-shlibdeps for the dependencies of `make package`, then GNU
# parallel for the test of the README's campaign recipe, then the Python
# module for Debian's own python3 (its headers, pybind11, numpy, and pytest
# for its tests), then the source of the tables of atomic masses and
# covalent radii that tools/make_atomic_tables.py writes and a test checks.
PACKAGES="
libeigen3-dev
nlohmann-json3-dev
chromium
fonts-dejavu-core
dpkg-dev
parallel
python3-dev
pybind11-dev
python3-pybind11
python3-numpy
python3-pytest
python3-qcelemental
"

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=""
if command -v dpkg-query >/dev/null 2>&1; then
  for package in $PACKAGES; do
    installed "$package" || missing="$missing $package"
  done
else
  exit 0
fi
[ -z "$missing" ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-prerequisites: missing packages:$missing (no apt-get to install them)" >&2
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1; then
  run="sudo"
else
  echo "install-prerequisites: missing packages:$missing; install them as root" >&2
  exit 1
fi
echo "install-prerequisites: installing$missing with apt-get" >&2
# The package lists of a fresh image may be empty: update them first.
$run apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $run apt-get install -y -qq --no-install-recommends $missing
