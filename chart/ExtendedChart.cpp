/*
 * Loads a vendor's sub-charts, user-made elements and background image sets, and answers lookups
 * by element id, area index or map tile from caches filled on demand. Loading first fills the
 * chart and background maps, then builds the area tree and name index for the current vendor, and
 * last creates the terrain manager. Element ids of 0 and up lead to a sub-chart and an index
 * within it; negative ids lead to numbered files of user-made elements. Most state hangs on two
 * iterators, the current chart vendor and the current background vendor, which have to be reset
 * whenever their maps are cleared. Textures arrive through callbacks, so a lookup can return null
 * now and the texture on a later call.
 */
#include "chart/ExtendedChart.h"

#include <irrlicht.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "chart/CachedTexture.h"
#include "chart/CallbackForCustoms.h"
#include "chart/IChartElementFactory.h"
#include "chart/SubChart.h"
#include "chart/VendorBackgrounds.h"
#include "chart/area/BackgroundList.h"
#include "chart/area/AreaTree.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/ICourseSource.h"
#include "core/IProgressCallback.h"
#include "core/IScreenServices.h"
#include "core/ITerrainSource.h"
#include "core/Logger.h"
#include "core/ProgressDialog.h"
#include "gui/CMBox.h"
#include "gui/ConcurrentImageLoader.h"
#include "gui/GUIUtils.h"

namespace {
// Handed out by reference when there is no current vendor, so it has to outlive the calls that
// return it.
const std::vector<SubChart*> noSubCharts;
// Sub-charts are numbered from 0 within their vendor, so 255 is the highest index given out.
constexpr int maxSubChartsPerVendor = 256;
}  // namespace

// The cache floors are 40 percent of the starting capacities: an element capacity of 1000 can
// shrink to 400 in OnMustFreeMemory and no further. With startup false, mipMapDirtyChecked begins
// as true, so the unforced dirty check inside loadData returns at once.
ExtendedChart::ExtendedChart(Context* context, bool startup, IProgressCallback* progress, int elementCapacity,
                             int textureCapacity)
    : context(context),
      elementCacheFloor(static_cast<int>(elementCapacity * 0.4)),
      textureCacheFloor(static_cast<int>(textureCapacity * 0.4)),
      elementCache(elementCapacity),
      tileTextureCache(4 * textureCapacity),
      currentChartVendor(chartVendors.end()),
      currentVendorBackgrounds(vendorBackgrounds.end()),
      mipMapDirtyChecked(!startup) {
    // These must exist before loadData, because a rebuild of background images there ends in
    // deleteBackgrounds, which calls clear on each cache without a null test.
    for (auto& cache : backgroundTextureCaches) cache = std::make_unique<TextureCache>(textureCapacity);
    loadData(progress, startup);
    // The second load needs the first one taken down completely, since loadData overwrites the
    // areas and terrainManager pointers and appends to the vendor lists. The progress callback
    // then receives its steps a second time.
    if (!checkStaticDataSanity()) {
        logLine("Static chart data do not match the area tree: loading again with a new calculation.");
        deleteSCIs();
        deleteBackgrounds();
        delete terrainManager;
        terrainManager = nullptr;
        forceStaticDataRecalculation = true;
        loadData(progress, false);
    }
    // Until a vendor is picked, background images are looked up in every vendor by name.
    currentVendorBackgrounds = vendorBackgrounds.end();
}

// The token goes first, so that a texture callback arriving later finds it expired and gives its
// texture back to the driver without touching this object.
ExtendedChart::~ExtendedChart() {
    aliveToken.reset();
    deleteSCIs();
    deleteBackgrounds();
    delete terrainManager;
    terrainManager = nullptr;
    // Only after deleteBackgrounds, which still reaches the caches through these pointers.
    for (auto& cache : backgroundTextureCaches) cache.reset();
    delete progressDialog;
}

// Lets Irrlicht handle pending window events between the long steps of a load. The result of run,
// which turns false when the window is closed, is not used, so a load carries on to its end.
void ExtendedChart::runDevice() {
    if (context != nullptr && context->device != nullptr) context->device->run();
}

// The order of steps matters: secureVendorPointer compares the two maps that loadSCIs and
// loadBackgrounds fill, and dirtyCheckAndSync can build parent images from the area tree that
// loadSCIs made. Calling this again without deleteSCIs, deleteBackgrounds and a deleted terrain
// manager would leak the earlier objects.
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
    secureVendorPointer(vendor);
    logLine("dirtyCheckAndSync\n");
    dirtyCheckAndSync(false);
    if (progress != nullptr) progress->nextStep();
    logLine("new TerrainManager\n");
    if (context->terrainManagerMaker) terrainManager = context->terrainManagerMaker(context, terrainFolder, startup, 0, 22);
}

