#pragma once
// The weather of one chart element in the weather data manager's cache: at most one report of
// each kind, owned by the entry, and the time the entry was filled.
#include "weather/IChartElementReport.h"

class CachedFISData {
public:
    explicit CachedFISData(double receiveTime) : receiveTime(receiveTime) {}
    virtual ~CachedFISData();
    CachedFISData(const CachedFISData&) = delete;
    CachedFISData& operator=(const CachedFISData&) = delete;

    // Younger than 300 seconds at now (getSecs); a time that is not a number is not valid.
    bool isValid(double now) const;
    // Stores the report (ownership taken) in its kind's slot and sets the time; true when it
    // replaced (and deleted) a report of that kind.
    bool replaceReport(IChartElementReport* report, double time);
    // The report of the kind (0 to 2), or null; the entry keeps it.
    IChartElementReport* getReport(IChartElementReport::Type type) const { return reportsByType[type]; }
    void deleteReports();
    bool empty() const;
    bool isAnyTranslatable() const;

    IChartElementReport* reportsByType[3] = {nullptr, nullptr, nullptr};
    double receiveTime;
};
