// Imports a georeferenced chart image into background-chart tiles.
#include <cstdio>

int main(int argc, char** argv) {
    std::fprintf(stderr,
                 "usage: %s <GeoTIFF> <vendor> <vfr|ifr|ifrh> <output folder> <anti-aliasing iterations> "
                 "<west|-> <east|-> <north|-> <south|-> [x1 y1 x2 y2]\n"
                 "The import is not available in this build yet.\n",
                 argc > 0 ? argv[0] : "chartimport");
    return 1;
}
