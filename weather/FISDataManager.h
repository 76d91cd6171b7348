#pragma once
// The weather data manager (station reports and FIS-B). Stand-in until the weather subsystem
// lands: it takes the panel manager's calls and keeps the weather cache, which nothing fills yet
// but addReport.
#include <list>
#include <map>
#include <memory>
#include <string>

class CachedFISData;
class IChartElementReport;
namespace irr {
struct SEvent;
}
class Context;

class FISDataManager {
public:
    explicit FISDataManager(Context* context);
    ~FISDataManager();
    FISDataManager(const FISDataManager&) = delete;
    FISDataManager& operator=(const FISDataManager&) = delete;

    // Once per frame after the panels are drawn.
    void update() {}
    // The last receiver of every event nothing consumed earlier; false: consumed.
    bool processEvent(const irr::SEvent& event) { return true; }
    // The chart data was replaced.
    void OnChartChanged() {}
    // The screen size or orientation changed; called before the layout is rebuilt.
    void OnScreenChanged() {}
    // The weather dialog; comes with the weather reports (says so until then).
    void OnShowWeatherDialog();

    // The cached weather of the chart element (by id), which becomes the most recently used
    // entry; null when nothing is cached. The entry stays the manager's.
    CachedFISData* getCachedFISData(int index);
    // Files a copy of the report (newCopy) under the element at time (getSecs); the caller
    // keeps the report.
    void addReport(int elementIndex, IChartElementReport* report, double time);

private:
    struct CacheEntry {
        std::unique_ptr<CachedFISData> data;
        std::list<int>::iterator use;
    };

    [[maybe_unused]] Context* context;
    std::map<int, CacheEntry> cache;
    std::list<int> recentlyUsed;  // element ids, the most recently used first
};

// The AML translations of an entry's reports joined in kind order (METAR, TAF, winds); METARs and
// TAFs only when their flag asks for them, winds always. raw: the report texts as received.
// Empty for a null entry or when nothing was shown.
std::string calcAMLTranslation(CachedFISData* data, bool showMetar, bool showTaf, bool raw,
                               const std::string& textAttributes);
