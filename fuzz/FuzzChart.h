/*
 * Answers factory lookups from a ten-slot table indexed by element type; the constructor fills
 * slots 0, 3, 4 and 7, and the rest stay null.
 */
#pragma once
// A chart with nothing but the element factories, for the fuzz targets of the chart data readers.
#include <memory>

#include "chart/ChartElementFactories.h"
#include "chart/IChart.h"
#include "tests/support/NullChart.h"

class FuzzChart : public NullChart {
public:
    FuzzChart() {
        factories[3] = std::make_unique<WaypointFactory>(nullptr);
        factories[4] = std::make_unique<MarkFactory>(nullptr);
        factories[7] = std::make_unique<AirportFactory>(nullptr);
        factories[0] = std::make_unique<AirspaceFactory>(nullptr);
    }
    IChartElementFactory* getChartElementFactory(IChartElement::Type type) override {
        // The bounds match the table's ten slots: type 4 gives the MarkFactory, 5 the null of an
        // unfilled slot, and 10 null without indexing past the end.
        return type >= 0 && type <= 9 ? factories[type].get() : nullptr;
    }
    std::string getName() override { return "Fuzz"; }
    bool Sync() override { return false; }
    bool doesAreaTreeContainCustomElements() override { return true; }
    int getCurrentVendor() override { return -1; }

private:
    std::unique_ptr<IChartElementFactory> factories[10];
};
