#include "chart/ExtendedChart.h"

#include <irrlicht.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "chart/CallbackForCustoms.h"
#include "chart/IChartElementFactory.h"
#include "chart/SubChart.h"
#include "chart/area/AreaTree.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/IProgressCallback.h"
#include "core/IScreenServices.h"
#include "core/ITerrainSource.h"
#include "core/Logger.h"
#include "core/ProgressDialog.h"
#include "gui/CMBox.h"
#include "gui/GUIUtils.h"

namespace {
const std::vector<SubChart*> noSubCharts;
constexpr int maxSubChartsPerVendor = 256;
}  // namespace

ExtendedChart::ExtendedChart(Context* context, bool startup, IProgressCallback* progress, int elementCapacity,
                             int textureCapacity)
    : context(context),
      elementCacheFloor(static_cast<int>(elementCapacity * 0.4)),
      textureCacheFloor(static_cast<int>(textureCapacity * 0.4)),
      elementCache(elementCapacity),
      tileTextureCache(4 * textureCapacity),
      currentChartVendor(chartVendors.end()),
      mipMapDirtyChecked(!startup) {
    for (auto& cache : backgroundTextureCaches) cache = std::make_unique<TextureCache>(textureCapacity);
    loadData(progress, startup);
    if (!checkStaticDataSanity()) {
        logLine("Static chart data do not match the area tree: loading again with a new calculation.");
        deleteSCIs();
        deleteBackgrounds();
        delete terrainManager;
        terrainManager = nullptr;
        forceStaticDataRecalculation = true;
        loadData(progress, false);
    }
}

ExtendedChart::~ExtendedChart() {
    deleteSCIs();
    deleteBackgrounds();
    delete terrainManager;
    terrainManager = nullptr;
    for (auto& cache : backgroundTextureCaches) cache.reset();
    delete progressDialog;
}

void ExtendedChart::runDevice() {
    if (context != nullptr && context->device != nullptr) context->device->run();
}

void ExtendedChart::loadData(IProgressCallback* progress, bool startup) {
    ++loadCount;
    const std::string dataIni = context->getPath("data/data.ini");
    // A missing file is only logged: other threads run and the chart works without a vendor name.
    if (!std::filesystem::exists(dataIni)) logLine("File does not exist: " + dataIni);
    std::string vendor = IniFile(dataIni).get("", "Vendor");
    logsFolder = context->getPath("Logs/");
    imagesFolder = context->getPath("Images/");
    terrainFolder = context->getPath("Terrain/");
    chartDataFolder = context->getPath("ChartData/");
    chartElementFactories = context->getChartElementFactories();

    logLine("loadSCIs\n");
    loadSCIs(vendor);
    if (progress != nullptr) progress->nextStep();
    logLine("loadBackgrounds\n");
    loadBackgrounds(vendor);
    if (progress != nullptr) progress->nextStep();
    logLine("secureVendorPointer\n");
    logLine("dirtyCheckAndSync\n");
    dirtyCheckAndSync(false);
    if (progress != nullptr) progress->nextStep();
    logLine("new TerrainManager\n");
    if (context->terrainManagerMaker) terrainManager = context->terrainManagerMaker(context, terrainFolder, startup, 0, 22);
}

