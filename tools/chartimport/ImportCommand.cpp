#include "tools/chartimport/ImportCommand.h"

#include <irrlicht.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "chart/area/BackgroundList.h"
#include "common/mathUtils.h"
#include "tools/chartimport/GeoTiffImporter.h"
#include "tools/chartimport/TIFFImageLoader.h"

namespace chartimport {

namespace {

const char* const kUsage =
    "Import geotiff with given parameters:\nUsage %s <path-to-geotiff-file> <vendor-name-e.g.-your-nickname> "
    "vfr|ifr|ifrh <path-to-output-folder> <antialiasing-iterations-(usually-4)> <westBorder>|- <eastBorder>|- "
    "<northBorder>|- <southBorder>|- [optional border in pixels: <minX> <minY> <maxX> <maxY>]\n";

// Vendor names of the program's own and licensed chart sets.
const std::set<std::string>& reserved() {
    static const std::set<std::string> names = {"Vantora", "RogersData", "ICAO", "DFS", "Eisenschmidt", "FAA"};
    return names;
}

// The whole text as one number, or false.
bool readDouble(const char* text, double& value) {
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return *end == '\0' && errno == 0 && std::isfinite(value);
}

bool readInt(const char* text, int& value) {
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (*end != '\0' || errno != 0 || number < INT_MIN || number > INT_MAX) return false;
    value = static_cast<int>(number);
    return true;
}

std::string formatDegrees(double degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", degrees);
    return text;
}

// What is wrong with borders given the wrong way round, or "". texts, borders and given are
// west, east, north, south as on the command line.
//
// A south border above the north one leaves no latitude. Longitudes are compared as wrapped
// differences, each border keeping the half of the globe on its side, so the pair keeps the band
// eastwards from west to east only while that band is at most 180 degrees wide: an east border
// that is the smaller number is read across the 180 meridian (179 and -179 keep the 2 degrees
// there), and a wider band, such as -7.5 and -8.5 read that way, would keep a sliver on the far
// side of the globe instead.
std::string reversedBorders(char* const* texts, const double* borders, const bool* given) {
    if (given[2] && given[3] && borders[3] > borders[2])
        return std::string("the north border ") + texts[2] + " lies south of the south border " + texts[3];
    if (given[0] && given[1]) {
        const double apart = borders[1] - borders[0];
        if (apart < 0 && Angle0to360(apart) > 180)
            return std::string("the west border ") + texts[0] + " lies east of the east border " + texts[1] +
                   " (read across the 180 meridian they would span " + formatDegrees(Angle0to360(apart)) +
                   " degrees, and borders span at most 180)";
        if (apart > 180)
            return std::string("the west border ") + texts[0] + " and the east border " + texts[1] + " span " +
                   formatDegrees(apart) + " degrees, and borders span at most 180";
    }
    return "";
}

int usage(const char* program, const std::string& problem) {
    if (!problem.empty()) std::printf("Error: %s\n", problem.c_str());
    std::printf(kUsage, program);
    std::fflush(stdout);
    return kExitUsage;
}

}  // namespace

int run(int argc, char** argv) {
    const char* program = argc > 0 && argv[0] ? argv[0] : "chartimport";
    if (argc - 1 < 9) return usage(program, "");
    const std::string path = argv[1];
    const std::string vendor = argv[2];
    if (reserved().count(vendor)) {
        std::printf("Error: %s vendor name is reserved. Please choose a different one.\n", vendor.c_str());
        std::fflush(stdout);
        return kExitUsage;
    }
    if (!isValidBgVendorName(vendor))
        return usage(program, "the vendor name must be one folder name: not empty, \".\" or \"..\", without '/', "
                              "'\\' or a line break");

    const std::string kind = argv[3];
    IArea::BgType type;
    if (kind == "vfr")
        type = IArea::VFR;
    else if (kind == "ifr")
        type = IArea::IFR;
    else if (kind == "ifrh")
        type = IArea::IFRH;
    else
        return usage(program, "the chart kind must be vfr, ifr or ifrh, not \"" + kind + "\"");

    std::string outFolder = argv[4];
    if (outFolder.empty()) return usage(program, "the output folder is empty");
    if (outFolder.back() != '/') outFolder += '/';

    int antiAliasing = 0;
    if (!readInt(argv[5], antiAliasing) || antiAliasing < 1)
        return usage(program, std::string("the anti-aliasing count must be a whole number of at least 1, not \"") +
                                  argv[5] + "\"");

    // West, east, north, south on the command line.
    double borders[4] = {0, 0, 0, 0};
    bool given[4] = {false, false, false, false};
    const char* names[4] = {"west", "east", "north", "south"};
    for (int k = 0; k < 4; ++k) {
        const char* text = argv[6 + k];
        if (std::string(text) == "-") continue;
        if (!readDouble(text, borders[k]))
            return usage(program, std::string("the ") + names[k] + " border must be a number of degrees or \"-\", not \"" +
                                      text + "\"");
        given[k] = true;
    }
    const std::string problem = reversedBorders(argv + 6, borders, given);
    if (!problem.empty()) return usage(program, problem);

    const int extra = argc - 1 - 9;
    irr::core::rect<int> pixelRect;
    bool withRect = false;
    if (extra != 0 && extra != 4)
        return usage(program, "the pixel rectangle needs all four of minX minY maxX maxY");
    if (extra == 4) {
        int v[4];
        for (int k = 0; k < 4; ++k)
            if (!readInt(argv[10 + k], v[k]))
                return usage(program, std::string("the pixel rectangle takes whole numbers, not \"") + argv[10 + k] +
                                          "\"");
        pixelRect = irr::core::rect<int>(v[0], v[1], v[2], v[3]);
        withRect = true;
    }

    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_NULL;
    parameters.WindowSize = irr::core::dimension2d<irr::u32>(640, 480);
    parameters.Bits = 32;
    parameters.Fullscreen = false;
    parameters.Stencilbuffer = true;
    parameters.Vsync = false;
    parameters.EventReceiver = nullptr;
    // The engine's own notes would mix with the import's lines.
    parameters.LoggingLevel = irr::ELL_ERROR;
    irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
    if (!device) {
        std::printf("Error: the engine could not be started.\n");
        return kExitImportFailed;
    }
    TIFFImageLoader* loader = new TIFFImageLoader(device->getVideoDriver());
    device->getVideoDriver()->addExternalImageLoader(loader);
    loader->drop();

    bool ok;
    {
        GeoTiffImporter importer(device, vendor, true);
        // Handed on as west, east, south, north.
        ok = importer.importGeoTiffManually(path, type, outFolder, antiAliasing, given[0] ? &borders[0] : nullptr,
                                            given[1] ? &borders[1] : nullptr, given[3] ? &borders[3] : nullptr,
                                            given[2] ? &borders[2] : nullptr, withRect ? &pixelRect : nullptr);
        // A folder or file that could not be written has said so by name; the GeoTIFF was fine.
        if (!ok && !importer.failedWriting()) std::printf("Error loading geotiff file: %s\n", path.c_str());
    }
    std::fflush(stdout);
    device->drop();
    return ok ? kExitOk : kExitImportFailed;
}

}  // namespace chartimport
