#pragma once
// What the obstacle, POI and weather renderer tests share: the program's media in the test
// context's folder (some pictures replaced by plain white ones where a pixel probe wants to see
// the tint alone), and a map flown at a set altitude with a view of one pixel per 0.01 degree.
#include <IVideoDriver.h>

#include <filesystem>
#include <set>
#include <string>

#include "TestPaths.h"
#include "map2d/Map2D.h"

namespace rendererkit {

// Links every file of the program's media into folder/media, except the named pictures, which
// become opaque white 128 x 128 pictures.
inline void linkMedia(irr::video::IVideoDriver* driver, const std::string& folder,
                      const std::set<std::string>& whitePictures = {}) {
    namespace fs = std::filesystem;
    const fs::path media = fs::path(folder) / "media";
    fs::create_directories(media);
    for (const fs::directory_entry& entry : fs::directory_iterator(testpaths::sourceDir() + "/media")) {
        const std::string name = entry.path().filename().string();
        if (whitePictures.count(name) == 0) fs::create_symlink(entry.path(), media / name);
    }
    for (const std::string& name : whitePictures) {
        irr::video::IImage* image =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(128, 128));
        image->fill(irr::video::SColor(0xFFFFFFFF));
        driver->writeImageToFile(image, (media / name).string().c_str());
        image->drop();
    }
}

// A map at a given own altitude (metres) instead of the altitude sensor's.
class FlyingMap : public Map2D {
public:
    explicit FlyingMap(Context* context) : Map2D(context) {
        // One pixel per 0.01 degree on a 1000 x 500 panel around 10 E 50 N.
        setView({10.0, 50.0}, 1.0, 1000, 500);
        viewWest = queryWest = 5.0;
        viewEast = queryEast = 15.0;
        viewNorth = queryNorth = 52.5;
        viewSouth = querySouth = 47.5;
    }
    double getAltitude() override { return altitude; }
    void setAltitudeFeet(double feet) { altitude = feet * 0.3048; }
    double altitude = 0.0;
};

}  // namespace rendererkit