void ExtendedChart::loadSCIs(const std::string& vendor) {
    std::printf("folder: %s\n", chartDataFolder.c_str());
    // Listed without changing the working directory (other threads use it), sorted by name so
    // that the sub-chart indexes, and with them the element ids, are the same at every load.
    std::vector<std::string> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(chartDataFolder, error), end; !error && it != end;
         it.increment(error))
        entries.push_back(it->path().string());
    if (error) std::printf("Folder listing unsuccessful: %s\n", error.message().c_str());
    std::sort(entries.begin(), entries.end());

    logLine("building SubCharts\n");
    bool updateRequired = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& path = entries[i];
        std::printf("fname[%i]: %s\n", static_cast<int>(i), path.c_str());
        if (path.size() <= 3 || path.compare(path.size() - 4, 4, ".sci") != 0) continue;
        IniFile sci(path);
        const std::string name = sci.get("", "Vendor");
        std::string location;
        if (!SubChart::resolveLocation(chartDataFolder, sci.get("", "Location"), location)) {
            logLine("Sub-chart " + path + " skipped: its Location must be a folder inside the chart data folder.");
            continue;
        }
        std::vector<SubChart*>& list = chartVendors[name];
        if (static_cast<int>(list.size()) >= maxSubChartsPerVendor) {
            logLine("Sub-chart " + path + " not loaded: vendor " + name + " has more than 256 sub-charts.");
            continue;
        }
        runDevice();
        auto* subChart = new SubChart(context, this, &sci, static_cast<int>(list.size()), chartDataFolder);
        list.push_back(subChart);
        updateRequired = updateRequired || subChart->isFormatUpdateRequired();
    }
    if (updateRequired && context->device != nullptr)
        new CMBox(context->device, L"Error: Chart data and/or Vantora Update required.\n", 0.75f, 0.75f, L"OK",
                  nullptr, -1, -1, true, irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);

    currentChartVendor = chartVendors.find(vendor);
    if (currentChartVendor == chartVendors.end()) currentChartVendor = chartVendors.begin();

    logLine("building AreaTree\n");
    areas = new IArea*[areatree::kAreaCount];
    createWorldWideAreaTree(false, areas);
    runDevice();
    logLine("building Trie\n");
    buildTrieAndLoadCustomElements();
    runDevice();
    mergeAreaTree();
}

const std::vector<SubChart*>& ExtendedChart::currentSubCharts() const {
    return currentChartVendor == chartVendors.end() ? noSubCharts : currentChartVendor->second;
}

void ExtendedChart::buildTrieAndLoadCustomElements() {
    createNameIndex();
    if (currentChartVendor != chartVendors.end()) {
        for (SubChart* subChart : currentChartVendor->second) {
            runDevice();
            mergeNames(subChart);
        }
        if (context->airportCodeTable) {
            for (const auto& [iata, icao] : context->airportCodeTable()) {
                std::list<int> found = getMatchingChartElements(icao, 1);
                if (!found.empty()) insertName(iata, found.front());
            }
        }
    }
    runDevice();
    customElementCount = 0;
    for (int k = -1;; --k) {
        IChartElement* element = loadCustomChartElement(k, true);
        if (element == nullptr) break;
        insertInTrie(element, k);
        elementCache.add(k, element);
        enterInAreaTree(element, k);
        ++customElementCount;
    }
}

void ExtendedChart::mergeAreaTree() {
    if (currentChartVendor == chartVendors.end()) return;
    const std::vector<SubChart*>& list = currentChartVendor->second;
    // Made for the merge only: its (hidden) Cancel button would otherwise stay in the GUI.
    if (!list.empty() && context->device != nullptr) progressDialog = new ProgressDialog(context);
    for (size_t i = 0; i < list.size(); ++i) {
        runDevice();
        std::printf("Merge Area Leafes: %s, leafPath: %s\n", list[i]->getName().c_str(),
                    list[i]->getAreaLeafesPath().c_str());
        mergeAreaLeafes(list[i]->getAreaLeafesPath(), static_cast<int>(i), areas);
        runDevice();
        if (progressDialog != nullptr) progressDialog->hideOtherGUI();
        mergeStaticData(list[i], static_cast<int>(i));
        if (progressDialog != nullptr) progressDialog->showOtherGUI();
    }
    delete progressDialog;
    progressDialog = nullptr;
}

void ExtendedChart::deleteSCIs() {
    elementCache.clear();
    deleteNameIndex();
    if (areas != nullptr) {
        for (int i = 0; i < areatree::kAreaCount; ++i) delete areas[i];
        delete[] areas;
        areas = nullptr;
    }
    for (auto& [name, list] : chartVendors)
        for (SubChart* subChart : list) delete subChart;
    chartVendors.clear();
    currentChartVendor = chartVendors.end();
}

void ExtendedChart::deleteData() {
    deleteSCIs();
    deleteBackgrounds();
    delete terrainManager;
    terrainManager = nullptr;
}

