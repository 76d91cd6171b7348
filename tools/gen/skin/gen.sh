#!/bin/sh
# Redraws the skin's pictures, the loading screen logo and its background photo into media/.
# Needs a C++17 compiler, FreeType, libpng and libjpeg (Debian: libfreetype-dev libpng-dev
# libjpeg-dev). The logo's lettering uses the Heebo source font of tools/gen/fonts/sources/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../../../media
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -O2 -std=c++17 -Wall -Wextra -I"$here/../../.." -o "$tmp/skingen" "$here/skingen.cpp" \
  $(pkg-config --cflags --libs freetype2 libpng libjpeg)
mkdir -p "$out/photos"
"$tmp/skingen" "$out" "$here/../fonts/sources/heebo-latin-500-normal.woff"
