#pragma once
// A chart element of a given kind made of given points, for tests that need segments and polygons
// before those element classes exist. Its settings form holds the kind and the points, so the
// chart can store it as a user-made element file.
#include <string>
#include <vector>

#include "chart/IChartElement.h"
#include "common/IniFile.h"

class TestShapeElement : public IChartElement {
public:
    TestShapeElement(Type type, std::vector<ChartPosition> points, std::string name = "shape")
        : type(type), points(std::move(points)), name(std::move(name)) {}
    void write(std::ofstream&) override {}
    void readFromBuffer(char*, unsigned int&) override {}
    bool readRecord(const char*, unsigned int&, unsigned int) override { return false; }
    void setFromIni(IniFile*) override {}
    void writeToIni(IniFile* ini) override {
        ini->set("", "Type", elementTypeName[type]);
        ini->set("", "name", name);
        for (size_t i = 0; i < points.size(); ++i) {
            ini->set(std::to_string(i), "Long", roundTripNumberText(points[i].longitude));
            ini->set(std::to_string(i), "Lat", roundTripNumberText(points[i].latitude));
        }
    }
    void setDefaults() override {}
    ChartPosition getPosition() override { return points.empty() ? ChartPosition{} : points[0]; }
    std::string getRemarks() override { return {}; }
    Type getType() override { return type; }
    std::string createDescriptionString() override { return name; }
    std::string getIndicatedLabel(bool, units::UnitConverter*) override { return name; }
    int getTrieInsertionNameCount() override { return 1; }
    std::string getTrieInsertionName(int) override { return name; }
    int getAreaDefiningPointCount() override { return static_cast<int>(points.size()); }
    ChartPosition getAreaDefiningPoint(int i) override { return points[static_cast<size_t>(i)]; }
    void writeStaticData(char* out) override {
        out[0] = static_cast<char>(type & 0x3F);
        out[1] = out[2] = 0;
    }

    Type type;
    std::vector<ChartPosition> points;
    std::string name;
};
