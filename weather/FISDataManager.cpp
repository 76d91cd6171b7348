#include "weather/FISDataManager.h"

#include "core/Context.h"
#include "core/StandardDialogs.h"
#include "weather/CachedFISData.h"
#include "weather/IChartElementReport.h"

FISDataManager::FISDataManager(Context* context) : context(context) {}

FISDataManager::~FISDataManager() = default;

void FISDataManager::OnShowWeatherDialog() {
    showNotAvailableYet(context != nullptr ? context->device : nullptr, L"Weather");
}

CachedFISData* FISDataManager::getCachedFISData(int index) {
    const auto found = cache.find(index);
    if (found == cache.end()) return nullptr;
    recentlyUsed.splice(recentlyUsed.begin(), recentlyUsed, found->second.use);
    return found->second.data.get();
}

void FISDataManager::addReport(int elementIndex, IChartElementReport* report, double time) {
    if (report == nullptr) return;
    auto found = cache.find(elementIndex);
    if (found == cache.end()) {
        recentlyUsed.push_front(elementIndex);
        CacheEntry entry{std::make_unique<CachedFISData>(time), recentlyUsed.begin()};
        found = cache.emplace(elementIndex, std::move(entry)).first;
    }
    found->second.data->replaceReport(report->newCopy(), time);
}

std::string calcAMLTranslation(CachedFISData* data, bool showMetar, bool showTaf, bool raw,
                               const std::string& textAttributes) {
    std::string aml;
    if (data == nullptr) return aml;
    for (int slot = IChartElementReport::METAR; slot <= IChartElementReport::WINDS; ++slot) {
        const IChartElementReport* report = data->getReport(static_cast<IChartElementReport::Type>(slot));
        if (report == nullptr || !report->isTranslatable()) continue;
        if (!showMetar && report->getType() == IChartElementReport::METAR) continue;
        if (!showTaf && report->getType() == IChartElementReport::TAF) continue;
        aml += report->calcAMLTranslation(textAttributes, raw);
    }
    return aml;
}