// Sub-charts of all vendors are created here, but the area tree and name index are built for the
// current vendor only. That is why setCurrentVendor can switch without reading the .sci files
// again.
void ExtendedChart::loadSCIs(const std::string& vendor) {
    std::printf("folder: %s\n", chartDataFolder.c_str());
    // Listed without changing the working directory (other threads use it), sorted by name so
    // that the sub-chart indexes, and with them the element ids, are the same at every load.
    std::vector<std::string> entries;
    // The error_code forms do not throw. A listing that breaks off is reported, and the entries
    // collected until then are still used.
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
        // The length test keeps size() - 4 from wrapping around for very short paths. The suffix
        // is compared with case, so a name ending in .SCI is passed over.
        if (path.size() <= 3 || path.compare(path.size() - 4, 4, ".sci") != 0) continue;
        IniFile sci(path);
        const std::string name = sci.get("", "Vendor");
        std::string location;
        if (!SubChart::resolveLocation(chartDataFolder, sci.get("", "Location"), location)) {
            logLine("Sub-chart " + path + " skipped: its Location must be a folder inside the chart data folder.");
            continue;
        }
        // Reached only with a usable Location, so a vendor whose sub-charts are all skipped above
        // gets no entry from here.
        std::vector<SubChart*>& list = chartVendors[name];
        if (static_cast<int>(list.size()) >= maxSubChartsPerVendor) {
            logLine("Sub-chart " + path + " not loaded: vendor " + name + " has more than 256 sub-charts.");
            continue;
        }
        runDevice();
        // The index passed in is the sub-chart's position in its vendor's list. getChartElement
        // and mergeAreaTree use that same position, so nothing may be inserted or removed in the
        // middle of a list; skipped files leave no gap, as the number comes from the list size.
        auto* subChart = new SubChart(context, this, &sci, static_cast<int>(list.size()), chartDataFolder);
        list.push_back(subChart);
        updateRequired = updateRequired || subChart->isFormatUpdateRequired();
    }
    // Asked once after the loop, so several outdated sub-charts lead to a single message box.
    if (updateRequired && context->device != nullptr)
        new CMBox(context->device, L"Error: Chart data and/or Vantora Update required.\n", 0.75f, 0.75f, L"OK",
                  nullptr, -1, -1, true, irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);

    // An unknown vendor name falls back to the first vendor in the map. With no sub-charts at all
    // this stays end(), which currentSubCharts turns into an empty list.
    currentChartVendor = chartVendors.find(vendor);
    if (currentChartVendor == chartVendors.end()) currentChartVendor = chartVendors.begin();

    logLine("building AreaTree\n");
    // The array and its areas are owned by this object. createWorldWideAreaTree has to fill all
    // kAreaCount slots, because deleteSCIs and setCurrentVendor later delete each of them. The
    // tree must stand before custom elements are entered and sub-chart data merged.
    areas = new IArea*[areatree::kAreaCount];
    createWorldWideAreaTree(false, areas);
    runDevice();
    logLine("building Trie\n");
    buildTrieAndLoadCustomElements();
    runDevice();
    mergeAreaTree();
}

// The reference stays good only until the vendor map is cleared, so take it anew after a reload.
const std::vector<SubChart*>& ExtendedChart::currentSubCharts() const {
    return currentChartVendor == chartVendors.end() ? noSubCharts : currentChartVendor->second;
}

// Fills the name index from the current vendor's sub-charts first, then the airport codes, then
// the user-made elements.
void ExtendedChart::buildTrieAndLoadCustomElements() {
    createNameIndex();
    if (currentChartVendor != chartVendors.end()) {
        for (SubChart* subChart : currentChartVendor->second) {
            runDevice();
            mergeNames(subChart);
        }
        // Runs after the sub-chart names are merged, since each IATA code is attached to the first
        // element found under its ICAO code. User-made elements are not in the index yet, so they
        // cannot be that match.
        if (context->airportCodeTable) {
            for (const auto& [iata, icao] : context->airportCodeTable()) {
                std::list<int> found = getMatchingChartElements(icao, 1);
                if (!found.empty()) insertName(iata, found.front());
            }
        }
    }
    runDevice();
    customElementCount = 0;
    // User-made elements are numbered -1, -2, -3 without gaps, and the first number that yields no
    // element ends the loop. With e-1.ini and e-3.ini present but no e-2.ini, only -1 is loaded
    // and the count is 1. deleteCustomChartElement closes gaps for this reason.
    for (int k = -1;; --k) {
        IChartElement* element = loadCustomChartElement(k, true);
        if (element == nullptr) break;
        insertInTrie(element, k);
        elementCache.add(k, element);
        enterInAreaTree(element, k);
        ++customElementCount;
    }
}

