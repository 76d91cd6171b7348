#pragma once
// The weather data manager (station reports and FIS-B). Stand-in until the weather subsystem
// lands: it holds no data and takes the panel manager's calls.
namespace irr {
struct SEvent;
}
class Context;

class FISDataManager {
public:
    explicit FISDataManager(Context* context) : context(context) {}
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

private:
    [[maybe_unused]] Context* context;
};
