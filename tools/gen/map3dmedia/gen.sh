#!/bin/sh
# Redraws the pictures and models of the 3D view into media/ (the list is in README.md). Needs a
# C++17 compiler, libpng and libjpeg (Debian: libpng-dev libjpeg-dev).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../../media}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -O2 -std=c++17 -Wall -Wextra -I"$here/../../.." -o "$tmp/map3dmediagen" "$here/map3dmediagen.cpp" \
  $(pkg-config --cflags --libs freetype2 libpng) -ljpeg
"$tmp/map3dmediagen" "$out"