IChartElement* ExtendedChart::getChartElement(int id) {
    bool found = false;
    if (IChartElement* cached = elementCache.lookup(id, &found)) return cached;
    IChartElement* element = nullptr;
    if (id < 0) {
        if (id < -customElementCount) return nullptr;
        element = loadCustomChartElement(id, false);
    } else {
        const std::vector<SubChart*>& list = currentSubCharts();
        const int s = subChartOfId(id);
        if (s >= static_cast<int>(list.size())) return nullptr;
        element = list[static_cast<size_t>(s)]->loadChartElement(localIndexOfId(id));
        if (element == nullptr) return nullptr;
    }
    elementCache.add(id, element);
    return element;
}

IArea* ExtendedChart::getArea(int index) {
    if (areas == nullptr || index < 0 || index > areatree::kLastAreaIndex) return nullptr;
    return areas[index];
}

IChartElementFactory* ExtendedChart::getChartElementFactory(IChartElement::Type type) {
    if (chartElementFactories == nullptr || type < 0 || type > 9) return nullptr;
    return chartElementFactories[type];
}

int ExtendedChart::getStaticElementCount() {
    int sum = 0;
    for (SubChart* subChart : currentSubCharts()) sum += static_cast<int>(subChart->getElementCount());
    return sum;
}

void ExtendedChart::deleteCache() {
    elementCache.clear();
    for (auto& cache : backgroundTextureCaches) cache->clear();
}

void ExtendedChart::OnMustFreeMemory() {
    ITerrainSource* terrain = getTerrainManager();
    if (terrain != nullptr) terrain->setPauseThreadRequest(true);
    if (context->device != nullptr) showState(context->device, L"Please wait: Device has low memory. Clearing caches...");
    elementCache.clear();
    elementCache.setCapacity(std::max(static_cast<int>(elementCache.getCapacity() * 0.9), elementCacheFloor));
    for (auto& cache : backgroundTextureCaches) {
        cache->clear();
        cache->setCapacity(std::max(static_cast<int>(cache->getCapacity() * 0.9), textureCacheFloor));
    }
    if (terrain != nullptr) {
        while (!terrain->isThreadPaused()) delay(100);
        terrain->OnMustFreeMemory();
        terrain->setPauseThreadRequest(false);
    }
}

// ---- user-made elements ----

std::string ExtendedChart::customElementPath(int id) {
    return context->getPath("customElements/") + "e" + std::to_string(id) + ".ini";
}

IChartElement* ExtendedChart::createChartElementFromIni(IniFile* description) {
    const std::string& type = description->get("", "Type");
    for (int t = 0; t < Context::chartElementTypeCount; ++t) {
        IChartElementFactory* factory = getChartElementFactory(static_cast<IChartElement::Type>(t));
        if (factory == nullptr || factory->getStringDescriptor() != type) continue;
        CallbackForCustoms callback(this);
        IChartElement* element = factory->Create(&callback);
        if (element != nullptr) element->setFromIni(description);
        return element;
    }
    return nullptr;
}

IChartElement* ExtendedChart::loadCustomChartElement(int id, bool checkExists) {
    const std::string path = customElementPath(id);
    if (checkExists && !std::ifstream(path).is_open()) return nullptr;
    IniFile ini(path);
    return createChartElementFromIni(&ini);
}

void ExtendedChart::insertInTrie(IChartElement* element, int id) {
    if (element == nullptr) return;
    const int n = element->getTrieInsertionNameCount();
    for (int i = 0; i < n; ++i) insertName(convertStringToUpper(element->getTrieInsertionName(i)), id);
}

void ExtendedChart::reportFailure(const std::string& text) {
    logLine(text);
    if (context->screen != nullptr) context->screen->setMessage(this, text, IScreenServices::RED, 8000);
}

namespace {
// A file that is in the way of a new one is kept under a name of its own.
bool moveAside(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return true;
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".kept" + std::to_string(n);
        if (std::filesystem::exists(aside, error)) continue;
        std::filesystem::rename(path, aside, error);
        if (error) return false;
        logLine("User-made element file " + path + " was in the way of a new element; kept as " + aside);
        return true;
    }
    return false;
}
}  // namespace