// Adds the current vendor's sub-chart data to the area tree. The list position i identifies the
// sub-chart in both merge calls and has to match the index it was constructed with.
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

// Takes down what loadSCIs built. Null and end() are left behind, so a further call, such as the
// destructor's after deleteData, finds nothing to delete twice.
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
    // Clearing the map invalidated the old iterator; end() is the value the other methods test
    // for.
    currentChartVendor = chartVendors.end();
}

// Reads the sub-charts again, keeping the vendor, while background sets and terrain stay loaded.
void ExtendedChart::reloadSubCharts() {
    const bool hadVendor = currentChartVendor != chartVendors.end();
    // The name is copied as a string because deleteSCIs destroys the map entry it comes from. The
    // settings file is asked only when no vendor was current.
    const std::string vendor =
        hadVendor ? currentChartVendor->first : IniFile(context->getPath("data/data.ini")).get("", "Vendor");
    std::vector<std::string> before;
    for (SubChart* subChart : currentSubCharts()) before.push_back(subChart->getLocation());
    deleteSCIs();
    loadSCIs(vendor);
    if (!checkStaticDataSanity()) {
        logLine("Static chart data do not match the area tree: loading again with a new calculation.");
        deleteSCIs();
        forceStaticDataRecalculation = true;
        loadSCIs(vendor);
    }
    // The chart map was rebuilt from .sci files alone, so vendors that have only backgrounds need
    // their empty entries again, and vendorNames has to be refilled.
    secureVendorPointer(vendor);
    std::vector<std::string> after;
    for (SubChart* subChart : currentSubCharts()) after.push_back(subChart->getLocation());
    // Procedures are dropped only if a sub-chart that is still there has changed its index. From
    // locations A, B, C to A, C, the last one goes from 2 to 1 and counts as moved; from A, B to
    // A, B, C, or to A alone, nothing has moved.
    bool moved = false;
    for (size_t i = 0; i < before.size() && !moved; ++i) {
        const auto at = std::find(after.begin(), after.end(), before[i]);
        moved = at != after.end() && static_cast<size_t>(at - after.begin()) != i;
    }
    if (moved && context->courseSource != nullptr) context->courseSource->deleteAllProcedures();
}

// The texture cache objects themselves stay, emptied by deleteBackgrounds, so getTexture can still
// use them.
void ExtendedChart::deleteData() {
    deleteSCIs();
    deleteBackgrounds();
    delete terrainManager;
    terrainManager = nullptr;
}

// Serves an element from the cache or loads it and caches it. The cache keeps the element, so
// callers must not delete it, nor hold the pointer across a call that clears the cache.
IChartElement* ExtendedChart::getChartElement(int id) {
    bool found = false;
    if (IChartElement* cached = elementCache.lookup(id, &found)) return cached;
    IChartElement* element = nullptr;
    if (id < 0) {
        // With a count of 3, ids -1 to -3 go on to the file and -4 ends here.
        if (id < -customElementCount) return nullptr;
        element = loadCustomChartElement(id, false);
    } else {
        const std::vector<SubChart*>& list = currentSubCharts();
        // A non-negative id carries the sub-chart index and the index inside that sub-chart. It
        // has meaning only for the current vendor, which is why a vendor switch empties the cache.
        const int s = subChartOfId(id);
        if (s >= static_cast<int>(list.size())) return nullptr;
        element = list[static_cast<size_t>(s)]->loadChartElement(localIndexOfId(id));
        if (element == nullptr) return nullptr;
    }
    elementCache.add(id, element);
    return element;
}

// Null also covers the time after deleteData, when there is no tree.
IArea* ExtendedChart::getArea(int index) {
    if (areas == nullptr || index < 0 || index > areatree::kLastAreaIndex) return nullptr;
    return areas[index];
}

IChartElementFactory* ExtendedChart::getChartElementFactory(IChartElement::Type type) {
    if (chartElementFactories == nullptr || type < 0 || type > 9) return nullptr;
    return chartElementFactories[type];
}

// Counts the current vendor's sub-chart elements; user-made ones are not included.
int ExtendedChart::getStaticElementCount() {
    int sum = 0;
    for (SubChart* subChart : currentSubCharts()) sum += static_cast<int>(subChart->getElementCount());
    return sum;
}

// Map tiles stay cached, since their image path depends on the tile index and not on the vendor.
void ExtendedChart::deleteCache() {
    elementCache.clear();
    for (auto& cache : backgroundTextureCaches) cache->clear();
}

