#!/usr/bin/python3
"""Writes the chart import tool's test images into this folder (outputs are committed).

Needs Debian's python3 with python3-gdal and the gdal-bin tools; run from anywhere:
    /usr/bin/python3 tests/data/chartimport/make_fixtures.py

  geo.tif        EPSG:4326, north-up, 10..12 E x 48..49 N, 0.01 degree pixels, flat colour blocks of
                 0.25 x 0.25 degrees (colours from block_colour below)
  lambert.tif    geo.tif warped to a Lambert conformal conic (standard parallels 45 and 50 N), nearest
                 neighbour, outside the source black
  overlap.tif    EPSG:4326, one flat colour (200, 100, 50), 10.6..10.9 E x 48.1..48.4 N
  zero.tif       EPSG:4326, -1..1 E x 50..50.5 N, west half (10, 200, 30), east half (200, 10, 30)
  dateline.tif   EPSG:4326, 179..181 E x -10..-9.5 N, west half (0, 0, 255), east half (255, 255, 0)
  red1x1.tif     one red pixel, no georeferencing
  palette.tif    a 4 x 2 palette image of four colours
  huge.tif       georeferenced, declaring 100000 x 100000 pixels, sparse (no pixel data stored)
  nogeo.tif      a plain 8 x 8 RGB TIFF without georeferencing
  notransform.tif  a 4 x 4 RGB TIFF with a spatial reference (EPSG:4326) but no geotransform
  detail.tif     a Lambert conformal conic (standard parallels 47 and 49 N) about 10.8..11.2 E x
                 48.1..48.4 N, 150 x 90 pixels of about 200 m, a slightly rotated geotransform, every
                 pixel its own colour (detail_colour below), so neighbouring pixels differ
  bottomup.tif   2 x 3 RGB, rows stored bottom-up (orientation 4), written by hand below
  notatiff.tif   a text file
"""
import os
import struct
import subprocess

import numpy as np
from osgeo import gdal, osr

HERE = os.path.dirname(os.path.abspath(__file__))
gdal.UseExceptions()


def path(name):
    return os.path.join(HERE, name)


def block_colour(bx, by):
    """Colour of block (bx, by): bx counts 0.25-degree columns from 10 E, by rows from 49 N."""
    return (40 + 25 * bx, 30 + 50 * by, (37 * bx + 71 * by) % 200 + 20)


def write_geographic(name, west, north, pixel, width, height, colour_at, options=("COMPRESS=DEFLATE",)):
    ds = gdal.GetDriverByName("GTiff").Create(path(name), width, height, 3, gdal.GDT_Byte, list(options))
    ds.SetGeoTransform((west, pixel, 0, north, 0, -pixel))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    ds.SetProjection(srs.ExportToWkt())
    bands = np.zeros((3, height, width), dtype=np.uint8)
    for row in range(height):
        for col in range(width):
            bands[:, row, col] = colour_at(col, row)
    for b in range(3):
        ds.GetRasterBand(b + 1).WriteArray(bands[b])
    ds = None


