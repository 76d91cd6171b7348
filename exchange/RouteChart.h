#pragma once
// The chart data of a chart data folder (a user data ChartData/ folder), loaded as the running
// program loads its own, for the route commands to match route points to chart elements.
#include <memory>
#include <string>

class IChart;

namespace exchange {

class RouteChart {
public:
    // Loads the chart data in the folder (its sub-charts, the current vendor the first one);
    // null with the reason when the folder cannot be read. Only the chart data folder is read;
    // what else the chart database looks for (user-made elements, backgrounds, terrain) comes
    // from an empty temporary folder, removed at the end.
    static std::unique_ptr<RouteChart> load(const std::string& folder, std::string& error);
    ~RouteChart();
    RouteChart(const RouteChart&) = delete;
    RouteChart& operator=(const RouteChart&) = delete;

    IChart* chart() const;
    // Elements of the loaded chart data.
    int elementCount() const;

private:
    RouteChart() = default;
    struct Parts;
    std::unique_ptr<Parts> parts;
};

}  // namespace exchange