// Empties the element and background caches and lowers their capacity by a tenth per call, down to
// the floors set in the constructor: 1000 becomes 900, then 810, and ends at 400. Element and
// texture pointers obtained earlier must not be used afterwards.
void ExtendedChart::OnMustFreeMemory() {
    ITerrainSource* terrain = getTerrainManager();
    // Requested before the caches are cleared, so the terrain thread can come to rest in the
    // meantime.
    if (terrain != nullptr) terrain->setPauseThreadRequest(true);
    if (context->device != nullptr) showState(context->device, L"Please wait: Device has low memory. Clearing caches...");
    elementCache.clear();
    elementCache.setCapacity(std::max(static_cast<int>(elementCache.getCapacity() * 0.9), elementCacheFloor));
    for (auto& cache : backgroundTextureCaches) {
        cache->clear();
        cache->setCapacity(std::max(static_cast<int>(cache->getCapacity() * 0.9), textureCacheFloor));
    }
    // The terrain source is told to free its memory only once its thread reports that it is
    // paused. The caller blocks until then, and the pause must be lifted afterwards for the thread
    // to go on.
    if (terrain != nullptr) {
        while (!terrain->isThreadPaused()) delay(100);
        terrain->OnMustFreeMemory();
        terrain->setPauseThreadRequest(false);
    }
}

// ---- user-made elements ----

std::string ExtendedChart::customElementPath(int id) {
    // The minus sign is part of the name: id -3 gives e-3.ini.
    return context->getPath("customElements/") + "e" + std::to_string(id) + ".ini";
}

// Picks the factory whose descriptor equals the Type entry and lets the new element read its
// settings from the description. The result is null for a type that no factory claims; otherwise
// the caller owns the element.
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

// checkExists is for the numbering loop in buildTrieAndLoadCustomElements, which finds its end by
// probing for the next file. Callers that already know the id belongs to a stored element pass
// false.
IChartElement* ExtendedChart::loadCustomChartElement(int id, bool checkExists) {
    const std::string path = customElementPath(id);
    if (checkExists && !std::ifstream(path).is_open()) return nullptr;
    IniFile ini(path);
    return createChartElementFromIni(&ini);
}

// An element can have several names, all leading to the same id. They are stored in upper case, so
// a lookup has to use upper case as well.
void ExtendedChart::insertInTrie(IChartElement* element, int id) {
    if (element == nullptr) return;
    const int n = element->getTrieInsertionNameCount();
    for (int i = 0; i < n; ++i) insertName(convertStringToUpper(element->getTrieInsertionName(i)), id);
}

// The log gets the text in any case, the screen only when there is one.
void ExtendedChart::reportFailure(const std::string& text) {
    logLine(text);
    if (context->screen != nullptr) context->screen->setMessage(this, text, IScreenServices::RED, 8000);
}

namespace {
// A file that is in the way of a new one is kept under a name of its own.
bool moveAside(const std::string& path) {
    // A leftover file can exist because loading stops at the first number that yields no element.
    // If e-3.ini has an unknown Type, the count stays 2 and the next new element is -3 again; the
    // old file then becomes e-3.ini.kept1, or .kept2 if that name is taken. False means the file
    // is still in place and must not be overwritten.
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

// Takes over the element: on success the cache keeps it, on failure it is deleted here, so the
// caller must not use it after a result of 0. As user-made ids are negative, 0 cannot be mistaken
// for one.
int ExtendedChart::addCustomChartElement(IChartElement* element) {
    if (element == nullptr) return 0;
    const int id = -(customElementCount + 1);
    IniFile ini;
    element->writeToIni(&ini);
    const std::string path = customElementPath(id);
    // The save is attempted only if the path is free, which keeps an older file from being
    // overwritten. The count goes up after the save, so a failure leaves the id available.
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
    // Worked out before the call, because storing a new element raises customElementCount and the
    // same expression would then give the following id.
    const int id = -(customElementCount + 1);
    // A save that failed changed nothing: there is no new id.
    return storeCustomChartElement(description, id) ? id : 0;
}

void ExtendedChart::setCustomChartElementFromIni(IniFile* description, int id) {
    storeCustomChartElement(description, id);
}

// Saves a description under an existing id or the next free one. With a count of 2, ids -1 and -2
// replace an element, -3 adds one, and 0 or -4 is refused. Nothing in memory changes until the
// file is saved.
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
        // The cached element still has the old settings. Its old area and name entries must go
        // before the new ones are entered, or the element would also be found at its former
        // position and under its former names.
        elementCache.clear();
        removeFromIndexes(id);
        enterInAreaTree(element, id);
    }
    insertInTrie(element, id);
    // This instance served only to fill the indexes. The next getChartElement call reads the
    // element from the saved file.
    delete element;
    return true;
}

