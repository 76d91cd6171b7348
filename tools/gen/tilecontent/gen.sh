#!/bin/sh
# Rebuilds the built-in map-tile content table (map2d/tiles/TileContentTable.cpp) from Natural
# Earth's 1:10m land polygons of the npm package world-atlas. Needs npm and python3; fetches one
# package from the npm registry into a temporary folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../../..
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
npm pack --silent world-atlas@2.0.2 >/dev/null
mkdir world-atlas
tar xzf world-atlas-2.0.2.tgz -C world-atlas
python3 "$here/make_tile_content.py" world-atlas/package/land-10m.json "$root/map2d/tiles/TileContentTable.cpp"
