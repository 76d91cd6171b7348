#pragma once
// A named point of interest of a geographic kind (city, island, peak, lake ...), with an
// optional elevation.
#include <cstdint>

#include "chart/IChartElement.h"

struct ElementForm;

class POIElement : public IChartElement {
public:
    // Indexes the kind names; a record may hold any byte, and values above NONE show no name.
    enum POIType : int32_t {
        COUNTRY = 0,
        STATE,
        REGION,
        PROVINCE,
        DISTRICT,
        COUNTY,
        MUNICIPALITY,
        CITY,
        BOROUGH,
        SUBURB,
        TOWN,
        VILLAGE,
        HAMLET,
        CONTINENT,
        ARCHIPELAGO,
        ISLAND,
        ISLET,
        SEA,
        OCEAN,
        PEAK,
        VOLCANO,
        SMALL_LAKE,
        LAKE_1,
        LAKE_10,
        LAKE_400,
        NONE = 25
    };
    // An altitude of this value means the point has no elevation.
    static constexpr int16_t noAltitude = 32767;

    POIElement() { setDefaults(); }

    // The kind of a name (exact bytes); NONE for any other text.
    static POIType getTypeFromString(const std::string& name);
    // The name of a kind; the empty text for NONE and above.
    static const std::string& getStringFromType(POIType type);

    void write(std::ofstream& out) override;
    void readFromBuffer(char* buffer, unsigned int& offset) override;
    bool readRecord(const char* buffer, unsigned int& offset, unsigned int size) override;
    void setFromIni(IniFile* ini) override;
    // No "Type" key: its "type" is the kind of place, and the factory adds "Type" itself.
    void writeToIni(IniFile* ini) override;
    void setDefaults() override;
    // The editor's form: every key of the INI form with its label, default and kind.
    static ElementForm settingsForm();
    ChartPosition getPosition() override { return position; }
    std::string getRemarks() override { return std::string(); }
    Type getType() override { return POI; }
    std::string createDescriptionString() override { return std::string(); }
    std::string getIndicatedLabel(bool detailed, units::UnitConverter* converter) override;
    int getTrieInsertionNameCount() override { return 0; }
    std::string getTrieInsertionName(int /*index*/) override { return std::string(); }
    int getAreaDefiningPointCount() override { return 1; }
    ChartPosition getAreaDefiningPoint(int /*index*/) override { return position; }
    bool isLowAltitudeRelevant() override { return false; }
    bool isHighAltitudeRelevant() override { return false; }
    // Byte 1: the kind, so renderers pick the symbol without loading.
    void writeStaticData(char* out) override;

    std::string name;
    ChartPosition position;
    int16_t altitude = 0;  // whole feet; noAltitude when none is given
    POIType poiType = COUNTRY;
};