// Keeps the numbering free of gaps by moving the last element into the freed number. With a count
// of 5, deleting -2 turns e-5.ini into e-2.ini and leaves -1 to -4, so an id held elsewhere for
// the last element changes its meaning.
void ExtendedChart::deleteCustomChartElement(int id) {
    const int last = -customElementCount;
    if (id < last || id > -1) return;
    // One step on disk: the last element's file replaces the deleted one, or the last one goes.
    std::error_code error;
    if (id == last)
        std::filesystem::remove(customElementPath(id), error);
    else
        std::filesystem::rename(customElementPath(last), customElementPath(id), error);
    // Leaving here keeps cache, indexes and count in step with the files, which have not changed.
    if (error) {
        reportFailure("The user-made element could not be deleted: " + customElementPath(id) + " (" +
                      error.message() + ")");
        return;
    }
    elementCache.clear();
    removeFromIndexes(id);
    // The moved element is still indexed under its old number. Those entries are removed, then it
    // is read from its new file and entered under the id it now has.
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

// Enters an element by its defining points, starting at the root areas[0]. The element is only
// read, so the caller keeps ownership.
void ExtendedChart::enterInAreaTree(IChartElement* element, int id) {
    if (areas == nullptr || element == nullptr) return;
    std::vector<ChartPosition> points;
    const int n = element->getAreaDefiningPointCount();
    // A negative count would become a huge size_t, so it is raised to 0 first.
    points.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) points.push_back(element->getAreaDefiningPoint(i));
    // Zeroed beforehand, so bytes that an element type does not write still have a defined value
    // in the tree.
    char bytes[3] = {0, 0, 0};
    element->writeStaticData(bytes);
    updateAreaTree(areas[0], points, reinterpret_cast<const unsigned char*>(bytes), id, areas);
}

// Expects the id the element was entered under, so for a renumbered element it has to be called
// with the old number.
void ExtendedChart::removeFromIndexes(int id) {
    if (areas != nullptr) deleteElementFromAreaTree(id, areas);
    removeName(id);
}

// ---- vendors and the background-set registry ----

namespace {
// A background folder's entries by full path: directories first, then by path with ASCII letters
// compared without case. Listed without changing the working directory, which other threads use.
std::vector<std::string> listBackgroundFolder(const std::string& folder) {
    struct Entry {
        bool directory;
        std::string path, folded;
    };
    std::vector<Entry> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // An entry whose kind cannot be read counts as a file and does not end the listing.
        std::error_code typeError;
        Entry e{it->is_directory(typeError), it->path().string(), {}};
        e.folded = e.path;
        for (char& c : e.folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        entries.push_back(std::move(e));
    }
    // The order decides which image is used, since getBackgroundTexturePath takes the first set
    // that has one and bgSync takes folder and kind from the first set. Comparing the unfolded
    // path last gives names that differ only in case, such as A.bg and a.bg, a fixed order too.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.directory != b.directory) return a.directory;
        if (a.folded != b.folded) return a.folded < b.folded;
        return a.path < b.path;
    });
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (Entry& e : entries) paths.push_back(std::move(e.path));
    return paths;
}

bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}
}  // namespace

int ExtendedChart::getVendorCount() {
    return static_cast<int>(vendorNames.size());
}

// The index is a position in vendorNames, which secureVendorPointer rebuilds, so do not keep it
// across a reload.
std::string ExtendedChart::getVendorName(int index) {
    if (index < 0 || index >= getVendorCount()) return std::string();
    return vendorNames[static_cast<size_t>(index)];
}

// Compares by name because the current vendor is held as a map iterator, not as a number. The
// result is -1 if the name is not in the list.
int ExtendedChart::getCurrentVendor() {
    const std::string name = getCurrentVendorName();
    for (int i = 0; i < getVendorCount(); ++i)
        if (getVendorName(i) == name) return i;
    return -1;
}

std::string ExtendedChart::getCurrentVendorName() {
    return currentChartVendor == chartVendors.end() ? std::string("n/A") : currentChartVendor->first;
}

std::string ExtendedChart::getCurrentBackgroundVendorName() const {
    return currentVendorBackgrounds == vendorBackgrounds.end() ? std::string() : currentVendorBackgrounds->first;
}