def detail_colour(col, row):
    """Colour of detail.tif's pixel (col, row): a hash, so each sub-sample's neighbours differ."""
    h = (col * 73856093) ^ (row * 19349663)
    return (h % 251, (h // 251) % 241, (h // 60491) % 239)


def write_detail(name):
    width, height = 150, 90
    ds = gdal.GetDriverByName("GTiff").Create(path(name), width, height, 3, gdal.GDT_Byte, ["COMPRESS=DEFLATE"])
    srs = osr.SpatialReference()
    srs.ImportFromProj4("+proj=lcc +lat_1=47 +lat_2=49 +lat_0=48 +lon_0=11 +datum=WGS84 +units=m +no_defs")
    # Top-left corner near 10.8 E, 48.4 N; 200 m pixels, turned by about 1 degree.
    ds.SetGeoTransform((-14800.0, 200.0, 3.5, 44500.0, 3.5, -200.0))
    ds.SetProjection(srs.ExportToWkt())
    bands = np.zeros((3, height, width), dtype=np.uint8)
    for row in range(height):
        for col in range(width):
            bands[:, row, col] = detail_colour(col, row)
    for b in range(3):
        ds.GetRasterBand(b + 1).WriteArray(bands[b])
    ds = None


def remove_aux(name):
    aux = path(name) + ".aux.xml"
    if os.path.exists(aux):
        os.remove(aux)


def main():
    # 25 pixels of 0.01 degree per block.
    write_geographic("geo.tif", 10.0, 49.0, 0.01, 200, 100, lambda c, r: block_colour(c // 25, r // 25))
    subprocess.run(["gdalwarp", "-q", "-overwrite", "-t_srs",
                    "+proj=lcc +lat_1=45 +lat_2=50 +lat_0=47.5 +lon_0=11 +datum=WGS84 +units=m +no_defs",
                    "-r", "near", "-co", "COMPRESS=DEFLATE", path("geo.tif"), path("lambert.tif")], check=True)
    write_geographic("overlap.tif", 10.6, 48.4, 0.01, 30, 30, lambda c, r: (200, 100, 50))
    write_geographic("zero.tif", -1.0, 50.5, 0.05, 40, 10, lambda c, r: (10, 200, 30) if c < 20 else (200, 10, 30))
    write_geographic("dateline.tif", 179.0, -9.5, 0.05, 40, 10,
                     lambda c, r: (0, 0, 255) if c < 20 else (255, 255, 0))

    subprocess.run(["gdal_create", "-q", "-of", "GTiff", "-outsize", "1", "1", "-bands", "3", "-burn", "255",
                    "-burn", "0", "-burn", "0", "-co", "PROFILE=BASELINE", path("red1x1.tif")], check=True)

    ds = gdal.GetDriverByName("GTiff").Create(path("palette.tif"), 4, 2, 1, gdal.GDT_Byte, ["PROFILE=BASELINE"])
    table = gdal.ColorTable()
    for index, rgb in enumerate([(255, 0, 0), (0, 255, 0), (0, 0, 255), (250, 200, 10)]):
        table.SetColorEntry(index, rgb + (255,))
    band = ds.GetRasterBand(1)
    band.SetRasterColorTable(table)
    band.SetRasterColorInterpretation(gdal.GCI_PaletteIndex)
    band.WriteArray(np.array([[0, 1, 2, 3], [3, 2, 1, 0]], dtype=np.uint8))
    ds = None

    subprocess.run(["gdal_create", "-q", "-of", "GTiff", "-outsize", "100000", "100000", "-bands", "3",
                    "-a_srs", "EPSG:4326", "-a_ullr", "0", "60", "10", "50", "-co", "SPARSE_OK=TRUE",
                    "-co", "TILED=YES", "-co", "BLOCKXSIZE=4096", "-co", "BLOCKYSIZE=4096", path("huge.tif")],
                   check=True)

    subprocess.run(["gdal_create", "-q", "-of", "GTiff", "-outsize", "8", "8", "-bands", "3", "-burn", "10",
                    "-burn", "20", "-burn", "30", "-co", "PROFILE=BASELINE", path("nogeo.tif")], check=True)

    subprocess.run(["gdal_create", "-q", "-of", "GTiff", "-outsize", "4", "4", "-bands", "3", "-a_srs", "EPSG:4326",
                    path("notransform.tif")], check=True)

    write_bottom_up(path("bottomup.tif"))
    write_detail("detail.tif")

    with open(path("notatiff.tif"), "w") as f:
        f.write("This is not a TIFF file.\n")

    for name in os.listdir(HERE):
        if name.endswith(".tif"):
            remove_aux(name)


def write_bottom_up(target):
    """A little-endian baseline TIFF, 2 x 3 RGB, one strip, orientation 4: the first stored row
    is the bottom row of the picture. Picture rows from the top: red, green, blue (both pixels)."""
    width, height = 2, 3
    picture_rows = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]
    stored = b"".join(bytes(rgb) * width for rgb in reversed(picture_rows))
    entries = [
        (256, 3, 1, width),             # image width
        (257, 3, 1, height),            # image length
        (258, 3, 3, None),              # bits per sample: 8, 8, 8 (at bits_offset)
        (259, 3, 1, 1),                 # no compression
        (262, 3, 1, 2),                 # RGB
        (273, 4, 1, None),              # strip offset (data_offset)
        (274, 3, 1, 4),                 # orientation: bottom-left
        (277, 3, 1, 3),                 # samples per pixel
        (278, 3, 1, height),            # rows per strip
        (279, 4, 1, len(stored)),       # strip byte count
        (284, 3, 1, 1),                 # contiguous planes
    ]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = ifd_offset + ifd_size
    data_offset = bits_offset + 6
    out = bytearray(b"II" + struct.pack("<HI", 42, ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_offset
        if tag == 273:
            value = data_offset
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<HHH", 8, 8, 8)
    out += stored
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