int ExtendedChart::addCustomChartElement(IChartElement* element) {
    if (element == nullptr) return 0;
    const int id = -(customElementCount + 1);
    IniFile ini;
    element->writeToIni(&ini);
    const std::string path = customElementPath(id);
    if (!moveAside(path) || !ini.save(path)) {
        reportFailure("The user-made element could not be saved: " + path);
        delete element;
        return 0;
    }
    ++customElementCount;
    enterInAreaTree(element, id);
    elementCache.add(id, element);
    return id;
}

int ExtendedChart::addCustomChartElementFromIni(IniFile* description) {
    const int id = -(customElementCount + 1);
    // A save that failed changed nothing: there is no new id.
    return storeCustomChartElement(description, id) ? id : 0;
}

void ExtendedChart::setCustomChartElementFromIni(IniFile* description, int id) {
    storeCustomChartElement(description, id);
}

bool ExtendedChart::storeCustomChartElement(IniFile* description, int id) {
    if (description == nullptr || id < -(customElementCount + 1) || id > -1) return false;
    const bool isNew = id == -(customElementCount + 1);
    const std::string path = customElementPath(id);
    if ((isNew && !moveAside(path)) || !description->save(path)) {
        reportFailure("The user-made element could not be saved: " + path);
        return false;
    }
    IChartElement* element = createChartElementFromIni(description);
    if (element == nullptr) return true;
    if (isNew) {
        ++customElementCount;
        enterInAreaTree(element, id);
    } else {
        elementCache.clear();
        removeFromIndexes(id);
        enterInAreaTree(element, id);
    }
    insertInTrie(element, id);
    delete element;
    return true;
}

void ExtendedChart::deleteCustomChartElement(int id) {
    const int last = -customElementCount;
    if (id < last || id > -1) return;
    // One step on disk: the last element's file replaces the deleted one, or the last one goes.
    std::error_code error;
    if (id == last)
        std::filesystem::remove(customElementPath(id), error);
    else
        std::filesystem::rename(customElementPath(last), customElementPath(id), error);
    if (error) {
        reportFailure("The user-made element could not be deleted: " + customElementPath(id) + " (" +
                      error.message() + ")");
        return;
    }
    elementCache.clear();
    removeFromIndexes(id);
    if (id != last) {
        removeFromIndexes(last);
        IChartElement* moved = loadCustomChartElement(id, false);
        if (moved != nullptr) {
            enterInAreaTree(moved, id);
            insertInTrie(moved, id);
            delete moved;
        }
    }
    --customElementCount;
}

void ExtendedChart::enterInAreaTree(IChartElement* element, int id) {
    if (areas == nullptr || element == nullptr) return;
    std::vector<ChartPosition> points;
    const int n = element->getAreaDefiningPointCount();
    points.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) points.push_back(element->getAreaDefiningPoint(i));
    char bytes[3] = {0, 0, 0};
    element->writeStaticData(bytes);
    updateAreaTree(areas[0], points, reinterpret_cast<const unsigned char*>(bytes), id, areas);
}

void ExtendedChart::removeFromIndexes(int id) {
    if (areas != nullptr) deleteElementFromAreaTree(id, areas);
    removeName(id);
}

// ---- vendors, backgrounds and textures: the background charts come later ----

int ExtendedChart::getVendorCount() {
    return static_cast<int>(chartVendors.size());
}

std::string ExtendedChart::getVendorName(int index) {
    if (index < 0 || index >= getVendorCount()) return std::string();
    return std::next(chartVendors.begin(), index)->first;
}

void ExtendedChart::setCurrentVendor(int /*index*/) {}

int ExtendedChart::getCurrentVendor() {
    if (currentChartVendor == chartVendors.end()) return -1;
    return static_cast<int>(std::distance(chartVendors.begin(), currentChartVendor));
}

std::string ExtendedChart::getCurrentVendorName() {
    return currentChartVendor == chartVendors.end() ? std::string() : currentChartVendor->first;
}

void ExtendedChart::dirtyCheckAndSync(bool /*force*/) {}
void ExtendedChart::loadBackgrounds(std::string /*vendor*/) {}
void ExtendedChart::deleteBackgrounds() {}

irr::video::ITexture* ExtendedChart::getTexture(IArea::BgType /*type*/, int /*area*/) {
    return nullptr;
}

irr::video::ITexture* ExtendedChart::getTileTexture(OSMTileIndex /*index*/) {
    return nullptr;
}