// Switches to another vendor without reading .sci files again: caches, area tree and name index
// are thrown away and rebuilt from the sub-charts already loaded. An index out of range or equal
// to the current one changes nothing.
void ExtendedChart::setCurrentVendor(int index) {
    if (index < 0 || index >= getVendorCount() || index == getCurrentVendor()) return;
    const std::string name = getVendorName(index);
    auto found = chartVendors.find(name);
    if (found == chartVendors.end()) return;
    auto backgrounds = vendorBackgrounds.find(name);
    // Without an entry for the new vendor, the previous background preference stays in force.
    if (backgrounds != vendorBackgrounds.end()) currentVendorBackgrounds = backgrounds;
    if (context->courseSource != nullptr) context->courseSource->deleteAllProcedures();
    // Needed because the same element id now leads to a different sub-chart, and a cached
    // background for an area may come from the former vendor.
    deleteCache();
    if (areas != nullptr) {
        for (int i = 0; i < areatree::kAreaCount; ++i) delete areas[i];
        delete[] areas;
        areas = nullptr;
    }
    deleteNameIndex();
    // Must come before the rebuild below, since buildTrieAndLoadCustomElements and mergeAreaTree
    // work on whichever vendor is current.
    currentChartVendor = found;
    areas = new IArea*[areatree::kAreaCount];
    createWorldWideAreaTree(false, areas);
    runDevice();
    buildTrieAndLoadCustomElements();
    runDevice();
    mergeAreaTree();
}

// Registers the background lists of the images folder, then those of the logs folder. A vendor can
// have several sets; their order here is their order of precedence.
void ExtendedChart::loadBackgrounds(std::string vendor) {
    for (const std::string& folder : {imagesFolder, logsFolder}) {
        for (const std::string& path : listBackgroundFolder(folder)) {
            if (!endsWith(path, bglist::kListSuffix)) continue;
            auto* set = new VendorBackgrounds(context, path, folder);
            runDevice();
            // The vendor names the folder images are read from and parent images written to.
            if (!isValidBgVendorName(set->getVendor())) {
                logLine("Background list " + path + " not registered: its vendor line is not a plain folder name.");
                delete set;
                continue;
            }
            vendorBackgrounds[set->getVendor()].push_back(set);
        }
    }
    // An unknown name falls back to the first background vendor, or to end() if there is none.
    currentVendorBackgrounds = vendorBackgrounds.find(vendor);
    if (currentVendorBackgrounds == vendorBackgrounds.end()) currentVendorBackgrounds = vendorBackgrounds.begin();
}

// Cached textures came from these sets, so they are dropped along with them. A load still under
// way then finds no entry, and storeLoadedTexture gives the texture back to the driver.
void ExtendedChart::deleteBackgrounds() {
    for (auto& cache : backgroundTextureCaches) cache->clear();
    for (auto& [name, sets] : vendorBackgrounds)
        for (VendorBackgrounds* set : sets) delete set;
    vendorBackgrounds.clear();
    currentVendorBackgrounds = vendorBackgrounds.end();
}

// Gives both maps the same vendor names by adding empty entries. Chart vendors A and B with
// background vendors B and C end as A, B and C in both. If the wanted vendor was missing on one
// side, the current iterator is set to its new empty entry and no longer to the fallback. An empty
// background entry makes getTexture go on to the other vendors.
void ExtendedChart::secureVendorPointer(const std::string& vendor) {
    for (auto& entry : chartVendors) {
        if (vendorBackgrounds.count(entry.first) != 0) continue;
        auto added = vendorBackgrounds.emplace(entry.first, BackgroundSets()).first;
        if (entry.first == vendor) currentVendorBackgrounds = added;
    }
    for (auto& entry : vendorBackgrounds) {
        if (chartVendors.count(entry.first) != 0) continue;
        auto added = chartVendors.emplace(entry.first, std::vector<SubChart*>()).first;
        if (entry.first == vendor) currentChartVendor = added;
    }
    // Rebuilt from the completed chart map, so vendors that have only backgrounds can be selected
    // too.
    vendorNames.clear();
    for (auto& entry : chartVendors) vendorNames.push_back(entry.first);
}

// ---- parent images and the dirty flag ----

bool ExtendedChart::bgSync(BackgroundSets* sets, const MipMapProgress& progress, bool* written) {
    if (written != nullptr) *written = true;
    if (sets == nullptr || sets->empty()) return true;
    // Common sets are the result of an earlier rebuild, so they are removed before the new run and
    // left out when the source areas are collected.
    for (VendorBackgrounds* set : *sets)
        if (set->isCommon()) set->deleteFromStorage();

    // A set, so that an area named in several lists is passed on once. Indexes outside the tree
    // must be filtered out, as the calculation works on the areas array.
    std::set<int> leaves;
    bool outsideLogged = false;
    for (VendorBackgrounds* set : *sets) {
        if (set->isCommon()) continue;
        for (int index : set->calculateLeafList()) {
            if (index < 0 || index > areatree::kLastAreaIndex) {
                if (!outsideLogged)
                    logLine("Background list " + set->getBgFilePath() + " lists areas outside the area tree; they are left out.");
                outsideLogged = true;
                continue;
            }
            leaves.insert(index);
        }
    }

    VendorBackgrounds* first = sets->front();
    const std::string vendor = first->getVendor();
    const IArea::BgType kind = first->getBgType();
    const std::string prefix = first->getFolderPath() + bgImagePrefix(kind);
    int failures = 0;
    const std::list<int> built = calculateMipMaps(
        std::list<int>(leaves.begin(), leaves.end()), 512, prefix, areas, context->device,
        L"Calculating MipMap levels for Background Charts...\nThis will take a long time.\n", progress, &failures);
    if (failures > 0) logLine(std::to_string(failures) + " parent images of " + vendor + " could not be written.");
    // The common list names the parent images just built, so a cancelled run must not write one.
    // For a vendor X it is XCommon.bg next to the vendor's first list.
    if (!mipMapRecalcCancelled) {
        const std::string commonList = stripFile(first->getBgFilePath()) + vendor + "Common.bg";
        if (!writeBgFile(commonList, vendor, kind, true, built)) {
            logLine("The common background list " + commonList + " could not be written.");
            ++failures;
        }
    }
    if (written != nullptr) *written = failures == 0;
    return !mipMapRecalcCancelled;
}

