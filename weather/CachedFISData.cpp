/*
 * Keeps one heap-allocated report per kind, deleting it when it is replaced or the entry goes.
 */
#include "weather/CachedFISData.h"

CachedFISData::~CachedFISData() {
    deleteReports();
}

bool CachedFISData::isValid(double now) const {
    // With receiveTime 1000, 1299.9 is still valid and 1300 is not.
    return now - receiveTime < 300.0;
}

bool CachedFISData::replaceReport(IChartElementReport* report, double time) {
    const int slot = report->getType();
    // One time serves all slots, so a new report of one kind renews the whole entry.
    receiveTime = time;
    const bool replaced = reportsByType[slot] != nullptr;
    delete reportsByType[slot];
    reportsByType[slot] = report;
    return replaced;
}

void CachedFISData::deleteReports() {
    for (IChartElementReport*& report : reportsByType) {
        delete report;
        report = nullptr;
    }
}

bool CachedFISData::empty() const {
    return reportsByType[0] == nullptr && reportsByType[1] == nullptr && reportsByType[2] == nullptr;
}

bool CachedFISData::isAnyTranslatable() const {
    for (IChartElementReport* report : reportsByType)
        if (report != nullptr && report->isTranslatable()) return true;
    return false;
}
