// bgsetgen: writes a small background set (flat-colour leaf images, list, dirty flag).
//   bgsetgen FOLDER VENDOR KIND WEST EAST SOUTH NORTH [--list NAME] [--size N] [--clean] [--seed N]
// KIND is vfr, ifr or ifrh; longitudes -180..180; --clean writes no dirty flag.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/gen/bgsets/BgSetGen.h"

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(stderr,
                     "usage: %s FOLDER VENDOR vfr|ifr|ifrh WEST EAST SOUTH NORTH [--list NAME] [--size N] "
                     "[--clean] [--seed N]\n",
                     argv[0]);
        return 2;
    }
    bgsetgen::Options o;
    o.folder = argv[1];
    if (!o.folder.empty() && o.folder.back() != '/') o.folder += '/';
    o.vendor = argv[2];
    const std::string kind = argv[3];
    o.kind = kind == "vfr" ? IArea::VFR : kind == "ifr" ? IArea::IFR : IArea::IFRH;
    o.west = std::atof(argv[4]);
    o.east = std::atof(argv[5]);
    o.south = std::atof(argv[6]);
    o.north = std::atof(argv[7]);
    for (int i = 8; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list" && i + 1 < argc) o.listName = argv[++i];
        else if (a == "--size" && i + 1 < argc) o.size = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) o.seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--clean") o.dirty = false;
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const bgsetgen::Result r = bgsetgen::writeBackgroundSet(o);
    if (!r.ok) {
        std::fprintf(stderr, "bgsetgen: %s\n", r.error.c_str());
        return 1;
    }
    std::printf("%zu leaf images of %s written\n", r.leaves.size(), o.vendor.c_str());
    return 0;
}