// Rebuilds background images for vendors whose flag file says so, then loads the sets again.
// Without force this happens at most once per object.
void ExtendedChart::dirtyCheckAndSync(bool force) {
    logLine(std::string("mipMapDirtyChecked: ") + (mipMapDirtyChecked ? "1" : "0") + "\n");
    if (!force && mipMapDirtyChecked) return;
    mipMapDirtyChecked = true;
    bool reload = false;
    for (auto& [name, sets] : vendorBackgrounds) {
        if (sets.empty()) continue;
        const std::string flagFile = context->getPath(sets.front()->getFolderPath() + bglist::kDirtyFileName);
        IniFile flags(flagFile);
        // strtol gives 0 for text without a leading number, so a missing or unreadable entry means
        // that nothing has to be built; 1, or any other number but 0, asks for a rebuild.
        const long value = std::strtol(flags.get("", "dirty").c_str(), nullptr, 10);
        logLine("dfile: " + flagFile + "\ndirty: " + (value != 0 ? "1" : "0") + "\n");
        if (value == 0) continue;

        std::printf("Dirty flag found...\n");
        ProgressDialog* dialog = context->device != nullptr ? new ProgressDialog(context) : nullptr;
        if (dialog != nullptr) {
            dialog->setGUIVisible(true);
            dialog->hideOtherGUI();
        }
        if (context->screen != nullptr) {
            context->screen->hideAllPanelGUI();
            context->screen->setMenuVisible(false);
        }
        // A rebuildProgress callback that is set takes precedence over the dialog. With neither a
        // callback nor a device, the function passed on is empty.
        MipMapProgress progress = rebuildProgress;
        if (!progress && dialog != nullptr)
            progress = [dialog](const std::wstring& text, double fraction) { return dialog->renderAll(text.c_str(), fraction, true); };
        // Reset for each vendor, because bgSync reads it afterwards to decide whether its run was
        // cancelled.
        mipMapRecalcCancelled = false;
        bool written = true;
        const bool completed = bgSync(&sets, progress, &written);
        if (context->screen != nullptr) context->screen->setMenuVisible(true);
        if (dialog != nullptr) {
            dialog->setGUIVisible(false);
            dialog->showOtherGUI();
            delete dialog;
        }
        // After a cancelled run the flag file is left as it was, so the vendor is still marked for
        // a rebuild.
        if (!completed) return;
        // Set even when some images could not be written, because bgSync has changed the files on
        // disk and the sets in memory no longer match them.
        reload = true;
        if (!written) {
            // The next check builds them again.
            logLine("The background charts of " + name + " stay marked for a rebuild.");
            continue;
        }
        // Cleared only after the images and the common list are written; a program that ends
        // before this point finds the mark again at its next check.
        flags.set("", "dirty", "0");
        if (!flags.save(flagFile)) logLine("The background flag file " + flagFile + " could not be saved.");
    }
    if (!reload) return;
    // Both values are taken before deleteBackgrounds, which destroys the entry the iterator points
    // to and resets it.
    const bool hadCurrent = currentVendorBackgrounds != vendorBackgrounds.end();
    const std::string current = getCurrentBackgroundVendorName();
    deleteBackgrounds();
    loadBackgrounds(current);
    // Without a preferred vendor before, there is none after: lookups keep trying every vendor.
    if (!hadCurrent) currentVendorBackgrounds = vendorBackgrounds.end();
}

// ---- background and map-tile textures ----

irr::video::IVideoDriver* ExtendedChart::videoDriver() const {
    return context->device != nullptr ? context->device->getVideoDriver() : nullptr;
}

