#!/bin/sh
# Rebuilds the distance-field fonts in media/sdff/ from the source fonts in sources/.
# Needs a C++17 compiler, FreeType and libpng (Debian: libfreetype-dev libpng-dev).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../../../media/sdff
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -O2 -std=c++17 -o "$tmp/sdffgen" "$here/sdffgen.cpp" $(pkg-config --cflags --libs freetype2 libpng)
src=$here/sources

# Latin-1, Latin Extended-A, and the punctuation, arrows and signs the screens use.
latin=32-126,160-383,0x2013-0x2014,0x2018-0x201E,0x2020-0x2022,0x2026,0x2030,0x2032-0x2033,0x20AC,0x2122
signs=0x2190-0x2195,0x2212,0x221A,0x221E,0x2248,0x2260,0x2264-0x2265
hebrew=0x05B0-0x05C7,0x05D0-0x05EA,0x05F0-0x05F4

"$tmp/sdffgen" --out "$out/Roboto" --face "Roboto" --size 32 --spread 4 --page 1024x512 \
  --chars "$latin,$signs" \
  "$src/roboto-latin-400-normal.woff" "$src/roboto-latin-ext-400-normal.woff" \
  "$src/roboto-symbols-400-normal.woff" "$src/roboto-math-400-normal.woff"

"$tmp/sdffgen" --out "$out/HeeboMedium" --face "Heebo Medium" --size 32 --spread 4 --page 1024x512 \
  --chars "$latin,$signs,$hebrew" \
  "$src/heebo-latin-500-normal.woff" "$src/heebo-latin-ext-500-normal.woff" \
  "$src/heebo-hebrew-500-normal.woff" "$src/heebo-symbols-500-normal.woff" "$src/heebo-math-500-normal.woff"
