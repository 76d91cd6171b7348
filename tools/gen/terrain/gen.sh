#!/bin/sh
# Rebuilds the demo terrain of the default run (data/demo/terrain/) from ETOPO5, NOAA's global
# relief on a 5-minute grid (public domain), as Debian's ferret-datasets package ships it. Needs
# apt-get, dpkg-deb, gdal-bin and a built terraingen; fetches only that package (checked against
# the hash below) and installs nothing.
#
#   tools/gen/terrain/gen.sh build/<folder>/terraingen
set -eu
if [ $# -ne 1 ]; then
  echo "usage: $0 PATH_TO_TERRAINGEN" >&2
  exit 2
fi
gen=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=$root/data/demo/terrain
deb=ferret-datasets_7.6.0-5_all.deb
deb_sha256=e5770222647ebfe2ab77b845e07a7e05cb6fed7b12dec9ae287a1f8046031744
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
chmod 755 "$tmp"  # apt-get download runs as its own user where it can

apt-get download ferret-datasets=7.6.0-5 >/dev/null
echo "$deb_sha256  $deb" | sha256sum -c -
dpkg-deb -x "$deb" x
cdf=x/usr/share/ferret-vis/data/etopo5.cdf

# The posts of 8-12 E, 50-54 N: columns 96-144 and rows 432-480 of the 4320 x 2161 grid (column 0
# at 0 E, row 0 at 90 N, 1/12 degree apart). The file's float32 longitude axis gives GDAL a
# spacing of 0.0833341 degrees; -a_ullr puts the posts back on the nominal grid.
gdal_translate -q -srcwin 96 432 49 49 \
  -a_ullr 7.958333333333333 54.041666666666667 12.041666666666667 49.958333333333333 \
  -a_srs EPSG:4326 -ot Float32 -co COMPRESS=DEFLATE "$cdf" posts.tif
posts_sha256=$(sha256sum posts.tif | cut -d' ' -f1)
cdf_sha256=$(sha256sum "$cdf" | cut -d' ' -f1)
highest=$(gdalinfo -stats posts.tif | sed -n 's/.*STATISTICS_MAXIMUM=//p')
brocken=$(gdallocationinfo -valonly -wgs84 posts.tif 10.6167 51.8)

mkdir terrain
"$gen" posts.tif terrain
rm -rf "$out"
mkdir -p "$out"
cp terrain/*.terr terrain/common.ti "$out/"
cp posts.tif "$out/etopo5_8-12E_50-54N.tif"
cat > "$out/SOURCES.md" <<NOTES
# Demo terrain: not for navigation

Coarse public relief for the default run's map around the demo flight (8-12 E, 50-54 N). It is
far too coarse to warn of terrain: a pilot must never rely on it.

- Source: ETOPO5, 5-minute gridded elevations of the world, NOAA National Geophysical Data Center
  (1988), in the public domain; the copy in \`etopo5.cdf\` of Debian's \`ferret-datasets\` 7.6.0-5
  ($deb, SHA-256 $deb_sha256; etopo5.cdf SHA-256 $cdf_sha256). The package's copyright file
  gives NOAA's Ferret licence: "THIS SOFTWARE AND ITS DOCUMENTATION ARE IN THE PUBLIC DOMAIN".
- Excerpt: the 49 x 49 posts of 8-12 E, 50-54 N, \`etopo5_8-12E_50-54N.tif\` (SHA-256
  $posts_sha256), made by \`gdal_translate -srcwin 96 432 49 49\` with the nominal 1/12-degree grid
  put back by \`-a_ullr\`.
- Method: \`tools/gen/terrain/gen.sh\` runs \`terraingen\`, which writes the 16 one-degree leaves
  (every leaf sample the bilinear value of its four posts, every 100th sample a post kept exactly,
  rounded half away from zero, below 0 set to 0 as sea is 0 in the leaves) with the program's tile
  writer, then runs the program's terrain update run over them with no processors reported (one
  thread, so \`common.ti\` lists the rebuilt tiles in the same order every time): the coarser
  levels, and the last row and column of each inner tile taken from its neighbours.
- Accuracy: a 5-minute grid smooths every summit away: the Brocken, 1,141 m, reads about 515 m
  (its nearest post $brocken m); the highest post is $highest m.
NOTES
du -sh "$out"
