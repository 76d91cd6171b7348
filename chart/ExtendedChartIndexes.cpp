/*
 * Keeps the chart's name index and merges the static data of sub-charts into the area tree. Names
 * enter the trie from a sub-chart's trie file or one by one, and searches read it; without a trie,
 * changes do nothing and a search finds nothing. For static data the area library asks a local
 * source object, which builds the element from its sub-chart and hands back three bytes.
 */
#include "chart/ExtendedChart.h"
#include "chart/SubChart.h"
#include "chart/area/AreaStaticData.h"
#include "chart/area/Trie.h"
#include "common/utf8.h"
#include "core/ProgressDialog.h"

// The chart container's name index: the area library's trie.

void ExtendedChart::createNameIndex() {
    // Deleting null is harmless, so this serves a first creation as well as a rebuild. The new
    // index is empty and must be filled again.
    delete nameTrie;
    nameTrie = new Trie();
}

void ExtendedChart::deleteNameIndex() {
    delete nameTrie;
    // Null marks the index as absent for the methods below.
    nameTrie = nullptr;
}

void ExtendedChart::mergeNames(SubChart* subChart) {
    if (nameTrie != nullptr) nameTrie->mergeLoad(subChart->getTriePath(), subChart);
}

void ExtendedChart::insertName(const std::string& name, int id) {
    if (nameTrie != nullptr) nameTrie->insert(name, id);
}

void ExtendedChart::removeName(int id) {
    if (nameTrie != nullptr) nameTrie->removeElement(id);
}

std::list<int> ExtendedChart::getMatchingChartElements(std::string query, int maximum) {
    if (nameTrie == nullptr) return {};
    return nameTrie->getMatching(query, maximum);
}

// The static data of a sub-chart's elements, each built once and dropped at once (the element
// cache is bypassed), with a progress frame per visited area.
namespace {
class SubChartStaticData : public IStaticDataSource {
public:
    SubChartStaticData(SubChart* subChart, ProgressDialog* progress)
        : subChart(subChart), progress(progress),
          text(convertUtf8ToWString(staticDataProgressText(subChart->getName()))) {}
    bool getStaticData(int localIndex, unsigned char out[3]) override {
        IChartElement* element = subChart->loadChartElement(localIndex);
        // False means no data for this element; out stays untouched.
        if (element == nullptr) return false;
        char bytes[3] = {0, 0, 0};
        element->writeStaticData(bytes);
        for (int i = 0; i < 3; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
        delete element;
        return true;
    }
    void onCalculationStart() override {
        if (progress != nullptr) progress->setGUIVisible(false);
    }
    void onAreaVisited(int visited) override {
        // The double divisor keeps the fraction: 215788 visited areas give 0.5.
        if (progress != nullptr) progress->renderAll(text.c_str(), visited / 431576.0, true);
    }

private:
    SubChart* subChart;
    ProgressDialog* progress;
    std::wstring text;
};
}  // namespace

bool ExtendedChart::checkStaticDataSanity() {
    // Without an area tree the check passes. The leading :: is needed, since the plain name would
    // find this method.
    return areas == nullptr || ::checkStaticDataSanity(areas, 0);
}

void ExtendedChart::mergeStaticData(SubChart* subChart, int /*index*/) {
    SubChartStaticData source(subChart, progressDialog);
    mergeAreaStaticData(subChart->getAreaLeafesAccPath(), subChart->getName(), areas, source,
                        forceStaticDataRecalculation);
}
