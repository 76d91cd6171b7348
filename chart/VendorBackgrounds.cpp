#include "chart/VendorBackgrounds.h"

#include <cstdio>

#include "chart/area/BackgroundList.h"
#include "common/StringHelpers.h"
#include "core/Context.h"

VendorBackgrounds::VendorBackgrounds(Context* context, const std::string& listFile, const std::string& folder)
    : context(context), bgType(static_cast<IArea::BgType>(bglist::kNoKind)), common(true) {
    bgFilePath = context != nullptr ? context->getPath(listFile) : listFile;
    std::printf("Load VendorBackgrounds: %s\n", listFile.c_str());
    for (int index : parseBgFile(listFile, &vendor, nullptr, &bgType, &common, nullptr))
        fileSet.insert(std::to_string(index));
    folderPath = bgVendorFolder(folder, vendor);
}

std::string VendorBackgrounds::getBackgroundTexturePath(IArea::BgType kind, int area) const {
    const std::string prefix = kind == IArea::VFR ? "vfr_" : kind == IArea::IFR ? "ifr_" : kind == IArea::IFRH ? "ifrh_" : "";
    return folderPath + prefix + std::to_string(area) + ".png";
}

bool VendorBackgrounds::isBackgroundTextureLoadable(IArea::BgType kind, int area) const {
    return kind == bgType && fileSet.count(std::to_string(area)) != 0;
}

std::list<int> VendorBackgrounds::calculateLeafList() const {
    std::list<int> leaves;
    for (const std::string& name : fileSet) leaves.push_back(convertStringTo<int>(name));
    return leaves;
}

void VendorBackgrounds::deleteFromStorage() {
    std::remove(bgFilePath.c_str());
    const std::string prefix = bgImagePrefix(bgType);
    for (const std::string& name : fileSet) std::remove((folderPath + prefix + name + ".png").c_str());
}
