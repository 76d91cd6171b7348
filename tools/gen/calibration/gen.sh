#!/bin/sh
# Redraws the calibration screen's previews into media/: the tablet model (tablet.b3d) and the
# cockpit photo (cockpit.jpg). Needs a C++17 compiler and libjpeg (Debian: libjpeg-dev).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../../../media
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -O2 -std=c++17 -Wall -Wextra -I"$here/../../.." -o "$tmp/calibgen" "$here/calibgen.cpp" $(pkg-config --cflags --libs libjpeg)
"$tmp/calibgen" "$out"
