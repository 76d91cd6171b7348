#pragma once
// One installed data set of one vendor for one area: its announcement (a .sci file in the chart
// data folder) and the folder of data files it names. Builds single elements on demand from
// their records and turns the element numbers of its own files into element ids.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "chart/IIndexCorrectionCallback.h"

class Context;
class IChart;
class IniFile;

class SubChart : public IIndexCorrectionCallback {
public:
    // Elements a sub-chart can address with its 23 bits of local index.
    static constexpr uint32_t maxElementCount = 0x800000;

    // Resolves a "Location" value: it must name a folder inside the chart data folder (relative,
    // no "..", not empty); the result is chartDataFolder + value without one trailing "/". False
    // when the value is not such a folder, since the program writes into that folder.
    static bool resolveLocation(const std::string& chartDataFolder, const std::string& value, std::string& resolved);

    // Reads the announcement and the offset table and opens the element store. The location must
    // have been checked with resolveLocation; sci stays the caller's.
    SubChart(Context* context, IChart* chart, IniFile* sci, int index, const std::string& chartDataFolder);
    ~SubChart() override;
    SubChart(const SubChart&) = delete;
    SubChart& operator=(const SubChart&) = delete;

    // A new element owned by the caller, or null.
    IChartElement* loadChartElement(int local);

    unsigned getElementCount() const { return elementCount; }
    int getVersion() const { return version; }
    std::string getVendorName() const { return vendorName; }
    std::string getName() const { return areaName; }
    std::string getLocation() const { return location; }
    bool isFormatUpdateRequired() const { return formatUpdateRequired; }
    int getIndex() const { return index; }

    std::string getTriePath() const { return location + "/Names.dat"; }
    std::string getAreaLeafesPath() const { return location + "/AreaLeafes.dat"; }
    std::string getAreaLeafesAccPath() const { return location + "/AreaLeafesAcc.dat"; }

    void OnIndexCorrect(int& id, int local) override;
    IChartElement* getChartElementWhileLoading(int id) override;

private:
    void readOffsets();
    void refuse(const std::string& why);

    Context* context;
    IChart* chart;
    int index;
    int version = 0;
    std::string vendorName;
    std::string areaName;
    std::string location;
    bool formatUpdateRequired = false;
    uint32_t elementCount = 0;
    std::vector<uint32_t> offsets;
    std::ifstream store;
    uint64_t storeSize = 0;
    std::vector<char> recordBuffer;
    // A damaged record is reported once per sub-chart, not at every load of it.
    bool damagedRecordLogged = false;
};
