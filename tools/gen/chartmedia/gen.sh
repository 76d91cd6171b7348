#!/bin/sh
# Redraws the pictures and meshes of the chart renderers into media/ (the list is in README.md).
# Needs a C++17 compiler, FreeType and libpng (Debian: libfreetype-dev libpng-dev). The runway
# numbers use the Heebo source font of tools/gen/fonts/sources/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../../../media
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -O2 -std=c++17 -Wall -Wextra -I"$here/../../.." -o "$tmp/chartmediagen" "$here/chartmediagen.cpp" \
  $(pkg-config --cflags --libs freetype2 libpng)
"$tmp/chartmediagen" "$out" "$here/../fonts/sources/heebo-latin-500-normal.woff"
