#pragma once
// What the background-chart tests share: list files and images written into a ChartTestApp's
// user folder, PNGs read back through the null device, and a chart loaded there.
#include <irrlicht.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "chart/ExtendedChart.h"
#include "chart/area/BackgroundList.h"
#include "ChartTestContext.h"

namespace bgkit {

inline std::string imagesFolder(ChartTestApp& app) {
    return app.dir / "Images/";
}
inline std::string logsFolder(ChartTestApp& app) {
    return app.dir / "Logs/";
}

// A list file in folder naming the areas; no images.
inline void writeList(const std::string& folder, const std::string& name, const std::string& vendor,
                      IArea::BgType kind, const std::list<int>& areas, bool common = false) {
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeBgFile(folder + name, vendor, kind, common, areas));
}

// A PNG of one colour, or of colour west of column split and other from there on.
inline void writePng(irr::IrrlichtDevice* device, const std::string& path, unsigned w, unsigned h,
                     irr::video::SColor colour) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(w, h));
    image->fill(colour);
    ASSERT_TRUE(driver->writeImageToFile(image, path.c_str(), 0));
    image->drop();
}

inline irr::video::IImage* readPng(irr::IrrlichtDevice* device, const std::string& path) {
    return device->getVideoDriver()->createImageFromFile(path.c_str());
}

inline std::unique_ptr<ExtendedChart> loadChart(ChartTestApp& app, bool startup = true) {
    return std::make_unique<ExtendedChart>(app.context.get(), startup, nullptr, 100000, 80);
}

}  // namespace bgkit
