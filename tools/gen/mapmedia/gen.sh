#!/bin/sh
# Redraws the pictures of the 2D moving map into media/ (the list is in README.md). Needs a C++17
# compiler, FreeType and libpng (Debian: libfreetype-dev libpng-dev). Letters use the Heebo source
# font of tools/gen/fonts/sources/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../../../media
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -O2 -std=c++17 -Wall -Wextra -I"$here/../../.." -o "$tmp/mapmediagen" "$here/mapmediagen.cpp" \
  $(pkg-config --cflags --libs freetype2 libpng)
"$tmp/mapmediagen" "$out" "$here/../fonts/sources/heebo-latin-500-normal.woff"
