/*
 * Turns a rectangle into a set of flat-colour images on disk. writeBackgroundSet checks its
 * options, has leavesInRectangle look up the leaf under each half-degree centre, and paints one
 * image per leaf with leafColour. The list follows only when all images are written, and the dirty
 * flag comes last, so a failure on the way ends the run before the later files. Errors come back
 * as text in the result, with ok still false.
 */
#include "tools/gen/bgsets/BgSetGen.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>

#include "chart/area/AreaTree.h"
#include "chart/area/BackgroundList.h"

namespace bgsetgen {

namespace {
// Owns the nodes as well as the array: the unique_ptr frees only the array of pointers, so the
// destructor deletes each area first.
struct Tree {
    Tree() : areas(new IArea*[areatree::kAreaCount]) { createWorldWideAreaTree(false, areas.get()); }
    ~Tree() {
        for (int i = 0; i < areatree::kAreaCount; ++i) delete areas[i];
    }
    std::unique_ptr<IArea*[]> areas;
};

// Walks down from the root at index 0, taking the first child that contains the point. Gives -1
// when no child does, which the caller skips.
int leafAt(IArea** areas, ChartPosition p) {
    int index = 0;
    while (!areas[index]->isLeaf()) {
        const auto* node = static_cast<AreaNode*>(areas[index]);
        int next = -1;
        for (int c : node->getChildren())
            if (areas[c]->isInside(p)) {
                next = c;
                break;
            }
        if (next < 0) return -1;
        index = next;
    }
    return index;
}
}  // namespace

// Depends on nothing but the area and the seed, so a rerun paints the same colours. The unsigned
// products wrap by design, and the shifts carry high bits down into the 24 that are kept. Two
// leaves may still share a colour.
unsigned leafColour(int area, unsigned seed) {
    unsigned h = static_cast<unsigned>(area) * 2654435761u ^ (seed * 40503u + 0x9e3779b9u);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return 0xFF000000u | (h & 0x00FFFFFFu);
}

std::vector<int> leavesInRectangle(double west, double east, double south, double north) {
    Tree tree;
    std::vector<int> leaves;
    // Starts at the centre of the half-degree cell holding the south edge, which may lie below
    // that edge: south 47.3 gives 47.25, which is skipped, then 47.75. A centre exactly on the
    // south or west edge counts, one on the north or east edge does not.
    for (double lat = std::floor(south * 2.0) / 2.0 + 0.25; lat < north; lat += 0.5) {
        if (lat < south) continue;
        for (double lon = std::floor(west * 2.0) / 2.0 + 0.25; lon < east; lon += 0.5) {
            if (lon < west) continue;
            // Inside the tree longitudes run 0..360 east of Greenwich.
            const ChartPosition p{lon < 0 ? lon + 360.0 : lon, lat};
            // A west longitude has been shifted by now, for example -10.25 to 349.75.
            const int leaf = leafAt(tree.areas.get(), p);
            if (leaf >= 0) leaves.push_back(leaf);
        }
    }
    // unique removes only neighbouring duplicates, so the sort must come first; it also gives the
    // ascending order the result promises.
    std::sort(leaves.begin(), leaves.end());
    leaves.erase(std::unique(leaves.begin(), leaves.end()), leaves.end());
    return leaves;
}

Result writeBackgroundSet(const Options& options) {
    Result result;
    if (!isValidBgVendorName(options.vendor)) {
        result.error = "the vendor must be one plain folder name";
        return result;
    }
    // The empty test must stand before back(), which is undefined on an empty string. A positive
    // size also keeps the unsigned casts below from wrapping.
    if (options.size <= 0 || options.folder.empty() || options.folder.back() != '/') {
        result.error = "the folder must end in '/' and the size be positive";
        return result;
    }
    result.leaves = leavesInRectangle(options.west, options.east, options.south, options.north);
    const std::string imageFolder = bgVendorFolder(options.folder, options.vendor);
    std::error_code error;
    // A folder that already exists is no error here, so a set can be written over an earlier one.
    std::filesystem::create_directories(imageFolder, error);
    if (error) {
        result.error = "cannot create " + imageFolder + ": " + error.message();
        return result;
    }

    irr::SIrrlichtCreationParameters params;
    // The null driver opens no window, yet it can still create images in memory and write them to
    // files.
    params.DriverType = irr::video::EDT_NULL;
    params.LoggingLevel = irr::ELL_NONE;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (device == nullptr) {
        result.error = "no image writer";
        return result;
    }
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    const irr::core::dimension2du dim(static_cast<unsigned>(options.size), static_cast<unsigned>(options.size));
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, dim);
    // One image is refilled for every leaf, since all share the same size.
    for (int leaf : result.leaves) {
        image->fill(irr::video::SColor(leafColour(leaf, options.seed)));
        const std::string path = bgImagePath(imageFolder, options.kind, leaf);
        if (!driver->writeImageToFile(image, path.c_str(), 0)) {
            result.error = "cannot write " + path;
            // Leaves the loop instead of returning, so that the image and the device are still
            // dropped below.
            break;
        }
    }
    image->drop();
    device->drop();
    if (!result.error.empty()) return result;

    const std::string listName =
        options.listName.empty() ? options.vendor + "_" + bgKindWord(options.kind) + bglist::kListSuffix : options.listName;
    if (!writeBgFile(options.folder + listName, options.vendor, options.kind, false,
                     std::list<int>(result.leaves.begin(), result.leaves.end()))) {
        result.error = "cannot write " + options.folder + listName;
        return result;
    }
    if (options.dirty) {
        std::ofstream flag(imageFolder + bglist::kDirtyFileName, std::ios::binary | std::ios::trunc);
        flag << bglist::kDirtyFileText;
        // A failed open or write stays recorded in the stream, so this one test after the flush
        // covers both.
        if (!flag.flush()) {
            result.error = "cannot write the dirty flag";
            return result;
        }
    }
    result.ok = true;
    return result;
}

}  // namespace bgsetgen
