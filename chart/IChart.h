#pragma once
// The chart database as the rest of the program sees it: elements by id, area queries, name
// search, background and map-tile textures, vendors, user-made elements and memory relief.
//
// Element ids: from 0, elements of the current vendor's sub-charts (sub-chart index in bits
// 23-30, local index in bits 0-22); -1 to -N the N user-made elements. Ids hold for the current
// vendor and load only. Elements handed out belong to the chart's cache: never delete them, and
// do not keep them across another lookup, deleteCache, OnMustFreeMemory, a vendor switch or a
// change of the user-made elements.
#include <list>
#include <string>

#include "chart/IChartElement.h"
#include "chart/IChartElementSource.h"
#include "chart/OSMTileIndex.h"
#include "chart/area/IArea.h"

class IChartElementFactory;
class IniFile;
class ITerrainSource;
namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

class IChart : public IChartElementSource {
public:
    ~IChart() override = default;
    virtual void OnMustFreeMemory() = 0;
    // Null while there is none.
    virtual ITerrainSource* getTerrainManager() = 0;
    virtual void deleteCustomChartElement(int id) = 0;
    // Null for a type above 9.
    virtual IChartElementFactory* getChartElementFactory(IChartElement::Type type) = 0;
    // Elements of the current vendor's sub-charts (0 without chart data).
    virtual int getStaticElementCount() = 0;
    virtual int getCustomElementCount() = 0;
    // Ids of the elements whose names begin with the query (upper case), at most maximum.
    virtual std::list<int> getMatchingChartElements(std::string query, int maximum) = 0;
    virtual std::string getName() = 0;
    // Null until the texture is loaded.
    virtual irr::video::ITexture* getTexture(IArea::BgType type, int area) = 0;
    virtual irr::video::ITexture* getTileTexture(OSMTileIndex index) = 0;
    virtual void deleteCache() = 0;
    // Ownership passes; the new id, 0 for null or when the element could not be stored.
    virtual int addCustomChartElement(IChartElement* element) = 0;
    virtual int addCustomChartElementFromIni(IniFile* description) = 0;
    virtual void setCustomChartElementFromIni(IniFile* description, int id) = 0;
    virtual bool Sync() = 0;
    virtual bool doesAreaTreeContainCustomElements() = 0;
    virtual int getVendorCount() = 0;
    virtual std::string getVendorName(int index) = 0;
    virtual void setCurrentVendor(int index) = 0;
    virtual int getCurrentVendor() = 0;
    virtual std::string getCurrentVendorName() = 0;
    virtual void dirtyCheckAndSync(bool force) = 0;
    virtual void loadBackgrounds(std::string vendor) = 0;
    virtual void deleteBackgrounds() = 0;
    virtual int getElementCacheMissCount() = 0;
};