// The first set that can supply the area wins; an empty result tells getTexture to try the next
// vendor.
std::string ExtendedChart::getBackgroundTexturePath(const BackgroundSets* sets, IArea::BgType kind, int area) const {
    if (sets == nullptr) return std::string();
    for (const VendorBackgrounds* set : *sets)
        if (set->isBackgroundTextureLoadable(kind, area)) return set->getBackgroundTexturePath(kind, area);
    return std::string();
}

// Uses the textureLoader hook if set, otherwise the image loader, and without either reports null
// at once. As done can run before this returns, callers must have their cache entry in place
// beforehand.
void ExtendedChart::startTextureLoad(const std::string& path, std::function<void(irr::video::ITexture*)> done) {
    if (textureLoader) {
        textureLoader(path, std::move(done));
    } else if (context->imageLoader != nullptr) {
        context->imageLoader->loadTexture(path, done);
    } else {
        done(nullptr);
    }
}

// Puts a finished texture into the entry that was added when its load began. The entry is looked
// up again by key, because the cache may have evicted it in the meantime.
template <typename Cache, typename Key>
void ExtendedChart::storeLoadedTexture(Cache& cache, const Key& key, irr::video::ITexture* texture,
                                       irr::video::IVideoDriver* driver) {
    if (texture == nullptr) return;  // a failed load stays cached as empty
    bool found = false;
    CachedTexture* entry = cache.lookup(key, &found);
    if (!found || entry == nullptr) {
        // Evicted or emptied while loading: the texture must not outlive its entry.
        if (driver != nullptr) driver->removeTexture(texture);
        return;
    }
    // Irrlicht can return the same texture for a path it already holds. Without this test the next
    // line would remove the very texture that is to be kept.
    if (entry->texture == texture) return;
    if (entry->texture != nullptr && entry->driver != nullptr) entry->driver->removeTexture(entry->texture);
    entry->texture = texture;
}

// Never waits for a file: the first request starts a load and returns null, and later requests
// return the texture once it has arrived. Types outside 0 to 4 have no cache and give null.
irr::video::ITexture* ExtendedChart::getTexture(IArea::BgType type, int area) {
    if (type < 0 || type > 4) return nullptr;
    TextureCache& cache = *backgroundTextureCaches[type];
    bool found = false;
    CachedTexture* entry = cache.lookup(area, &found);
    // An entry without a texture means that the load is still running or has failed. Returning
    // here keeps each further request from starting another load.
    if (found) return entry != nullptr ? entry->texture : nullptr;

    const BackgroundSets* preferred =
        currentVendorBackgrounds != vendorBackgrounds.end() ? &currentVendorBackgrounds->second : nullptr;
    std::string path = getBackgroundTexturePath(preferred, type, area);
    for (auto it = vendorBackgrounds.begin(); path.empty() && it != vendorBackgrounds.end(); ++it)
        if (&it->second != preferred) path = getBackgroundTexturePath(&it->second, type, area);
    // Nothing is cached in this case, so the sets are searched again at the next request.
    if (path.empty()) return nullptr;

    irr::video::IVideoDriver* driver = videoDriver();
    // Added before the load starts, since storeLoadedTexture discards a texture for which it finds
    // no entry.
    cache.add(area, new CachedTexture(nullptr, driver));
    std::weak_ptr<int> alive = aliveToken;
    // Captures the type and area, not the entry, which may be gone by the time the image arrives.
    // The token is tested before any member is touched, since this object may have been destroyed
    // by then; the captured driver is enough to remove the texture.
    startTextureLoad(path, [this, alive, driver, type, area](irr::video::ITexture* texture) {
        if (alive.expired()) {
            if (texture != nullptr && driver != nullptr) driver->removeTexture(texture);
            return;
        }
        storeLoadedTexture(*backgroundTextureCaches[type], area, texture, driver);
    });
    return nullptr;
}

// Works like getTexture, but the path follows from the tile index without a search through
// vendors. A tile whose image cannot be loaded keeps its empty entry and is not requested again
// until that entry leaves the cache.
irr::video::ITexture* ExtendedChart::getTileTexture(OSMTileIndex index) {
    bool found = false;
    CachedTexture* entry = tileTextureCache.lookup(index, &found);
    if (found) return entry != nullptr ? entry->texture : nullptr;

    irr::video::IVideoDriver* driver = videoDriver();
    tileTextureCache.add(index, new CachedTexture(nullptr, driver));
    std::weak_ptr<int> alive = aliveToken;
    startTextureLoad(osmTileImagePath(imagesFolder, index), [this, alive, driver, index](irr::video::ITexture* texture) {
        if (alive.expired()) {
            if (texture != nullptr && driver != nullptr) driver->removeTexture(texture);
            return;
        }
        storeLoadedTexture(tileTextureCache, index, texture, driver);
    });
    return nullptr;
}
