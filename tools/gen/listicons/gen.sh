#!/bin/sh
# Redraws media/lbox_checked.png and media/lbox_unchecked.png. Needs a C++17 compiler and libpng
# (Debian: libpng-dev).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -O2 -std=c++17 -Wall -Wextra -I"$here/../../.." -o "$tmp/listiconsgen" "$here/listiconsgen.cpp" \
  $(pkg-config --cflags --libs libpng)
"$tmp/listiconsgen" "$here/../../../media"
