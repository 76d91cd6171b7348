#pragma once
// One background set in memory: a ".bg" list file of one vendor and kind, and the folder of its
// images (see chart/area/BackgroundList.h for the files). Owned by the chart's registry of
// background sets; not copied.
#include <list>
#include <set>
#include <string>

#include "chart/area/IArea.h"

class Context;

class VendorBackgrounds {
public:
    // listFile: the list file's full path; folder: the background folder it was found in,
    // ending in a separator. Reads the list at once; a missing or unreadable file gives a set
    // with an empty vendor name, kind 5 and no areas.
    VendorBackgrounds(Context* context, const std::string& listFile, const std::string& folder);
    VendorBackgrounds(const VendorBackgrounds&) = delete;
    VendorBackgrounds& operator=(const VendorBackgrounds&) = delete;

    std::string getVendor() const { return vendor; }
    // folder + vendor + "_Backgrounds/"
    std::string getFolderPath() const { return folderPath; }
    std::string getBgFilePath() const { return bgFilePath; }
    IArea::BgType getBgType() const { return bgType; }
    bool isCommon() const { return common; }

    // The image of the area in this set's folder (prefix by kind, none for kinds above 2);
    // neither the list nor the disk is checked.
    std::string getBackgroundTexturePath(IArea::BgType kind, int area) const;
    // True when the kind is this set's and the set lists the area.
    bool isBackgroundTextureLoadable(IArea::BgType kind, int area) const;
    // The listed areas once each, ordered by their decimal text.
    std::list<int> calculateLeafList() const;
    // Removes the list file and every listed image; failures are ignored.
    void deleteFromStorage();

private:
    Context* context;
    std::string vendor;
    std::string folderPath;
    IArea::BgType bgType;
    bool common;
    // The decimal texts of the listed areas.
    std::set<std::string> fileSet;
    std::string bgFilePath;
};
