#pragma once
// Writes small background sets for tests, benchmarks and trials: flat-colour leaf images of the
// area tree over a rectangle, the ".bg" list naming them and the vendor's dirty flag, exactly as
// the chart import tool leaves them, so the program rebuilds the parent images at its next start.
#include <string>
#include <vector>

#include "chart/area/IArea.h"

namespace bgsetgen {

struct Options {
    std::string folder;  // the background folder (the user's Images or Logs folder), ending in "/"
    std::string vendor;
    IArea::BgType kind = IArea::VFR;
    std::string listName;  // file name of the list in folder; empty: vendor + "_" + kind word + ".bg"
    // The rectangle in degrees (longitudes -180..180); every 0.5-degree leaf whose centre lies
    // inside gets an image.
    double west = 0.0, east = 0.0, south = 0.0, north = 0.0;
    int size = 512;       // pixels per side
    bool dirty = true;    // write "dirty.ini" asking for a rebuild
    unsigned seed = 1;    // varies the colours
};

struct Result {
    bool ok = false;
    std::string error;
    std::vector<int> leaves;  // the area indices written, ascending
};

// The flat colour (alpha 255) the generator gives a leaf.
unsigned leafColour(int area, unsigned seed);

// The leaves whose centres lie in the rectangle, ascending.
std::vector<int> leavesInRectangle(double west, double east, double south, double north);

Result writeBackgroundSet(const Options& options);

}  // namespace bgsetgen
