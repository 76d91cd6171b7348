#!/bin/sh
# Redraws the images of the flight-instrument gauges, the battery panel, the warning lamp and the
# warning sign into media/. Needs a C++17 compiler, FreeType and libpng (Debian: libfreetype-dev
# libpng-dev). The dials' lettering uses the Heebo source font of tools/gen/fonts/sources/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../../../media
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -O2 -std=c++17 -Wall -Wextra -I"$here/../../.." -o "$tmp/gaugegen" "$here/gaugegen.cpp" \
  $(pkg-config --cflags --libs freetype2 libpng)
"$tmp/gaugegen" "$out" "$here/../fonts/sources/heebo-latin-500-normal.woff"
