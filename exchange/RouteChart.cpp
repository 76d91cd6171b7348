/*
 * Builds an ExtendedChart over a chart data folder without the running program around it. load()
 * makes a scratch folder, the engine's null device, a RouteChartContext and the chart in that
 * order, because the context takes the device and the chart takes the context. Whatever path is
 * asked of the context is divided by getPath between the chart folder and the scratch folder.
 * Parts owns all four and takes them down in the opposite order, also when load() gives up
 * halfway.
 */
#include "exchange/RouteChart.h"

#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "chart/ChartElementFactories.h"
#include "chart/ExtendedChart.h"
#include "core/Context.h"

namespace exchange {

namespace {

// A context without a program around it: the null device, the element factories the chart
// builds its elements with, and paths that lead to the chart data folder or else into the
// scratch folder.
class RouteChartContext : public Context {
public:
    RouteChartContext(irr::IrrlichtDevice* device, std::string chartFolder, std::string scratchFolder)
        : Context(device), chartFolder(std::move(chartFolder)), scratchFolder(std::move(scratchFolder)) {
        // The factories are made with this context's own pointer and deleted in its destructor, so
        // they live just as long as the context.
        makeChartElementFactories(this, chartElementFactories);
    }
    ~RouteChartContext() override { deleteChartElementFactories(chartElementFactories); }
    RouteChartContext(const RouteChartContext&) = delete;
    RouteChartContext& operator=(const RouteChartContext&) = delete;

    // "ChartData/a/b.ini" becomes chartFolder + "/a/b.ini", "x.ini" becomes scratchFolder +
    // "/x.ini", and an absolute path comes back as it is. The prefix counts only with its slash
    // and in this exact case.
    std::string getPath(const std::string& relative) override {
        static const std::string chartData = "ChartData/";
        if (!relative.empty() && relative[0] == '/') return relative;
        if (relative.compare(0, chartData.size(), chartData) == 0)
            return chartFolder + "/" + relative.substr(chartData.size());
        return scratchFolder + "/" + relative;
    }
    FlexibleFont* getFlexibleFont() override { return nullptr; }
    void reloadAllSettings(IniFile*, bool) override {}
    void OnMustFreeMemory() override {}
    const IKnobSettings* getKnobSettings() const override { return nullptr; }
    const IDownloadIndicator* getDownloadIndicator() const override { return nullptr; }
    ITerrainSource* getTerrainSource() const override { return nullptr; }

protected:
    void updateBackgroundWork() override {}
    void onScreenChanged(IniFile*) override {}
    void onChartStyleChanged() override {}
    std::string accountName() const override { return std::string(); }

private:
    std::string chartFolder;
    std::string scratchFolder;
};

}  // namespace

// The resets are written out because a destructor's body runs before its members are destroyed:
// without them the device would be dropped while the context and the chart that use it still
// exist. The error code keeps remove_all from throwing out of the destructor.
struct RouteChart::Parts {
    ~Parts() {
        chart.reset();
        context.reset();
        if (device != nullptr) device->drop();
        std::error_code ec;
        if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
    }
    std::string scratch;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<Context> context;  // a RouteChartContext
    std::unique_ptr<ExtendedChart> chart;
};

std::unique_ptr<RouteChart> RouteChart::load(const std::string& folder, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        error = folder + ": no chart data folder (it is no folder)";
        return nullptr;
    }
    std::unique_ptr<RouteChart> loaded(new RouteChart());
    loaded->parts = std::make_unique<Parts>();
    Parts& parts = *loaded->parts;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "vantora-route-XXXXXX").string();
    // mkdtemp puts the real name into pattern in place of the X's. parts.scratch is set only after
    // it succeeds, so the destructor never removes a folder that was not made here.
    if (ec || ::mkdtemp(pattern.data()) == nullptr) {
        error = "exchange: no temporary folder for the chart database";
        return nullptr;
    }
    parts.scratch = pattern;
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.WindowSize = irr::core::dimension2du(800, 600);
    params.LoggingLevel = irr::ELL_NONE;
    parts.device = irr::createDeviceEx(params);
    if (parts.device == nullptr) {
        error = "exchange: the engine's null device cannot be started";
        return nullptr;
    }
    parts.context = std::make_unique<RouteChartContext>(parts.device, folder, parts.scratch);
    // The chart gets a bare pointer, so the context must outlive it.
    parts.chart = std::make_unique<ExtendedChart>(parts.context.get(), false, nullptr, 1000, 1);
    return loaded;
}

RouteChart::~RouteChart() = default;

// The chart stays owned by this object. It is not null here, since load() returns a RouteChart
// only once its chart is made.
IChart* RouteChart::chart() const {
    return parts->chart.get();
}

int RouteChart::elementCount() const {
    return parts->chart->getStaticElementCount();
}

}  // namespace exchange
